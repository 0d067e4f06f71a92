// Decoding a 640x480 PNG and JPEG entry through the archive into a 32-bit
// picture, beside libpng and libjpeg called directly on the same streams and
// writing the same pixels; and the decoders' row converters over a 640x480
// picture beside pixman's and SDL's conversions of the same formats. Prints
// our time over theirs from the medians.
#include "builders/archive_builder.h"
#include "graphics/archive.h"
#include "graphics/imagedecode.h"
#include "medians.h"
#include "platform/headless/headless.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <pixman.h>
#include <png.h>

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Two groups of benchmarks feed one reporter, whose medians main turns into ratios. The
// whole-picture group shares a single Fixture, built by Data() on first use: it holds the encoded
// streams, the archive written from them and the one pixel buffer that the archive and direct
// decoders fill. The row converter group is driven by the CONVERSIONS table, and each run makes
// its own ConversionData. Benchmark names tie the steps together: main registers the row entries
// before running, then looks up results under the same names, and a name with no result shows as a
// dash.
constexpr uint32_t W = 640, H = 480;

// A picture as photographs and painted backgrounds are: smooth gradients
// with some grain.
builders::Picture ScenePicture() {
    builders::Picture p(W, H);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            seed = seed * 214013u + 2531011u;
            // Bits 16 to 19 of the generator give 0 to 15, so the grain runs from -8 to 7. The
            // seed is fixed, so each run encodes the same picture.
            int grain = int((seed >> 16) & 15) - 8;
            uint8_t* px = p.At(x, y);
            // The gradient is cast to int before the grain is added, since the grain can be
            // negative. At x = 320 the base is 320 * 255 / 640 = 127, and grain -8 makes it 119;
            // at x = 0 the sum is -8, which would wrap to 248 without the clamp.
            px[0] = uint8_t(std::clamp(int(x * 255 / W) + grain, 0, 255));
            px[1] = uint8_t(std::clamp(int(y * 255 / H) + grain, 0, 255));
            px[2] = uint8_t(std::clamp(int((x + y) * 255 / (W + H)) + grain, 0, 255));
            px[3] = 255;
        }
    return p;
}

struct Fixture {
    std::vector<uint8_t> png, jpeg;
    std::string archive;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(W * H * 4);
    Fixture() {
        builders::Picture p = ScenePicture();
        png = builders::EncodePng(p, {builders::PngColour::Rgb});
        jpeg = builders::EncodeJpeg(p, 3, 90);
        // The process id in the name keeps two simultaneous runs from overwriting each other's
        // archive.
        archive = "/tmp/bench-decode-" + std::to_string(::getpid()) + ".aif";
        builders::EntrySpec pngEntry{AIF_IMAGE_PNG, W, H, png, 0, {}, false, {}};
        builders::EntrySpec jpegEntry{AIF_IMAGE_JPEG, W, H, jpeg, 0, {}, false, {}};
        // The order of the Add calls fixes the entry numbers the benchmarks load: the PNG is 0,
        // the JPEG 1.
        builders::ArchiveBuilder().Add(pngEntry).Add(jpegEntry).Write(archive.c_str());
        CAIFDecode::SetPixelFormat(PixelFormatOf(plat::PixelLayout::Bgrx32), 32);
    }
    ~Fixture() { std::remove(archive.c_str()); }
    // The target borrows the pixels vector, with tightly packed rows of 640 * 4 = 2560 bytes; the
    // direct decoders step through the same buffer by the same stride.
    DecodeTarget Target() { return {pixels.data(), int32_t(W * 4), W, H, 32}; }
};
Fixture& Data() {
    // Callers fetch this before their timing loop, so encoding and writing the archive are not
    // measured. A run filtered down to the row converters does not build it at all. The archive is
    // deleted when statics are destroyed at exit.
    static Fixture f;
    return f;
}

