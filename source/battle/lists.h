// The unit lists of the battle map: circular, doubly linked through a
// sentinel, walked in list order. The lists here hold the state the battle
// rules share (current units, targets, super-move values, the battle's item
// counts); placing and removing units belongs to the lists' own operations.
#pragma once

#include <cstdint>

#include "battle/enemy.h"
#include "game/tables.h"
#include "battle/unit.h"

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

class CPcList {
public:
    UnitRing<CUnit> Units;
    CUnit* Current = nullptr;        // being commanded or acting
    CEnemy* TargetEnemy = nullptr;   // of the current attack, or of a counter-attack
    CUnit* TargetUnit = nullptr;     // of an attack by computer control
    int32_t MapSelection = 1;
    int8_t SuperMoveSpell = 0;
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;
    int32_t ItemCounts[CONSUMABLE_COUNT] = {};  // the battle's consumable counts
    int32_t KindsHeld = 0;

    // The first player character of the character type, or null.
    CUnit* FindByType(int type) const;
};

class CEnemyList {
public:
    UnitRing<CEnemy> Enemies;        // newest first
    CEnemy* Current = nullptr;
    CEnemy* TargetEnemy = nullptr;   // of a confused enemy's attack
    CUnit* TargetUnit = nullptr;     // attacked, or counter-attacked
    int8_t SuperMoveSpell = 0;
    int32_t OutcomeCheckPending = 0;
    int32_t SuperMoveNumber = 0;
    int32_t SuperMoveDamage = 0;
};

class CNpcList {
public:
    UnitRing<CUnit> Allies;          // newest first
    CUnit* Current = nullptr;
    CUnit* SameSideTarget = nullptr;
    CEnemy* TargetEnemy = nullptr;
    int32_t EscapedAllyCount = 0;
};
