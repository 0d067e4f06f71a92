#include "platform/sdl/instance.h"

#include <SDL.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

// ":0" and ":0.0" are one screen of one server.
std::string WithScreen(std::string display) {
    const size_t colon = display.rfind(':');
    if (colon != std::string::npos && display.find('.', colon) == std::string::npos) display += ".0";
    return display;
}

// FNV-1a: stable across builds, so that two builds of the program still find
// each other.
uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace

std::string OpenedDisplayName() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return "none";
    std::string name = driver;
    // Both drivers open what these variables say (the defaults when unset).
    if (std::strcmp(driver, "x11") == 0) {
        const char* display = SDL_getenv("DISPLAY");
        name += ":" + WithScreen(display ? display : "");
    } else if (std::strcmp(driver, "wayland") == 0) {
        const char* display = SDL_getenv("WAYLAND_DISPLAY");
        name += ":" + std::string(display && *display ? display : "wayland-0");
    }
    return name;
}

std::string InstanceName(std::string_view title, unsigned uid, std::string_view display) {
    // The title may be cut to fit the address; the user and the display's
    // hash never are.
    char tail[48];
    std::snprintf(tail, sizeof tail, ".%u.%016" PRIx64, uid, Fnv1a(display));
    constexpr size_t TITLE_ROOM = 40;
    return std::string(title.substr(0, TITLE_ROOM)) + tail;
}

}  // namespace plat
