/*
 * Plays the staff roll: lines of text scroll up on WindowTask while a series of pictures
 * cross-fades behind them. StartStaffRoll builds the CStaffRoll, which task->Object owns and
 * WindowTask only borrows, and the routines then follow one another through music, a short wait,
 * scrolling and the pictures. Timer counts down in milliseconds of FrameClock.RawMs and paces the
 * steps. Both the natural end and a key press or click lead to EndStaffRoll, which frees the roll
 * and goes on to SceneRoutine.
 */
#include "screens/credits.h"

#include "game/stagestate.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "sound/players.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace {

constexpr int32_t FADE_MS = 1200;
constexpr int32_t MUSIC_START_MS = 2000;
constexpr int32_t FIRST_SCROLL_MS = 5000;
constexpr int32_t LAST_FADE_MS = 2500;
constexpr int32_t GONE_ABOVE = -100;  // the last line's y once the text has left
constexpr int32_t FULL_VOLUME = 0;
constexpr int ROLL_LEFT_X = 360, ROLL_RIGHT_X = 600, ROLL_CENTRE_X = 460;
constexpr int SCREEN_H = 480;

CStaffRoll* Roll(CTask* task) { return static_cast<CStaffRoll*>(task->Object); }

bool EndPressed() { return LeftClicked() || KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER); }

// The two event pictures change places: the one showing becomes the old
// picture of the next cross-fade.
void ExchangeScratchScreens() {
    CDDS7& a = ScratchScreens[0];
    CDDS7& b = ScratchScreens[1];
    std::swap(a.Surface, b.Surface);
    std::swap(a.Width, b.Width);
    std::swap(a.Height, b.Height);
    std::swap(a.Flags, b.Flags);
    std::swap(a.Attached, b.Attached);
    std::swap(a.ColourKey, b.ColourKey);
    std::swap(a.LockRect, b.LockRect);
}

// The scratch pictures cross-fade on the screen, the new one in [0].
int ShowNextPicture(int32_t background, int32_t fadeMs) {
    // The exchange has to come before the load: it moves the showing picture to [1], so that the
    // new one can fill [0] while the old one is still needed for the fade.
    ExchangeScratchScreens();
    if (!LoadBackground(background)) return 0;
    return StartCrossFade(&ScreenSurface, fadeMs, &ScratchScreens[1], &ScratchScreens[0], &ScreenRect,
                          DrawTask.Routine);
}

// Positions are fixed point with 16 fraction bits. The shift rounds down, so half a pixel above
// the screen (-32768) gives -1, not 0.
int32_t WholePixels(int32_t fixed) { return fixed >> 16; }

}  // namespace

bool ClipRollLine(int32_t y, int32_t height, int32_t& top, int32_t& bottom, int32_t& screenY) {
    if (y + height < 1 || y >= SCREEN_H) return false;
    top = 0;
    bottom = height;
    screenY = y;
    if (y < 0) {
        top = -y;
        screenY = 0;
    }
    if (y + height > SCREEN_H) bottom = SCREEN_H - y;
    return bottom > top;
}

CStaffRoll* CreateStaffRoll() {
    auto roll = std::make_unique<CStaffRoll>();
    CGlyphFont fonts[STAFF_ROLL_FONT_COUNT];
    for (int i = 0; i < STAFF_ROLL_FONT_COUNT; ++i)
        if (!fonts[i].Create(STAFF_ROLL_FONTS[i].Height, SJ(STAFF_ROLL_FACE), STAFF_ROLL_FONTS[i].Weight))
            return nullptr;
    roll->Lines = std::vector<CAlphaMask>(STAFF_ROLL_LINE_COUNT);
    roll->Positions.assign(STAFF_ROLL_LINE_COUNT, {});
    // The first line starts just below the screen, so the text enters from the bottom edge.
    int32_t y = SCREEN_H;
    for (int i = 0; i < STAFF_ROLL_LINE_COUNT; ++i) {
        const StaffRollLine& line = STAFF_ROLL_LINES[i];
        CGlyphFont& font = fonts[std::clamp(line.Font, 0, STAFF_ROLL_FONT_COUNT - 1)];
        if (!font.BindDC(1)) return nullptr;
        const int rendered = RenderTextMask(font, SJ(line.Text), roll->Lines[i]);
        font.ReleaseDC();
        if (!rendered) return nullptr;
        const CAlphaMask& mask = roll->Lines[i];
        const int32_t width = mask.Bits ? static_cast<int32_t>(mask.Width) : 0;
        // A line without a picture still takes its font's height, which keeps blank lines as
        // spacing.
        const int32_t height = mask.Bits ? static_cast<int32_t>(mask.Height) : font.Height;
        int32_t x = ROLL_LEFT_X;
        // Right-aligned lines end at 600, so a width of 100 starts at 500. Centred lines lie
        // around 460, where the same width starts at 410.
        if (line.Alignment == ROLL_RIGHT) x = ROLL_RIGHT_X - width;
        if (line.Alignment == ROLL_CENTRE) x = ROLL_CENTRE_X - width / 2;
        roll->Positions[i] = {x * 65536, y * 65536};
        y += line.Factor * height + line.Gap;
    }
    // The fonts are not kept past the rendering.
    for (CGlyphFont& font : fonts) font.Delete();
    // Fixed-point pixels per millisecond, chosen so that the whole height, including the first 480
    // pixels, passes in STAFF_ROLL_DURATION_MS. A height of 4800 in 240000 ms would give 1310. The
    // product is taken in 64 bits because it overflows 32 bits from a height of 32768.
    roll->Speed = static_cast<int32_t>(static_cast<int64_t>(y) * 65536 / STAFF_ROLL_DURATION_MS);
    const int row = StaffRollOrderRow(StageState.Variables[VAR_ROUTE]);
    for (int i = 0; i < STAFF_ROLL_PICTURE_COUNT; ++i) roll->Steps[i] = STAFF_ROLL_PICTURES[STAFF_ROLL_ORDER[row][i]];
    roll->PictureIndex = -1;
    return roll.release();
}

