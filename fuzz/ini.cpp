// The ini reader and writer on any bytes: no overrun, and a value written is
// found again by the reader.
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "shell/ini.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> text(data, size);
    // INFO and info differ only in case, so the same text is searched and rewritten under both
    // spellings.
    const char* sections[] = {"INFO", "info", ""};
    for (const char* section : sections) {
        std::string value;
        if (ini_text::FindValue(text, section, "Mode", value)) {
            std::string stripped = ini_text::StripComment(value);
            FuzzCheck(stripped.size() <= value.size());
            ini_text::ParseInt(stripped.c_str());
        }
        // The value goes in with its quotes and must come back as the bare 7, whatever the input
        // held, even where the search above found nothing.
        std::vector<uint8_t> written = ini_text::PutValue(text, section, "Mode", "\"7\"");
        FuzzCheck(ini_text::FindValue(written, section, "Mode", value) && value == "7");
    }

    // Through the file, with small buffers.
    static MemoryFile file("ini");
    file.Write(data, size);
    CIniFile ini;
    if (ini.SetIniPath(file.Path())) {
        // ReadString is offered four of the five bytes: a text it returns has at most three
        // characters before its terminator, and the fifth byte must still hold 0x55.
        char small[5];
        std::memset(small, 0x55, sizeof small);
        if (ini.ReadString("INFO", "url", small, 4)) FuzzCheck(std::strlen(small) <= 3);
        FuzzCheck(small[4] == 0x55);
        int32_t v = 0;
        ini.ReadInt("INFO", "PosX", v);
    }
    CIniFile lines;
    if (lines.Open(file.Path(), INI_OPEN_EXISTING | INI_READ)) {
        char line[8];
        // The cap of 64 lines bounds the time one input can take.
        for (int i = 0; i < 64 && !lines.EndReached(); ++i) FuzzCheck(lines.ReadLine(line, sizeof line) < 8);
        lines.Close(INI_CLOSE_KEY);
    }
    return 0;
}
