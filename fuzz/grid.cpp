// The stage grid reader on any bytes: a grid it returns holds exactly the
// bytes its size words name, taken from the file.
#include "fuzz_support.h"
#include "battle/Back.h"
#include "platform/headless/headless.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const std::string& FilePath() {
    static const std::string path = FuzzScratchFile("grid", ".map");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::unique_ptr<GridFile> grid = ReadGridFile(FilePath().c_str());
    if (!grid) return 0;
    FuzzCheck(size >= 8);
    FuzzCheck(grid->Bytes.size() == size_t(grid->Width) * grid->Height);
    FuzzCheck(grid->Bytes.size() <= size - 8);
    if (!grid->Bytes.empty()) FuzzCheck(std::memcmp(grid->Bytes.data(), data + 8, grid->Bytes.size()) == 0);
    // Reads past the edges answer 0.
    FuzzCheck(grid->At(grid->Width, 0) == 0 && grid->At(0, grid->Height) == 0);
    return 0;
}
