/*
 * Builds a page of story text or a list of choices in a window object, then runs it as task
 * routines. OpenMessage and OpenChoice load the pictures, split the text, render one mask per line
 * and hand the object to WindowTask, whose routine redraws it. The page's own steps run on the
 * other task: PlayVoiceTask passes into MessageRoutine, which reveals the characters, then
 * MessageWaitRoutine waits for the player and SceneRoutine takes over; ChoiceRoutine waits in the
 * same way for a pick. The two sides share the window object and MessageFlags, and the page
 * routines look the window up again on each call and end the page when it is gone.
 */
#include "script/message.h"

#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/numbered.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "script/backlog.h"
#include "script/commands_scene.h"
#include "script/interpreter.h"
#include "script/scenarioexits.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "shell/readflags.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"
#include "sound/soundtables.h"

#include <cstdio>
#include <cstring>

// Shared by every page: each split overwrites it, so OpenMessage passes the lines to the history
// right after preparing the page.
char MessageLines[MESSAGE_LINES][MESSAGE_LINE_BYTES];

namespace {

// The popup comes back to the page's routine; until the screens install it,
// the click is let go.
void OpenSystemMenu(CTask* task, TaskRoutine back) {
    if (!ScenarioExitRoutines.SystemMenu) return;
    PopupReturnRoutine = back;
    task->Routine = ScenarioExitRoutines.SystemMenu;
    task->Next = nullptr;
}

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t BLACK = 0x000000;
// Blue is zero and green and red are full, which gives yellow.
constexpr uint32_t HIGHLIGHT = 0x00FFFF;   // 0x00BBGGRR
constexpr uint32_t HOVER_BAR = 0xC6D6E3;
constexpr uint32_t FRAME_OPACITY = 190;
constexpr int BUTTON_W = 93;
constexpr int BUTTON_H = 12;
constexpr int HOVER_BAR_W = 450;
constexpr int HOVER_BAR_H = 22;
// Out of each 40-pixel choice row only the top 18 pixel rows react to the mouse; the rest is a
// dead gap between choices.
constexpr int CHOICE_HIT_ROWS = 18;

struct Point {
    int x, y;
};
// The index of a button is also its bit in MessageFlags: 0 auto, 1 skip, 2 history. HitButton,
// DrawButtons and the click handling all rely on this order.
constexpr Point TOP_BUTTONS[3] = {{347, 1}, {442, 1}, {537, 1}};
constexpr Point BOTTOM_BUTTONS[3] = {{10, 467}, {105, 467}, {200, 467}};

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
bool EnterPressed() { return KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER); }
bool ShiftPressed() { return KeyPressed(DIK_LSHIFT) || KeyPressed(DIK_RSHIFT); }

void StopVoice() {
    if (VoiceStream.ThreadRunning()) {
        VoiceStream.Stop();
        VoiceStream.WaitThread();
    }
}

// Screen 0 holds the scene with the bust-up drawn in, 1 the background without it, and 2 the
// previous picture for a cross-fade.
void CopyScratch(int from, int to) { ScratchScreens[from].Draw(ScratchScreens[to], 0, 0, nullptr); }

// The speaker of a face set: the hero's own name for the hero's type.
const char* SpeakerName(uint8_t faceSet) {
    // An empty name ends as a freed name mask, and that is what makes the plate disappear.
    if (faceSet == NO_PICTURE_SET) return "";
    if (faceSet == 0) return SystemData.HeroName;
    return ValidCharType(faceSet) ? CharTypeName(faceSet) : "";
}

// Fills the bar with a fade from left to right in 16.16 fixed point: column 0 gets 192, column 225
// gets 96 and column 449 gets 0.
void BuildHoverBar(CAlphaMask& bar) {
    if (!bar.Create(HOVER_BAR_W, HOVER_BAR_H, 0)) return;
    for (uint32_t y = 0; y < bar.Height; ++y) {
        uint8_t* row = bar.Row(y);
        for (int x = 0; x < HOVER_BAR_W; ++x) {
            int32_t v = (192 << 16) - x * 0x6d3a;
            row[x] = static_cast<uint8_t>(v > 0 ? v >> 16 : 0);
        }
    }
}

// The caller must pass the result to AdoptWindow, which makes WindowTask its owner;
// ReleaseMessageWindow deletes it.
CMessageWindow* NewWindow() {
    auto* window = new CMessageWindow;
    BuildHoverBar(window->HoverBar);
    return window;
}

