// The per-frame present of a 640x480 picture through the real backend, in a
// window and full screen, on the renderer the program asks for and on the
// other kind, beside SDL's leanest way of showing a picture in a window
// (its window surface). Needs a display server (Xvfb will do); wall time,
// since the server's share of the work happens in its own process.
#include "medians.h"
#include "platform/platform.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

// The first accelerated driver SDL offers, which it picks when asked for one.
std::string AcceleratedDriver() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED)) return info.name;
    }
    return {};
}

struct Mode {
    const char* name;
    bool windowed;
    bool software;  // else accelerated
};
const Mode MODES[] = {
    {"window/software", true, true},
    {"window/accelerated", true, false},
    {"fullscreen/accelerated", false, false},
    {"fullscreen/software", false, true},
};

std::vector<uint8_t> Picture(int bytes) {
    std::vector<uint8_t> p(size_t(W) * H * bytes);
    uint32_t s = 3;
    for (uint8_t& b : p) b = uint8_t((s = s * 214013u + 2531011u) >> 16);
    return p;
}

void Present(benchmark::State& state, const Mode* mode, plat::PixelLayout layout) {
    const int bytes = layout == plat::PixelLayout::Bgrx32 ? 4 : 2;
    const std::string driver = mode->software ? "software" : AcceleratedDriver();
    if (driver.empty()) {
        state.SkipWithError("no accelerated renderer");
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
    if (!plat::SetWindowMode(mode->windowed, 0, 0) || !plat::OpenDisplay(mode->windowed, layout)) {
        state.SkipWithError("cannot open the display");
        return;
    }
    std::vector<uint8_t> picture = Picture(bytes);
    for (int i = 0; i < 3; ++i) plat::Present(picture.data(), W * bytes);  // the first frames set things up
    for (auto _ : state) {
        picture[size_t(state.iterations() % 1000) * 64] ^= 1;
        plat::Present(picture.data(), W * bytes);
    }
    plat::CloseDisplay();
    state.SetLabel(driver);
}

// The picture blitted into SDL's window surface and the window updated.
void WindowSurface(benchmark::State& state) {
    plat::CloseDisplay();
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    plat::SetWindowMode(true, 0, 0);
    SDL_Window* window = SDL_GetWindowFromID(1);
    SDL_Surface* target = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!target) {
        state.SkipWithError("no window surface");
        return;
    }
    std::vector<uint8_t> picture = Picture(4);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), W, H, 32, W * 4, SDL_PIXELFORMAT_RGB888);
    for (auto _ : state) {
        SDL_BlitSurface(from, nullptr, target, nullptr);
        SDL_UpdateWindowSurface(window);
    }
    SDL_FreeSurface(from);
}

}  // namespace

int main(int argc, char** argv) {
    SDL_SetMainReady();
    if (!plat::Initialise() || !plat::CreateMainWindow("Palisan", true, 0, 0)) {
        std::printf("no display server: the present is not measured\n");
        return 0;
    }
    for (const Mode& m : MODES)
        for (auto [layout, bpp] : {std::pair{plat::PixelLayout::Bgrx32, 32}, {plat::PixelLayout::Rgb565, 16}})
            benchmark::RegisterBenchmark((std::string("present/") + m.name + "/" + std::to_string(bpp)).c_str(),
                                         Present, &m, layout)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
    benchmark::RegisterBenchmark("present/window/surface/32", WindowSurface)->Unit(benchmark::kMicrosecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter(true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nWall time of one present, from the medians, in microseconds (—: not run)\n");
    std::printf("%-24s %10s %10s\n", "", "32 bits", "16 bits");
    for (const Mode& m : MODES) {
        std::printf("%-24s", m.name);
        for (int bpp : {32, 16}) {
            const double t = reporter.Median(std::string("present/") + m.name + "/" + std::to_string(bpp));
            MedianReporter::PrintRatio(t, 11);
        }
        std::printf("\n");
    }
    std::printf("%-24s", "window/surface");
    MedianReporter::PrintRatio(reporter.Median("present/window/surface/32"), 11);
    std::printf("\nThe program asks for the software renderer in a window and an accelerated one full screen.\n");
    benchmark::Shutdown();
    plat::Shutdown();
    return 0;
}