int32_t StartStaffRoll(CTask* task) {
    CloseMessageWindow();
    if (BgmStream.ThreadRunning()) StopMusic();
    SystemData.EndingSeen = 1;
    SequenceMode = 1;
    if (!LoadBackground(static_cast<int32_t>(NEW_GAME_SCENE))) return 0;
    CStaffRoll* roll = CreateStaffRoll();
    if (!roll) return 0;
    // The exit goes in together with the object, so that a shut-down during the fade also frees
    // the roll.
    task->Object = roll;
    task->Exit = ExitStaffRoll;
    // A covered screen needs no fade, so the music can start at once.
    if (ScreenCovered) {
        task->Routine = StaffRollPlayMusic;
        task->Next = nullptr;
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, DrawTask.Routine), StaffRollPlayMusic);
}

int32_t StaffRollPlayMusic(CTask* task) {
    PlayBGM(STAFF_ROLL_BGM, FULL_VOLUME, 0);
    Roll(task)->Timer = MUSIC_START_MS;
    task->Routine = StaffRollWaitStart;
    task->Next = nullptr;
    return 1;
}

int32_t StaffRollWaitStart(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    roll.Timer -= static_cast<int32_t>(FrameClock.RawMs);
    if (roll.Timer < 0) {
        // Drawing starts together with the scrolling; until now the text would lie wholly below
        // the screen.
        WindowTask.Object = &roll;
        WindowTask.Routine = DrawStaffRoll;
        WindowTask.Next = nullptr;
        roll.Timer = FIRST_SCROLL_MS;
        task->Routine = StaffRollScroll;
    }
    return 1;
}

int32_t StaffRollScroll(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    ScrollRollLines(roll);
    roll.Timer -= static_cast<int32_t>(FrameClock.RawMs);
    if (roll.Timer < 0) task->Routine = StaffRollFirstPicture;
    return 1;
}

int32_t StaffRollFirstPicture(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    roll.PictureIndex = 0;
    const StaffRollPicture& step = roll.Steps[0];
    roll.Timer = step.WaitMs;
    // The first fade is shortened by the time of the current frame. This routine does not scroll
    // the text; the next scroll comes with StaffRollWaitFade.
    if (!ShowNextPicture(step.Background, step.FadeMs - static_cast<int32_t>(FrameClock.RawMs))) return 0;
    task->Routine = StaffRollWaitFade;
    task->Next = StaffRollWaitPicture;
    return 1;
}

int32_t StaffRollWaitFade(CTask* task) {
    ScrollRollLines(*Roll(task));
    StepCrossFade();
    // Timer stands still during the fade, so a picture's WaitMs counts from the moment it is fully
    // shown. Next holds the routine for after the fade and must be set by whoever starts one.
    if (!TransitionActive) {
        task->Routine = task->Next;
        task->Next = nullptr;
    }
    return 1;
}

int32_t StaffRollWaitPicture(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    ScrollRollLines(roll);
    roll.Timer -= static_cast<int32_t>(FrameClock.RawMs);
    if (roll.Timer >= 0) {
        DebugPrintf("Diff WaitTime = %d\r\n", roll.Timer);
        // The roll can be ended early only here, while a picture stands; a press during a
        // cross-fade has no effect. DrawTask and the roll itself are dealt with in EndStaffRoll.
        if (EndPressed()) {
            EndCrossFadeNow(nullptr, nullptr, nullptr);
            task->Routine = EndStaffRoll;
            task->Next = nullptr;
        }
        return 1;
    }
    return StaffRollNextPicture(task);
}

