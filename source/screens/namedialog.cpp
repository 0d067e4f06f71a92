/*
 * Runs a modal name entry with its own event loop. RunNameDialog keeps a copy of the screen, feeds
 * text events to a CNameEdit, renders its strings to masks when they change, and redraws the copy
 * and the dialog on each pass. CNameEdit keeps the committed text within the byte limit and on
 * whole characters, while IsFullWidthName decides whether Enter or the button may close the
 * dialog. StoredName and StoreName move the name from and to SystemData, the latter only after
 * acceptance.
 */
#include "screens/namedialog.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/mask.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/spritesheet.h"
#include "script/message.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/window.h"

#include <algorithm>
#include <cstring>

// Looks at the bytes at even positions only. The bytes 82 A0 61 fail, because the byte at position
// 2 is no lead byte; null, empty and one-byte names fail as well.
bool IsFullWidthName(const char* text) {
    if (!text) return false;
    char box[NAME_CHECK_BYTES + 1] = {};
    // One byte less than the array is copied, so the zeroed last byte ends the string even when
    // the text is longer.
    std::strncpy(box, text, NAME_CHECK_BYTES);
    const size_t length = std::strlen(box);
    if (length < 2) return false;
    for (size_t i = 0; i < length; i += 2)
        if (!SjisIsLead(static_cast<uint8_t>(box[i]))) return false;
    return true;
}

// Goes through Commit, so a start text obeys the same limit and control byte rules as typed text.
void CNameEdit::SetText(std::string_view sjis) {
    text_.clear();
    composition_.clear();
    Commit(sjis);
}

void CNameEdit::Commit(std::string_view sjis) {
    // Text after an embedded zero byte is ignored; without one, find gives npos and the whole view
    // is taken.
    const std::string source(sjis.substr(0, sjis.find('\0')));
    for (size_t pos = 0; pos < source.size();) {
        const size_t n = SjisCharLength(source.c_str(), pos, source.size());
        if (n == 1 && static_cast<uint8_t>(source[pos]) < 0x20) {
            ++pos;
            continue;
        }
        // A lead byte without its trail byte is no character.
        if (n == 1 && SjisIsLead(static_cast<uint8_t>(source[pos]))) break;
        // Stops instead of skipping, so that no later, shorter character slips in after one that
        // did not fit. With 11 bytes held, a double-byte character would make 13 and ends the
        // commit.
        if (text_.size() + n > NAME_LIMIT_BYTES) break;
        text_.append(source, pos, n);
        pos += n;
    }
}

// Walks from the start, since a Shift-JIS trail byte can look like a lead or single byte when read
// from the end. For 82 A0 82 A2 the last start is 2, and erasing from there leaves 82 A0.
void CNameEdit::Backspace() {
    if (text_.empty()) return;
    size_t last = 0;
    for (size_t pos = 0; pos < text_.size();) {
        last = pos;
        pos += SjisCharLength(text_.c_str(), pos, text_.size());
    }
    text_.erase(last);
}

