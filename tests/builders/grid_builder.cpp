/*
 * Builds stage grid files in memory, writes them to game paths and converts grids to and from
 * text. Each write goes through EncodeGrid, which puts the two size words in front of the cells.
 * ParseGridText and FormatGridText undo each other for a grid with at least one column.
 */
#include "builders/grid_builder.h"

#include <cstdio>
#include <sstream>

#include "builders/archive_builder.h"
#include "shell/fileio.h"

namespace builders {

// Sizes are not checked against the cell count. An honest 2 x 1 grid takes 10 bytes: two four-byte
// words, then the cells from byte 8.
std::vector<uint8_t> EncodeGridHeader(uint32_t width, uint32_t height, const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> out(8);
    PutU32(out, 0, width);
    PutU32(out, 4, height);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

std::vector<uint8_t> EncodeGrid(const GridImage& grid) { return EncodeGridHeader(grid.width, grid.height, grid.cells); }

bool WriteGrid(const char* gamePath, const GridImage& grid) { return WriteGameFile(gamePath, EncodeGrid(grid)); }

std::string StageGridPath(int stage, const char* extension) {
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd\\bstage%03d.%s", stage, extension);
    return path;
}

bool WriteStageGrids(int stage, int pictureWidth, int pictureHeight, uint8_t terrain, uint8_t translucency,
                     uint8_t blend) {
    // A cell is 56 x 48 pixels and a partial cell is dropped: 1120 x 720 gives 20 x 15, a width of
    // 1119 only 19 columns.
    const uint32_t columns = uint32_t(pictureWidth) / 56, rows = uint32_t(pictureHeight) / 48;
    return WriteGrid(StageGridPath(stage, "map").c_str(), GridImage(columns, rows, terrain)) &&
           WriteGrid(StageGridPath(stage, "nfo").c_str(), GridImage(columns, rows, translucency)) &&
           WriteGrid(StageGridPath(stage, "tnt").c_str(), GridImage(pictureWidth, pictureHeight, blend));
}

// Text without any rows gives an empty grid and true. After a failure the grid keeps what was read
// so far, so callers must drop it.
bool ParseGridText(const std::string& text, GridImage& grid, std::string& error) {
    grid = GridImage();
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool first = true;
    while (std::getline(lines, line)) {
        ++lineNumber;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream fields(line);
        std::string field;
        uint32_t count = 0;
        while (fields >> field) {
            size_t used = 0;
            unsigned long value = 0;
            try {
                value = std::stoul(field, &used, 10);
            } catch (...) {
                used = 0;
            }
            // stoul stops at the first non-digit, so "12a" uses 2 of 3 characters and is refused;
            // "-1" wraps to a huge value and fails the range test.
            if (used != field.size() || value > 255) {
                error = "line " + std::to_string(lineNumber) + ": '" + field + "' is not a value 0..255";
                return false;
            }
            grid.cells.push_back(static_cast<uint8_t>(value));
            ++count;
        }
        if (first) grid.width = count;
        else if (count != grid.width) {
            error = "line " + std::to_string(lineNumber) + ": " + std::to_string(count) + " cells, the first row has " +
                    std::to_string(grid.width);
            return false;
        }
        first = false;
        ++grid.height;
    }
    return true;
}

std::string FormatGridText(const GridImage& grid) {
    std::string out;
    for (uint32_t r = 0; r < grid.height; ++r) {
        for (uint32_t c = 0; c < grid.width; ++c) {
            if (c) out += ' ';
            // Needs at least width * height cells.
            out += std::to_string(grid.cells[size_t(r) * grid.width + c]);
        }
        out += '\n';
    }
    return out;
}

}  // namespace builders
