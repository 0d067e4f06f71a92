/*
 * Builds the guarded surfaces that the pixel tests draw on and writes them out as PNG files. A
 * TestSurface owns one block of memory laid out as guard, padded rows, guard; the MemSurface and
 * the CDDS7 wrapper are views of that block. WritePng decodes pixels with the global drawing
 * format, so UseFormat must have been called with the layout of the surface's depth.
 */
#include "pixeltest.h"

#include "support/harness.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace pixeltest {

const Format FORMATS[4] = {
    {"565", plat::PixelLayout::Rgb565},
    {"555", plat::PixelLayout::Rgb555},
    {"24", plat::PixelLayout::Bgr24},
    {"32", plat::PixelLayout::Bgrx32},
};

void UseFormat(plat::PixelLayout layout) {
    DisplayPixelFormat = PixelFormatOf(layout);
    DrawingBpp = BitsPerPixelOf(layout);
}

TestSurface::TestSurface(int w, int h, uint32_t bpp)
    : width(w), height(h), bytes(static_cast<int>(bpp / 8)), pitch(w * static_cast<int>(bpp / 8) + PAD) {
    // The whole block starts as canaries and only the pixel bytes are then zeroed. For 10 pixels
    // of 24 bits, a row has 30 pixel bytes and 12 pad bytes, a pitch of 42.
    memory_.assign(static_cast<size_t>(pitch) * h + 2 * GUARD, CANARY);
    for (int y = 0; y < h; ++y) std::memset(At(0, y), 0, static_cast<size_t>(w) * bytes);
    surface_ = MemSurface::Wrap(memory_.data() + GUARD, w, h, pitch, bpp);
    wrapper.Attach(surface_);
}

TestSurface::~TestSurface() {
    // The wrapper lets go before the surface is released, and memory_ goes last, after this body
    // has run.
    wrapper.Detach();
    surface_->Release();
}

uint8_t* TestSurface::At(int x, int y) {
    return memory_.data() + GUARD + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes;
}

uint32_t TestSurface::Get(int x, int y) {
    const uint8_t* p = At(x, y);
    if (bytes == 2) return p[0] | p[1] << 8;
    return p[0] | p[1] << 8 | p[2] << 16;
}

// The top byte of a 32-bit value is stored too, although Get leaves it out.
void TestSurface::Set(int x, int y, uint32_t v) {
    uint8_t* p = At(x, y);
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

void TestSurface::Randomise(uint32_t seed) {
    uint32_t s = seed;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * bytes; ++x) {
            // The state wraps at 32 bits and runs on from row to row, so a seed repeats its
            // picture only for the same width and depth. Seed 0 first gives 0x269EC3, whose byte
            // is 0x26.
            s = s * 214013u + 2531011u;
            At(0, y)[x] = uint8_t(s >> 16);
        }
}

void TestSurface::CopyFrom(TestSurface& other) {
    for (int y = 0; y < height; ++y) std::memcpy(At(0, y), other.At(0, y), static_cast<size_t>(width) * bytes);
}

bool TestSurface::CanariesIntact() const {
    auto ok = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (memory_[i] != CANARY) return false;
        return true;
    };
    if (!ok(0, GUARD) || !ok(memory_.size() - GUARD, memory_.size())) return false;
    for (int y = 0; y < height; ++y) {
        size_t row = GUARD + static_cast<size_t>(y) * pitch;
        if (!ok(row + static_cast<size_t>(width) * bytes, row + pitch)) return false;
    }
    return true;
}

std::string WritePng(TestSurface& s, const std::string& name) {
    std::string path = testing_support::OutputPath(name + ".png");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, where setjmp then returns non-zero; the path
    // is returned even though the picture is incomplete.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return path;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const PixelFormat& fm = DisplayPixelFormat;
    std::vector<uint8_t> row(static_cast<size_t>(s.width) * 3);
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            uint32_t v = s.Get(x, y);
            auto ch = [&](int shift, int mask) {
                uint32_t c = (v >> shift) & mask;
                // Stretches a narrow channel to 0..255: with mask 0x1f, 31 becomes 255 and 16
                // becomes 16 * 255 / 31 = 131.
                return uint8_t(mask == 0xff ? c : c * 255 / mask);
            };
            row[x * 3] = ch(fm.ShiftR, fm.MaskR);
            row[x * 3 + 1] = ch(fm.ShiftG, fm.MaskG);
            row[x * 3 + 2] = ch(fm.ShiftB, fm.MaskB);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
}

}  // namespace pixeltest
