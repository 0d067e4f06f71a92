// Glyph outlines for the game's fonts: a face is asked for by name, cell
// height and weight, and gives each character's grey-level bitmap with the
// metrics of its black box, as a text renderer needs them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct GlyphBox {
    int BlackBoxX = 0;  // bitmap width and height in pixels
    int BlackBoxY = 0;
    int OriginX = 0;    // the bitmap's left edge from the pen position
    int OriginY = 0;    // its top edge above the baseline
    int CellIncX = 0;   // how far the pen moves
};

class GlyphFace {
public:
    virtual ~GlyphFace() = default;
    virtual int Ascent() const = 0;      // pixels above the baseline in the cell
    virtual int TextHeight() const = 0;  // the cell height
    // The glyph of one Unicode character in grey levels 0..levels (levels is
    // 4 or 16), rows of BlackBoxX bytes padded to a multiple of 4, top row
    // first; without a bitmap only the box. A blank gives an empty bitmap.
    // False when the glyph cannot be had.
    virtual bool Glyph(char32_t code, int levels, GlyphBox& box, std::vector<uint8_t>* bitmap) = 0;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // face: the name the program asks for (UTF-8); height: the cell height
    // in pixels; weight 100..900. Null when no face can be had.
    virtual std::unique_ptr<GlyphFace> Open(const std::string& face, int height, int weight) = 0;
};

// The system's fonts through fontconfig and FreeType: the program's face
// names are matched to Japanese faces of the same kind (gothic, proportional
// gothic, mincho), with a fallback to any Japanese face. A full-width
// character advances by the cell height.
GlyphSource& SystemGlyphSource();
// Starts the system source's font configuration on a thread of its own, so
// that the first face opened finds it loaded; the program calls it before
// the video layer starts, which takes longer. Harmless more than once.
void PrepareSystemGlyphs();
// What the fonts use: the system's, unless a test put its own in place
// (null puts the system's back).
GlyphSource& CurrentGlyphSource();
void SetGlyphSource(GlyphSource* source);

}  // namespace plat