// WindowTask takes the window; whatever else it held is ended first.
void AdoptWindow(CMessageWindow* window) {
    // A window that is already held must not go through its own exit here, since that would delete
    // the object about to be stored.
    if (WindowTask.Object != window && WindowTask.Exit) {
        ExitRoutine exit = WindowTask.Exit;
        exit(&WindowTask);
    }
    WindowTask.Object = window;
    WindowTask.Exit = ReleaseMessageWindow;
}

// Adopting alone does not set a routine; drawing is switched on here, after the page has been
// prepared.
void InstallWindow(CMessageWindow* window) {
    AdoptWindow(window);
    WindowTask.Routine = DrawMessageWindow;
    WindowTask.Next = nullptr;
}

// The set and number of the last face act as a cache key, so the same speaker on the next page
// costs no load. Set 255 or number 0 means no face and is a success; set 0 is a real set, the
// hero's.
int PrepareFace(CMessageWindow& w, uint8_t set, uint8_t number) {
    if (set == w.FaceSet && number == w.FaceNumber) return 0;
    w.FaceSet = set;
    w.FaceNumber = number;
    w.Face.ReleaseSurface();
    w.FaceShown = 0;
    if (set == NO_PICTURE_SET || number == 0) return 0;
    uint16_t a = 0, b = 0;
    if (!FaceSetEntry(set, number, a, b) || !LoadFace(w.Face, a, b, 1)) {
        // Forgetting the requested pair makes a later request for the same face try the load again
        // instead of matching the cache.
        w.FaceSet = w.FaceNumber = NO_PICTURE_SET;
        return -1;
    }
    // The colour of the top left pixel becomes the transparent one.
    w.Face.SetColorKeyFromPixel(0, 0);
    w.FaceShown = 1;
    return 0;
}

// Besides loading the picture it keeps the scratch screens in step and reports what changed. From
// an empty window, a first picture gives 1, the same pair again 0, another number 2, and number 0
// then 2 as well. Unlike faces, set 0 means no picture here. A failed load returns before any
// scratch screen is touched.
int PrepareBustup(CMessageWindow& w, uint8_t set, uint8_t number) {
    if (set == w.BustupSet && number == w.BustupNumber) return 0;
    const bool wasShown = w.Bustup.Surface != nullptr;
    w.BustupSet = set;
    w.BustupNumber = number;
    if (set == 0 || number == 0) {
        int result = 0;
        // Screen 0 has to be saved to 2 before the background overwrites it, or there would be no
        // old picture to fade from.
        if (wasShown) {
            CopyScratch(0, 2);  // the old picture, for the cross-fade
            CopyScratch(1, 0);  // the clean background
            result = 2;
        }
        w.Bustup.ReleaseSurface();
        w.BustupShown = 0;
        return result;
    }
    uint16_t a = 0, b = 0;
    if (!BustupSetEntry(set, number, a, b) || !LoadBustup(w.Bustup, a, b, 1)) {
        w.BustupSet = w.BustupNumber = NO_PICTURE_SET;
        w.BustupShown = 0;
        return -1;
    }
    w.Bustup.SetColorKeyFromPixel(0, 0);
    int result = 1;
    // The first bust-up saves the still clean screen 0 as the background. A replacement restores
    // that background first, otherwise the new figure would be drawn over the old one.
    if (!wasShown) {
        CopyScratch(0, 1);
    } else {
        CopyScratch(0, 2);
        CopyScratch(1, 0);
        result = 2;
    }
    w.Bustup.Opacity = 255;
    w.Bustup.AlphaDraw(0, 0, static_cast<int>(w.Bustup.Width), static_cast<int>(w.Bustup.Height), &ScratchScreens[0],
                       0, 0);
    w.BustupShown = 1;
    return result;
}

