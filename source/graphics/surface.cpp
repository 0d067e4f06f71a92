/*
 * Keeps pictures in plain memory and does the locking, filling, keyed copying and stretching on
 * them. MemSurface owns or borrows the pixels and sits in a list of live surfaces, through which a
 * loss reported by the platform layer marks those that can be lost. A lost surface refuses Lock
 * and Blt until Restore, which hands it back zeroed, so its picture must be drawn again. CDDS7
 * wraps one MemSurface, either as its owner or attached to someone else's, and its Draw and Cls
 * restore and try once more after a loss.
 */
#include "graphics/surface.h"

#include "graphics/display.h"
#include "graphics/pixelformat.h"
#include "platform/faults.h"
#include "shell/diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Head of a doubly linked list that Create and Wrap push onto and the destructor unlinks from.
// LoseAll walks it.
MemSurface* LiveHead = nullptr;
int LiveSurfaces = 0;
// Keeps the size arithmetic of created surfaces within int: the largest, at 4 bytes a pixel, has a
// pitch of 65536 and 2^30 bytes in all, which Blt may pass to FillRow as a single run.
constexpr int MAX_SIDE = 16384;

// The bits that count in a key comparison. At 32 bits the top byte is left out, so 0xFF00FF00
// matches the key 0x00FF00. SetColourKey cuts the key with the same mask; without that no pixel
// could match a key with top bits set.
uint32_t KeyBits(uint32_t bpp) { return bpp == 16 ? 0xFFFFu : 0xFFFFFFu; }

uint32_t ReadPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
        case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
        case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}
void WritePixel(uint8_t* p, int bytes, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    if (bytes > 2) p[2] = uint8_t(v >> 16);
    if (bytes > 3) p[3] = uint8_t(v >> 24);
}
// One row of a keyed copy: source pixels equal to the key are left out.
void KeyedRow(uint8_t* d, const uint8_t* s, int count, int bytes, uint32_t key, uint32_t keyBits) {
    int x = 0;
    if (bytes == 4) {
#if defined(__SSE2__)
        const __m128i k = _mm_set1_epi32(static_cast<int>(key)), m = _mm_set1_epi32(static_cast<int>(keyBits));
        for (; x + 4 <= count; x += 4) {
            __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
            __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * x));
            // Lanes that match the key become all ones and keep the destination pixel, the others
            // take the source pixel. The full vector is written back, so the skipped pixels are
            // rewritten with their own value.
            __m128i hit = _mm_cmpeq_epi32(_mm_and_si128(sv, m), k);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * x),
                             _mm_or_si128(_mm_and_si128(hit, dv), _mm_andnot_si128(hit, sv)));
        }
#endif
        // Takes the last one to three pixels of the vector loop, or the entire row where there is
        // no SSE2.
        for (; x < count; ++x) {
            uint32_t v;
            std::memcpy(&v, s + 4 * x, 4);
            if ((v & keyBits) != key) std::memcpy(d + 4 * x, &v, 4);
        }
        return;
    }
    if (bytes == 2) {
        for (; x < count; ++x) {
            uint16_t v;
            std::memcpy(&v, s + 2 * x, 2);
            // No mask is needed here: a 16-bit pixel has no bits outside the key.
            if (v != key) std::memcpy(d + 2 * x, &v, 2);
        }
        return;
    }
    for (; x < count; ++x)
        if (ReadPixel(s + 3 * x, 3) != key) std::memcpy(d + 3 * x, s + 3 * x, 3);
}
// The rows of a fill: the value stored straight, sixteen bytes at a time
// (a 48-byte pattern at 3 bytes a pixel).
struct FillPattern {
    // 48 is a multiple of 2, 3 and 4 and also of 16, so the pattern ends on both a pixel and a
    // vector boundary and can be repeated without a seam.
    uint8_t bytes[48];
    FillPattern(int pixelBytes, uint32_t value) {
        // Lowest byte first. The value 0x112233 at 3 bytes a pixel gives 33 22 11 33 22 11 and so
        // on. Byte 16 is then 22, the middle of a pixel, which is why the three vectors of a
        // 24-bit fill differ.
        for (int i = 0; i < 48; ++i) bytes[i] = uint8_t(value >> (8 * (i % pixelBytes)));
    }
};
void FillRow(uint8_t* d, int total, const FillPattern& p, bool threeBytes) {
    int i = 0;
#if defined(__x86_64__)
    if (!threeBytes && total >= 1024) {
        // The processor's string store: over a long run it writes whole
        // cache lines without reading them first; it is slow to start, so
        // short rows take the vector loop.
        uint32_t value;
        // Four bytes hold one 32-bit pixel or two 16-bit ones, so the same store serves both
        // depths.
        std::memcpy(&value, p.bytes, 4);
        size_t words = static_cast<size_t>(total) / 4;
        uint8_t* at = d;
        // The instruction advances its address and counts down its counter, hence the read-write
        // operands. The memory clobber tells the compiler that the row has changed.
        asm volatile("rep stosl" : "+D"(at), "+c"(words) : "a"(value) : "memory");
        // The bytes already written. A row of 1030 bytes gets 257 words, and the loop at the end
        // writes the last 2.
        i = total & ~3;
    }
#endif
#if defined(__SSE2__)
    const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bytes));
    if (!threeBytes) {
        for (; i + 64 <= total; i += 64) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 48), p0);
        }
        for (; i + 16 <= total; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p0);
    } else {
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bytes + 16));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.bytes + 32));
        for (; i + 48 <= total; i += 48) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 16), p1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 32), p2);
        }
    }
