/*
 * Computes scenes, stage maps, tunes and archive bytes from small formulas, with no random source
 * and no shared state, so equal arguments give equal results. PutBackground files a picture under
 * an archive number and an entry number, BackgroundArchives hands each archive's entries to
 * ArchiveAt, and ArchiveAt plugs the gaps with Filler before it builds the bytes. StageMapPicture
 * and AddStageGrids are two readings of the same rows of cells: give both the same rows, or the
 * ground a player sees and the terrain values drift apart.
 */
#include "builders/demo_paint.h"

#include "builders/grid_builder.h"
#include "builders/soundpack_builder.h"
#include "graphics/resourcekeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace builders {

EntrySpec Filler() {
    EntrySpec entry = RawEntry(Picture(8, 8, 0x808080FF));
    WithCells(entry, {{0, 0, 0, 0, 8, 8}});
    return entry;
}

Picture Town(bool dusk) {
    Picture p(640, 480);
    VerticalGradient(p, 0, 0, 640, 320, dusk ? Rgba(0x50, 0x30, 0x70) : Rgba(0x70, 0xA8, 0xE8),
                     dusk ? Rgba(0xF0, 0x90, 0x50) : Rgba(0xD0, 0xE8, 0xF8));
    VerticalGradient(p, 0, 320, 640, 160, Rgba(0xA0, 0x90, 0x78), Rgba(0x60, 0x50, 0x40));
    const uint32_t walls[] = {Rgba(0xC8, 0xB0, 0x90), Rgba(0xB0, 0x98, 0x80), Rgba(0xD8, 0xC8, 0xA8)};
    for (int i = 0; i < 6; ++i) {
        // Houses stand 105 apart and are 90 wide, so the last spans 535 to 625 and its eaves still
        // fit in 640. The heights vary by remainder: i = 3 gives 111 % 90 = 21, a wall of 141. No
        // wall can pass 209, which keeps `top` and the roof 12 pixels above it from running below
        // zero.
        const uint32_t x = 10 + uint32_t(i) * 105, h = 120 + uint32_t((i * 37) % 90), top = 320 - h;
        p.Fill(x, top, 90, h, walls[i % 3]);
        p.Fill(x - 5, top - 12, 100, 12, Rgba(0x90, 0x40, 0x30));
        // A window is drawn only if it ends above the ground line at 320. A wall of 120 has its
        // top at 200 and gets rows at 216, 250 and 284; the next, at 318, would not fit.
        for (uint32_t wy = top + 16; wy + 20 < 320; wy += 34)
            for (uint32_t wx = x + 12; wx + 16 < x + 90; wx += 28)
                p.Fill(wx, wy, 16, 20, dusk ? Rgba(0xFF, 0xD8, 0x70) : Rgba(0x50, 0x68, 0x90));
    }
    return p;
}

// A box with rounded corners: `fill` from top to bottom inside, `edge` on
// its outer `edgeWidth` pixels, the corners outside the arcs left as they
// are. Hard edges: the keyed pictures must not blend into their key.
void RoundedBox(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, double radius, uint32_t top,
                uint32_t bottom, uint32_t edge, double edgeWidth) {
    for (uint32_t row = 0; row < h; ++row) {
        // A box one row high would divide zero by zero here, so it takes the top colour.
        const uint32_t fill = Mix(top, bottom, h > 1 ? double(row) / (h - 1) : 0);
        for (uint32_t col = 0; col < w; ++col) {
            // How far inside the rounded outline, up to the radius.
            const double px = col + 0.5, py = row + 0.5;
            // The nearest point of the box shrunk by `radius` on each side. std::clamp needs its
            // low bound not above its high one, so w and h must be at least twice the radius.
            const double cx = std::clamp(px, radius, w - radius), cy = std::clamp(py, radius, h - radius);
            // With radius 8, a pixel halfway down the left side lies 7.5 from its nearest point
            // and scores 0.5, which is edge; the corner pixel lies about 10.6 away, scores below
            // zero and is skipped. The score never exceeds the radius, so `edgeWidth` must be
            // smaller than it for any fill to show.
            const double inside = radius - std::hypot(px - cx, py - cy);
            if (inside <= 0) continue;
            p.Set(x + col, y + row, inside <= edgeWidth ? edge : fill);
        }
    }
}

uint32_t SceneTint(uint32_t i) {
    // The remainders cap the channels at 223, 219 and 245, so none overflows its byte. Scene 1
    // gives 117, 177, 127.
    return Rgba(uint8_t(0x40 + (i * 53) % 160), uint8_t(0x50 + (i * 97) % 140), uint8_t(0x60 + (i * 31) % 150));
}