// Binds the font's DC and leaves it bound, because PrepareMessageWindow renders the name with the
// same font afterwards and releases it there.
void PrepareText(CMessageWindow& w, const char* text) {
    GlyphFont20.BindDC(1);
    w.LineCount = SplitMessageText(text);
    for (int i = 0; i < MESSAGE_LINES; ++i) {
        if (i < w.LineCount)
            RenderTextMask(GlyphFont20, MessageLines[i], w.LineMasks[i]);
        else
            w.LineMasks[i].Free();
    }
    int32_t total = 0;
    for (int i = 0; i < MESSAGE_LINES; ++i) {
        // Story text is double-byte: a character is two bytes and one cell.
        w.CharsPerLine[i] = i < w.LineCount ? static_cast<int32_t>(std::strlen(MessageLines[i]) / 2) : 0;
        // All fades are started now but stand still until AdvanceFades finds their character
        // revealed. A line of 12 bytes gets 6 of them.
        w.Fades[i].assign(static_cast<size_t>(w.CharsPerLine[i]), MessageCharFade{});
        for (MessageCharFade& fade : w.Fades[i]) fade.Begin();
        total += w.CharsPerLine[i];
    }
    // The value of Reveal is the number of visible characters on the whole page: 30 characters run
    // from 0 to 30 in 3000 ms.
    w.Reveal.Start(total * 100, 0, total);
}

// Advances the fades of the first `revealed` characters; true while some
// character, revealed or not, has not finished.
bool AdvanceFades(CMessageWindow& w, int32_t revealed, uint32_t ms) {
    bool fading = false;
    // Counts on across the lines, as Reveal does. With 10 characters the last one appears after
    // about 1000 ms, so the page reports fading until about 1400 ms.
    int32_t index = 0;
    for (int i = 0; i < w.LineCount; ++i) {
        for (int32_t c = 0; c < w.CharsPerLine[i]; ++c, ++index) {
            MessageCharFade& fade = w.Fades[i][c];
            if (index < revealed) fade.Advance(ms);
            if (index >= revealed || fade.Running()) fading = true;
        }
    }
    return fading;
}

// Advancing by exactly the remaining time lands the value on its end point.
void RunToEnd(CTimedLerp& lerp) {
    if (lerp.Running()) lerp.Advance(static_cast<uint32_t>(lerp.Remaining));
}

// Completes the unrevealed characters too, so the next AdvanceFades reports nothing fading.
// Callers that need to know whether text was still missing must take that result before calling
// this.
void FinishPage(CMessageWindow& w) {
    RunToEnd(w.Reveal);
    for (int i = 0; i < w.LineCount; ++i)
        for (MessageCharFade& fade : w.Fades[i]) RunToEnd(fade);
}

// `count` is 2 while text is being revealed, which leaves the history button dead, and 3 while the
// page waits; it must not exceed the three rectangles. The first top button covers x 347 to 439
// and y 1 to 12.
int HitButton(const CMessageWindow& w, int count) {
    if (!w.ButtonsShown) return -1;
    const Point* at = w.Bottom() ? BOTTOM_BUTTONS : TOP_BUTTONS;
    HitRect rects[3];
    for (int k = 0; k < count; ++k) rects[k] = {at[k].x, at[k].y, at[k].x + BUTTON_W - 1, at[k].y + BUTTON_H - 1};
    return HitTestRects(rects, count, MouseX, MouseY);
}

bool HasPlate(const CMessageWindow& w) { return w.NameMask.Bits != nullptr; }

// Without a name plate the text moves up by the plate's height of 24, in the bottom window from y
// 365 to 341. In the top window a face pushes the text right to x 215.
Point FirstLine(const CMessageWindow& w) {
    const int lift = HasPlate(w) ? 0 : 24;
    if (w.Bottom()) return {10, 365 - lift};
    return {w.FaceShown ? 215 : 10, 63 - lift};
}

// Empty masks and a missing blit routine are filtered out here, so callers may pass a mask that
// was never rendered.
void DrawMask(const CAlphaMask& mask, int sx, int width, int x, int y, uint32_t colour, uint32_t opacity) {
    if (!mask.Bits || !MaskFillBlit) return;
    MaskFillBlit(&mask, sx, 0, width, static_cast<int>(mask.Height), &ScreenSurface, x, y, colour, opacity);
}

void DrawShadowed(const CAlphaMask& mask, int x, int y, uint32_t colour) {
    DrawMask(mask, 0, static_cast<int>(mask.Width), x + 1, y + 1, BLACK, 255);
    DrawMask(mask, 0, static_cast<int>(mask.Width), x, y, colour, 255);
}

