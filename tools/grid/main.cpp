// palisan-grid: writes a stage grid file from its text form, or prints one
// as text after the game's own reader has accepted it.
#include "battle/Back.h"
#include "builders/grid_builder.h"
#include "shell/fileio.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts a stage grid between text and its binary file, one direction per command. Writing
// passes the text through ParseGridText into a GridImage and on to WriteGrid; printing takes what
// ReadGridFile accepts, copies it into a GridImage and formats that. The two command functions
// choose the exit status and main returns it unchanged.
void Usage(FILE* out) {
    std::fputs(
        "usage: palisan-grid write TEXT GRID\n"
        "       palisan-grid print GRID\n"
        "\n"
        "A stage grid file (bstageNNN.map, .nfo or .tnt) is a width word, a\n"
        "height word, then width x height bytes row after row.\n"
        "\n"
        "write  reads TEXT: one line per row, cells as decimal numbers 0..255\n"
        "       separated by spaces (blank lines and lines starting with '#'\n"
        "       are skipped), and writes GRID.\n"
        "print  reads GRID as the game does and prints its size, then its rows\n"
        "       in the same text form.\n"
        "Exit status: 0 on success, 1 for a text or grid that is refused, 2 for\n"
        "a usage error or a file that cannot be read or written.\n",
        out);
}

// WriteGrid is called only once the whole text has parsed, so a refused text leaves an existing
// grid as it was.
int Write(const char* textPath, const char* gridPath) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(textPath, bytes)) {
        std::fprintf(stderr, "palisan-grid: cannot read %s\n", textPath);
        return 2;
    }
    builders::GridImage grid;
    std::string error;
    if (!builders::ParseGridText(std::string(bytes.begin(), bytes.end()), grid, error)) {
        std::fprintf(stderr, "palisan-grid: %s: %s\n", textPath, error.c_str());
        return 1;
    }
    if (!builders::WriteGrid(gridPath, grid)) {
        std::fprintf(stderr, "palisan-grid: cannot write %s\n", gridPath);
        return 2;
    }
    std::printf("%s: %u x %u\n", gridPath, grid.width, grid.height);
    return 0;
}

// Reads the file twice. The raw bytes tell an unreadable file from a refused one and give the true
// length; ReadGridFile decides whether the grid is accepted.
int Print(const char* gridPath) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(gridPath, bytes, 8 + MAX_GRID_BYTES)) {
        std::fprintf(stderr, "palisan-grid: cannot read %s\n", gridPath);
        return 2;
    }
    std::unique_ptr<GridFile> file = ReadGridFile(gridPath);
    if (!file) {
        std::fprintf(stderr, "palisan-grid: %s: refused: shorter than its size words say, or too large\n",
                     gridPath);
        return 1;
    }
    builders::GridImage grid;
    grid.width = file->Width;
    grid.height = file->Height;
    grid.cells = file->Bytes;
    // The leading '#' makes the size line a comment, so the output can be given back to the write
    // command.
    std::printf("# %u x %u", grid.width, grid.height);
    // An accepted file holds at least the 8 header bytes and its cells, so this cannot wrap. A 3 x
    // 2 grid in a file of 20 bytes leaves 20 - 8 - 6 = 6.
    const size_t extra = bytes.size() - 8 - grid.cells.size();
    if (extra) std::printf(", %zu bytes after the grid", extra);
    std::printf("\n%s", builders::FormatGridText(grid).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            Usage(stdout);
            return 0;
        }
    }
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) return Write(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "print") == 0) return Print(argv[2]);
    Usage(stderr);
    return 2;
}
