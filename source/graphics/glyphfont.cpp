/*
 * Turns Shift-JIS text into pixels in two ways. A CGlyphFont opens its face at once or at the
 * first bind, and while bound it measures a text and then renders it as coverage bytes into the
 * caller's buffer. DrawTextGDI instead locks ScreenSurface and writes solid pixels with the face
 * held by FontHandle. Both walk the text through the same character loop and move a pen by each
 * glyph's advance.
 */
#include "graphics/glyphfont.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/mask.h"
#include "graphics/pixelformat.h"
#include "shell/sjis.h"

#include <cstring>
#include <vector>

CGlyphFont GlyphFont20;
CGlyphFont GlyphFont24;
CGlyphFont GlyphFont18Bold;
CGlyphFont GlyphFont20Bold;
CGlyphFont GlyphFont17;
CGlyphFont GlyphFont10;
CGlyphFont GlyphFont20Semi;
CGlyphFont GlyphFont29Mincho;
CGlyphFont GlyphFont14;
CFontHandle FontHandle;

namespace {

// The face names as the program gives them (UTF-8 here, Shift-JIS when passed).
constexpr const char* GOTHIC = "ＭＳ ゴシック";
constexpr const char* PGOTHIC = "ＭＳ Ｐゴシック";
constexpr const char* MINCHO = "ＭＳ 明朝";

// Grey levels to coverage by quality.
uint8_t Coverage(uint32_t quality, uint8_t level) {
    // Indexed by levels 0 to 4. Quality 0 drops the two faintest levels for harder edges, quality
    // 1 rises evenly.
    static constexpr uint8_t FOUR_SHARP[5] = {0, 0, 0, 192, 255};
    static constexpr uint8_t FOUR[5] = {0, 64, 128, 192, 255};
    if (quality == 0) return level <= 4 ? FOUR_SHARP[level] : 255;
    if (quality == 1) return level <= 4 ? FOUR[level] : 255;
    // Level 5 gives 80 and level 15 gives 240. Level 16 needs the cap, since 256 would wrap to 0
    // in a byte and turn full ink into none.
    return level >= 16 ? 255 : static_cast<uint8_t>(16 * level);
}
// Has to fit the scale Coverage reads: 4 for its five-entry tables, 16 for its factor of 16.
int Levels(uint32_t quality) { return quality == 2 ? 16 : 4; }

std::unique_ptr<plat::GlyphFace> OpenFace(const char* sjisFace, int32_t height, int32_t weight) {
    if (!sjisFace || height <= 0) return nullptr;
    return plat::CurrentGlyphSource().Open(plat::SjisToUtf8(sjisFace), height, weight);
}

// Walks a Shift-JIS text one character at a time, as Unicode; a lead byte
// just before the terminator is a character of its own.
template <typename Fn>
bool ForEachChar(const char* text, Fn&& fn) {
    // A null text counts as an empty one, so a bound font measures it as 0 by 0 and reports
    // success.
    if (!text) return true;
    size_t length = std::strlen(text);
    for (size_t pos = 0; pos < length;) {
        size_t n = SjisCharLength(text, pos, length);
        uint8_t lead = static_cast<uint8_t>(text[pos]);
        uint8_t trail = n == 2 ? static_cast<uint8_t>(text[pos + 1]) : 0;
        // A single byte below 0x80 is its own code; a higher one, such as half-width katakana, is
        // looked up with a trail byte of 0.
        char32_t code = n == 2 ? SjisCharToUnicode(lead, trail) : (lead < 0x80 ? lead : SjisCharToUnicode(lead, 0));
        // A character without a mapping becomes a katakana middle dot, so the walk goes on. A
        // false from fn stops the walk and becomes its result.
        if (!fn(code ? code : U'\u30FB')) return false;
        pos += n;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ CGlyphFont

CGlyphFont::CGlyphFont() : pendingFace_(PGOTHIC), pendingHeight_(21), pendingWeight_(600) {}

CGlyphFont::~CGlyphFont() { Delete(); }

int CGlyphFont::Create(int32_t height, const char* face, int32_t weight) {
    Delete();
    // Dropping the pending name means that after a failed Create a bind fails too, instead of
    // opening an older face.
    pendingFace_.clear();
    Font = OpenFace(face, height, weight);
    if (!Font) return 0;
    LineHeight = height + 1;
    Height = height;
    return 1;
}

void CGlyphFont::CreateWhenUsed(int32_t height, const char* face, int32_t weight) {
    Delete();
    // Kept as UTF-8, the form Open passes on, and as a copy, so the caller's text need not outlive
    // this call.
    pendingFace_ = face && height > 0 ? plat::SjisToUtf8(face) : std::string();
    pendingHeight_ = height;
    pendingWeight_ = weight;
    if (pendingFace_.empty()) return;
    // Set before any face is open, so that the line height can be read ahead of the first bind.
    LineHeight = height + 1;
    Height = height;
}

void CGlyphFont::Delete() {
    ReleaseDC();
    Font.reset();
    LineHeight = 0;
    Height = 0;
}

bool CGlyphFont::Open() {
    if (Font) return true;
    if (pendingFace_.empty()) return false;
    Font = plat::CurrentGlyphSource().Open(pendingFace_, pendingHeight_, pendingWeight_);
    // The pending name is kept on failure, so the next bind tries again with the same height and
    // weight.
    if (!Font) {
        // As a font whose face could not be made at once.
        LineHeight = 0;
        Height = 0;
        return false;
    }
    LineHeight = pendingHeight_ + 1;
    Height = pendingHeight_;
    pendingFace_.clear();
    return true;
}

int CGlyphFont::BindDC(uint32_t window) {
    // The old binding goes first, so a bind that fails leaves the font unbound and Measure and
    // Render return 0.
    ReleaseDC();
    if (!Open()) return 0;
    // Window doubles as the mark of a bound font, so a window of 0 is stored as 1.
    Window = window ? window : 1;
    Ascent = Font->Ascent();
    TextHeight = Font->TextHeight();
    return 1;
}

void CGlyphFont::ReleaseDC() {
    Window = 0;
    Ascent = 0;
    TextHeight = 0;
}

int CGlyphFont::Measure(TextSize* size, const char* text) {
    if (!size) return 0;
    *size = {0, 0};
    if (!Font || !Window) return 0;
    const int levels = Levels(Quality);
    return ForEachChar(text, [&](char32_t code) {
               plat::GlyphBox box;
               // No bitmap is passed, because only the advance is needed here.
               if (!Font->Glyph(code, levels, box, nullptr)) return false;
               size->Width += box.CellIncX;
               // Set inside the loop, so an empty text has height 0 and not that of a line.
               size->Height = TextHeight;
               return true;
           })
               ? 1
               : 0;
}

// Expects the size that Measure gave for the same text, and a buffer of size.Height rows of pitch
// bytes. The pen repeats the sum of advances that made size.Width.
int CGlyphFont::Render(uint8_t* bits, const TextSize& size, int32_t pitch, const char* text) {
    if (!Font || !Window || !bits) return 0;
    const int levels = Levels(Quality);
    std::vector<uint8_t> bitmap;
    int pen = 0;
    return ForEachChar(text, [&](char32_t code) {
               plat::GlyphBox box;
               if (!Font->Glyph(code, levels, box, &bitmap)) return false;
               if (!bitmap.empty()) {
                   // Glyph bitmap rows are padded to 4 bytes: a box 13 wide has rows of 16.
                   const int srcPitch = (box.BlackBoxX + 3) & ~3;
                   // With an ascent of 18 and an origin 15 above the baseline, the glyph starts at
                   // row 3. One that rises above the ascent would start at a negative row, so it
                   // is placed at row 0.
                   const int top = std::max(Ascent - box.OriginY, 0);
                   // Negative when the glyph starts below the measured height; the loop then does
                   // not run.
                   const int rows = std::min(box.BlackBoxY, size.Height - top);
                   for (int r = 0; r < rows; ++r) {
                       uint8_t* row = bits + static_cast<ptrdiff_t>(top + r) * pitch;
                       for (int c = 0; c < box.BlackBoxX; ++c) {
                           // A glyph's ink may reach past the measured width (a
                           // last character's overhang): it is cut there.
                           int x = pen + box.OriginX + c;
                           if (x < 0 || x >= size.Width) continue;
                           // Assigned, not blended: inside its box a glyph replaces what an
                           // earlier one left, zeros included. Bytes no box covers keep what the
                           // caller put there.
                           row[x] = Coverage(Quality, bitmap[static_cast<size_t>(r) * srcPitch + c]);
                       }
                   }
               }
               // Moves for glyphs without ink too, so a space keeps its width.
               pen += box.CellIncX;
               return true;
           })
               ? 1
               : 0;
}

// ------------------------------------------------------------------ CFontHandle

int CFontHandle::Create(int32_t height, const char* face, int32_t weight) {
    // Opened before the old face is let go, so a failure keeps the font that was there, unlike
    // CGlyphFont::Create.
    auto font = OpenFace(face, height, weight);
    if (!font) return 0;
    Font = std::move(font);
    LineHeight = height + 1;
    Height = height;
    return 1;
}

void CFontHandle::Delete() {
    Font.reset();
    LineHeight = 0;
    Height = 0;
}

void DrawTextGDI(int x, int y, const char* text, int colour) {
    if (!FontHandle.Font || !ScreenSurface.Surface || !text) return;
    // Red is in the low byte, as in a GDI COLORREF, so 0x0000FF is red and 0x00FFFF yellow. An
    // index out of range falls back to white.
    static constexpr uint32_t COLOURS[3] = {0xFFFFFF, 0x0000FF, 0x00FFFF};
    const uint32_t value = ConvertColour(COLOURS[colour >= 0 && colour < 3 ? colour : 0]);
    uint8_t* bits = nullptr;
    int pitch = 0;
    uint32_t bpp = 0;
    if (!ScreenSurface.LockEx(&bits, &pitch, &bpp, nullptr)) return;
    const int width = static_cast<int>(ScreenSurface.Width), height = static_cast<int>(ScreenSurface.Height);
    const int bytes = static_cast<int>(bpp / 8);
    plat::GlyphFace& face = *FontHandle.Font;
    const int baseline = y + face.Ascent();
    std::vector<uint8_t> bitmap;
    int pen = x;
    // Plain text, not antialiased: a pixel is the colour where the glyph
    // covers at least half of it.
    ForEachChar(text, [&](char32_t code) {
        plat::GlyphBox box;
        if (!face.Glyph(code, 16, box, &bitmap)) return false;
        const int srcPitch = (box.BlackBoxX + 3) & ~3;
        for (int r = 0; r < box.BlackBoxY && !bitmap.empty(); ++r) {
            int py = baseline - box.OriginY + r;
            if (py < 0 || py >= height) continue;
            for (int c = 0; c < box.BlackBoxX; ++c) {
                int px = pen + box.OriginX + c;
                if (px < 0 || px >= width || bitmap[static_cast<size_t>(r) * srcPitch + c] < 8) continue;
                uint8_t* p = bits + static_cast<ptrdiff_t>(py) * pitch + static_cast<ptrdiff_t>(px) * bytes;
                // Low byte first: two bytes at 16 bits, three at 24. At 32 bits the fourth byte
                // keeps its value.
                for (int i = 0; i < bytes && i < 3; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
            }
        }
        pen += box.CellIncX;
        return true;
    });
    // Also reached when a glyph could not be read, since that only ends the walk; the lock must
    // not outlast the call.
    ScreenSurface.Unlock();
}

// ------------------------------------------------------------------ start-up

int CreateFontHandle() { return FontHandle.Create(16, SJ(GOTHIC), 600); }

void CreateGlyphFonts() {
    struct Row {
        CGlyphFont* font;
        int32_t height, weight;
        const char* face;
    };
    const Row rows[] = {
        {&GlyphFont20, 20, 300, GOTHIC},     {&GlyphFont24, 24, 300, GOTHIC},
        {&GlyphFont18Bold, 18, 700, GOTHIC}, {&GlyphFont20Bold, 20, 700, GOTHIC},
        {&GlyphFont17, 17, 300, GOTHIC},     {&GlyphFont10, 10, 300, GOTHIC},
        {&GlyphFont20Semi, 20, 600, GOTHIC}, {&GlyphFont29Mincho, 29, 600, MINCHO},
        {&GlyphFont14, 14, 400, GOTHIC},
    };
    // Most are first used far from the start; none is needed for the logo.
    for (const Row& r : rows) r.font->CreateWhenUsed(r.height, SJ(r.face), r.weight);
}

// A font added to the table in CreateGlyphFonts belongs in this list too, or its face stays open
// until the global object is destroyed.
void DeleteGlyphFonts() {
    for (CGlyphFont* f : {&GlyphFont20, &GlyphFont24, &GlyphFont18Bold, &GlyphFont20Bold, &GlyphFont17, &GlyphFont10,
                          &GlyphFont20Semi, &GlyphFont29Mincho, &GlyphFont14})
        f->Delete();
    FontHandle.Delete();
}
