// The demo's drawing helpers, shared by its builder files: gradients,
// frames, discs, text in the program's own glyph fonts, the menus' panels,
// the keyed PNG entries of the menu sheets, the landscapes, stage maps and
// tunes, and the archive and key-table arithmetic that puts a picture where
// the loaders look.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "builders/archive_builder.h"
#include "builders/demo_data.h"

namespace builders {

inline constexpr uint32_t NIGHT = 0x141C3CFF;
inline constexpr uint32_t DUSK = 0x4A3A6EFF;
inline constexpr uint32_t GOLD = 0xF0C85AFF;
inline constexpr uint32_t WHITE = 0xFFFFFFFF;
inline constexpr uint32_t KEY = 0xFF00FFFF;  // magenta: the colour key of faces and keyed frames
inline constexpr uint32_t PANEL_TOP = 0x1C2448FF;
inline constexpr uint32_t PANEL_BOTTOM = 0x0C1024FF;
inline constexpr uint32_t LIT_TOP = 0xFFE68CFF;
inline constexpr uint32_t LIT_BOTTOM = 0xD8A030FF;
inline constexpr uint32_t INK = 0x302000FF;

uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0xFF);
uint32_t Mix(uint32_t from, uint32_t to, double t);
void VerticalGradient(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t top, uint32_t bottom);
void Frame(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t colour, uint32_t thickness = 1);
void Disc(Picture& p, double cx, double cy, double radius, uint32_t colour);
// Text in the program's own glyph fonts, blended in by its coverage. `x` is
// the left edge, or the centre with `centred`.
void Text(Picture& p, int x, int y, const std::string& utf8, int height, uint32_t colour, bool centred = false,
          bool shadow = false);
// Text on a keyed background: its edges blend into black, never into the
// key colour, which would leave a coloured fringe where the key is cut out.
void KeyedText(Picture& p, int x, int y, const std::string& utf8, int height, uint32_t colour, bool centred = false);
// An RGB PNG entry; a keyed sheet takes its key from pixel (0, 0).
EntrySpec Png(const Picture& p);
EntrySpec KeyedPng(Picture p);
// A panel: a gradient box with a gold frame, or a lit one; with a label.
void Panel(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool lit = false);
void LabelledPanel(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, const char* label, bool lit, int size);
void RoundedBox(Picture& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h, double radius, uint32_t top,
                uint32_t bottom, uint32_t edge, double edgeWidth);
// An 8 by 8 grey entry for the positions no part fills.
EntrySpec Filler();

// The story's town by day or at dusk.
Picture Town(bool dusk);
uint32_t SceneTint(uint32_t i);
// A landscape of the island at any size in the palette of scene `n`.
Picture Landscape(uint32_t n, uint32_t w, uint32_t h);

std::vector<uint8_t> Melody(const std::vector<double>& notes, uint32_t framesPerNote, uint32_t channels);
double Note(int semitonesFromA4);

// A number's position in its key table; throws when it has none.
int32_t Position(std::span<const int32_t> keys, int32_t key, const char* what);
// An archive whose entries sit at the given positions; the others are filler.
std::vector<uint8_t> ArchiveAt(std::map<int32_t, EntrySpec> entries);
// A background position's archive entry goes where the loaders look.
void PutBackground(std::map<int32_t, std::map<int32_t, EntrySpec>>& archives, int32_t position, const Picture& p);
DemoFiles BackgroundArchives(std::map<int32_t, std::map<int32_t, EntrySpec>> archives);

// A stage drawn from its rows of cells, 56 by 48 pixels each: '.' grass,
// 's' sand, 'T' woods (cost 2), '~' water, 'H' cliff, 'C' a cave's mouth
// and 'R' rock (no way through), '=' a bridge; and the stage's grid files,
// the terrain following the picture cell by cell, nothing see-through.
uint8_t StageTerrain(char cell);
Picture StageMapPicture(std::span<const char* const> cells);
void AddStageGrids(DemoFiles& files, int32_t stage, std::span<const char* const> cells);
// A small deterministic noise for grass and water.
uint32_t Hash(uint32_t x, uint32_t y);

// The chapters' backgrounds by picture number (stage maps below 1000); the
// background part lays them into their archives.
std::map<int32_t, Picture> ChapterBackgrounds();

}  // namespace builders