#endif
    // What is left: under 48 bytes, from a whole pattern on.
    for (; i < total; ++i) d[i] = p.bytes[i % 48];
}

// One row of a doubling stretch of 32-bit pixels: each pixel twice.
void DoubledRow(uint8_t* d, const uint8_t* s, int count) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= count; x += 4) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
        // Pixels A B C D become A A B B in the first store and C C D D in the second.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * x), _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8 * x + 16), _mm_unpackhi_epi32(v, v));
    }
#endif
    for (; x < count; ++x) {
        std::memcpy(d + 8 * x, s + 4 * x, 4);
        std::memcpy(d + 8 * x + 4, s + 4 * x, 4);
    }
}
}  // namespace

// ------------------------------------------------------------------ MemSurface

MemSurface* MemSurface::Create(int width, int height, uint32_t bitsPerPixel, uint32_t caps) {
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return nullptr;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    if (plat::FaultActive("surface.create")) return nullptr;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and get a pitch
    // of 16. Code that walks rows has to step by the pitch, not by the width.
    int pitch = (width * static_cast<int>(bitsPerPixel / 8) + 3) & ~3;
    auto* bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pitch) * height, 1));
    if (!bits) return nullptr;
    auto* s = new (std::nothrow) MemSurface;
    if (!s) {
        std::free(bits);
        return nullptr;
    }
    s->width_ = width;
    s->height_ = height;
    s->pitch_ = pitch;
    s->bpp_ = bitsPerPixel;
    s->caps_ = caps;
    s->bits_ = bits;
    // True because calloc cleared the memory. It lets Blt skip a fill with zero, so whatever
    // writes pixels must reset it.
    s->zeroed_ = true;
    s->next_ = LiveHead;
    if (LiveHead) LiveHead->prev_ = s;
    LiveHead = s;
    ++LiveSurfaces;
    return s;
}

MemSurface* MemSurface::Wrap(uint8_t* bits, int width, int height, int pitch, uint32_t bitsPerPixel) {
    if (!bits || width <= 0 || height <= 0 || pitch < width * static_cast<int>(bitsPerPixel / 8)) return nullptr;
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    auto* s = new (std::nothrow) MemSurface;
    if (!s) return nullptr;
    s->width_ = width;
    s->height_ = height;
    s->pitch_ = pitch;
    s->bpp_ = bitsPerPixel;
    s->caps_ = SURFACE_OFFSCREEN | SURFACE_SYSTEM_MEMORY;
    s->bits_ = bits;
    // The pixels stay the caller's and must outlive the surface, since the destructor won't free
    // them. Being external also exempts them from loss.
    s->external_ = true;
    s->next_ = LiveHead;
    if (LiveHead) LiveHead->prev_ = s;
    LiveHead = s;
    ++LiveSurfaces;
    return s;
}

