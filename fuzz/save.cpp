// Save files through the probe and the loader: the input is written as the
// file of slot 0 in a folder of the fuzzer's own and read back both ways.
// The same bytes go through the parser and the validation directly, with a
// map large enough that nodes are looked at field by field.
#include "platform/headless/headless.h"
#include "save/save-load.h"
#include "save/savefile.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool EnterFolder() {
    static const bool entered = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fuzz-save-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "SaveData");
        std::filesystem::current_path(dir);
        return true;
    }();
    return entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFolder();
    headless::Reset();  // drops the recorded message boxes
    {
        std::FILE* file = std::fopen("SaveData/Palisan001.bin", "wb");
        if (!file) return 0;
        if (size) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    CSaveHeader header;
    ProbeSaveSlot(0, header);
    LoadData(0);

    SaveImage image;
    if (ParseSave({data, size}, image) == SaveParse::Ok) {
        ValidateSave(image, SaveLimits{64, 64, 98});
        std::vector<uint8_t> again;
        EncodeSave(image, again);
    }
    return 0;
}