namespace {

constexpr int32_t FONT_HEIGHT = 16;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t RED = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t BUTTON_FACE = 0xC0C0C0;
constexpr uint32_t BUTTON_SHADOW = 0x808080;
constexpr uint32_t COMPOSITION = 0x800000;  // dark blue
constexpr uint32_t CARET_HALF_PERIOD_MS = 500;

// Prompt, Limit and ButtonLabel are rendered once as the dialog opens; Text and Composition again
// after each edit.
struct DialogText {
    CAlphaMask Prompt, Limit, ButtonLabel, Text, Composition;
};

// Dialog coordinates to screen coordinates: NAME_EDIT_RECT becomes {220, 343, 316, 359}.
plat::Rect Offset(const plat::Rect& r) {
    return {NAME_DIALOG_RECT.left + r.left, NAME_DIALOG_RECT.top + r.top, NAME_DIALOG_RECT.left + r.right,
            NAME_DIALOG_RECT.top + r.bottom};
}

void Fill(const plat::Rect& r, uint32_t bgr) { ScreenSurface.Cls(ConvertColour(bgr), &r); }

// The mask at (x, y) in the colour, cut to `width` columns.
void DrawMask(const CAlphaMask& mask, int x, int y, uint32_t bgr, int width) {
    if (!mask.Bits || width <= 0) return;
    const int w = std::min<int>(width, static_cast<int>(mask.Width));
    MaskFillBlit(&mask, 0, 0, w, static_cast<int>(mask.Height), &ScreenSurface, x, y, bgr, 255);
}

// Paints back to front, so the order of the calls matters. The prompt and limit texts are drawn
// twice, first in black one pixel down and right, as a shadow.
void DrawDialog(CDDS7& back, DialogText& text, bool caretOn) {
    const int x0 = NAME_DIALOG_RECT.left, y0 = NAME_DIALOG_RECT.top;
    back.Draw(ScreenSurface, x0, y0, nullptr);
    DrawMask(text.Prompt, x0 + 17, y0 + 17, BLACK, 280);
    DrawMask(text.Prompt, x0 + 16, y0 + 16, WHITE, 280);
    DrawMask(text.Limit, x0 + 41, y0 + 69, BLACK, 280);
    DrawMask(text.Limit, x0 + 40, y0 + 68, RED, 280);

    // The edit box: a sunken frame around a white field.
    const plat::Rect edit = Offset(NAME_EDIT_RECT);
    Fill({edit.left - 1, edit.top - 1, edit.right + 1, edit.bottom + 1}, BUTTON_SHADOW);
    Fill(edit, WHITE);
    const int width = edit.right - edit.left;
    const int textWidth = text.Text.Bits ? static_cast<int>(text.Text.Width) : 0;
    DrawMask(text.Text, edit.left, edit.top, BLACK, width);
    int caretX = edit.left + textWidth;
    if (text.Composition.Bits) {
        // The composition gets what the committed text leaves of the box. With 64 of 96 pixels
        // used, a composition 48 wide is cut to 32, and the caret lands on the right edge.
        const int room = width - textWidth;
        DrawMask(text.Composition, caretX, edit.top, COMPOSITION, room);
        const int underline = std::min<int>(room, static_cast<int>(text.Composition.Width));
        if (underline > 0) Fill({caretX, edit.bottom - 1, caretX + underline, edit.bottom}, COMPOSITION);
        caretX += std::max(0, underline);
    }
    // A caret at or past the right edge is left out, so a full box shows none.
    if (caretOn && caretX < edit.right) Fill({caretX, edit.top + 1, caretX + 1, edit.bottom - 1}, BLACK);

    // The button, raised, with its label in the middle.
    const plat::Rect ok = Offset(NAME_OK_RECT);
    // Each fill leaves a rim of the one before: shadow stays at the right and bottom, white at the
    // left and top, which makes the button look raised.
    Fill(ok, BUTTON_SHADOW);
    Fill({ok.left, ok.top, ok.right - 1, ok.bottom - 1}, WHITE);
    Fill({ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1}, BUTTON_FACE);
    if (text.ButtonLabel.Bits) {
        // A label 32 pixels wide on the 66 pixel button starts 17 pixels in.
        const int lx = ok.left + (ok.right - ok.left - static_cast<int>(text.ButtonLabel.Width)) / 2;
        const int ly = ok.top + (ok.bottom - ok.top - static_cast<int>(text.ButtonLabel.Height)) / 2;
        DrawMask(text.ButtonLabel, lx, ly, BLACK, ok.right - lx);
    }
}

// Right and bottom edges are outside, matching the filled area: x from 354 to 419, y from 350 to
// 371.
bool InsideOk(int32_t x, int32_t y) {
    const plat::Rect ok = Offset(NAME_OK_RECT);
    return x >= ok.left && x < ok.right && y >= ok.top && y < ok.bottom;
}

// The name as it comes from the system data: terminated inside its field
// and cut to what the box holds, at a character boundary.
std::string StoredName() {
    // The extra zero byte ends the string even if the stored field is filled to its last byte.
    char name[HERO_NAME_BYTES + 1] = {};
    std::memcpy(name, SystemData.HeroName, HERO_NAME_BYTES);
    name[SjisCutLength(name, NAME_LIMIT_BYTES)] = '\0';
    return name;
}

void StoreName(const std::string& text) {
    SjisCopy(SystemData.HeroName, NAME_COPY_BYTES, text.c_str());
    // Measured on the stored copy, so the length matches what SjisCopy really wrote.
    SystemData.HeroNameLength = static_cast<int32_t>(std::strlen(SystemData.HeroName));
}

}  // namespace

