// The colour (0xRRGGBB) of one pixel of a surface, read through its lock;
// 0xDEADBEEF when the surface cannot be locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/surface.h"

inline uint32_t SurfacePixel(CDDS7& surface, int x, int y) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (!surface.Lock(&bits, &pitch, nullptr)) return 0xDEADBEEF;
    uint32_t v = 0;
    std::memcpy(&v, bits + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
    surface.Unlock();
    return v & 0xFFFFFF;
}
