// Test surfaces for the pixel routines: memory with canary bytes around the
// picture and a padded pitch whose pad bytes are canaries too, in each of the
// four drawing formats.
#pragma once

#include "graphics/pixelformat.h"
#include "graphics/surface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pixeltest {

struct Format {
    const char* name;
    plat::PixelLayout layout;
};
extern const Format FORMATS[4];

// Makes the format the drawing format (DisplayPixelFormat, DrawingBpp).
void UseFormat(plat::PixelLayout layout);

constexpr uint8_t CANARY = 0xA5;

class TestSurface {
public:
    TestSurface(int width, int height, uint32_t bpp);
    ~TestSurface();
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    CDDS7 wrapper;  // attached to the picture
    int width, height, bytes, pitch;

    uint8_t* At(int x, int y);
    // The pixel's channel bits (16 bits, or the low 24 bits).
    uint32_t Get(int x, int y);
    void Set(int x, int y, uint32_t value);
    // Every pixel from the seeded generator (the pad byte of 32-bit pixels too).
    void Randomise(uint32_t seed);
    // Copies pixels (not canaries) from another surface of the same shape.
    void CopyFrom(TestSurface& other);
    // True when no byte around the picture or in a row's pad was touched.
    bool CanariesIntact() const;

private:
    std::vector<uint8_t> memory_;
    MemSurface* surface_;
    static constexpr int GUARD = 64;
    static constexpr int PAD = 12;
};

// Writes a surface as a PNG under the test output folder; returns the path.
std::string WritePng(TestSurface& surface, const std::string& name);

}  // namespace pixeltest