// A landscape of the island at any size: sky, sea, a coast with hills, a
// sun or moon, in the palette of scene `n`.
Picture Landscape(uint32_t n, uint32_t w, uint32_t h) {
    Picture p(w, h);
    const uint32_t sky = SceneTint(n), deep = Rgba(0x10, 0x18, 0x38);
    const uint32_t horizon = h * 3 / 5;
    VerticalGradient(p, 0, 0, w, horizon, deep, sky);
    VerticalGradient(p, 0, horizon, w, h - horizon, Rgba(0x20, 0x50, 0x80), Rgba(0x08, 0x18, 0x30));
    for (uint32_t x = 0; x < w; ++x) {
        // A higher `n` both stretches the hills and shifts where they start, so scenes differ in
        // outline as well as in colour.
        const double phase = double(x) / (60.0 + n * 7) + n;
        // The two waves can dip below the coast line: a hill never goes under it.
        const uint32_t rise = uint32_t(std::max(0.0, 40 + 30 * std::sin(phase) + 15 * std::sin(phase * 2.7)));
        // The strip runs 12 pixels below the horizon so that the coast has a shore even where
        // `rise` is 0. A hill is at most 85 high; with h = 480 the horizon is at 288, leaving
        // ample room above it.
        p.Fill(x, horizon - rise, 1, rise + 12, Rgba(0x18, 0x30, 0x20));
    }
    // The remainder places the disc between 0.2 and 0.74 of the width: n = 3 gives 111 % 10 = 1,
    // so 0.26.
    Disc(p, w * (0.2 + 0.6 * ((n * 37) % 10) / 10.0), horizon * 0.35, 26, Rgba(0xFF, 0xF4, 0xD0));
    for (uint32_t i = 0; i < 40; ++i) p.Fill((i * 97 + n * 13) % w, (i * 61) % (horizon / 2), 2, 2, WHITE);
    return p;
}

// The settings panel of the battle's settings window and the settings
// overlay: the panel at (1, 0) with its labels and slider tracks, the lit
// option cells below it and the two knobs; the key at (0, 0).

