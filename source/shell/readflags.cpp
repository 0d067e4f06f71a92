/*
 * Keeps the already-read flags of the scripts in memory between one load at start-up and one save
 * at shutdown. Select picks a script's flags and a position, and SetRead and IsRead then work from
 * that position. The arrays follow the row order of READ_FLAG_SCRIPTS, which is also their order
 * in the file, so changing the table changes how existing files are read.
 */
#include "shell/readflags.h"

#include "shell/diagnostics.h"
#include "shell/fileio.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

CReadFlags ReadFlags;

namespace {

constexpr const char* READ_FLAG_FILE = "SkipByte.bin";
constexpr const char* CURRENT_FOLDER = ".\\";

// One array per row of READ_FLAG_SCRIPTS; empty while not allocated.
std::array<std::vector<uint32_t>, READ_FLAG_SCRIPT_COUNT> ReadFlagArrays;
bool Allocated = false;
bool FileInUse = false;  // read or created at start-up

std::string FilePath(const char* folder) { return std::string(folder ? folder : "") + READ_FLAG_FILE; }

// Written at fixed offsets into an image of the file's size: the flags are
// three quarters of a megabyte, read and written at every start and end.
std::vector<uint8_t> FlagImage() {
    size_t words = 0;
    for (const auto& flags : ReadFlagArrays) words += flags.size();
    std::vector<uint8_t> image(words * 4);
    size_t at = 0;
    for (const auto& words : ReadFlagArrays)
        for (uint32_t word : words) {
            PutU32(image, at, word);
            at += 4;
        }
    return image;
}

}  // namespace

void CReadFlags::Select(int32_t script, uint32_t position) {
    position_ = position;
    // A negative script number moves the position within the script already selected.
    if (script < 0) return;
    // Stays empty for a script without flags: IsRead then gives 0 and SetRead marks nothing.
    flags_ = {};
    if (!Allocated) return;
    for (size_t i = 0; i < READ_FLAG_SCRIPTS.size(); ++i) {
        if (READ_FLAG_SCRIPTS[i].number == script) {
            flags_ = ReadFlagArrays[i];
            return;
        }
    }
}

void CReadFlags::SetRead(int32_t count) {
    // Ten words hold positions 0 to 39. The sums are 64-bit so that a large position plus count
    // cannot wrap back below the limit.
    uint64_t limit = static_cast<uint64_t>(flags_.size()) * 4;
    // A count below 1 marks the current flag and leaves the position alone. Otherwise the position
    // moves by the full count: from 38, a count of 5 over ten words marks 38 and 39 and ends at
    // 43.
    if (count < 1) {
        if (position_ < limit) flags_[ReadFlagWord(position_)] |= ReadFlagBit(position_);
        return;
    }
    uint64_t end = static_cast<uint64_t>(position_) + static_cast<uint64_t>(count);
    for (uint64_t n = position_; n < end && n < limit; ++n)
        flags_[ReadFlagWord(static_cast<uint32_t>(n))] |= ReadFlagBit(static_cast<uint32_t>(n));
    position_ = static_cast<uint32_t>(end);
}

int CReadFlags::IsRead() const {
    if (position_ >= static_cast<uint64_t>(flags_.size()) * 4) return 0;
    return (flags_[ReadFlagWord(position_)] & ReadFlagBit(position_)) != 0;
}

void InitReadFlags() {
    FreeReadFlags();
    for (size_t i = 0; i < READ_FLAG_SCRIPTS.size(); ++i) ReadFlagArrays[i].assign(READ_FLAG_SCRIPTS[i].words, 0);
    Allocated = true;
}

void FreeReadFlags() {
    // Deselected first, so that ReadFlags is not left on flags about to be released.
    ReadFlags.Deselect();
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    for (auto& words : ReadFlagArrays) std::vector<uint32_t>().swap(words);
    Allocated = false;
    FileInUse = false;
}

int LoadReadFlags(const char* folder) {
    if (!Allocated) return 0;
    std::vector<uint8_t> bytes;
    if (!ReadFilePrefix(FilePath(folder).c_str(), bytes, READ_FLAG_FILE_SIZE)) return 0;
    // Only the words the file covers change: a short file leaves the flags
    // past its end as they were, to the byte.
    size_t at = 0;
    for (auto& words : ReadFlagArrays) {
        for (uint32_t& word : words) {
            if (at + 4 <= bytes.size()) {
                word = GetU32(bytes, at);
            } else {
                // Merges the last one to three bytes, lowest first. A file of 6 bytes sets word 0
                // and the low half of word 1.
                for (size_t b = 0; at + b < bytes.size(); ++b)
                    word = (word & ~(0xFFu << (8 * b))) | static_cast<uint32_t>(bytes[at + b]) << (8 * b);
                return 1;
            }
            at += 4;
        }
    }
    return 1;
}

int SaveReadFlags(const char* folder) {
    if (!Allocated) return 0;
    std::string path = FilePath(folder);
    if (WriteFileReplace(path.c_str(), FlagImage())) return 1;
    DebugPrintf("\tSaveReadFlags() - Write Error \"%s\".\n", path.c_str());
    return 0;
}

int LoadReadFlagsAtStartup() {
    InitReadFlags();
    // The save runs only when the load fails, creating a file of cleared flags. If both fail,
    // shutdown writes nothing.
    FileInUse = LoadReadFlags(CURRENT_FOLDER) || SaveReadFlags(CURRENT_FOLDER);
    return FileInUse ? 1 : 0;
}

void WriteReadFlagsAtShutdown() {
    // Must come before the arrays are freed, since SaveReadFlags refuses to run without them.
    if (FileInUse) SaveReadFlags(CURRENT_FOLDER);
    FreeReadFlags();
}