MemSurface::~MemSurface() {
    // No predecessor means this is the head, so the head has to move on to the next surface.
    if (prev_) prev_->next_ = next_;
    else LiveHead = next_;
    if (next_) next_->prev_ = prev_;
    --LiveSurfaces;
    if (!external_) std::free(bits_);
}

void MemSurface::Release() {
    // Dropping the last reference deletes the object, so a holder must forget its pointer after
    // this call, as the wrappers here do.
    if (--refs_ <= 0) delete this;
}

int MemSurface::LiveCount() { return LiveSurfaces; }

bool MemSurface::CanBeLost() const { return !external_ && !(caps_ & SURFACE_SYSTEM_MEMORY); }

void MemSurface::LoseAll() {
    // Only sets the mark. The old pixels remain in memory until Restore clears them, but Lock and
    // Blt no longer reach them.
    for (MemSurface* s = LiveHead; s; s = s->next_)
        if (s->CanBeLost()) s->lost_ = true;
}

// Loss is picked up by asking, not by a callback. The first surface to ask after a loss marks the
// others as well, so even a plain IsLost call can change the state of other surfaces.
void MemSurface::TakeBackendLoss() {
    if (plat::TakeSurfaceLoss()) LoseAll();
}

bool MemSurface::IsLost() {
    TakeBackendLoss();
    return lost_;
}

SurfaceResult MemSurface::Restore() {
    TakeBackendLoss();
    // A surface that isn't lost keeps its picture, so callers may restore without first finding
    // out which side of a blit was lost.
    if (!lost_) return SurfaceResult::Ok;
    if (plat::FaultActive("surface.restore")) return SurfaceResult::Lost;
    std::memset(bits_, 0, static_cast<size_t>(pitch_) * height_);
    zeroed_ = true;
    lost_ = false;
    return SurfaceResult::Ok;
}

bool MemSurface::RectInside(const plat::Rect& r) const {
    // Right and bottom are exclusive, so right may equal the width. Empty and reversed rectangles
    // are refused, which also keeps Blt's divisions by the destination size away from zero.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width_ &&
           r.bottom <= height_;
}

SurfaceResult MemSurface::Lock(const plat::Rect* rect, uint8_t** bits, int* pitch) {
    if (IsLost()) return SurfaceResult::Lost;
    plat::Rect r = rect ? *rect : plat::Rect{0, 0, width_, height_};
    if (!RectInside(r)) return SurfaceResult::InvalidRect;
    // The pointer is at the rectangle's own corner, while the pitch is that of the whole surface.
    if (bits) *bits = Row(r.top) + static_cast<ptrdiff_t>(r.left) * BytesPerPixel();
    if (pitch) *pitch = pitch_;
    // The caller may now write anything through the pointer. If the mark stayed set, a later clear
    // to zero would be skipped and leave those pixels standing.
    zeroed_ = false;
    ++locks_;
    return SurfaceResult::Ok;
}

void MemSurface::Unlock() {
    // Unlocks beyond the number of locks are ignored, so the count doesn't go below zero.
    if (locks_ > 0) --locks_;
}

void MemSurface::SetColourKey(uint32_t key) {
    key_ = key & KeyBits(bpp_);
    keyed_ = true;
}

void MemSurface::ClearColourKey() {
    keyed_ = false;
    key_ = 0;
}