std::vector<uint8_t> Melody(const std::vector<double>& notes, uint32_t framesPerNote, uint32_t channels) {
    // The notes share one length, so a tune lasts notes.size() times `framesPerNote`. The values
    // are frequencies, as Note returns them.
    std::vector<ToneStep> steps;
    for (double n : notes) steps.push_back({n, framesPerNote});
    return EncodeVorbis(ToneSequence(steps, channels, 44'100, 0.25), 0.2f);
}

// Twelve equal steps double the frequency: 12 gives 880, -12 gives 220, and 3 gives about 523.
double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

int32_t Position(std::span<const int32_t> keys, int32_t key, const char* what) {
    const int32_t position = BinarySearchKey(keys, key);
    // `what` only words the message: "voice" and 12 read "no voice number 12". Callers can use the
    // returned position without testing it.
    if (position < 0) throw std::runtime_error(std::string("no ") + what + " number " + std::to_string(key));
    return position;
}

// An archive whose entries sit at the given positions; the others are filler.
std::vector<uint8_t> ArchiveAt(std::map<int32_t, EntrySpec> entries) {
    ArchiveBuilder builder;
    // The map is sorted, so its last key is the highest position. Keys 3 and 5 make six entries,
    // with filler at 0, 1, 2 and 4; an empty map makes an archive without entries.
    const int32_t count = entries.empty() ? 0 : entries.rbegin()->first + 1;
    for (int32_t i = 0; i < count; ++i) {
        auto found = entries.find(i);
        // Moving out is fine because the map is this function's own copy and each position is
        // visited once.
        builder.Add(found != entries.end() ? std::move(found->second) : Filler());
    }
    return builder.Build();
}

// A background position's archive entry goes where the loaders look.
void PutBackground(std::map<int32_t, std::map<int32_t, EntrySpec>>& archives, int32_t position, const Picture& p) {
    // An archive holds 64 positions: 130 goes to archive 2, entry 2. A second picture for the same
    // position replaces the first.
    archives[position / 64][position % 64] = Png(p);
}

DemoFiles BackgroundArchives(std::map<int32_t, std::map<int32_t, EntrySpec>> archives) {
    DemoFiles files;
    for (auto& [number, entries] : archives) {
        char path[64];
        // Number 2 becomes Backgrd02.aif. An archive that received no picture gets no file.
        std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", number);
        files[path] = ArchiveAt(std::move(entries));
    }
    return files;
}

// ------------------------------------------------------------ stage maps

uint8_t StageTerrain(char cell) {
    // An unlisted letter counts as open ground here and stays grass in StageMapPicture. A new kind
    // of cell needs a case in both switches.
    switch (cell) {
        case 'T': return 2;
        case '~':
        case 'C':
        case 'H':
        case 'R': return 0;
        default: return 1;
    }
}

// A small deterministic noise for grass and water.
uint32_t Hash(uint32_t x, uint32_t y) {
    // Unsigned arithmetic wraps by definition, so the result is the same everywhere. The shifts
    // carry high bits down into the low ones, which the callers' remainders depend on.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Picture StageMapPicture(std::span<const char* const> cells) {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    const int rows = int(cells.size()), columns = int(std::strlen(cells[0]));
    Picture p(uint32_t(columns) * 56, uint32_t(rows) * 48);
    // Grass goes under the whole map first; rocks and unlisted letters rely on it to fill the rest
    // of their cell. Dividing by 3 gives blocks of 3 by 3 pixels one shade.
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t n = Hash(x / 3, y / 3) % 24;
            p.Set(x, y, Rgba(uint8_t(0x4C + n), uint8_t(0x8C + n), uint8_t(0x3C + n / 2)));
        }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const uint32_t x = uint32_t(column) * 56, y = uint32_t(row) * 48;
            switch (cells[size_t(row)][column]) {
                case '~':
                    for (uint32_t yy = y; yy < y + 48; ++yy)
                        for (uint32_t xx = x; xx < x + 56; ++xx) {
                            const uint32_t n = Hash(xx / 4, yy / 2) % 20;
                            p.Set(xx, yy, Rgba(uint8_t(0x28 + n), uint8_t(0x5C + n), uint8_t(0xB0 + n)));
                        }
                    for (uint32_t k = 0; k < 3; ++k) p.Fill(x + 8 + 14 * k, y + 12 + 12 * (k % 2), 12, 2, Rgba(0xA8, 0xD0, 0xF0));
                    break;
                case '=':
                    p.Fill(x, y, 56, 48, Rgba(0x30, 0x60, 0xB8));
                    // Planks 6 high at steps of 8 let 2 pixels of the water show between them. The
                    // rails come after, since the lower one covers the last plank's foot.
                    for (uint32_t k = 0; k < 6; ++k) p.Fill(x, y + 2 + 8 * k, 56, 6, Rgba(0x9C, 0x70, 0x44));
                    p.Fill(x, y, 56, 2, Rgba(0x5C, 0x40, 0x24));
                    p.Fill(x, y + 46, 56, 2, Rgba(0x5C, 0x40, 0x24));
                    break;
                case 'T':
                    p.Fill(x, y, 56, 48, Rgba(0x2C, 0x5C, 0x28));
                    Disc(p, x + 16, y + 18, 13, Rgba(0x1C, 0x48, 0x1C));
                    Disc(p, x + 38, y + 26, 15, Rgba(0x24, 0x54, 0x20));
                    Disc(p, x + 20, y + 36, 10, Rgba(0x30, 0x64, 0x2C));
                    break;
                case 'R':
                    Disc(p, x + 28, y + 26, 18, Rgba(0x70, 0x70, 0x74));
                    Disc(p, x + 22, y + 20, 8, Rgba(0x98, 0x98, 0x9C));
                    break;
                case 's':
                    for (uint32_t yy = y; yy < y + 48; ++yy)
                        for (uint32_t xx = x; xx < x + 56; ++xx) {
                            const uint32_t n = Hash(xx / 2, yy / 2) % 18;
                            p.Set(xx, yy, Rgba(uint8_t(0xC8 + n), uint8_t(0xB4 + n), uint8_t(0x80 + n / 2)));
                        }
                    break;
                case 'C':
                    p.Fill(x, y, 56, 48, Rgba(0x5C, 0x50, 0x48));
                    Disc(p, x + 28, y + 40, 24, Rgba(0x14, 0x10, 0x14));
                    p.Fill(x + 4, y + 40, 48, 8, Rgba(0x14, 0x10, 0x14));
                    break;
                case 'H':
                    p.Fill(x, y, 56, 48, Rgba(0x5C, 0x50, 0x48));
                    for (uint32_t k = 0; k < 4; ++k)
                        p.Fill(x + 4 + 13 * k, y + 6 + 9 * (k % 3), 10, 30 - 6 * (k % 2), Rgba(0x74, 0x68, 0x5C));
                    p.Fill(x, y, 56, 3, Rgba(0x88, 0x7C, 0x70));
                    break;
                default: break;
            }
            // The cells' faint edges help to count steps.
            p.Fill(x, y + 47, 56, 1, Mix(Rgba(0, 0, 0), Rgba(0x4C, 0x8C, 0x3C), 0.7));
            // The lines follow the cell's own paint, which would hide them, and lie on its bottom
            // and right edges, so neighbours share one line.
            p.Fill(x + 55, y, 1, 48, Mix(Rgba(0, 0, 0), Rgba(0x4C, 0x8C, 0x3C), 0.7));
        }
    return p;
}

void AddStageGrids(DemoFiles& files, int32_t stage, std::span<const char* const> cells) {
    const uint32_t rows = uint32_t(cells.size()), columns = uint32_t(std::strlen(cells[0]));
    // Terrain has one value per cell, while the "tnt" grid has one per pixel of the picture: 20 by
    // 12 cells need 1120 by 576. `At` takes the column first, the cell strings the row first.
    GridImage terrain(columns, rows);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t column = 0; column < columns; ++column)
            terrain.At(column, row) = StageTerrain(cells[row][column]);
    files[StageGridPath(stage, "map")] = EncodeGrid(terrain);
    files[StageGridPath(stage, "nfo")] = EncodeGrid(GridImage(columns, rows, 0));
    files[StageGridPath(stage, "tnt")] = EncodeGrid(GridImage(columns * 56, rows * 48, 0));
}

}  // namespace builders
