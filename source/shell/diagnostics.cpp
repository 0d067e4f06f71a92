/*
 * Turns printf-style arguments into bounded text and reports it: MessageBoxf shows a box and
 * DebugPrintf writes to the debugger, both through FormatText. AssertFail shows its message
 * through MessageBoxf, closes the main window and exits with code 1.
 */
#include "shell/diagnostics.h"

#include "platform/platform.h"
#include "shell/window.h"
#include "shell/sjis.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void (*FlipToGdiHook)() = nullptr;

namespace {
constexpr int FORMAT_BUFFER = 2048;
constexpr int FORMATTER_LIMIT = 1024;  // bytes, terminator included
}  // namespace

int FormatText(char* buffer, int size, const char* format, va_list args) {
    int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text needs, not what it wrote: 3000 bytes for a
    // 2048-byte buffer become 2047 here, and the limit of 1023 then cuts them further.
    int length = n < size ? n : size - 1;
    int limit = size < FORMATTER_LIMIT ? size - 1 : FORMATTER_LIMIT - 1;
    if (length > limit) {
        length = SjisCutLength(buffer, limit);
        buffer[length] = '\0';
    }
    return length;
}

int MessageBoxf(bool owned, uint32_t type, const char* caption, const char* format, ...) {
    char text[FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    FormatText(text, sizeof text, format, args);
    va_end(args);
    if (FlipToGdiHook) FlipToGdiHook();
    return plat::ShowMessageBox(text, caption, type, owned && plat::MainWindowExists());
}

int DebugPrintf(const char* format, ...) {
    char text[FORMAT_BUFFER];
    va_list args;
    va_start(args, format);
    int n = FormatText(text, sizeof text, format, args);
    va_end(args);
    plat::DebugOutput(text);
    return n;
}

void AssertFail(const char* message, const char* file, int line) {
    MessageBoxf(true, MB_EXCLAMATION, "", "File:%s(%d)\n%s", file, line, message);
    CloseMainWindow();
    std::exit(1);
}
