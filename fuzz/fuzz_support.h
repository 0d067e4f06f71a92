// What every fuzz target shares: a failed property stops the run, and each
// process writes its inputs to a scratch file of its own.
#pragma once

#include <unistd.h>

#include <string>

inline void FuzzCheck(bool ok) {
    if (!ok) __builtin_trap();
}

// "/tmp/fuzz_<name>_<pid><extension>", the same path for the whole run.
inline std::string FuzzScratchFile(const char* name, const char* extension) {
    return "/tmp/fuzz_" + std::string(name) + "_" + std::to_string(::getpid()) + extension;
}
