// The demo's drawing helpers, shared by its builder files: gradients,
// frames, discs, text in the program's own glyph fonts, the menus' panels,
// and the keyed PNG entries of the menu sheets.
#pragma once

#include <cstdint>
#include <string>

#include "builders/archive_builder.h"

namespace builders {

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

}  // namespace builders
