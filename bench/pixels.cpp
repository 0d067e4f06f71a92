// The pixel routines at 640x480 and each drawing depth, beside pixman and
// SDL's blitters doing the same work on the same picture memory. After the
// runs a table gives each of our forms' time over each library's.
#include "graphics/glyphfont.h"
#include "graphics/mask.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/surface.h"
#include "shell/sjis.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

struct Depth {
    uint32_t bpp;
    plat::PixelLayout layout;
    pixman_format_code_t pixman;
    uint32_t sdl;
};
const Depth DEPTHS[3] = {
    {16, plat::PixelLayout::Rgb565, PIXMAN_r5g6b5, SDL_PIXELFORMAT_RGB565},
    {24, plat::PixelLayout::Bgr24, PIXMAN_r8g8b8, SDL_PIXELFORMAT_BGR24},
    {32, plat::PixelLayout::Bgrx32, PIXMAN_x8r8g8b8, SDL_PIXELFORMAT_RGB888},
};

// One picture seen by all three: our wrapper, a pixman image and an SDL
// surface over the same memory.
struct Picture {
    std::vector<uint8_t> bits;
    int pitch = 0;
    MemSurface* surface = nullptr;
    CDDS7 wrapper;
    pixman_image_t* image = nullptr;
    SDL_Surface* sdl = nullptr;

    Picture(const Depth& d, int w, int h, uint32_t seed) {
        pitch = (w * int(d.bpp / 8) + 3) & ~3;
        bits.resize(size_t(pitch) * h);
        uint32_t s = seed;
        for (uint8_t& b : bits) b = uint8_t((s = s * 214013u + 2531011u) >> 16);
        surface = MemSurface::Wrap(bits.data(), w, h, pitch, d.bpp);
        wrapper.Attach(surface);
        image = pixman_image_create_bits(d.pixman, w, h, reinterpret_cast<uint32_t*>(bits.data()), pitch);
        sdl = SDL_CreateRGBSurfaceWithFormatFrom(bits.data(), w, h, int(d.bpp), pitch, d.sdl);
    }
    ~Picture() {
        wrapper.Detach();
        surface->Release();
        pixman_image_unref(image);
        SDL_FreeSurface(sdl);
    }
};

// An 8-bit mask with an a8 pixman image over it and an ARGB SDL surface of
// the colour through it, for the libraries' blends. Text: four lines of
// 600x20 rendered by the 20-pixel font; otherwise a picture's soft alpha.
struct Mask {
    CAlphaMask mask;
    pixman_image_t* image = nullptr;
    SDL_Surface* argb = nullptr;
    Mask(int w, int h, bool text, uint32_t colour) {
        mask.Create(w, h, 0);
        if (text) {
            CGlyphFont font;
            font.Create(20, SJ("ＭＳ ゴシック"), 300);
            font.BindDC(1);
            const char* line = SJ("森の奥で少女は古い剣を見つけた。その刃には、失われた王国の紋章が刻まれている。");
            TextSize size;
            font.Measure(&size, line);
            CAlphaMask one;
            one.Create(size.Width, size.Height, 0);
            font.Render(one.Bits, size, int32_t(one.Pitch()), line);
            for (int l = 0; l < h / 20; ++l)
                for (int y = 0; y < 20 && y < int(one.Height); ++y)
                    std::memcpy(mask.Row(l * 20 + y), one.Row(y), std::min<size_t>(w, one.Width));
        } else {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mask.Row(y)[x] = uint8_t(std::clamp(400 - std::abs(x - w / 2) - std::abs(y - h / 2), 0, 255));
        }
        image = pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(mask.Bits), int(mask.Pitch()));
        argb = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < w; ++x) row[x] = uint32_t(mask.Row(y)[x]) << 24 | (colour & 0xFFFFFF);
        }
        SDL_SetSurfaceBlendMode(argb, SDL_BLENDMODE_BLEND);
    }
    ~Mask() {
        pixman_image_unref(image);
        SDL_FreeSurface(argb);
    }
};

