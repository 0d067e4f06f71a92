// Save files through the probe and the loader: the input is the file of
// slot 0 and is read back both ways. The same bytes go through the parser
// and the validation directly, with a map large enough that nodes are looked
// at field by field.
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "save/save-load.h"
#include "save/savefile.h"

#include <filesystem>

namespace {

MemoryFile& SlotFile() {
    static MemoryFile file("save");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    const std::string& folder = FuzzFolder("save");
    LinkIntoFolder(folder, "SaveData/Palisan001.bin", SlotFile());
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SlotFile().Write(data, size);
    CSaveHeader header;
    ProbeSaveSlot(0, header);
    LoadData(0);

    SaveImage image;
    if (ParseSave({data, size}, image) == SaveParse::Ok) {
        ValidateSave(image, SaveLimits{64, 64, 98});
        std::vector<uint8_t> again;
        EncodeSave(image, again);
    }
    // The messages of damaged files go with the input: memory that outlives
    // an input sends libFuzzer looking for a leak.
    headless::ClearRecords();
    return 0;
}
