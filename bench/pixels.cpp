// The pixel routines at 640x480 and each drawing depth, beside pixman and
// SDL's blitters doing the same work on the same picture memory; where a
// library has nothing that does that work, it has no entry. After the runs a
// table gives each of our forms' time over each library's, from the medians.
#include "graphics/glyphfont.h"
#include "graphics/mask.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/surface.h"
#include "medians.h"
#include "shell/sjis.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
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
    Mask(const Mask&) = delete;
    Mask& operator=(const Mask&) = delete;
};

// The battle map's blend mask under the picture: set in a band of squares,
// as terrain that lets sprites show through lies in patches.
std::vector<uint8_t> BlendBand() {
    std::vector<uint8_t> band(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) band[size_t(y) * W + x] = ((x / 32 + y / 32) % 3 == 0) ? 1 : 0;
    return band;
}

struct Scene {
    const Depth& depth;
    Picture a, b, dst, half, small, colour;
    Mask text, alpha, halfAlpha;
    std::vector<uint8_t> blend = BlendBand();
    Scene(const Depth& d)
        : depth(d), a(d, W, H, 1), b(d, W, H, 2), dst(d, W, H, 3), half(d, W / 2, H / 2, 4), small(d, 400, 300, 5),
          colour(d, W, H, 6), text(600, 80, true, 0x20C0FF), alpha(W, H, false, 0x808080),
          halfAlpha(W, H, false, 0x808080) {
        // Black with holes of the key colour 0 in the first picture, for the
        // keyed forms; the colour fade's target for SDL's blended copy.
        for (int y = 0; y < H; y += 7) std::memset(a.bits.data() + size_t(y) * a.pitch, 0, size_t(W) * (d.bpp / 8) / 2);
        colour.wrapper.Cls(0, nullptr);
        // The half alpha draw's opacity (160) put into the libraries' mask once.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) halfAlpha.mask.Row(y)[x] = uint8_t((alpha.mask.Row(y)[x] * 160) >> 8);
    }
};

Scene& SceneFor(int index) {
    static std::unique_ptr<Scene> scenes[3];
    DisplayPixelFormat = PixelFormatOf(DEPTHS[index].layout);
    DrawingBpp = DEPTHS[index].bpp;
    if (!scenes[index]) scenes[index] = std::make_unique<Scene>(DEPTHS[index]);
    return *scenes[index];
}

pixman_image_t* Solid(uint32_t argb) {
    pixman_color_t c{uint16_t((argb >> 16 & 0xFF) * 257), uint16_t((argb >> 8 & 0xFF) * 257),
                     uint16_t((argb & 0xFF) * 257), uint16_t((argb >> 24) * 257)};
    return pixman_image_create_solid_fill(&c);
}

using Body = void (*)(Scene&, bool simd);
using Peer = void (*)(Scene&);
struct Op {
    const char* name;
    Body ours;
    bool hasSimd;
    Peer pixman;  // null: pixman has nothing doing this work
    Peer sdl;     // the same for SDL
};

const plat::Rect FULL{0, 0, W, H};

void Copy(pixman_image_t* from, pixman_image_t* to) {
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, W, H);
}

// Nearest-neighbour scaling of `from` onto the whole of `to`'s w x h corner.
void PixmanScaled(pixman_image_t* from, int fw, int fh, pixman_image_t* to, int w, int h) {
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(double(fw) / w), pixman_double_to_fixed(double(fh) / h));
    pixman_image_set_transform(from, &t);
    pixman_image_set_filter(from, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_set_transform(from, nullptr);
}