SurfaceResult MemSurface::Blt(const plat::Rect* dstRect, MemSurface* src, const plat::Rect* srcRect, uint32_t flags,
                              uint32_t fill) {
    // All checks come before the first pixel is written, so a refused blit leaves the destination
    // as it was. Rectangles are not clipped here: one that sticks out by a single pixel fails
    // entirely.
    if (IsLost()) return SurfaceResult::Lost;
    plat::Rect d = dstRect ? *dstRect : plat::Rect{0, 0, width_, height_};
    if (!RectInside(d)) return SurfaceResult::InvalidRect;
    const int bytes = BytesPerPixel();
    const int dw = d.right - d.left, dh = d.bottom - d.top;

    if (flags & BLIT_COLOUR_FILL) {
        // The value as a pixel writes it: 2, 3 or 4 of its bytes.
        uint8_t pixel[4] = {};
        WritePixel(pixel, bytes, fill);
        uint32_t value;
        std::memcpy(&value, pixel, 4);
        // Compares the bytes that would be stored, not the argument: at 16 bits a fill of
        // 0xFFFF0000 stores two zero bytes and counts as zero.
        if (value == 0 && zeroed_) return SurfaceResult::Ok;
        const FillPattern pattern(bytes, value);
        // Rows without padding between them are one run of whole pixels.
        if (d.left == 0 && dw == width_ && pitch_ == dw * bytes) {
            FillRow(Row(d.top), pitch_ * dh, pattern, bytes == 3);
        } else {
            for (int y = d.top; y < d.bottom; ++y)
                FillRow(Row(y) + static_cast<ptrdiff_t>(d.left) * bytes, dw * bytes, pattern, bytes == 3);
        }
        // Memory that stays the caller's can change behind the surface's back.
        zeroed_ = value == 0 && d.left == 0 && d.top == 0 && dw == width_ && dh == height_ && !external_;
        return SurfaceResult::Ok;
    }

    if (!src) return SurfaceResult::Failed;
    if (src->IsLost()) return SurfaceResult::Lost;
    // There is no conversion between depths; source and destination must have the same number of
    // bits.
    if (src->bpp_ != bpp_) return SurfaceResult::WrongFormat;
    plat::Rect s = srcRect ? *srcRect : plat::Rect{0, 0, src->width_, src->height_};
    if (!src->RectInside(s)) return SurfaceResult::InvalidRect;
    zeroed_ = false;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    // The flag alone isn't enough. A source without a key is copied whole, so callers may pass
    // BLIT_KEY_SOURCE without checking.
    const bool keyed = (flags & BLIT_KEY_SOURCE) && src->keyed_;
    const uint32_t keyBits = KeyBits(bpp_);
    const uint32_t key = src->key_;

    // A blit within one surface reads from a copy, so overlapping rectangles
    // see the picture as it was before the blit.
    std::vector<uint8_t> copy;
    const uint8_t* srcBase = src->bits_;
    int srcPitch = src->pitch_;
    if (src == this) {
        copy.assign(src->bits_, src->bits_ + static_cast<size_t>(src->pitch_) * src->height_);
        srcBase = copy.data();
    }

    const bool stretched = sw != dw || sh != dh;
    // The source column of each destination column, once per blit.
    std::vector<int> columns;
    if (stretched) {
        columns.resize(dw);
        // Nearest-pixel scaling, stored as byte offsets. Stretching 2 pixels to 5 gives the
        // columns 0 0 0 1 1 before the multiplication. Since x stays below dw, the result stays
        // below sw and within the source rectangle.
        for (int x = 0; x < dw; ++x) columns[x] = static_cast<int>(static_cast<int64_t>(x) * sw / dw) * bytes;
    }
    // Source rows start at 0, so -1 matches none of them and the first row is always built.
    int lastSy = -1;
    for (int y = 0; y < dh; ++y) {
        // Rows scale on their own: shrinking 4 rows to 2 reads rows 0 and 2.
        int sy = s.top + (sh == dh ? y : static_cast<int>(static_cast<int64_t>(y) * sh / dh));
        const uint8_t* srow = srcBase + static_cast<ptrdiff_t>(sy) * srcPitch + static_cast<ptrdiff_t>(s.left) * bytes;
        uint8_t* drow = Row(d.top + y) + static_cast<ptrdiff_t>(d.left) * bytes;
        const size_t rowBytes = static_cast<size_t>(dw) * bytes;
        if (!stretched && !keyed) {
            std::memmove(drow, srow, rowBytes);
            continue;
        }
        // Not possible for a keyed stretch: where the source has the key, the row above shows its
        // own old background, which must not be copied down.
        if (!keyed && sy == lastSy) {
            // A row of a stretch that repeats its source row repeats the row above.
            std::memcpy(drow, drow - pitch_, rowBytes);
            continue;
        }
        lastSy = sy;
        if (!stretched) {
            KeyedRow(drow, srow, dw, bytes, key, keyBits);
            continue;
        }
        if (keyed) {
            // The key is tested per destination pixel on the unblended source pixel, so stretched
            // edges stay hard.
            for (int x = 0; x < dw; ++x) {
                const uint8_t* sp = srow + columns[x];
                if ((ReadPixel(sp, bytes) & keyBits) != key) std::memcpy(drow + x * bytes, sp, bytes);
            }
        } else if (bytes == 4 && dw == 2 * sw) {
            // Gives the same pixels as the column table: with dw = 2 * sw, x * sw / dw is x / 2,
            // so each source pixel fills two neighbours.
            DoubledRow(drow, srow, sw);
        } else if (bytes == 4) {
            for (int x = 0; x < dw; ++x) std::memcpy(drow + 4 * x, srow + columns[x], 4);
        } else if (bytes == 2) {
            for (int x = 0; x < dw; ++x) std::memcpy(drow + 2 * x, srow + columns[x], 2);
        } else {
            for (int x = 0; x < dw; ++x) std::memcpy(drow + 3 * x, srow + columns[x], 3);
        }
    }
    return SurfaceResult::Ok;
}