void DrawPlate(const CMessageWindow& w) {
    if (!HasPlate(w)) return;
    Point at = w.Bottom() ? Point{20, 331} : Point{w.FaceShown ? 225 : 20, 29};
    // The sheet holds two bars, one above the other: the hero's at row 0 and the one for everybody
    // else at row 24.
    const int cellTop = w.FaceSet == 0 ? 0 : 24;
    NameBarSheet.Blit(BLIT_PLAIN, {0, cellTop, 302, cellTop + 24}, {at.x, at.y, at.x + 302, at.y + 24});
    // Centred on the 302 by 24 bar: a name 80 pixels wide on a bar at x 20 starts at 20 + 151 - 40
    // = 131.
    DrawShadowed(w.NameMask, at.x + 151 - static_cast<int>(w.NameMask.Width) / 2,
                 at.y + 12 - static_cast<int>(w.NameMask.Height) / 2, WHITE);
}

void DrawText(const CMessageWindow& w) {
    const Point origin = FirstLine(w);
    const int32_t revealed = w.Reveal.Integer();
    int32_t index = 0;
    for (int i = 0; i < w.LineCount; ++i) {
        const int y = origin.y + MESSAGE_LINE_STEP * i;
        for (int32_t c = 0; c < w.CharsPerLine[i]; ++c, ++index) {
            // Characters are visited in reading order, so everything after the first unrevealed
            // one is hidden as well.
            if (index >= revealed) return;
            const int32_t opacity = w.Fades[i][c].Integer();
            if (opacity <= 0) continue;
            // Each character is cut from the line's mask as a 20-pixel cell, which lets it have
            // its own opacity. Character 3 of a line comes from mask column 60.
            const int sx = c * MESSAGE_CELL_WIDTH;
            const int x = origin.x + sx;
            DrawMask(w.LineMasks[i], sx, MESSAGE_CELL_WIDTH, x + 1, y + 1, BLACK, static_cast<uint32_t>(opacity));
            DrawMask(w.LineMasks[i], sx, MESSAGE_CELL_WIDTH, x, y, WHITE, static_cast<uint32_t>(opacity));
        }
    }
}

void DrawButtons(const CMessageWindow& w) {
    const Point* at = w.Bottom() ? BOTTOM_BUTTONS : TOP_BUTTONS;
    for (int k = 0; k < 3; ++k) {
        // The button sheet has one row per state: normal at 0, hovered at 12 and active at 24. An
        // active mode wins over hovering.
        int row = 0;
        if (MessageFlags & (1u << k))
            row = 2 * BUTTON_H;
        else if (w.Hovered == k)
            row = BUTTON_H;
        const plat::Rect src{BUTTON_W * k, row, BUTTON_W * (k + 1), row + BUTTON_H};
        DialogueSurface2.Draw(ScreenSurface, at[k].x, at[k].y, &src);
    }
}

void DrawChoices(const CMessageWindow& w) {
    // On the rows' hit areas, with or without a name plate: the player picks
    // the row under the text they point at.
    const Point origin{CHOICE_ORIGIN_X, CHOICE_ORIGIN_Y};
    for (int i = 0; i < w.LineCount; ++i) {
        const CAlphaMask& mask = w.LineMasks[i];
        if (!mask.Bits) continue;
        const int y = origin.y + CHOICE_ROW_STEP * i;
        const int width = static_cast<int>(mask.Width);
        // Layers go from back to front: shadow, hover bar, black edge, then the text, so the bar
        // covers the shadow but not the letters.
        DrawMask(mask, 0, width, origin.x + 2, y + 2, BLACK, 255);
        if (w.Hovered == i) {
            DrawMask(w.HoverBar, 0, HOVER_BAR_W, origin.x - 5, y, HOVER_BAR, 255);
            if (MaskEdgeBlit)
                MaskEdgeBlit(&mask, 0, 0, width, static_cast<int>(mask.Height), &ScreenSurface, origin.x, y, BLACK,
                             255);
            DrawMask(mask, 0, width, origin.x, y, HIGHLIGHT, 255);
        } else {
            DrawMask(mask, 0, width, origin.x, y, WHITE, 255);
        }
    }
}

void EndPage(CTask* task) {
    task->Routine = SceneRoutine;
    task->Next = nullptr;
}

}  // namespace

int32_t CMessageWindow::TotalChars() const {
    int32_t total = 0;
    for (int i = 0; i < LineCount; ++i) total += CharsPerLine[i];
    return total;
}

