// The name a running program is found by: one per user and per display, so
// that the same user's program on another X server or desktop session is a
// separate instance.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The display the video layer has opened, as its driver names it ("x11:"
// and the X display with its screen, "wayland:" and the socket); the driver
// alone for drivers without one.
std::string OpenedDisplayName();

// The abstract socket name for a title, a user and a display; short enough
// for a socket address whatever the display is called.
std::string InstanceName(std::string_view title, unsigned uid, std::string_view display);

}  // namespace plat
