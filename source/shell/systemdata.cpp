/*
 * Keeps the system data record in step with its file. EncodeSystemData and DecodeSystemData
 * translate between the record and a 228-byte image, and decoding also repairs the name and the
 * save list indexes. AccessSystemData joins them with the file calls: reading lays the file over
 * the current record, writing needs an existing file, and resetting starts from the defaults. The
 * start-up call sets SystemDataLoaded, and the shut-down call writes only while that is set.
 */
#include "shell/systemdata.h"

#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/sjis.h"

#include <algorithm>
#include <cstring>
#include <vector>

CSystemData SystemData{};
bool SystemDataLoaded = false;

namespace {

constexpr const char* SYSTEM_DATA_FILE = "Palisan.SDF";

// These tie the offsets to the array sizes: 0 + 163 = 163, 163 + 21 = 184, 196 + 16 = 212 and 224
// + 4 = 228. Changing a count without moving the offsets stops the build.
static_assert(SDF_RECOLLECTIONS == SDF_SEEN_PICTURES + SEEN_PICTURE_COUNT);
static_assert(SDF_ENDING_SEEN == SDF_RECOLLECTIONS + RECOLLECTION_COUNT);
static_assert(SDF_HERO_NAME_LENGTH == SDF_HERO_NAME + HERO_NAME_BYTES);
static_assert(SDF_LAST_SAVE_SLOT + 4 == SYSTEM_DATA_SIZE);
static_assert(sizeof(CSystemData) == SYSTEM_DATA_SIZE, "the record has no padding");

int32_t GetI32(const SystemDataImage& image, size_t offset) {
    return static_cast<int32_t>(GetU32(image, offset));
}

// The bits pass through unsigned unchanged, so -1 is stored as FF FF FF FF and GetI32 gives -1
// again.
void PutI32(SystemDataImage& image, size_t offset, int32_t v) { PutU32(image, offset, static_cast<uint32_t>(v)); }

// Writes whatever record it is given, whether or not the file exists; the check for an existing
// file belongs to SYSTEM_DATA_WRITE.
bool WriteRecord(const CSystemData& data) {
    SystemDataImage image = EncodeSystemData(data);
    if (WriteFileReplace(SYSTEM_DATA_FILE, image)) return true;
    DebugPrintf("\tAccessSystemData() - Write Error \"%s\".\n", SYSTEM_DATA_FILE);
    return false;
}

}  // namespace

const char* DefaultHeroName() { return SJ("ユウ"); }

SystemDataImage EncodeSystemData(const CSystemData& data) {
    SystemDataImage image{};
    // Byte arrays are copied as they stand; only the 32-bit values need PutI32 to fix their byte
    // order.
    std::memcpy(&image[SDF_SEEN_PICTURES], data.SeenPictureFlags, SEEN_PICTURE_COUNT);
    std::memcpy(&image[SDF_RECOLLECTIONS], data.RecollectionUnlocked, RECOLLECTION_COUNT);
    image[SDF_ENDING_SEEN] = data.EndingSeen;
    std::memcpy(&image[SDF_RESERVED], data.Reserved, sizeof data.Reserved);
    PutI32(image, SDF_SE_VOLUME, data.SeVolume);
    PutI32(image, SDF_BGM_VOLUME, data.BgmVolume);
    std::memcpy(&image[SDF_HERO_NAME], data.HeroName, HERO_NAME_BYTES);
    PutI32(image, SDF_HERO_NAME_LENGTH, data.HeroNameLength);
    PutI32(image, SDF_DIFFICULTY, data.Difficulty);
    PutI32(image, SDF_SAVE_LIST_TOP, data.SaveListTop);
    PutI32(image, SDF_LAST_SAVE_SLOT, data.LastSaveSlot);
    return image;
}