// Returns at most 4, since the loop stops after the fourth line end. "AB#CD" fills two lines but
// returns 1, so the page shows only "AB".
int SplitMessageText(const char* text) {
    // Clearing the whole buffer is what terminates the lines; the copying below never writes a NUL
    // and always leaves the last byte alone.
    std::memset(MessageLines, 0, sizeof MessageLines);
    if (!text) return 0;
    const size_t length = std::strlen(text);
    int line = 0;
    size_t at = 0;
    int ends = 0;
    for (size_t i = 0; i < length && line < MESSAGE_LINES;) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        // Lead bytes are tested first so that a trail byte is never taken for a line end: in
        // Shift-JIS the code of "^" can be the second half of a character.
        if (SjisIsLead(c)) {
            if (i + 1 >= length) break;
            // A line holds at most 511 double-byte characters. Excess ones are dropped, but
            // reading goes on so that later line ends still count.
            if (at + 2 < MESSAGE_LINE_BYTES) {
                MessageLines[line][at++] = text[i];
                MessageLines[line][at++] = text[i + 1];
            }
            i += 2;
            continue;
        }
        ++i;
        if (c == '#' || c == '^') {
            ++ends;
            ++line;
            at = 0;
            continue;
        }
        if (at + 1 < MESSAGE_LINE_BYTES) MessageLines[line][at++] = static_cast<char>(c);
    }
    return ends;
}

int RenderTextMask(CGlyphFont& font, const char* text, CAlphaMask& mask) {
    // Freed first, so a text that is empty or cannot be measured does not leave the previous
    // page's mask behind. An empty text counts as success.
    mask.Free();
    if (!text || !*text) return 1;
    TextSize size;
    font.Measure(&size, text);
    if (size.Width <= 0 || size.Height <= 0) return 0;
    if (!mask.Create(static_cast<uint32_t>(size.Width), static_cast<uint32_t>(size.Height), 0)) return 0;
    return font.Render(mask.Bits, size, static_cast<int32_t>(mask.Pitch()), text);
}

CMessageWindow* MessageWindow() {
    // The exit routine serves as a type tag: Object is cast only when WindowTask carries this
    // window's own exit.
    return WindowTask.Exit == ReleaseMessageWindow ? static_cast<CMessageWindow*>(WindowTask.Object) : nullptr;
}

// A null `window` is replaced by a new one that WindowTask owns at once, so a failed picture load
// below does not leak it. With a null text only the pictures change and the old text masks stay.
int PrepareMessageWindow(CMessageWindow*& window, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                         uint8_t bustupNumber, const char* text, const char* nameOverride) {
    if (!window) {
        window = NewWindow();
        AdoptWindow(window);
    }
    CMessageWindow& w = *window;
    w.ButtonsShown = 1;
    w.Choice = 0;
    w.Hovered = -1;
    if (PrepareFace(w, faceSet, faceNumber) < 0) return -1;
    const int picture = PrepareBustup(w, bustupSet, bustupNumber);
    if (picture < 0) return -1;
    if (!text) return picture;

    PrepareText(w, text);
    const char* name = nameOverride ? nameOverride : SpeakerName(faceSet);
    RenderTextMask(GlyphFont20, name, w.NameMask);
    GlyphFont20.ReleaseDC();
    return picture;
}

// When a picture fails, the function returns before the window is installed or the history is
// written.
int OpenMessage(int32_t& voiceId, int32_t style, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                uint8_t bustupNumber, const char* text, const char* nameOverride) {
    CMessageWindow* window = MessageWindow();
    const int picture = PrepareMessageWindow(window, faceSet, faceNumber, bustupSet, bustupNumber, text, nameOverride);
    if (picture < 0) return -1;
    window->Style = style;
    window->Choice = 0;
    window->ButtonsShown = 1;
    InstallWindow(window);
    if (!nameOverride) {
        // A full history gives up its oldest page to make room. The page is stored with its real
        // voice id, before the skip test below may set that id to 0.
        if (Backlog.Count() >= Backlog.Capacity) Backlog.RemoveOldest();
        const char* lines[4] = {MessageLines[0], MessageLines[1], MessageLines[2], MessageLines[3]};
        Backlog.Add(static_cast<uint32_t>(voiceId), SpeakerName(faceSet), static_cast<uint32_t>(window->LineCount),
                    lines);
    }
    if (LeftClicked() || RightClicked()) StopSkipMode();
    if (CtrlHeld() || ((MessageFlags & MESSAGE_SKIP) && ReadFlags.IsRead())) voiceId = 0;
    return picture;
}

