// The stage grid reader on any bytes: a grid it returns holds exactly the
// bytes its size words name, taken from the file.
#include "fuzz_support.h"
#include "battle/Back.h"
#include "platform/headless/headless.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    headless::Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file("grid");
    file.Write(data, size);
    std::unique_ptr<GridFile> grid = ReadGridFile(file.Path());
    if (!grid) return 0;
    FuzzCheck(size >= 8);
    FuzzCheck(grid->Bytes.size() == size_t(grid->Width) * grid->Height);
    FuzzCheck(grid->Bytes.size() <= size - 8);
    if (!grid->Bytes.empty()) FuzzCheck(std::memcmp(grid->Bytes.data(), data + 8, grid->Bytes.size()) == 0);
    // Reads past the edges answer 0.
    FuzzCheck(grid->At(grid->Width, 0) == 0 && grid->At(0, grid->Height) == 0);
    return 0;
}