struct Scene {
    const Depth& depth;
    Picture a, b, dst, half;
    Mask text, alpha;
    Scene(const Depth& d)
        : depth(d), a(d, W, H, 1), b(d, W, H, 2), dst(d, W, H, 3), half(d, W / 2, H / 2, 4), text(600, 80, true, 0x20C0FF),
          alpha(W, H, false, 0x808080) {}
};

Scene& SceneFor(int index) {
    static std::unique_ptr<Scene> scenes[3];
    if (!scenes[index]) {
        DisplayPixelFormat = PixelFormatOf(DEPTHS[index].layout);
        DrawingBpp = DEPTHS[index].bpp;
        scenes[index] = std::make_unique<Scene>(DEPTHS[index]);
    }
    DisplayPixelFormat = PixelFormatOf(DEPTHS[index].layout);
    DrawingBpp = DEPTHS[index].bpp;
    return *scenes[index];
}

pixman_image_t* Solid(uint32_t argb) {
    pixman_color_t c{uint16_t((argb >> 16 & 0xFF) * 257), uint16_t((argb >> 8 & 0xFF) * 257),
                     uint16_t((argb & 0xFF) * 257), uint16_t((argb >> 24) * 257)};
    return pixman_image_create_solid_fill(&c);
}

using Body = void (*)(Scene&, bool simd);
struct Op {
    const char* name;
    Body ours;
    bool hasSimd;
    void (*pixman)(Scene&);
    void (*sdl)(Scene&);
};

const plat::Rect FULL{0, 0, W, H};