SurfaceResult ReportDDResult(SurfaceResult result) { return result; }

// ------------------------------------------------------------------ CDDRef

int SurfaceCount = 0;

// Counts CDDRef objects, not pixel surfaces. When the count falls back to zero, the destructor
// releases what CD3DX7 holds.
CDDRef::CDDRef() { ++SurfaceCount; }
CDDRef::~CDDRef() {
    if (--SurfaceCount == 0) CD3DX7::ReleaseAll();
}

// ------------------------------------------------------------------ CDDS7

CDDS7::~CDDS7() { CDDS7::ReleaseSurface(); }

void CDDS7::ReleaseSurface() {
    // An attached surface is left alone, pointer included; only Detach lets go of it.
    // CSpriteSheet::Blit relies on this for its temporary wrapper.
    if (Surface && !Attached) {
        Surface->Release();
        Surface = nullptr;
    }
}

int CDDS7::CreateSurface(uint32_t width, uint32_t height, uint32_t caps, uint32_t key) {
    // An existing surface is never replaced silently; it has to be released or detached first.
    if (Surface) return 0;
    MemSurface* s = MemSurface::Create(static_cast<int>(width), static_cast<int>(height), DrawingBpp,
                                       caps | SURFACE_OFFSCREEN);
    if (!s) {
        DebugPrintf("CDDS7::CreateSurface( CreateSurface )\n");
        ReportDDResult(SurfaceResult::OutOfMemory);
        return 0;
    }
    Surface = s;
    Width = width;
    Height = height;
    Attached = 0;
    ColourKey = key;
    Flags &= ~KEY_FLAG;
    // All bits set means no key. Zero is a real key and makes zero pixels transparent.
    if (key != 0xFFFFFFFFu) {
        s->SetColourKey(key);
        Flags |= KEY_FLAG;
    }
    return 1;
}

int CDDS7::Attach(MemSurface* surface) {
    if (Surface || !surface) return 0;
    // No reference is taken, so the surface has to stay alive until Detach.
    Surface = surface;
    Width = static_cast<uint32_t>(surface->Width());
    Height = static_cast<uint32_t>(surface->Height());
    Attached = 1;
    return 1;
}

int CDDS7::Detach() {
    // Does nothing to a surface the wrapper owns; that one goes through ReleaseSurface.
    if (Attached) {
        Surface = nullptr;
        Attached = 0;
        Width = 0;
        Height = 0;
    }
    return 0;
}

int CDDS7::Draw(CDDS7& dest, int x, int y, const plat::Rect* src) { return Draw(dest.Surface, x, y, src); }

