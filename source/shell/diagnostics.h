// Reporting: the one formatted message box, the debugger-only line and the
// fatal internal error.
#pragma once

#include <cstdint>

constexpr const char* WINDOW_TITLE = "Palisan";

// Box types (the icon is chosen by the type).
enum : uint32_t {
    MB_NONE = 0,
    MB_YESNO_QUESTION = 4 | 32,
    MB_STOP = 16,
    MB_EXCLAMATION = 48,
    MB_INFORMATION = 64,
};

// Formats into a 2048-byte buffer, cut at 1023 bytes as the system formatter
// does (never inside a double-byte character), and shows the box. `owned`
// makes the main window the owner when it exists. Returns the answer.
int MessageBoxf(bool owned, uint32_t type, const char* caption, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void AssertFail(const char* message, const char* file, int line);

// Called before a box is shown while the display exists, so that the box is
// visible in full screen. Set by the display.
extern void (*FlipToGdiHook)();

// The shared formatter: at most 1023 bytes of text, whole characters only.
int FormatText(char* buffer, int size, const char* format, __builtin_va_list args);
