// Sprite sheets: one surface holding many pictures (cells), with a table of
// where each cell lies and where its anchor is. Cells are drawn onto
// ScreenSurface, clipped to the 640x480 screen, in one of the blit modes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/pixelroutines.h"
#include "graphics/surface.h"

// Stored in archives as six little-endian signed 32-bit values in this order.
struct SpriteCell {
    int32_t AnchorX = 0, AnchorY = 0;
    int32_t SrcX = 0, SrcY = 0;
    int32_t Width = 0, Height = 0;
};
constexpr size_t SPRITE_CELL_SIZE = 24;

// Blit modes of DrawCell.
enum : int {
    BLIT_PLAIN = 0,        // the source's own size at the corner; keyed when the sheet is
    BLIT_ADDITIVE = 1,     // channels added, capped
    BLIT_KEYED = 2,        // stretched into the rectangle with the key
    BLIT_BLINK = 4,        // brightened while BlinkCounter is above 6, else keyed
    BLIT_DOUBLED = 5,      // every coordinate doubled, then keyed
    BLIT_TRANSLUCENT = 15, // through the stage's blend mask at PulseOpacity
};

// What modes 4 and 15 read of the battle map, handed in by the battle's draw
// list. Without them (outside a battle) mode 4 draws keyed and mode 15 through
// an empty mask.
struct MapBlitInputs {
    int32_t BlinkCounter = 0;   // 0..10, one step per flush of the draw list
    double PulseOpacity = 20.0; // 20..130
    BlendMaskView BlendMask{};  // one byte per map pixel
    double CameraX = 0.0;       // the map pixel at the screen's corner
    double CameraY = 0.0;
};

class CSpriteSheet {
public:
    MemSurface* Surface = nullptr;
    uint32_t Keyed = 0;  // 1 once a source colour key is set
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<SpriteCell> Cells;

    CSpriteSheet() = default;
    ~CSpriteSheet() { Release(); }
    CSpriteSheet(const CSpriteSheet&) = delete;
    CSpriteSheet& operator=(const CSpriteSheet&) = delete;

    uint32_t CellCount() const { return static_cast<uint32_t>(Cells.size()); }

    void Release();
    // An off-screen surface of the drawing format into the sheet; 1/0. The
    // keyed flag stays as it was.
    int CreateSurface(uint32_t width, uint32_t height, uint32_t caps);
    // Replaces the table with bytes / 24 zeroed cells; 1.
    int AllocCells(int32_t bytes);
    // Fills the table from stored cells (as many as both hold); 0 when the
    // table is empty.
    int SetCells(std::span<const uint8_t> data);
    int SetColorKeyFromPixel(int x, int y);

    // Both always return 0.
    int DrawCell(int mode, int x, int y, int32_t cell, const MapBlitInputs& map = {});
    // The cell's source moved by (dl, dt) and grown by (dr, db); the
    // destination stays that of the whole cell.
    int DrawCellPart(int mode, int x, int y, plat::Rect adjust, int32_t cell, const MapBlitInputs& map = {});
    void Blit(int mode, const plat::Rect& source, const plat::Rect& dest, const MapBlitInputs& map = {});
    // The decimal digits of `value`, right-aligned in `digits` places of
    // digitWidth, without leading zeros, with the sheet's colour key.
    void DrawNumber(uint32_t value, int digits, int digitWidth, int digitHeight, int srcX, int srcY, MemSurface* dest,
                    int x, int y);

private:
    // The source's edges in 64 bits: stored cells and adjustments may be anything.
    int DrawClipped(int mode, int x, int y, const SpriteCell& c, int64_t sl, int64_t st, int64_t sr, int64_t sb,
                    const MapBlitInputs& map);
};
