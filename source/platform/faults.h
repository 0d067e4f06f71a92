// Failures that tests make happen on purpose. The program never sets any;
// the headless backend's control interface does.
#pragma once

#include <string>

namespace plat {

// True when a test asked for opens of `path` with `mode` ("r", "wb",
// "rename", "mkdir", ...) to fail.
bool FileFaultActive(const std::string& path, const char* mode);

// Named failures of device steps ("display", "keyboard.2", "sound.device", ...).
bool FaultActive(const char* name);

// The program folder a test put in place of the executable's, or "".
std::string ProgramFolderOverride();

}  // namespace plat