void ArchivePng(benchmark::State& state) {
    Fixture& f = Data();
    DecodeTarget t = f.Target();
    for (auto _ : state) {
        CAIFDecode::LoadImage(f.archive.c_str(), 0, &t, nullptr);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

void ArchiveJpeg(benchmark::State& state) {
    Fixture& f = Data();
    DecodeTarget t = f.Target();
    for (auto _ : state) {
        CAIFDecode::LoadImage(f.archive.c_str(), 1, &t, nullptr);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    // Offset of the next unread byte. A new reader is made for each decode, so each one starts at
    // 0.
    size_t at;
};
void ReadMemory(png_structp png, png_bytep out, size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in DirectPng, so a short stream neither
    // copies nor advances.
    if (r->at + n > r->bytes->size()) png_error(png, "short");
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

// libpng straight into the picture: blue, green, red, filler per pixel.
void DirectPng(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        MemoryReader reader{&f.png, 0};
        // Zero on the first pass; an error inside libpng comes back here with a nonzero value and
        // skips to the destroy call, which therefore runs on both paths.
        if (!setjmp(png_jmpbuf(png))) {
            png_set_read_fn(png, &reader, ReadMemory);
            png_read_info(png, info);
            // The transforms have to be requested after the header is read and before
            // png_read_update_info, which applies them to the row layout. The filler widens the
            // RGB rows from 3 to 4 bytes a pixel, matching the 2560-byte step below.
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
            png_read_update_info(png, info);
            for (uint32_t y = 0; y < H; ++y) png_read_row(png, f.pixels.data() + y * W * 4, nullptr);
        }
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

struct JpegJump {
    // Has to stay the first member: libjpeg hands back a pointer to the manager, and JpegExit
    // casts it to the whole struct to reach the jump buffer.
    jpeg_error_mgr manager;
    jmp_buf jump;
};
void JpegExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegJump*>(info->err)->jump, 1); }

void DirectJpeg(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        jpeg_decompress_struct d{};
        JpegJump err{};
        d.err = jpeg_std_error(&err.manager);
        // Set after jpeg_std_error, which fills in the default handlers; the default error_exit
        // would end the process.
        err.manager.error_exit = JpegExit;
        jpeg_create_decompress(&d);
        if (!setjmp(err.jump)) {
            jpeg_mem_src(&d, f.jpeg.data(), f.jpeg.size());
            jpeg_read_header(&d, TRUE);
            // jpeg_read_header chooses a default output colour space, so this override comes after
            // it and before jpeg_start_decompress. BGRX gives 4 bytes a pixel.
            d.out_color_space = JCS_EXT_BGRX;
            jpeg_start_decompress(&d);
            while (d.output_scanline < d.output_height) {
                JSAMPROW row = f.pixels.data() + d.output_scanline * W * 4;
                jpeg_read_scanlines(&d, &row, 1);
            }
            jpeg_finish_decompress(&d);
        }
        jpeg_destroy_decompress(&d);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}

// Many short repetitions, interleaved: the ratios come from their medians.
BENCHMARK(ArchivePng)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(15);
BENCHMARK(DirectPng)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(15);
BENCHMARK(ArchiveJpeg)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(15);
BENCHMARK(DirectJpeg)->Unit(benchmark::kMillisecond)->MinTime(0.1)->Repetitions(15);

// ---------------------------------------------------------------- row converters

// A 640x480 source of 3 or 4 bytes a pixel and a destination in a display
// format, as pixman images and an SDL conversion see them too.
struct Conversion {
    const char* name;
    // Called once per row with the bits per pixel of both sides, so one converter can serve two
    // depths: ConvertRowBgrTo24 appears with a 32-bit and a 24-bit destination.
    RowConverter ours;
    int srcBytes;
    pixman_format_code_t pixmanSource;  // 0: no pixman peer
    uint32_t sdlSource;                  // 0: no SDL peer
    plat::PixelLayout layout;
};
// Bytes red, green, blue (raw rows, PNG) are pixman's b8g8r8 and SDL's RGB24;
// blue, green, red (JPEG) are r8g8b8 and BGR24; PNG's red, green, blue,
// alpha is a8b8g8r8 and ABGR8888.
const Conversion CONVERSIONS[] = {
    {"rgb_to_32", ConvertRowRgbTo24, 3, PIXMAN_b8g8r8, SDL_PIXELFORMAT_RGB24, plat::PixelLayout::Bgrx32},
    {"rgba_to_32", ConvertRowRgbTo24, 4, PIXMAN_a8b8g8r8, SDL_PIXELFORMAT_ABGR8888, plat::PixelLayout::Bgrx32},
    {"bgr_to_32", ConvertRowBgrTo24, 3, PIXMAN_r8g8b8, SDL_PIXELFORMAT_BGR24, plat::PixelLayout::Bgrx32},
    {"bgr_to_24", ConvertRowBgrTo24, 3, PIXMAN_r8g8b8, SDL_PIXELFORMAT_BGR24, plat::PixelLayout::Bgr24},
    {"rgb_to_565", ConvertRowRgbTo16, 3, PIXMAN_b8g8r8, SDL_PIXELFORMAT_RGB24, plat::PixelLayout::Rgb565},
    {"bgr_to_565", ConvertRowBgrTo16, 3, PIXMAN_r8g8b8, SDL_PIXELFORMAT_BGR24, plat::PixelLayout::Rgb565},
    // A grey picture into a 32-bit one, its byte in every byte of a pixel.
    {"grey_to_32", CopyRow8, 3, pixman_format_code_t(0), 0, plat::PixelLayout::Bgrx32},
};

struct ConversionData {
    std::vector<uint8_t> src, dst;
    int srcPitch, dstPitch, dstBytes;
    explicit ConversionData(const Conversion& c)
        : srcPitch(int(W) * c.srcBytes), dstBytes(int(BitsPerPixelOf(c.layout) / 8)) {
        // Rounds up to a multiple of 4, as pixman requires of a stride. The source pitch is not
        // rounded and relies on the width: 640 * 3 = 1920 already divides by 4.
        dstPitch = (int(W) * dstBytes + 3) & ~3;
        src.resize(size_t(srcPitch) * H);
        dst.resize(size_t(dstPitch) * H);
        uint32_t seed = 9;
        // The seed restarts at 9 for each object, so our converter and its peers read identical
        // bytes.
        for (uint8_t& b : src) b = uint8_t((seed = seed * 214013u + 2531011u) >> 16);
    }
};

pixman_format_code_t PixmanDestination(plat::PixelLayout layout) {
    switch (layout) {
        case plat::PixelLayout::Rgb565: return PIXMAN_r5g6b5;
        case plat::PixelLayout::Bgr24: return PIXMAN_r8g8b8;
        default: return PIXMAN_x8r8g8b8;
    }
}
uint32_t SdlDestination(plat::PixelLayout layout) {
    switch (layout) {
        case plat::PixelLayout::Rgb565: return SDL_PIXELFORMAT_RGB565;
        case plat::PixelLayout::Bgr24: return SDL_PIXELFORMAT_BGR24;
        // Despite its name this SDL format takes 4 bytes a pixel, with the top byte unused.
        default: return SDL_PIXELFORMAT_RGB888;
    }
}

void OurConversion(benchmark::State& state, const Conversion* c) {
    ConversionData d(*c);
    // The row call passes bit counts but no channel layout, so the layout is set here on every
    // run; interleaving may have run a conversion to another format just before.
    SetDecoderFormat(PixelFormatOf(c->layout), BitsPerPixelOf(c->layout));
    for (auto _ : state) {
        // One iteration covers all 480 rows, to compare with the peers' single call for the whole
        // picture.
        for (uint32_t y = 0; y < H; ++y)
            c->ours(d.src.data() + size_t(y) * d.srcPitch, 8 * c->srcBytes, int(W), d.dst.data() + size_t(y) * d.dstPitch,
                    8 * d.dstBytes);
        benchmark::DoNotOptimize(d.dst.data());
    }
}

void PixmanConversion(benchmark::State& state, const Conversion* c) {
    ConversionData d(*c);
    // Both images refer to the vectors in d without copying, so d has to outlive them; they are
    // released before it goes out of scope.
    pixman_image_t* from = pixman_image_create_bits(c->pixmanSource, int(W), int(H),
                                                    reinterpret_cast<uint32_t*>(d.src.data()), d.srcPitch);
    pixman_image_t* to = pixman_image_create_bits(PixmanDestination(c->layout), int(W), int(H),
                                                  reinterpret_cast<uint32_t*>(d.dst.data()), d.dstPitch);
    for (auto _ : state) {
        // The SRC operator replaces the destination, so the RGBA source is converted and not
        // blended.
        pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, int(W), int(H));
        benchmark::DoNotOptimize(d.dst.data());
    }
    pixman_image_unref(from);
    pixman_image_unref(to);
}

void SdlConversion(benchmark::State& state, const Conversion* c) {
    ConversionData d(*c);
    for (auto _ : state) {
        SDL_ConvertPixels(int(W), int(H), c->sdlSource, d.src.data(), d.srcPitch, SdlDestination(c->layout),
                          d.dst.data(), d.dstPitch);
        benchmark::DoNotOptimize(d.dst.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    headless::Reset();
    // Iterates by reference because &c is kept until the benchmarks run; the address of a loop
    // copy would dangle by then.
    for (const Conversion& c : CONVERSIONS) {
        const std::string base = std::string("rows/") + c.name + "/";
        benchmark::RegisterBenchmark((base + "ours").c_str(), OurConversion, &c)->Unit(benchmark::kMicrosecond);
        // A zero format registers nothing, so Ratio later finds no median for that name and gives
        // NaN, printed as a dash.
        if (c.pixmanSource)
            benchmark::RegisterBenchmark((base + "pixman").c_str(), PixmanConversion, &c)->Unit(benchmark::kMicrosecond);
        if (c.sdlSource)
            benchmark::RegisterBenchmark((base + "sdl").c_str(), SdlConversion, &c)->Unit(benchmark::kMicrosecond);
    }
    InitializeInterleaved(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nCPU time over the peer's, from the medians (below 1: faster; —: no peer)\n");
    struct Row {
        const char* what;
        const char* ours;
        const char* peer;
        // The highest ratio that counts as met: 10.4 ms against 10 ms is 1.04, within 1.05. It
        // affects the printed verdict only, as main returns 0 either way.
        double most;
    };
    for (const Row& r : {Row{"PNG through the archive / libpng", "ArchivePng", "DirectPng", 1.1},
                         Row{"JPEG through the archive / libjpeg", "ArchiveJpeg", "DirectJpeg", 1.05}}) {
        std::printf("%-40s", r.what);
        const double ratio = reporter.Ratio(r.ours, r.peer);
        MedianReporter::PrintRatio(ratio, 7);
        // NaN means a side did not run, for instance because of a filter. Comparing it would be
        // false and print NOT MET, so the verdict is left out.
        if (!std::isnan(ratio)) std::printf("   at most %.2f: %s", r.most, ratio <= r.most ? "met" : "NOT MET");
        std::printf("\n");
    }
    std::printf("\n%-12s %9s %9s\n", "row converter", "/pixman", "/sdl");
    for (const Conversion& c : CONVERSIONS) {
        // Has to be spelled as at registration, or the lookups find nothing.
        const std::string base = std::string("rows/") + c.name + "/";
        // Width 13 is the header's 12 plus its space; the second ratio's 10 likewise includes the
        // space before a 9-wide column.
        std::printf("%-13s", c.name);
        MedianReporter::PrintRatio(reporter.Ratio(base + "ours", base + "pixman"), 9);
        MedianReporter::PrintRatio(reporter.Ratio(base + "ours", base + "sdl"), 10);
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
