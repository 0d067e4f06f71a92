// Decoding a 640x480 PNG and JPEG entry through the archive into a 32-bit
// picture, beside libpng and libjpeg called directly on the same streams and
// writing the same pixels. Prints archive time / direct time per format.
#include "builders/archive_builder.h"
#include "graphics/archive.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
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

constexpr uint32_t W = 640, H = 480;

// A picture as photographs and painted backgrounds are: smooth gradients
// with some grain.
builders::Picture ScenePicture() {
    builders::Picture p(W, H);
    uint32_t seed = 1;
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            seed = seed * 214013u + 2531011u;
            int grain = int((seed >> 16) & 15) - 8;
            uint8_t* px = p.At(x, y);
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
        archive = "/tmp/bench-decode-" + std::to_string(::getpid()) + ".aif";
        builders::EntrySpec pngEntry{AIF_IMAGE_PNG, W, H, png, 0, {}, false, {}};
        builders::EntrySpec jpegEntry{AIF_IMAGE_JPEG, W, H, jpeg, 0, {}, false, {}};
        builders::ArchiveBuilder().Add(pngEntry).Add(jpegEntry).Write(archive.c_str());
        CAIFDecode::SetPixelFormat(PixelFormatOf(plat::PixelLayout::Bgrx32), 32);
    }
    ~Fixture() { std::remove(archive.c_str()); }
    DecodeTarget Target() { return {pixels.data(), int32_t(W * 4), W, H, 32}; }
};
Fixture& Data() {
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
    size_t at;
};
void ReadMemory(png_structp png, png_bytep out, size_t n) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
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
        if (!setjmp(png_jmpbuf(png))) {
            png_set_read_fn(png, &reader, ReadMemory);
            png_read_info(png, info);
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
        err.manager.error_exit = JpegExit;
        jpeg_create_decompress(&d);
        if (!setjmp(err.jump)) {
            jpeg_mem_src(&d, f.jpeg.data(), f.jpeg.size());
            jpeg_read_header(&d, TRUE);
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

// Repeated, so that the ratio can use each side's best run on a busy machine.
BENCHMARK(ArchivePng)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(DirectPng)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(ArchiveJpeg)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(DirectJpeg)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps each benchmark's fastest run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            const std::string& name = r.run_name.function_name;
            const double t = r.GetAdjustedCPUTime();
            if (!times.count(name) || t < times[name]) times[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    headless::Reset();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* format : {"Png", "Jpeg"}) {
        auto ours = reporter.times.find(std::string("Archive") + format);
        auto direct = reporter.times.find(std::string("Direct") + format);
        if (ours != reporter.times.end() && direct != reporter.times.end() && direct->second > 0)
            std::printf("%s: archive / direct = %.3f (goal at most 1.1)\n", format, ours->second / direct->second);
    }
    benchmark::Shutdown();
    return 0;
}