const Op OPS[] = {
    // The transitions' cross-fade without a key, as it runs full screen.
    {"crossfade",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         CrossFadeBlit(&s.a.wrapper, &FULL, &s.b.wrapper, &FULL, 100, 0xFFFFFFFF, &s.dst.wrapper, &FULL);
     },
     true,
     [](Scene& s) {
         pixman_image_t* m = Solid(100u << 24);
         Copy(s.b.image, s.dst.image);
         pixman_image_composite32(PIXMAN_OP_OVER, s.a.image, m, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_unref(m);
     },
     [](Scene& s) {
         SDL_BlitSurface(s.b.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_BLEND);
         SDL_SetSurfaceAlphaMod(s.a.sdl, 100);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceAlphaMod(s.a.sdl, 255);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_NONE);
     }},
    // With a colour key: only the plain forms test it.
    {"crossfade+key",
     [](Scene& s, bool) {
         SelectPixelRoutinesFor(s.depth.bpp, false);
         CrossFadeBlit(&s.a.wrapper, &FULL, &s.b.wrapper, &FULL, 100, 0, &s.dst.wrapper, &FULL);
     },
     false, nullptr, nullptr},
    // From a picture toward black; SDL blends a black picture over a copy at
    // the level's alpha.
    {"colourfade",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         ColourFadeBlit(&s.dst.wrapper, &FULL, 100, 0, &s.a.wrapper);
     },
     true,
     [](Scene& s) {
         pixman_image_t* c = Solid(100u << 24);
         Copy(s.a.image, s.dst.image);
         pixman_image_composite32(PIXMAN_OP_OVER, c, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_unref(c);
     },
     [](Scene& s) {
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.colour.sdl, SDL_BLENDMODE_BLEND);
         SDL_SetSurfaceAlphaMod(s.colour.sdl, 100);
         SDL_BlitSurface(s.colour.sdl, nullptr, s.dst.sdl, nullptr);
     }},
    // Four lines of text.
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
    // The outline of the same text.
    {"maskedge",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         for (int line = 0; line < 4; ++line)
             MaskEdgeBlit(&s.text.mask, 0, line * 20, 600, 20, &s.dst.wrapper, 20, 100 + line * 24, 0x000000, 160);
     },
     false, nullptr, nullptr},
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
    // The half alpha draw: opacity 160. pixman takes a mask with it applied
    // once; SDL applies it as the surface's alpha modulation.
    {"halfalpha",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         AlphaDraw(&s.a.wrapper, &s.alpha.mask, 160, 0, 0, W, H, &s.dst.wrapper, 0, 0);
     },
     true,
     [](Scene& s) {
         pixman_image_composite32(PIXMAN_OP_OVER, s.a.image, s.halfAlpha.image, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
     },
     [](Scene& s) {
         SDL_SetSurfaceAlphaMod(s.alpha.argb, 160);
         SDL_BlitSurface(s.alpha.argb, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceAlphaMod(s.alpha.argb, 255);
     }},
    {"additive",
     [](Scene& s, bool) { AdditiveBlit(&FULL, &FULL, &s.dst.wrapper, &s.a.wrapper); },
     false,
     [](Scene& s) { pixman_image_composite32(PIXMAN_OP_ADD, s.a.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H); },
     [](Scene& s) {
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_ADD);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_NONE);
     }},
    // Every channel doubled, capped: the libraries copy and add the picture
    // onto itself.
    {"bright",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         BrightBlit(&FULL, &FULL, &s.dst.wrapper, &s.a.wrapper);
     },
     false,
     [](Scene& s) {
         Copy(s.a.image, s.dst.image);
         pixman_image_composite32(PIXMAN_OP_ADD, s.a.image, nullptr, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
     },
     [](Scene& s) {
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_ADD);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceBlendMode(s.a.sdl, SDL_BLENDMODE_NONE);
     }},
    // Colour filter mode 8, every channel x 0.8: pixman through a solid mask
    // of 204 per channel, SDL through its colour modulation.
    {"filter8",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         ColourFilterBlit(8, &FULL, &s.a.wrapper, &s.dst.wrapper);
     },
     false,
     [](Scene& s) {
         pixman_image_t* m = Solid(0xFFCCCCCC);
         pixman_image_set_component_alpha(m, 1);
         pixman_image_composite32(PIXMAN_OP_SRC, s.a.image, m, s.dst.image, 0, 0, 0, 0, 0, 0, W, H);
         pixman_image_unref(m);
     },
     [](Scene& s) {
         SDL_SetSurfaceColorMod(s.a.sdl, 204, 204, 204);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetSurfaceColorMod(s.a.sdl, 255, 255, 255);
     }},
    // Mode 1, the column pattern: nothing in the libraries does it.
    {"filter1",
     [](Scene& s, bool simd) {
         SelectPixelRoutinesFor(s.depth.bpp, simd);
         ColourFilterBlit(1, &FULL, &s.a.wrapper, &s.dst.wrapper);
     },
     false, nullptr, nullptr},
    // Sprite mode 15 over the map's blend band at half opacity.
    {"translucent",
     [](Scene& s, bool) {
         BlendMaskView view{s.blend.data(), W, W, H};
         TranslucentShapeBlit(&FULL, &FULL, &s.dst.wrapper, &s.a.wrapper, view, 0, 0, 128);
     },
     false, nullptr, nullptr},
    // Key 0. pixman has no colour key.
    {"keyedcopy",
     [](Scene& s, bool) {
         s.a.wrapper.SetColorKey(0);
         s.a.wrapper.Draw(s.dst.wrapper, 0, 0, &FULL);
     },
     false, nullptr,
     [](Scene& s) {
         SDL_SetColorKey(s.a.sdl, SDL_TRUE, 0);
         SDL_BlitSurface(s.a.sdl, nullptr, s.dst.sdl, nullptr);
         SDL_SetColorKey(s.a.sdl, SDL_FALSE, 0);
     }},
    // pixman's own fill works at 16 and 32 bits only; its rectangle fill
    // takes every format.
    {"fill",
     [](Scene& s, bool) { s.dst.wrapper.Cls(0x123456, nullptr); },
     false,
     [](Scene& s) {
         pixman_color_t c{0x1212, 0x3434, 0x5656, 0xFFFF};
         pixman_rectangle16_t r{0, 0, W, H};
         pixman_image_fill_rectangles(PIXMAN_OP_SRC, s.dst.image, &c, 1, &r);
     },
     [](Scene& s) { SDL_FillRect(s.dst.sdl, nullptr, 0x123456); }},
    {"stretch2x",
     [](Scene& s, bool) { s.dst.surface->Blt(&FULL, s.half.surface, nullptr, BLIT_WAIT); },
     false, [](Scene& s) { PixmanScaled(s.half.image, W / 2, H / 2, s.dst.image, W, H); },
     [](Scene& s) {
         SDL_Rect to{0, 0, W, H};
         SDL_BlitScaled(s.half.sdl, nullptr, s.dst.sdl, &to);
     }},
    // 400x300 to the whole screen (1.6 times).
    {"stretch1.6x",
     [](Scene& s, bool) { s.dst.surface->Blt(&FULL, s.small.surface, nullptr, BLIT_WAIT); },
     false, [](Scene& s) { PixmanScaled(s.small.image, 400, 300, s.dst.image, W, H); },
     [](Scene& s) {
         SDL_Rect to{0, 0, W, H};
         SDL_BlitScaled(s.small.sdl, nullptr, s.dst.sdl, &to);
     }},
    // The whole screen to a quarter of it.
    {"shrink0.5x",
     [](Scene& s, bool) {
         const plat::Rect quarter{0, 0, W / 2, H / 2};
         s.dst.surface->Blt(&quarter, s.a.surface, nullptr, BLIT_WAIT);
     },
     false, [](Scene& s) { PixmanScaled(s.a.image, W, H, s.dst.image, W / 2, H / 2); },
     [](Scene& s) {
         SDL_Rect to{0, 0, W / 2, H / 2};
         SDL_BlitScaled(s.a.sdl, nullptr, s.dst.sdl, &to);
     }},
};