int OpenChoice(uint8_t, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet, uint8_t bustupNumber,
               const char* text) {
    CMessageWindow* window = MessageWindow();
    const int picture = PrepareMessageWindow(window, faceSet, faceNumber, bustupSet, bustupNumber, text, nullptr);
    if (picture < 0) return -1;
    // HitChoiceRow and DrawChoices use fixed positions in the bottom frame, so a choice has to
    // open there. Its buttons are off and it does not enter the history.
    window->Style = 2;
    window->Choice = 1;
    window->ButtonsShown = 0;
    InstallWindow(window);
    return picture;
}

// Hiding flips the sign of Style, so the position survives: a bottom window goes from 2 to -2 and
// back. `bustupFlag` is used only when hiding and decides whether the bust-up stays visible
// without the frame; showing derives it from the loaded surface.
void ShowMessageWindow(CTask* task, int show, uint32_t bustupFlag) {
    CMessageWindow* w = MessageWindow();
    if (!w) return;
    if (!show) {
        if (w->Style > 0) w->Style = -w->Style;
        // Hiding twice must not save HiddenWindowRoutine in Next, or the page's own routine would
        // be lost.
        if (task && task->Routine != HiddenWindowRoutine) {
            task->Next = task->Routine;
            task->Routine = HiddenWindowRoutine;
        }
        w->BustupShown = bustupFlag;
    } else {
        if (w->Style < 0) w->Style = -w->Style;
        w->BustupShown = w->Bustup.Surface != nullptr ? 1 : 0;
    }
}

int32_t HiddenWindowRoutine(CTask* task) {
    if (LeftClicked() || RightClicked() || EnterPressed() || CtrlHeld() || KeyDown(DIK_SPACE) || ShiftPressed()) {
        // Called without a task, since the saved routine is put back here; the page itself runs
        // from the next call on.
        ShowMessageWindow(nullptr, 1, 0);
        task->Routine = task->Next;
        task->Next = nullptr;
    }
    return 1;
}

// Runs whichever exit WindowTask holds, so it also ends an object that is not a message window.
void CloseMessageWindow() {
    if (!WindowTask.Exit) return;
    ExitRoutine exit = WindowTask.Exit;
    exit(&WindowTask);
    WindowTask.Exit = nullptr;
}

void ReleaseMessageWindow(CTask* task) {
    delete static_cast<CMessageWindow*>(task->Object);
    task->Object = nullptr;
    task->Exit = nullptr;
    task->Routine = nullptr;
    task->Next = nullptr;
}

// Can run before any page is open: the new window then has no draw routine until OpenMessage or
// OpenChoice installs it. The old picture is released even when the new number has no entry.
int ShowMessagePicture(int32_t n) {
    CMessageWindow* w = MessageWindow();
    if (!w) {
        w = NewWindow();
        AdoptWindow(w);
    }
    w->Picture.ReleaseSurface();
    int32_t number = 0;
    if (!WindowPictureEntry(n, number)) return 0;
    char path[64];
    // Each archive holds 64 pictures: number 130 is picture 2 of archive 2.
    std::snprintf(path, sizeof path, GMB_ARCHIVE, number / 64);
    return LoadAlphaImage(path, number % 64, w->Picture, 1, 1) == 1 ? 1 : 0;
}

void ReleaseMessagePicture() {
    if (CMessageWindow* w = MessageWindow()) w->Picture.ReleaseSurface();
}

int UpdateMessageAnimations() {
    CMessageWindow* w = MessageWindow();
    // No window counts as finished, so a caller waiting for 1 is not held up.
    if (!w) return 1;
    w->ButtonsShown = 0;
    w->Reveal.Advance(FrameClock.Ms);
    const bool fading = AdvanceFades(*w, w->Reveal.Integer(), FrameClock.Ms);
    if (LeftClicked() || CtrlHeld() || !MessageFade) {
        FinishPage(*w);
        return 0;
    }
    return fading ? 0 : 1;
}

