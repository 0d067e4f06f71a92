// The system data file through the start-up read: any bytes load, and the
// record they give is one the program can use. A file of any length fills the
// start of the record and leaves the rest as it was; the bytes stored raw come
// through unchanged; the name ends inside its field with its length; the save
// list indexes are in range; and a record read once reads back the same.
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "shell/systemdata.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

MemoryFile& SystemDataFile() {
    static MemoryFile file("systemdata");
    return file;
}

bool SameRecord(const CSystemData& a, const CSystemData& b) {
    return EncodeSystemData(a) == EncodeSystemData(b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    const std::string& folder = FuzzFolder("systemdata");
    LinkIntoFolder(folder, "Palisan.SDF", SystemDataFile());
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SystemDataFile().Write(data, size);
    // What the file does not cover stays as the record was before the read.
    const CSystemData before = DefaultSystemData();
    SystemData = before;
    FuzzCheck(AccessSystemData(SYSTEM_DATA_READ) == 1);
    const CSystemData read = SystemData;

    const size_t covered = std::min(size, SYSTEM_DATA_SIZE);
    SystemDataImage expected = EncodeSystemData(before);
    std::memcpy(expected.data(), data, covered);
    FuzzCheck(SameRecord(read, DecodeSystemData(expected)));
    for (size_t i = 0; i < std::min(covered, SEEN_PICTURE_COUNT); ++i) FuzzCheck(read.SeenPictureFlags[i] == data[i]);
    if (covered > SDF_ENDING_SEEN) FuzzCheck(read.EndingSeen == data[SDF_ENDING_SEEN]);

    FuzzCheck(std::memchr(read.HeroName, 0, HERO_NAME_BYTES) != nullptr);
    if (!std::memchr(&expected[SDF_HERO_NAME], 0, HERO_NAME_BYTES))
        FuzzCheck(read.HeroNameLength == static_cast<int32_t>(std::strlen(read.HeroName)));
    FuzzCheck(read.SaveListTop >= 0 && read.SaveListTop < SAVE_LIST_SLOTS);
    FuzzCheck(read.LastSaveSlot >= -1 && read.LastSaveSlot < SAVE_LIST_SLOTS);
    FuzzCheck(SameRecord(DecodeSystemData(EncodeSystemData(read)), read));
    return 0;
}