CSystemData DecodeSystemData(const SystemDataImage& image) {
    CSystemData data{};
    std::memcpy(data.SeenPictureFlags, &image[SDF_SEEN_PICTURES], SEEN_PICTURE_COUNT);
    std::memcpy(data.RecollectionUnlocked, &image[SDF_RECOLLECTIONS], RECOLLECTION_COUNT);
    data.EndingSeen = image[SDF_ENDING_SEEN];
    std::memcpy(data.Reserved, &image[SDF_RESERVED], sizeof data.Reserved);
    data.SeVolume = GetI32(image, SDF_SE_VOLUME);
    data.BgmVolume = GetI32(image, SDF_BGM_VOLUME);
    std::memcpy(data.HeroName, &image[SDF_HERO_NAME], HERO_NAME_BYTES);
    data.HeroNameLength = GetI32(image, SDF_HERO_NAME_LENGTH);
    // Only a name with no zero in all 16 bytes is repaired; otherwise the stored length is taken
    // as read.
    if (!std::memchr(data.HeroName, 0, HERO_NAME_BYTES)) {
        // A name that fills its field is cut at a whole character; the length
        // follows the name that is left.
        char name[HERO_NAME_BYTES + 1] = {};
        // The extra zero byte is needed because SjisCutLength measures its text up to the
        // terminator.
        std::memcpy(name, data.HeroName, HERO_NAME_BYTES);
        // Eight double-byte characters fill 16 bytes; with limit 15 the cut falls at 14, bytes 14
        // and 15 become zero and the length becomes 14. Sixteen single-byte characters keep 15.
        int kept = SjisCutLength(name, static_cast<int>(HERO_NAME_BYTES) - 1);
        std::memset(data.HeroName + kept, 0, HERO_NAME_BYTES - static_cast<size_t>(kept));
        data.HeroNameLength = kept;
    }
    data.Difficulty = GetI32(image, SDF_DIFFICULTY);
    data.SaveListTop = GetI32(image, SDF_SAVE_LIST_TOP);
    data.LastSaveSlot = GetI32(image, SDF_LAST_SAVE_SLOT);
    // Both index the save list.
    if (data.SaveListTop < 0 || data.SaveListTop >= SAVE_LIST_SLOTS) data.SaveListTop = 0;
    // Here -1 is a valid value, no slot, so the lower bound differs from that of the top row.
    if (data.LastSaveSlot < -1 || data.LastSaveSlot >= SAVE_LIST_SLOTS) data.LastSaveSlot = -1;
    return data;
}

CSystemData DefaultSystemData() {
    // Zeroing leaves each picture unseen, each scene locked and both volumes at 0, the top of the
    // slider.
    CSystemData data{};
    SjisCopy(data.HeroName, HERO_NAME_BYTES, DefaultHeroName());
    // Counted from the stored copy, so it matches the field even if the copy was cut. The default
    // name gives 4, two double-byte characters.
    data.HeroNameLength = static_cast<int32_t>(std::strlen(data.HeroName));
    data.Difficulty = DEFAULT_DIFFICULTY;
    data.SaveListTop = 0;
    data.LastSaveSlot = -1;
    return data;
}

int AccessSystemData(int mode) {
    switch (mode) {
    case SYSTEM_DATA_READ: {
        // Read and write access are asked for together: a file that may not
        // be written is not read either.
        if (!plat::FileExists(SYSTEM_DATA_FILE) || !FileWritable(SYSTEM_DATA_FILE)) return 0;
        std::vector<uint8_t> bytes;
        if (!ReadFilePrefix(SYSTEM_DATA_FILE, bytes, SYSTEM_DATA_SIZE)) return 0;
        // Starting from the current record is what lets a short file leave the rest alone: a file
        // of 200 bytes replaces everything up to the name's first four bytes, and later fields
        // keep their values.
        SystemDataImage image = EncodeSystemData(SystemData);
        // The image has no room beyond SYSTEM_DATA_SIZE, so this copy depends on the limit given
        // to the read above.
        std::copy(bytes.begin(), bytes.end(), image.begin());
        SystemData = DecodeSystemData(image);
        return 1;
    }
    case SYSTEM_DATA_WRITE:
        if (!plat::FileExists(SYSTEM_DATA_FILE)) return 0;
        return WriteRecord(SystemData) ? 1 : 0;
    case SYSTEM_DATA_RESET:
        // The record is replaced before the write, so the defaults stay in memory even when the
        // file cannot be made.
        SystemData = DefaultSystemData();
        return WriteRecord(SystemData) ? 1 : 0;
    default:
        return 0;
    }
}

int LoadSystemDataAtStartup() {
    // The reset runs only when the read fails, which includes a file that exists but is not
    // writable.
    SystemDataLoaded = AccessSystemData(SYSTEM_DATA_READ) || AccessSystemData(SYSTEM_DATA_RESET);
    return SystemDataLoaded ? 1 : 0;
}

void WriteSystemDataAtShutdown() {
    if (!SystemDataLoaded) return;
    // Cleared first, so a second call writes nothing.
    SystemDataLoaded = false;
    // A file that cannot be written over (it went missing, say) is made anew,
    // with the player's current settings rather than the defaults.
    if (!AccessSystemData(SYSTEM_DATA_WRITE)) WriteRecord(SystemData);
}
