// Glyph fonts: Shift-JIS text rendered as antialiased coverage into 8-bit
// masks, and the small font of the on-screen debug text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/glyphs.h"

struct TextSize {
    int32_t Width = 0;
    int32_t Height = 0;
};

class CGlyphFont {
public:
    std::unique_ptr<plat::GlyphFace> Font;
    int32_t LineHeight = 0;  // requested height + 1
    int32_t Height = 0;      // requested height
    uint32_t Window = 0;     // bound window, 0 when none
    int32_t Ascent = 0;      // of the bound face
    int32_t TextHeight = 0;
    uint32_t Quality = 2;    // 0, 1: four grey levels; 2: sixteen

    // A 21-pixel, weight 600 proportional gothic, opened at its first use.
    CGlyphFont();
    ~CGlyphFont();
    CGlyphFont(const CGlyphFont&) = delete;
    CGlyphFont& operator=(const CGlyphFont&) = delete;

    // face is Shift-JIS, as the program's texts. 1/0.
    int Create(int32_t height, const char* face, int32_t weight);
    // The same font, its face opened at the first bind: what a font costs
    // (finding and opening the face) is paid when it is first used.
    void CreateWhenUsed(int32_t height, const char* face, int32_t weight);
    void Delete();
    int BindDC(uint32_t window);  // 1, or 0 when no face can be had
    void ReleaseDC();
    // Sum of the characters' advances and the text height; 0 when a glyph
    // cannot be read (the size keeps what was summed).
    int Measure(TextSize* size, const char* text);
    // Coverage of every glyph written into `bits` (rows of `pitch` bytes,
    // size as measured); glyph parts outside the size are cut. 1/0.
    int Render(uint8_t* bits, const TextSize& size, int32_t pitch, const char* text);

private:
    bool Open();
    std::string pendingFace_;  // what the next bind opens when no face is held
    int32_t pendingHeight_ = 0, pendingWeight_ = 0;
};

extern CGlyphFont GlyphFont20;
extern CGlyphFont GlyphFont24;
extern CGlyphFont GlyphFont18Bold;
extern CGlyphFont GlyphFont20Bold;
extern CGlyphFont GlyphFont17;
extern CGlyphFont GlyphFont10;
extern CGlyphFont GlyphFont20Semi;
extern CGlyphFont GlyphFont29Mincho;
extern CGlyphFont GlyphFont14;

class CFontHandle {
public:
    std::unique_ptr<plat::GlyphFace> Font;
    int32_t LineHeight = 0;
    int32_t Height = 0;
    int Create(int32_t height, const char* face, int32_t weight);
    void Delete();
};
extern CFontHandle FontHandle;

// One line of plain text straight onto ScreenSurface in the small font:
// colour 0 white, 1 red, 2 yellow, transparent background.
void DrawTextGDI(int x, int y, const char* text, int colour);
