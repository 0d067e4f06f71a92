// Smoke tests of the real backend; they need a display server (Xvfb in CI).
#include "platform/platform.h"
#include "platform/sdl/keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Last: the window system's headers define short macros (None, Bool) that
// the test framework's own names would meet.
#include <SDL_syswm.h>

namespace {

TEST(SdlKeymap, MapsTheKeysTheGameReads) {
    struct Case {
        SDL_Scancode sc;
        uint8_t dik;
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_LCTRL, 0x1D},  {SDL_SCANCODE_RCTRL, 0x9D},  {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_SPACE, 0x39},  {SDL_SCANCODE_F1, 0x3B},
        {SDL_SCANCODE_F10, 0x44},    {SDL_SCANCODE_UP, 0xC8},     {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_LEFT, 0xCB},   {SDL_SCANCODE_RIGHT, 0xCD},  {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_Z, 0x2C},      {SDL_SCANCODE_1, 0x02},      {SDL_SCANCODE_0, 0x0B},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::DikFromScancode(c.sc), c.dik) << SDL_GetScancodeName(c.sc);
}

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plat::Initialise()) GTEST_SKIP() << "no display server: " << SDL_GetError();
    }
    void TearDown() override { plat::Shutdown(); }
};

TEST_F(SdlWindowTest, WindowHasA640By480ClientAreaAndPresents) {
    ASSERT_TRUE(plat::CreateMainWindow("Palisan", true, 10, 10));
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    ASSERT_TRUE(plat::OpenDisplay(true, plat::PixelLayout::Rgb565));
    std::vector<uint8_t> picture(640 * 480 * 2, 0x55);
    EXPECT_TRUE(plat::Present(picture.data(), 640 * 2));
}

// What the window system knows the window by; 0 when the driver is neither
// X11 nor Wayland.
uintptr_t NativeHandle(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uintptr_t>(info.info.x11.window);
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
    if (info.subsystem == SDL_SYSWM_WAYLAND) return reinterpret_cast<uintptr_t>(info.info.wl.surface);
#endif
    return 0;
}

// One window, made once: binding the display to it must not replace it, or
// the raise and the focus given at its creation go to a window that is gone.
TEST_F(SdlWindowTest, OpeningTheDisplayKeepsTheWindowThatWasMade) {
    ASSERT_TRUE(plat::CreateMainWindow("Palisan", true, 10, 10));
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const uintptr_t made = NativeHandle(window);
    if (!made) GTEST_SKIP() << "no native handle from driver " << SDL_GetCurrentVideoDriver();
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    ASSERT_TRUE(plat::OpenDisplay(true, plat::PixelLayout::Bgrx32));
    EXPECT_EQ(NativeHandle(window), made);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
    plat::CloseDisplay();
    ASSERT_TRUE(plat::OpenDisplay(true, plat::PixelLayout::Rgb565));
    EXPECT_EQ(NativeHandle(window), made) << "a display made again for a mode switch";
}

// A window is drawn without a graphics context; switched to full screen
// and back, it is still the window that was made, and presents each time.
TEST_F(SdlWindowTest, AWindowIsDrawnBySoftwareAndBothModesPresentAcrossSwitches) {
    ASSERT_TRUE(plat::CreateMainWindow("Palisan", true, 0, 0));
    SDL_Window* window = SDL_GetWindowFromID(1);
    ASSERT_NE(window, nullptr);
    const uintptr_t made = NativeHandle(window);
    std::vector<uint8_t> picture(640 * 480 * 4, 0x55);
    auto software = [&] {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(SDL_GetRenderer(window), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    };
    ASSERT_TRUE(plat::OpenDisplay(true, plat::PixelLayout::Bgrx32));
    const bool chosen = !std::getenv("SDL_RENDER_DRIVER");  // else the environment picks the renderer
    if (chosen) {
        EXPECT_TRUE(software()) << "a window needs no graphics context";
    }
    EXPECT_TRUE(plat::Present(picture.data(), 640 * 4));
    for (bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "back in a window" : "full screen");
        ASSERT_TRUE(plat::SetWindowMode(windowed, 5, 5));
        ASSERT_TRUE(plat::OpenDisplay(windowed, plat::PixelLayout::Bgrx32));
        EXPECT_TRUE(plat::Present(picture.data(), 640 * 4));
        if (made) {
            EXPECT_EQ(NativeHandle(window), made);
        }
    }
    if (chosen) {
        EXPECT_TRUE(software());
    }
}

TEST_F(SdlWindowTest, AltEnterBecomesTheSwitchCommandAndTheModeSwitches) {
    ASSERT_TRUE(plat::CreateMainWindow("Palisan", true, 0, 0));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&key);
    bool command = false;
    plat::Event event;
    for (int i = 0; i < 100 && !command; ++i)
        while (plat::PollEvent(event))
            if (event.kind == plat::EventKind::Command && event.a == plat::COMMAND_TOGGLE_SCREEN) command = true;
    EXPECT_TRUE(command);

    ASSERT_TRUE(plat::SetWindowMode(false, 0, 0));
    SDL_Window* window = SDL_GetWindowFromID(1);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    ASSERT_TRUE(plat::SetWindowMode(true, 5, 5));
    EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The program started a second time on the same display finds the first;
// started on another display (a second X server, another session) it is a
// first start there.
TEST_F(SdlWindowTest, ASecondStartFindsTheFirstOnlyOnTheSameDisplay) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* variable = nullptr;
    if (driver && std::strcmp(driver, "x11") == 0) variable = "DISPLAY";
    if (driver && std::strcmp(driver, "wayland") == 0) variable = "WAYLAND_DISPLAY";
    if (!variable) GTEST_SKIP() << "the video driver names no display: " << (driver ? driver : "none");
    const char* title = "Palisan instance test";
    ASSERT_TRUE(plat::CreateMainWindow(title, true, 0, 0));
    ASSERT_FALSE(plat::RaiseExistingInstance(title)) << "nothing runs yet";
    EXPECT_TRUE(plat::RaiseExistingInstance(title)) << "the same display";
    plat::Event event;
    while (plat::PollEvent(event)) {
    }

    const char* was = std::getenv(variable);
    const std::string kept = was ? was : "";
    if (std::string(variable) == "DISPLAY" && kept.find('.', kept.rfind(':')) == std::string::npos) {
        ::setenv(variable, (kept + ".0").c_str(), 1);
        EXPECT_TRUE(plat::RaiseExistingInstance(title)) << "the same display's first screen, named in full";
    }
    ::setenv(variable, std::string(variable) == "DISPLAY" ? ":4242" : "palisan-test-4242", 1);
    EXPECT_FALSE(plat::RaiseExistingInstance(title)) << "another display";
    ::setenv(variable, std::string(500, 'x').c_str(), 1);
    EXPECT_FALSE(plat::RaiseExistingInstance(title)) << "a display name longer than a socket address";
    EXPECT_TRUE(plat::RaiseExistingInstance(title));
    if (was)
        ::setenv(variable, kept.c_str(), 1);
    else
        ::unsetenv(variable);
}

}  // namespace