int RunNameDialog(CSpriteSheet& buttons) {
    // What the screen shows stays under the dialog while it is open.
    CDDS7 under;
    if (under.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFF)) ScreenSurface.Draw(under, 0, 0, nullptr);
    CDDS7 back;
    if (back.CreateSurface(280, 100, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFF) && buttons.Surface && back.Surface)
        back.Surface->Blt(nullptr, buttons.Surface, &NAME_BACKGROUND_SOURCE, BLIT_WAIT);

    CGlyphFont font;
    if (font.Create(FONT_HEIGHT, SJ("ＭＳ ゴシック"), 400)) font.BindDC(1);
    DialogText text;
    RenderTextMask(font, SJ("名前を全角文字で入力して下さい。"), text.Prompt);
    RenderTextMask(font, SJ("※６文字以内"), text.Limit);
    RenderTextMask(font, SJ("決定"), text.ButtonLabel);

    CNameEdit edit;
    edit.SetText(StoredName());
    // Set at the start so that the first pass renders the stored name.
    bool changed = true;
    bool accepted = false, closed = false;
    const uint32_t opened = plat::Ticks();
    plat::SetTextInput(true);
    while (!accepted && !closed) {
        bool busy = false;
        plat::Event event;
        while (plat::PollEvent(event)) {
            switch (event.kind) {
                case plat::EventKind::Close: closed = true; break;
                // The dialog's own loop knows no accelerators: no mode switch.
                case plat::EventKind::Command:
                case plat::EventKind::Maximise: break;
                // Handled without setting busy, so this timer alone does not make the loop skip
                // its wait.
                case plat::EventKind::WheelTimer: HandleWindowEvent(event); break;
                default:
                    HandleWindowEvent(event);
                    busy = true;
                    break;
            }
        }
        // Leaves before the text events are read, so a closed window cannot still accept a name.
        if (closed || !MainWindowAlive()) break;
        plat::TextEvent typed;
        // Stops at acceptance: text still queued must not change a name that has passed the check.
        while (!accepted && plat::PollTextEvent(typed)) {
            busy = true;
            switch (typed.kind) {
                case plat::TextEventKind::Commit:
                    edit.Commit(typed.text);
                    edit.SetComposition({});
                    changed = true;
                    break;
                case plat::TextEventKind::Composition:
                    edit.SetComposition(typed.text);
                    changed = true;
                    break;
                case plat::TextEventKind::Backspace:
                    // While composing, the input method takes the key.
                    if (edit.Composition().empty()) {
                        edit.Backspace();
                        changed = true;
                    }
                    break;
                case plat::TextEventKind::Enter:
                    // Enter during a composition does not close the dialog. An invalid name leaves
                    // accepted false, and the dialog stays open.
                    if (edit.Composition().empty()) accepted = IsFullWidthName(edit.Text().c_str());
                    break;
                case plat::TextEventKind::Click:
                    if (InsideOk(typed.x, typed.y)) accepted = IsFullWidthName(edit.Text().c_str());
                    break;
            }
        }
        if (changed) {
            RenderTextMask(font, edit.Text().c_str(), text.Text);
            RenderTextMask(font, edit.Composition().c_str(), text.Composition);
            changed = false;
        }
        if (under.Surface) under.Draw(ScreenSurface, 0, 0, nullptr);
        // The caret shows in even half periods: on from 0 to 499 ms, off from 500 to 999. The
        // unsigned difference stays right when the tick counter wraps.
        const bool caretOn = ((plat::Ticks() - opened) / CARET_HALF_PERIOD_MS) % 2 == 0;
        DrawDialog(back, text, caretOn);
        if (AppActive) PresentFrame();
        // After handled input the loop goes round once more before it waits.
        if (!accepted && !busy) plat::WaitEvent();
    }
    plat::SetTextInput(false);
    // Takes the dialog off the screen surface on both ways out.
    if (under.Surface) under.Draw(ScreenSurface, 0, 0, nullptr);
    if (!accepted) return 0;
    StoreName(edit.Text());
    return 1;
}
