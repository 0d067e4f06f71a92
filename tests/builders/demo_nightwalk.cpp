// The night walk's spot labels for the demo: a wooden sign per spot with its
// name carved in, plain on the left, lit by a lantern on the right.
#include "builders/demo_data.h"

#include "builders/archive_builder.h"
#include "graphics/glyphfont.h"
#include "platform/platform.h"
#include "shell/sjis.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace builders {

namespace {

constexpr uint32_t CELL_W = 139, CELL_H = 54;
constexpr int ROWS = 9;  // spot ids 0 to 7, then the home

// By spot id; the last is the home.
constexpr const char* SPOT_NAMES[ROWS] = {"酒場", "港", "教会", "広場", "宿屋", "市場", "城門", "時計塔", "我が家"};

struct Colour {
    double r, g, b;
};

void Put(Picture& p, uint32_t x, uint32_t y, Colour c) {
    auto byte = [](double v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
    p.Set(x, y, byte(c.r) << 24 | byte(c.g) << 16 | byte(c.b) << 8 | 0xFF);
}

Colour Get(const Picture& p, uint32_t x, uint32_t y) {
    const uint8_t* d = p.At(x, y);
    return {double(d[0]), double(d[1]), double(d[2])};
}

Colour Blend(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A plank with grain, a darker rim and a nail at each end; `lit` warms it
// as a lantern would.
void Plank(Picture& p, uint32_t x0, uint32_t y0, bool lit) {
    const Colour wood = lit ? Colour{0xB8, 0x7A, 0x3C} : Colour{0x5A, 0x3C, 0x24};
    const Colour grain = lit ? Colour{0x96, 0x5C, 0x28} : Colour{0x44, 0x2C, 0x1A};
    const Colour rim = lit ? Colour{0xF0, 0xC8, 0x60} : Colour{0x2A, 0x1A, 0x10};
    const double cx = CELL_W / 2.0, cy = CELL_H / 2.0;
    for (uint32_t y = 0; y < CELL_H; ++y)
        for (uint32_t x = 0; x < CELL_W; ++x) {
            const bool edge = x < 3 || y < 3 || x >= CELL_W - 3 || y >= CELL_H - 3;
            const double wave = 0.5 + 0.5 * std::sin(x * 0.11 + std::sin(y * 0.7) * 2.0 + y * 0.35);
            Colour c = edge ? rim : Blend(wood, grain, wave * 0.6);
            if (lit && !edge) {
                // The glow is brightest in the middle of the sign.
                const double d = std::hypot((x - cx) / cx, (y - cy) / cy);
                c = Blend(c, Colour{0xFF, 0xE0, 0x90}, std::max(0.0, 0.45 - 0.35 * d));
            }
            Put(p, x0 + x, y0 + y, c);
        }
    for (uint32_t nx : {8u, CELL_W - 10}) {
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 3; ++x) Put(p, x0 + nx + x, y0 + CELL_H / 2 - 1 + y, Colour{0x20, 0x20, 0x24});
    }
}

// The name centred on the cell, blended in by the font's coverage, over
// its carving one pixel below and right.
void Carve(Picture& p, uint32_t x0, uint32_t y0, const char* utf8, Colour ink, Colour carving) {
    CGlyphFont font;
    if (!font.Create(24, SJ("ＭＳ ゴシック"), 700) || !font.BindDC(0)) return;
    const std::string sjis = plat::Utf8ToSjis(utf8);
    TextSize size;
    font.Measure(&size, sjis.c_str());
    if (size.Width <= 0 || size.Height <= 0) return;
    std::vector<uint8_t> coverage(size_t(size.Width) * size.Height);
    if (!font.Render(coverage.data(), size, size.Width, sjis.c_str())) return;
    const int left = int(x0) + (int(CELL_W) - size.Width) / 2, top = int(y0) + (int(CELL_H) - size.Height) / 2;
    for (const auto& [dx, colour] : {std::pair{1, carving}, std::pair{0, ink}})
        for (int row = 0; row < size.Height; ++row)
            for (int col = 0; col < size.Width; ++col) {
                const uint8_t a = coverage[size_t(row) * size.Width + col];
                const int x = left + col + dx, y = top + row + dx;
                if (!a || x < int(x0) || y < int(y0) || x >= int(x0 + CELL_W) || y >= int(y0 + CELL_H)) continue;
                Put(p, uint32_t(x), uint32_t(y), Blend(Get(p, uint32_t(x), uint32_t(y)), colour, a / 255.0));
            }
}

}  // namespace

EntrySpec NightWalkLabels() {
    Picture p(2 * CELL_W, ROWS * CELL_H);
    for (int id = 0; id < ROWS; ++id) {
        const uint32_t y = uint32_t(id) * CELL_H;
        Plank(p, 0, y, false);
        Carve(p, 0, y, SPOT_NAMES[id], Colour{0xE8, 0xD8, 0xB0}, Colour{0x18, 0x0C, 0x04});
        Plank(p, CELL_W, y, true);
        Carve(p, CELL_W, y, SPOT_NAMES[id], Colour{0x3A, 0x1C, 0x08}, Colour{0xFF, 0xF4, 0xC0});
    }
    return PngEntry(p, {PngColour::Rgb});
}

}  // namespace builders