int32_t StaffRollNextPicture(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    // Called straight from StaffRollWaitPicture, which has already scrolled the text in this
    // frame, so it must not scroll again.
    ++roll.PictureIndex;
    if (roll.PictureIndex < STAFF_ROLL_PICTURE_COUNT) {
        const StaffRollPicture& step = roll.Steps[roll.PictureIndex];
        DebugPrintf("index = %d / WaitTime = %d\r\n", roll.PictureIndex, step.WaitMs);
        roll.Timer = step.WaitMs;
        if (!ShowNextPicture(step.Background, step.FadeMs)) return 0;
        task->Routine = StaffRollWaitFade;
        task->Next = StaffRollWaitPicture;
        return 1;
    }
    // After the ninth picture the town comes back while the text runs out.
    if (!ShowNextPicture(static_cast<int32_t>(NEW_GAME_SCENE), LAST_FADE_MS)) return 0;
    task->Routine = StaffRollWaitFade;
    task->Next = StaffRollWaitEnd;
    return 1;
}

int32_t StaffRollWaitEnd(CTask* task) {
    CStaffRoll& roll = *Roll(task);
    ScrollRollLines(roll);
    // The last line is the lowest, so once it is more than 100 pixels above the top edge the whole
    // text has gone.
    const bool textGone = roll.Positions.empty() || WholePixels(roll.Positions.back().Y) < GONE_ABOVE;
    // The music must have run out as well, so whichever of text and music lasts longer decides the
    // end.
    if (textGone && !BgmStream.ThreadRunning() && !TransitionActive) {
        task->Routine = EndStaffRoll;
        task->Next = nullptr;
    }
    return 1;
}

int32_t EndStaffRoll(CTask* task) {
    if (BgmStream.ThreadRunning()) StopMusic();
    // WindowTask lets go of the roll before the screen's exit runs, because ExitStaffRoll deletes
    // the object it draws from.
    WindowTask.Object = nullptr;
    WindowTask.Routine = nullptr;
    WindowTask.Next = nullptr;
    RunScreenExit(task);
    SequenceMode = 0;
    if (ScreenCovered) {
        task->Routine = SceneRoutine;
        task->Next = nullptr;
        return 1;
    }
    return AwaitTransition(task, FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, DrawTask.Routine), SceneRoutine);
}

void ExitStaffRoll(CTask* task) {
    auto* roll = static_cast<CStaffRoll*>(task->Object);
    // Object is cleared at the end, so a second call stops here and deletes nothing twice.
    if (!roll) return;
    // WindowTask is cleared only if it still holds this roll; another screen's object there is
    // left alone.
    if (WindowTask.Object == roll) {
        WindowTask.Object = nullptr;
        WindowTask.Routine = nullptr;
    }
    delete roll;
    task->Object = nullptr;
    task->Exit = nullptr;
}

void ScrollRollLines(CStaffRoll& roll) {
    const uint32_t ms = FrameClock.RawMs;
    if (ms == 0) return;
    // The step keeps its fraction: speed 1310 over 16 ms is 20960, about a third of a pixel, which
    // would be lost in whole pixels. The 64-bit sum and the lower limit keep a very long frame
    // from wrapping a line round to the bottom.
    const int64_t step = static_cast<int64_t>(roll.Speed) * ms;
    for (RollPosition& p : roll.Positions) p.Y = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, p.Y - step));
}

int32_t DrawStaffRoll(CTask* task) {
    auto* roll = static_cast<CStaffRoll*>(task->Object);
    if (!roll || !MaskFillBlit) return 1;
    for (size_t i = 0; i < roll->Lines.size() && i < roll->Positions.size(); ++i) {
        const CAlphaMask& mask = roll->Lines[i];
        if (!mask.Bits) continue;
        const StaffRollFont& font = STAFF_ROLL_FONTS[std::clamp(STAFF_ROLL_LINES[i].Font, 0, STAFF_ROLL_FONT_COUNT - 1)];
        const int32_t x = WholePixels(roll->Positions[i].X);
        const int32_t y = WholePixels(roll->Positions[i].Y);
        const int32_t w = static_cast<int32_t>(mask.Width), h = static_cast<int32_t>(mask.Height);
        int32_t top = 0, bottom = 0, at = 0;
        // The shadow lies 2 pixels right and down, so it is clipped on its own: at the edges it
        // shows other rows than the text does. It is drawn first, then the outline, then the text
        // on top.
        if (ClipRollLine(y + 2, h, top, bottom, at))
            MaskFillBlit(&mask, 0, top, w, bottom - top, &ScreenSurface, x + 2, at, font.Shadow, 255);
        if (ClipRollLine(y, h, top, bottom, at)) {
            // The outline is optional; without an edge routine the line still gets its shadow and
            // text.
            if (MaskEdgeBlit) MaskEdgeBlit(&mask, 0, top, w, bottom - top, &ScreenSurface, x, at, font.Outline, 255);
            MaskFillBlit(&mask, 0, top, w, bottom - top, &ScreenSurface, x, at, font.Text, 255);
        }
    }
    return 1;
}
