/*
 * Turns a cell number into a picture on the screen surface. A draw call looks up the cell, works
 * out source edges and a destination from the anchor, clips both to the screen and hands them to a
 * blit chosen by mode. Calling Blit directly skips that clipping. The cell table has to be sized
 * with AllocCells before SetCells can fill it, and the drawing methods do nothing while the sheet
 * has no surface.
 */
#include "graphics/spritesheet.h"

#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "game/saveheader.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"

#include <cmath>

namespace {
constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
}  // namespace

void CSpriteSheet::Release() {
    Cells.clear();
    if (Surface) {
        Surface->Release();
        Surface = nullptr;
    }
    Width = 0;
    Height = 0;
}

// The former surface is let go before the new one is made, so a failure leaves the sheet with no
// surface and later draws return early.
int CSpriteSheet::CreateSurface(uint32_t width, uint32_t height, uint32_t caps) {
    if (Surface) {
        Surface->Release();
        Surface = nullptr;
    }
    // The sizes are capped before the cast so that a huge unsigned value can't turn negative.
    // Create still refuses such a side.
    MemSurface* s = MemSurface::Create(static_cast<int>(std::min<uint32_t>(width, INT32_MAX)),
                                       static_cast<int>(std::min<uint32_t>(height, INT32_MAX)), DrawingBpp,
                                       caps | SURFACE_OFFSCREEN);
    if (!s) {
        DebugPrintf("CDDS7::CreateSurface( CreateSurface )\n");
        ReportDDResult(SurfaceResult::OutOfMemory);
        return 0;
    }
    Surface = s;
    Width = width;
    Height = height;
    return 1;
}

int CSpriteSheet::AllocCells(int32_t bytes) {
    // Whole cells only: 50 bytes give 2 cells, and the odd 2 bytes are ignored. Zero or a negative
    // size leaves an empty table.
    Cells.assign(bytes > 0 ? size_t(bytes) / SPRITE_CELL_SIZE : 0, SpriteCell{});
    return 1;
}

int CSpriteSheet::SetCells(std::span<const uint8_t> data) {
    if (Cells.empty()) return 0;
    // The smaller count wins: with 3 cells allocated and 60 bytes of data, two cells are filled
    // and the third keeps its values.
    const size_t n = std::min(Cells.size(), data.size() / SPRITE_CELL_SIZE);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = i * SPRITE_CELL_SIZE;
        SpriteCell& c = Cells[i];
        c.AnchorX = static_cast<int32_t>(GetU32(data, at));
        c.AnchorY = static_cast<int32_t>(GetU32(data, at + 4));
        c.SrcX = static_cast<int32_t>(GetU32(data, at + 8));
        c.SrcY = static_cast<int32_t>(GetU32(data, at + 12));
        c.Width = static_cast<int32_t>(GetU32(data, at + 16));
        c.Height = static_cast<int32_t>(GetU32(data, at + 20));
    }
    return 1;
}

int CSpriteSheet::SetColorKeyFromPixel(int x, int y) {
    if (!Surface) return 0;
    // A rectangle of one pixel makes Lock do the bounds check and return a pointer to that very
    // pixel.
    plat::Rect one{x, y, x + 1, y + 1};
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (Surface->Lock(&one, &bits, &pitch) != SurfaceResult::Ok) return 0;
    uint32_t key = 0;
    if (Surface->BitsPerPixel() == 16)
        key = uint32_t(bits[0]) | uint32_t(bits[1]) << 8;
    else
        key = uint32_t(bits[0]) | uint32_t(bits[1]) << 8 | uint32_t(bits[2]) << 16;
    Surface->Unlock();
    Surface->SetColourKey(key);
    Keyed = 1;
    return 1;
}

int CSpriteSheet::DrawCell(int mode, int x, int y, int32_t cell, const MapBlitInputs& map) {
    if (!Surface) return 0;
    if (cell < 0 || uint32_t(cell) >= CellCount()) return 0;
    const SpriteCell& c = Cells[size_t(cell)];
    return DrawClipped(mode, x, y, c, c.SrcX, c.SrcY, int64_t(c.SrcX) + c.Width, int64_t(c.SrcY) + c.Height, map);
}

int CSpriteSheet::DrawCellPart(int mode, int x, int y, plat::Rect adjust, int32_t cell,
                               const MapBlitInputs& map) {
    if (!Surface) return 0;
    if (cell < 0 || uint32_t(cell) >= CellCount()) return 0;
    const SpriteCell& c = Cells[size_t(cell)];
    // The shift moves both edges, the growth only the far one. With SrcX 100, Width 32,
    // adjust.left 8 and adjust.right -8 the source runs from 108 to 132, so a keyed draw stretches
    // 24 columns over the cell's 32.
    const int64_t left = int64_t(c.SrcX) + adjust.left, top = int64_t(c.SrcY) + adjust.top;
    return DrawClipped(mode, x, y, c, left, top, left + c.Width + adjust.right, top + c.Height + adjust.bottom, map);
}