int CDDS7::Draw(MemSurface* dest, int x, int y, const plat::Rect* src) {
    if (!Surface || !dest) return 0;
    plat::Rect s = src ? *src : plat::Rect{0, 0, Surface->Width(), Surface->Height()};
    plat::Rect d{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    uint32_t flags = BLIT_WAIT | ((Flags & KEY_FLAG) ? uint32_t{BLIT_KEY_SOURCE} : 0u);
    // Either side may have been lost; each is restored once before giving up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Blt doesn't clip, so a destination partly outside gives InvalidRect, and the draw ends
        // without a second try.
        SurfaceResult r = dest->Blt(&d, Surface, &s, flags);
        if (r == SurfaceResult::Ok) return 1;
        ReportDDResult(r);
        if (r != SurfaceResult::Lost) return 0;
        // If the source was lost, the second attempt copies a zeroed picture and still returns 1.
        // Success therefore doesn't prove that the right image was drawn.
        if (Surface->Restore() != SurfaceResult::Ok) {
            DebugPrintf("CDDS7::Draw( surface )\n");
            return 0;
        }
        if (dest->Restore() != SurfaceResult::Ok) {
            DebugPrintf("CDDS7::Draw( surface )\n");
            return 0;
        }
        if (PrimaryDDSurface && PrimaryDDSurface->Restore() != SurfaceResult::Ok) {
            DebugPrintf("CDDS7::Draw( Primary )\n");
            return 0;
        }
    }
    return 0;
}

int CDDS7::Cls(uint32_t colour, const plat::Rect* rect) {
    if (!Surface) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SurfaceResult r = Surface->Blt(rect, nullptr, nullptr, BLIT_COLOUR_FILL | BLIT_WAIT, colour);
        if (r == SurfaceResult::Ok) return 1;
        DebugPrintf("CDDS7::Cls()\n");
        ReportDDResult(r);
        // Only a loss is worth a second try. The fill sets the pixels itself, so nothing is
        // missing in the filled area after a restore.
        if (r != SurfaceResult::Lost || Surface->Restore() != SurfaceResult::Ok) return 0;
    }
    return 0;
}

int CDDS7::Lock(uint8_t** bits, int* pitch, const plat::Rect* rect) { return LockEx(bits, pitch, nullptr, rect); }

int CDDS7::LockEx(uint8_t** bits, int* pitch, uint32_t* bitsPerPixel, const plat::Rect* rect) {
    if (!Surface) return 0;
    // Without a rectangle the wrapper's own size is used, which CreateSurface and Attach keep
    // equal to that of the surface.
    LockRect = rect ? *rect : plat::Rect{0, 0, static_cast<int32_t>(Width), static_cast<int32_t>(Height)};
    SurfaceResult r = Surface->Lock(&LockRect, bits, pitch);
    if (r != SurfaceResult::Ok) {
        ReportDDResult(r);
        return 0;
    }
    if (bitsPerPixel) *bitsPerPixel = Surface->BitsPerPixel();
    return 1;
}

void CDDS7::Unlock() {
    if (Surface) Surface->Unlock();
}

int CDDS7::SetColorKey(uint32_t key) {
    if (!Surface) return 0;
    Surface->SetColourKey(key);
    Flags |= KEY_FLAG;
    return 1;
}

int CDDS7::SetColorKeyFromPixel(int x, int y) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    uint32_t bpp = 0;
    plat::Rect one{x, y, x + 1, y + 1};
    if (!LockEx(&bits, &pitch, &bpp, &one)) return 0;
    // At 24 and 32 bits three bytes are read, so the unused top byte of a 32-bit pixel doesn't get
    // into the key.
    uint32_t key = bpp == 16 ? ReadPixel(bits, 2) : ReadPixel(bits, 3);
    Unlock();
    if (!SetColorKey(key)) DebugPrintf("CDDS7::SetColorKey()\n");
    return 1;
}

int CreateOffscreenSurface(MemSurface** surface, int width, int height, int memory) {
    // Returns 0 for success and -1 for failure, unlike the 1 and 0 of the wrapper's methods. The
    // caller owns the new surface and must release it; when creation fails, the pointer is set to
    // null.
    if (!surface) return -1;
    uint32_t caps = SURFACE_OFFSCREEN;
    // 1 asks for video memory, 0 states no preference and other values ask for system memory. The
    // choice matters later: CanBeLost exempts system memory, so those surfaces keep their pixels
    // through a loss.
    if (memory == 1) caps |= SURFACE_VIDEO_MEMORY;
    else if (memory != 0) caps |= SURFACE_SYSTEM_MEMORY;
    *surface = MemSurface::Create(width, height, DrawingBpp, caps);
    if (!*surface) {
        ReportDDResult(SurfaceResult::OutOfMemory);
        return -1;
    }
    return 0;
}
