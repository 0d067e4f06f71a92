/*
 * Turns the pixels of a drawing surface or a captured frame into an RGB PNG in the test output
 * folder and returns its path, or an empty string when the lock, the size or the write fails. Both
 * entry points work out pitch, size, bytes per pixel and channel layout and pass them to Dump.
 * Dump widens each pixel to three bytes in a tightly packed buffer, which WriteRgb hands to
 * libpng.
 */
#include "support/png_dump.h"

#include "graphics/pixelformat.h"
#include "support/harness.h"

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {
namespace {

uint32_t ReadPixel(const uint8_t* p, int bytes) {
    // Starting from zero keeps the upper bytes clear when a pixel has only 2 bytes. At most 4 fit,
    // and the first byte is taken as the lowest on a little-endian machine.
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bytes));
    return v;
}

// One channel widened back to 8 bits.
uint8_t Widen(uint32_t pixel, uint8_t shift, uint8_t mask) {
    uint32_t v = (pixel >> shift) & mask;
    if (mask == 0xFF || mask == 0) return static_cast<uint8_t>(v);
    int bits = mask == 0x3F ? 6 : 5;
    // The top bits are repeated at the bottom so that full stays full: with 5 bits, 31 gives 248 |
    // 7 = 255 and 16 gives 128 | 4 = 132.
    return static_cast<uint8_t>((v << (8 - bits)) | (v >> (2 * bits - 8)));
}

std::string WriteRgb(const std::string& fileName, int width, int height, const std::vector<uint8_t>& rgb) {
    std::string path = OutputPath(fileName);
    png_image image;
    // libpng expects the structure zeroed, with the version set, before any other use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr)) return {};
    return path;
}

std::string Dump(const std::string& fileName, const uint8_t* bits, int pitch, int width, int height, int bytes,
                 const PixelFormat& format) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The pitch is in bytes and may exceed width * bytes, so rows are found by pitch and
            // not by width.
            uint32_t p = ReadPixel(bits + static_cast<ptrdiff_t>(y) * pitch + x * bytes, bytes);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = Widen(p, format.ShiftR, format.MaskR);
            out[1] = Widen(p, format.ShiftG, format.MaskG);
            out[2] = Widen(p, format.ShiftB, format.MaskB);
        }
    }
    return WriteRgb(fileName, width, height, rgb);
}

}  // namespace

std::string DumpSurfacePng(const std::string& fileName, CDDS7& surface) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    uint32_t bpp = 0;
    if (!surface.LockEx(&bits, &pitch, &bpp, nullptr)) return {};
    std::string path = Dump(fileName, bits, pitch, static_cast<int>(surface.Width), static_cast<int>(surface.Height),
                            static_cast<int>(bpp / 8), DisplayPixelFormat);
    // The pixels are read only while the lock is held; it is given back even if writing the PNG
    // failed.
    surface.Unlock();
    return path;
}

std::string DumpFramePng(const std::string& fileName, const headless::Frame& frame) {
    const int bytes = static_cast<int>(BitsPerPixelOf(frame.layout) / 8);
    // The width comes from the pitch and is capped at 640, so padding on the right is dropped:
    // 2048 bytes at 2 per pixel give 1024, cut to 640.
    const int width = frame.pitch / bytes < 640 ? frame.pitch / bytes : 640;
    const int height = static_cast<int>(frame.pixels.size() / static_cast<size_t>(frame.pitch));
    if (width <= 0 || height <= 0) return {};
    return Dump(fileName, frame.pixels.data(), frame.pitch, width, height, bytes, PixelFormatOf(frame.layout));
}

}  // namespace testing_support