int32_t PlayVoiceTask(CTask* task) {
    // Param[9] is the voice id and 0 means silence. Ctrl is tested again because it may have been
    // pressed since the page was opened.
    if (task->Param[9] != 0 && !CtrlHeld()) PlayVoice(task->Param[9]);
    task->CursorX = MouseX;
    task->CursorY = MouseY;
    task->Routine = MessageRoutine;
    task->Next = nullptr;
    // Runs the first reveal step in the same call, so starting a voice costs no frame.
    return MessageRoutine(task);
}

// One frame of revealing: advance the text, read the input, then stay, go to MessageWaitRoutine or
// end the page.
int32_t MessageRoutine(CTask* task) {
    CMessageWindow* w = MessageWindow();
    if (!w) {
        EndPage(task);
        return 1;
    }
    if (w->Style < 0) ShowMessageWindow(nullptr, 1, 0);
    w->Reveal.Advance(FrameClock.Ms);
    const bool fading = AdvanceFades(*w, w->Reveal.Integer(), FrameClock.Ms);
    const bool read = ReadFlags.IsRead() != 0;

    bool skip = false;
    // Skip mode stops at the first unread page, and clearing MessageFlags drops every mode with
    // it.
    if (MessageFlags & MESSAGE_SKIP) {
        if (read)
            skip = true;
        else
            MessageFlags = 0;
    }
    w->Hovered = HitButton(*w, 2);
    bool complete = false;
    // The order of these tests matters. A button takes the click first and replaces the current
    // mode, so one mode is on at a time. Next, a click during a mode cancels it and does not also
    // complete the text. Only then do Ctrl and the plain clicks count.
    if (LeftClicked() && w->Hovered >= 0) {
        MessageFlags = 1u << w->Hovered;
        if (w->Hovered == 1 && read) skip = true;
    } else if (LeftClicked() && MessageFlags) {
        MessageFlags = 0;
    } else if (CtrlHeld()) {
        skip = true;
    } else if (RightClicked() || LeftClicked() || EnterPressed()) {
        complete = true;
    }

    bool wait = false;
    if (skip || complete || !MessageFade) {
        FinishPage(*w);
        if (skip) {
            StopVoice();
            ReadFlags.SetRead(0);
            EndPage(task);
            // A skip that found nothing left to show still waits.
            wait = !fading;
        } else {
            wait = true;
        }
    } else {
        wait = !fading;
    }
    if (wait) {
        // The auto delay starts when the text is complete, not when the page opens.
        if (MessageFlags & MESSAGE_AUTO) task->Timer = AUTO_ADVANCE_MS;
        task->Routine = MessageWaitRoutine;
        task->Next = nullptr;
    }
    UpdateScene();
    return 1;
}

int32_t MessageWaitRoutine(CTask* task) {
    CMessageWindow* w = MessageWindow();
    if (!w) {
        EndPage(task);
        return 1;
    }
    // Pressing skip on an unread page sets the flag without ending the page; it is dropped here
    // one frame later. On a read page the page ends and the flag carries over to the next one.
    if (MessageFlags & MESSAGE_SKIP) MessageFlags = 0;
    bool due = false;
    // The delay stands still while the voice plays. It is computed signed, so 10 ms left and a 16
    // ms frame give -6, which is due, rather than a huge unsigned value.
    if ((MessageFlags & MESSAGE_AUTO) && !VoiceStream.ThreadRunning()) {
        const int32_t left = static_cast<int32_t>(task->Timer) - static_cast<int32_t>(FrameClock.Ms);
        task->Timer = static_cast<uint32_t>(left);
        due = left <= 0;
    }
    if (w->Style < 0) ShowMessageWindow(nullptr, 1, 0);
    w->Hovered = HitButton(*w, 3);

    if (LeftClicked() && w->Hovered >= 0) {
        MessageFlags = 1u << w->Hovered;
        if (w->Hovered == 0) {
            task->Timer = AUTO_ADVANCE_MS;
        } else if (w->Hovered == 1) {
            if (ReadFlags.IsRead()) {
                StopVoice();
                EndPage(task);
            }
        } else {
            MessageFlags = 0;
            task->Routine = EnterBacklogView;
        }
    } else if (LeftClicked() && MessageFlags) {
        // A click during auto mode only switches the mode off; turning the page takes another
        // click.
        MessageFlags = 0;
    } else if (due || LeftClicked() || EnterPressed() || CtrlHeld()) {
        StopVoice();
        ReadFlags.SetRead(0);
        EndPage(task);
    } else if (RightClicked() || KeyDown(DIK_SPACE)) {
        OpenSystemMenu(task, MessageWaitRoutine);
    } else if (ShiftPressed()) {
        // Passing the current value keeps the bust-up on screen while the text is hidden.
        ShowMessageWindow(task, 0, w->BustupShown);
    }

    // An upward wheel turn opens the history; only from a page that still
    // waits, and the turn that opened it does not also scroll it.
    if (task->Routine == MessageWaitRoutine && WheelMoved && WheelStep < 0) {
        WheelStep = 0;
        task->Routine = EnterBacklogView;
    }
    UpdateScene();
    return 1;
}