int CSpriteSheet::DrawClipped(int mode, int x, int y, const SpriteCell& c, int64_t sl, int64_t st, int64_t sr,
                              int64_t sb, const MapBlitInputs& map) {
    // Restoring brings back usable memory but not the picture: the pixels are zero until the sheet
    // is loaded again.
    if (Surface->IsLost()) Surface->Restore();
    // In 64 bits: cell fields come from files and may be anything.
    int64_t dl = int64_t(x) - c.AnchorX, dt = int64_t(y) - c.AnchorY;
    int64_t dr = dl + c.Width, db = dt + c.Height;
    if (dr <= 0 || db <= 0 || dl >= SCREEN_WIDTH || dt >= SCREEN_HEIGHT) return 0;
    // One side only: a cell wider than the screen on both sides is cut on
    // the left.
    if (dl < 0) {
        // dl is negative here, so subtracting it moves the source to the right. At dl = -10, a 32
        // wide cell with SrcX 100 is read from 110 to 132 and lands on columns 0 to 22, still
        // unscaled.
        sl -= dl;
        dl = 0;
    } else if (dr >= SCREEN_WIDTH) {
        // At dl = 620 a 32 wide cell would end at 652, so 12 columns come off the source and the
        // destination ends at 640.
        sr -= dr - SCREEN_WIDTH;
        dr = SCREEN_WIDTH;
    }
    if (dt < 0) {
        st -= dt;
        dt = 0;
    } else if (db >= SCREEN_HEIGHT) {
        sb -= db - SCREEN_HEIGHT;
        db = SCREEN_HEIGHT;
    }
    // A quarter of the 32-bit range leaves room for the doubling in BLIT_DOUBLED. dl and dt need
    // no test, since after clipping they lie on the screen.
    auto fits = [](int64_t v) { return v >= INT32_MIN / 4 && v <= INT32_MAX / 4; };
    if (!fits(sl) || !fits(st) || !fits(sr) || !fits(sb) || !fits(dr) || !fits(db)) return 0;
    Blit(mode, {int32_t(sl), int32_t(st), int32_t(sr), int32_t(sb)},
         {int32_t(dl), int32_t(dt), int32_t(dr), int32_t(db)}, map);
    return 0;
}

void CSpriteSheet::Blit(int mode, const plat::Rect& s, const plat::Rect& d, const MapBlitInputs& map) {
    MemSurface* screen = ScreenSurface.Surface;
    if (!screen || !Surface) return;
    // A source that leaves the sheet is a broken cell: the blits refuse it,
    // and the additive and translucent loops, which would only clip it, skip
    // it too, so that no mode draws a part of it.
    if (!Surface->RectInside(s)) return;
    const uint32_t keyed = BLIT_WAIT | BLIT_KEY_SOURCE;
    switch (mode) {
        case BLIT_PLAIN: {
            const plat::Rect at{d.left, d.top, d.left + (s.right - s.left), d.top + (s.bottom - s.top)};
            screen->Blt(&at, Surface, &s, Keyed ? keyed : uint32_t{BLIT_WAIT});
            break;
        }
        case BLIT_ADDITIVE:
            DrawAdditive(d.left, d.top, d.right, d.bottom, s.left, s.top, s.right, s.bottom, Surface);
            break;
        case BLIT_KEYED: screen->Blt(&d, Surface, &s, keyed); break;
        case BLIT_BLINK:
            if (map.BlinkCounter > 6)
                DrawBrightened(d.left, d.top, d.right, d.bottom, s.left, s.top, s.right, s.bottom, Surface, screen);
            else
                screen->Blt(&d, Surface, &s, keyed);
            break;
        case BLIT_DOUBLED: {
            // Doubling comes after the clipping to 640x480, so the result can leave the screen
            // surface. Blt then refuses the whole picture and doesn't cut it.
            const plat::Rect twice{d.left * 2, d.top * 2, d.right * 2, d.bottom * 2};
            screen->Blt(&twice, Surface, &s, keyed);
            break;
        }
        case BLIT_TRANSLUCENT: {
            // A borrowed view for the blend routine. Attach marks the surface as not owned, so the
            // wrapper's destructor doesn't release the sheet's pixels.
            CDDS7 sheet;
            sheet.Attach(Surface);
            // The map pixel under the corner: the camera plus the screen position.
            const int mapX = static_cast<int>(std::trunc(map.CameraX)) + d.left;
            const int mapY = static_cast<int>(std::trunc(map.CameraY)) + d.top;
            // The opacity is held at zero or above before the cast, because converting a negative
            // double to an unsigned type is undefined.
            TranslucentShapeBlit(&d, &s, &ScreenSurface, &sheet, map.BlendMask, mapX, mapY,
                                 static_cast<uint32_t>(std::max(0.0, std::trunc(map.PulseOpacity))));
            sheet.Detach();
            break;
        }
        default: break;
    }
}

void CSpriteSheet::DrawNumber(uint32_t value, int digits, int digitWidth, int digitHeight, int srcX, int srcY,
                              MemSurface* dest, int x, int y) {
    if (!Surface || !dest) return;
    // Works from the last place to the left. For 305 in 5 places of width 8 at x = 100, the 5 goes
    // to 132, the 0 to 124 and the 3 to 116. A value with more digits than places loses its
    // leading ones.
    for (int place = digits - 1; place >= 0; --place) {
        const int d = static_cast<int>(value % 10);
        const int at = x + place * digitWidth;
        const plat::Rect s{srcX + d * digitWidth, srcY, srcX + (d + 1) * digitWidth, srcY + digitHeight};
        const plat::Rect t{at, y, at + digitWidth, y + digitHeight};
        dest->Blt(&t, Surface, &s, BLIT_WAIT | BLIT_KEY_SOURCE);
        value /= 10;
        // Tested after the blit, so that a value of 0 still shows one digit.
        if (value == 0) break;
    }
}
