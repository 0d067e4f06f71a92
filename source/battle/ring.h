// The battle's circular, doubly linked lists: a sentinel, then the nodes,
// each with Next first and Prev second. The list does not own its nodes.
#pragma once

template <class T>
class UnitRing {
public:
    UnitRing() { head_.Next = head_.Prev = &head_; }
    UnitRing(const UnitRing&) = delete;
    UnitRing& operator=(const UnitRing&) = delete;

    bool Empty() const { return head_.Next == &head_; }
    T* First() const { return Empty() ? nullptr : head_.Next; }
    T* Last() const { return Empty() ? nullptr : head_.Prev; }
    T* After(const T* node) const { return node->Next == &head_ ? nullptr : node->Next; }
    T* Before(const T* node) const { return node->Prev == &head_ ? nullptr : node->Prev; }
    int Count() const {
        int n = 0;
        for (const T* node = First(); node != nullptr; node = After(node)) ++n;
        return n;
    }

    void PushFront(T* node) { InsertAfter(&head_, node); }
    void PushBack(T* node) { InsertAfter(head_.Prev, node); }
    // `where` null means the front.
    void InsertAfter(T* where, T* node) {
        if (where == nullptr) where = &head_;
        node->Prev = where;
        node->Next = where->Next;
        where->Next->Prev = node;
        where->Next = node;
    }
    void Unlink(T* node) {
        node->Prev->Next = node->Next;
        node->Next->Prev = node->Prev;
        node->Next = node->Prev = nullptr;
    }

private:
    mutable T head_;
};