int HitChoiceRow(int32_t count) {
    if (count <= 0) return -1;
    // Positions left of or above the list wrap to huge unsigned values and fail the same range
    // test as those beyond it. With two rows, y 390 gives 49, which is row 1 with remainder 9; y
    // 400 gives remainder 19 and falls in the gap.
    const uint32_t dy = static_cast<uint32_t>(MouseY - CHOICE_ORIGIN_Y);
    const uint32_t dx = static_cast<uint32_t>(MouseX - CHOICE_ORIGIN_X);
    if (dy >= static_cast<uint32_t>(CHOICE_ROW_STEP * count) || dx >= static_cast<uint32_t>(HOVER_BAR_W) ||
        dy % CHOICE_ROW_STEP >= static_cast<uint32_t>(CHOICE_HIT_ROWS))
        return -1;
    return static_cast<int>(dy / CHOICE_ROW_STEP);
}

int32_t ChoiceRoutine(CTask* task) {
    CMessageWindow* w = MessageWindow();
    if (!w || !w->Choice) {
        EndPage(task);
        return 1;
    }
    w->Hovered = HitChoiceRow(w->LineCount);
    if (LeftClicked() && w->Hovered >= 0) {
        // Rows count from 0 but the script's result from 1, so the first choice stores 1.
        StageState.Variables[VAR_RESULT] = static_cast<int16_t>(w->Hovered + 1);
        PlaySE(SE_DECIDE);
        w->Hovered = -1;
        EndPage(task);
    } else if (RightClicked() || KeyDown(DIK_SPACE)) {
        OpenSystemMenu(task, ChoiceRoutine);
    } else if (ShiftPressed()) {
        ShowMessageWindow(task, 0, w->BustupShown);
    }
    return 1;
}

int32_t DrawMessageWindow(CTask* task) {
    auto* w = static_cast<CMessageWindow*>(task->Object);
    if (!w || task->Exit != ReleaseMessageWindow) return 1;
    // Comes before the Style test, so the bust-up can stay visible while the frame is hidden. It
    // is left out during transitions and for scenes from 1000 up.
    if (SaveHeader.CurrentScene < 1000 && !TransitionActive && w->BustupShown && w->Bustup.Surface) {
        w->Bustup.Opacity = 255;
        w->Bustup.AlphaDraw(0, 0, static_cast<int>(w->Bustup.Width), static_cast<int>(w->Bustup.Height),
                            &ScreenSurface, 0, 0);
    }
    if (w->Style <= 0) return 1;

    DialogueSurface.Opacity = FRAME_OPACITY;
    DialogueSurface.AlphaDraw(0, 0, static_cast<int>(DialogueSurface.Width), static_cast<int>(DialogueSurface.Height),
                              &ScreenSurface, 0, w->Bottom() ? 316 : 14);
    if (w->FaceShown && w->Face.Surface) {
        if (w->Bottom()) {
            w->Face.Draw(ScreenSurface, 405, 245, nullptr);
        } else {
            // The top window shows only rows 35 to 234 of the face, placed at the screen's upper
            // edge.
            const plat::Rect rows{0, 35, 235, 235};
            w->Face.Draw(ScreenSurface, 0, 0, &rows);
        }
    }
    DrawPlate(*w);
    if (!w->Choice) {
        DrawText(*w);
        if (w->ButtonsShown) DrawButtons(*w);
    } else {
        DrawChoices(*w);
    }
    // Drawn last, so it lies over the frame and the text.
    if (StageState.WindowPictureOn && w->Picture.Surface) w->Picture.Draw(ScreenSurface, 460, 180, nullptr);
    return 1;
}
