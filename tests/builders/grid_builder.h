// Stage grid files for tests, tools and fuzz seeds: width and height words,
// then the rows of bytes. The text form is one line per row, the cells as
// decimal numbers 0..255 separated by spaces; blank lines and lines starting
// with '#' are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace builders {

struct GridImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> cells;  // row after row

    GridImage() = default;
    GridImage(uint32_t w, uint32_t h, uint8_t value = 0) : width(w), height(h), cells(size_t(w) * h, value) {}
    uint8_t& At(uint32_t column, uint32_t row) { return cells[size_t(row) * width + column]; }
};

// The file bytes; the size words may be set to lie about the cells.
std::vector<uint8_t> EncodeGrid(const GridImage& grid);
std::vector<uint8_t> EncodeGridHeader(uint32_t width, uint32_t height, const std::vector<uint8_t>& cells);
// To a game path, making the folders on the way.
bool WriteGrid(const char* gamePath, const GridImage& grid);

// The stage's three grid files for a picture of `pictureWidth` x
// `pictureHeight` pixels: .map with `terrain`, .nfo with `translucency`,
// .tnt with `blend`, each sized to the picture's cells or pixels.
bool WriteStageGrids(int stage, int pictureWidth, int pictureHeight, uint8_t terrain = 1, uint8_t translucency = 0,
                     uint8_t blend = 0);
std::string StageGridPath(int stage, const char* extension);

// False with a reason when the text is not a grid (rows of unequal length,
// a value that is not 0..255).
bool ParseGridText(const std::string& text, GridImage& grid, std::string& error);
std::string FormatGridText(const GridImage& grid);

}  // namespace builders
