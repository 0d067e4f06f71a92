// The read-flags file through the start-up read: any bytes load; every flag
// the file covers answers as its bit in the file says (flag n of a script is
// bit n mod 4 of its word n div 4), and the first word past the file's end is
// left as it was.
#include "fuzz_support.h"
#include "platform/headless/headless.h"
#include "shell/readflags.h"

namespace {

MemoryFile& FlagsFile() {
    static MemoryFile file("readflags");
    return file;
}

// The flags of one word of the selected script: bit b set when flag
// 4 * word + b is read.
uint32_t WordFlags(uint32_t word) {
    uint32_t flags = 0;
    for (uint32_t bit = 0; bit < 4; ++bit) {
        ReadFlags.Select(-1, 4 * word + bit);
        if (ReadFlags.IsRead()) flags |= 1u << bit;
    }
    return flags;
}

// The script and word that file offset `at` falls in; false past the table.
bool WordAt(size_t at, size_t& row, uint32_t& word) {
    size_t start = 0;
    for (row = 0; row < READ_FLAG_SCRIPTS.size(); ++row) {
        const size_t bytes = size_t(READ_FLAG_SCRIPTS[row].words) * 4;
        if (at < start + bytes) {
            word = static_cast<uint32_t>((at - start) / 4);
            return true;
        }
        start += bytes;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    const std::string& folder = FuzzFolder("readflags");
    LinkIntoFolder(folder, "SkipByte.bin", FlagsFile());
    InitReadFlags();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FlagsFile().Write(data, size);
    // The word after the last one the file touches keeps its flags.
    size_t nextRow = 0;
    uint32_t nextWord = 0;
    const bool hasNext = WordAt((size + 3) / 4 * 4, nextRow, nextWord);
    uint32_t nextBefore = 0;
    if (hasNext) {
        ReadFlags.Select(READ_FLAG_SCRIPTS[nextRow].number, 0);
        nextBefore = WordFlags(nextWord);
    }
    FuzzCheck(LoadReadFlags(FuzzFolder("readflags").c_str()) == 1);

    size_t at = 0;
    for (const ReadFlagScript& row : READ_FLAG_SCRIPTS) {
        if (at >= size) break;
        ReadFlags.Select(row.number, 0);
        for (uint32_t word = 0; word < row.words && at < size; ++word, at += 4)
            FuzzCheck(WordFlags(word) == (data[at] & 0x0Fu));
    }
    if (hasNext) {
        ReadFlags.Select(READ_FLAG_SCRIPTS[nextRow].number, 0);
        FuzzCheck(WordFlags(nextWord) == nextBefore);
    }
    return 0;
}