void RunOurs(benchmark::State& state, const Op* op, int depth, bool simd) {
    Scene& s = SceneFor(depth);
    for (auto _ : state) {
        op->ours(s, simd);
        benchmark::ClobberMemory();
    }
}
void RunLibrary(benchmark::State& state, Peer body, int depth) {
    Scene& s = SceneFor(depth);
    for (auto _ : state) {
        body(s);
        benchmark::ClobberMemory();
    }
}

std::string BenchName(const Op& op, uint32_t bpp, const char* form) {
    return std::string(op.name) + "/" + std::to_string(bpp) + "/" + form;
}

// The rows the goals are set for: our form over the library's (pixman, or
// the faster of the two).
struct Goal {
    const char* op;
    uint32_t bpp;
    const char* form;
    bool fasterOfTwo;
    double most;
};
const Goal GOALS[] = {
    {"colourfade", 32, "simd", false, 1.0}, {"maskfill", 32, "simd", false, 1.0}, {"fill", 32, "plain", false, 1.0},
    {"crossfade", 32, "plain", true, 3.0},  {"crossfade", 16, "plain", true, 3.0}, {"keyedcopy", 32, "plain", true, 3.0},
};

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    for (const Op& op : OPS)
        for (int d = 0; d < 3; ++d) {
            const uint32_t bpp = DEPTHS[d].bpp;
            benchmark::RegisterBenchmark(BenchName(op, bpp, "plain").c_str(), RunOurs, &op, d, false)->MinTime(0.1);
            if (op.hasSimd) benchmark::RegisterBenchmark(BenchName(op, bpp, "simd").c_str(), RunOurs, &op, d, true)->MinTime(0.1);
            if (op.pixman) benchmark::RegisterBenchmark(BenchName(op, bpp, "pixman").c_str(), RunLibrary, op.pixman, d)->MinTime(0.1);
            if (op.sdl) benchmark::RegisterBenchmark(BenchName(op, bpp, "sdl").c_str(), RunLibrary, op.sdl, d)->MinTime(0.1);
        }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nCPU time over the library's, from the medians (below 1: faster; —: no library does this work).\n");
    std::printf("The form the program selects is simd where there is one.\n");
    std::printf("%-13s %4s %-6s %9s %9s %9s\n", "operation", "bpp", "form", "/pixman", "/sdl", "/faster");
    auto faster = [&](const std::string& base) {
        const double p = reporter.Median(base + "pixman"), q = reporter.Median(base + "sdl");
        if (std::isnan(p)) return q;
        if (std::isnan(q)) return p;
        return std::min(p, q);
    };
    for (const Op& op : OPS)
        for (const Depth& d : DEPTHS)
            for (const char* form : {"plain", "simd"}) {
                const std::string base = std::string(op.name) + "/" + std::to_string(d.bpp) + "/";
                const double ours = reporter.Median(base + form);
                if (std::isnan(ours)) continue;
                std::printf("%-13s %4u %-6s", op.name, d.bpp, form);
                MedianReporter::PrintRatio(reporter.Ratio(base + form, base + "pixman"), 10);
                MedianReporter::PrintRatio(reporter.Ratio(base + form, base + "sdl"), 10);
                const double f = faster(base);
                MedianReporter::PrintRatio(f > 0 ? ours / f : std::nan(""), 10);
                std::printf("\n");
            }

    std::printf("\nGoals\n");
    for (const Goal& g : GOALS) {
        const std::string base = std::string(g.op) + "/" + std::to_string(g.bpp) + "/";
        const double ours = reporter.Median(base + g.form);
        const double peer = g.fasterOfTwo ? faster(base) : reporter.Median(base + "pixman");
        const double ratio = peer > 0 ? ours / peer : std::nan("");
        std::printf("%-13s %4u %-6s over %-14s", g.op, g.bpp, g.form, g.fasterOfTwo ? "the faster" : "pixman");
        MedianReporter::PrintRatio(ratio, 6);
        if (std::isnan(ratio)) std::printf("   (not run)\n");
        else std::printf("   at most %.1f: %s\n", g.most, ratio <= g.most ? "met" : "NOT MET");
    }
    benchmark::Shutdown();
    return 0;
}