const Op OPS[] = {
    {"crossfade",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         CrossFadeBlit(&s.a.wrapper, &FULL, &s.b.wrapper, &FULL, 100, 0xFFFFFFFF, &s.dst.wrapper, &FULL);
     },
     true,
     [](Scene& s) {
         pixman_image_t* m = Solid(100u << 24);
         pixman_image_composite32(PIXMAN_OP_SRC, s.b.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_composite32(PIXMAN_OP_OVER, s.a.image, m, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_unref(m);
     },
     [](Scene& s) {
         SDL_BlitSurface(s.b.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_BLEND);
         SDL_SetSurfaceAlphaMod(s.a.sdl, 100);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_NONE);
     }},
    {"colourfade",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         ColourFadeBlit(&s.dst.wrapper, &FULL, 100, 0, &s.a.wrapper);
     },
     true,
     [](Scene& s) {
         pixman_image_t* c = Solid(100u << 24);
         pixman_image_composite32(PIXMAN_OP_SRC, s.a.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_composite32(PIXMAN_OP_OVER, c, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_unref(c);
     },
     [](Scene& s) {
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_Rect r{0, 0, W, H};
         SDL_FillRect(s.dst.sdl, &r, 0);  // SDL has no blended fill of a surface: a plain fill stands in
     }},
    {"maskfill",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         for (int line = 0; line < 4; ++line)
             MaskFillBlit(&s.text.mask, 0, line * 20, 600, 20, &s.dst.wrapper, 20, 100 + line * 24, 0xFFC020, 255);
     },
     true,
     [](Scene& s) {
         pixman_image_t* c = Solid(0xFF20C0FF);
         for (int line = 0; line < 4; ++line)
             pixman_image_composite32(PIXMAN_OP_OVER, c, s.text.image, s.dst.image, 0, 0, 0, line * 20, 20,
                                      100 + line * 24, 600, 20);
         pixman_image_unref(c);
     },
     [](Scene& s) {
         for (int line = 0; line < 4; ++line) {
             SDL_Rect from{0, line * 20, 600, 20}, to{20, 100 + line * 24, 600, 20};
             SDL_BlitSurface(s.text.argb, &from, s.dst.sdl, &to);
         }
     }},
    {"alphadraw",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         AlphaDraw(&s.a.wrapper, &s.alpha.mask, 255, 0, 0, W, H, &s.dst.wrapper, 0, 0);
     },
     true,
     [](Scene& s) {
         pixman_image_composite32(PIXMAN_OP_OVER, s.a.image, s.alpha.image, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
     },
     [](Scene& s) { SDL_BlitSurface(s.alpha.argb, nullptr, s.dst.sdl, nullptr); }},
    {"additive",
     [](Scene& s, bool) { AdditiveBlit(&FULL, &FULL, &s.dst.wrapper, &s.a.wrapper); },
     false,
     [](Scene& s) { pixman_image_composite32(PIXMAN_OP_ADD, s.a.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H); },
     [](Scene& s) {
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_ADD);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_NONE);
     }},
    {"keyedcopy",
     [](Scene& s, bool) {
         s.a.wrapper.SetColorKey(0);
         s.a.wrapper.Draw(s.dst.wrapper, 0, 0, &FULL);
     },
     false,
     [](Scene& s) { pixman_image_composite32(PIXMAN_OP_SRC, s.a.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H); },
     [](Scene& s) {
         SDL_SetColorKey(s.a.sdl, SDL_TRUE, 0);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetColorKey(s.a.sdl, SDL_FALSE, 0);
     }},
    {"fill",
     [](Scene& s, bool) { s.dst.wrapper.Cls(0x123456, nullptr); },
     false,
     [](Scene& s) {
         pixman_fill(reinterpret_cast<uint32_t*>(s.dst.bits.data()), s.dst.pitch / 4, int(s.depth.bpp), 0, 0, W, H,
                     0x123456);
     },
     [](Scene& s) { SDL_FillRect(s.dst.sdl, nullptr, 0x123456); }},
    {"stretch2x",
     [](Scene& s, bool) { s.dst.surface->Blt(&FULL, s.half.surface, nullptr, BLIT_WAIT); },
     false,
     [](Scene& s) {
         pixman_transform_t t;
         pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
         pixman_image_set_transform(s.half.image, &t);
         pixman_image_set_filter(s.half.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
         pixman_image_composite32(PIXMAN_OP_SRC, s.half.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_set_transform(s.half.image, nullptr);
     },
     [](Scene& s) {
         SDL_Rect to{0, 0, W, H};
         SDL_BlitScaled(s.half.sdl, nullptr, s.dst.sdl, &to);
     }},
};

void RunOurs(benchmark::State& state, const Op* op, int depth, bool simd) {
    Scene& s = SceneFor(depth);
    for (auto _ : state) {
        op->ours(s, simd);
        benchmark::ClobberMemory();
    }
}
void RunLibrary(benchmark::State& state, void (*body)(Scene&), int depth) {
    Scene& s = SceneFor(depth);
    for (auto _ : state) {
        body(s);
        benchmark::ClobberMemory();
    }
}

// Keeps each run's time per iteration by name, for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                std::string name = r.benchmark_name();
                times[name.substr(0, name.find("/min_time"))] = r.GetAdjustedRealTime();
            }
    }
};

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    for (const Op& op : OPS)
        for (int d = 0; d < 3; ++d) {
            std::string base = std::string(op.name) + "/" + std::to_string(DEPTHS[d].bpp) + "/";
            benchmark::RegisterBenchmark((base + "plain").c_str(), RunOurs, &op, d, false)->MinTime(0.1);
            if (op.hasSimd) benchmark::RegisterBenchmark((base + "simd").c_str(), RunOurs, &op, d, true)->MinTime(0.1);
            benchmark::RegisterBenchmark((base + "pixman").c_str(), RunLibrary, op.pixman, d)->MinTime(0.1);
            benchmark::RegisterBenchmark((base + "sdl").c_str(), RunLibrary, op.sdl, d)->MinTime(0.1);
        }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTime over the library's (below 1: faster). The selected form is simd where there is one.\n");
    std::printf("%-12s %5s %-6s %10s %10s\n", "operation", "bpp", "form", "/pixman", "/sdl");
    for (const Op& op : OPS)
        for (const Depth& d : DEPTHS) {
            std::string base = std::string(op.name) + "/" + std::to_string(d.bpp) + "/";
            for (const char* form : {"plain", "simd"}) {
                auto ours = reporter.times.find(base + form);
                if (ours == reporter.times.end()) continue;
                auto ratio = [&](const char* lib) {
                    auto it = reporter.times.find(base + lib);
                    return it == reporter.times.end() || it->second <= 0 ? 0.0 : ours->second / it->second;
                };
                std::printf("%-12s %5u %-6s %10.2f %10.2f\n", op.name, d.bpp, form, ratio("pixman"), ratio("sdl"));
            }
        }
    benchmark::Shutdown();
    return 0;
}
