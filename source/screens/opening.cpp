/*
 * Plays a table of timed rows as a chain of task routines. Entering builds a COpening, which the
 * screen task and DrawTask share, and fades in the first picture. After that StepOpening counts
 * Rest down by the frame's time and, when it runs out, moves Command to the next row, which
 * changes the picture, the text or the music. A picture row hands the task to
 * RunOpeningTransition, which goes on counting rows while the cross-fade runs and then gives way
 * to RunOpening. The end row and a skip both lead to EndOpening, which passes the task to
 * StartNewGame.
 */
#include "screens/opening.h"

#include "game/stagestate.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "graphics/resourcekeys.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/message.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "sound/players.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t ENTRY_FADE_MS = 1200;
constexpr int32_t SKIP_FADE_MS = 1200;
constexpr int32_t ECHO_MS = 1000;
constexpr int SCREEN_W = 640, SCREEN_H = 480;
constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t GREY = 0x777777;
constexpr uint32_t WHITE = 0xFFFFFF;

constexpr const char* COMMAND_NAMES[4] = {"ECOM_CHANGEBG", "ECOM_DRAWSTR", "ECOM_BGM", "ECOM_END"};

COpening* Opening(CTask* task) { return static_cast<COpening*>(task->Object); }

bool SkipPressed() { return LeftClicked() || KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER); }

// A background position's picture into the opening's sheet.
int LoadPicture(COpening& o, int32_t position) {
    if (position < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", position / ENTRIES_PER_ARCHIVE);
    return LoadSpriteImage(path, position % ENTRIES_PER_ARCHIVE, o.Picture, 1, 1);
}

// How far the 640 by 480 window can move across the picture.
int32_t ExtraWidth(const COpening& o) { return std::max<int32_t>(0, static_cast<int32_t>(o.Picture.Width) - SCREEN_W); }
// A picture of 640 by 600 can move 0 across and 120 down. A smaller picture gives 0 rather than a
// negative number, which keeps the clamp ranges in Window valid.
int32_t ExtraHeight(const COpening& o) {
    return std::max<int32_t>(0, static_cast<int32_t>(o.Picture.Height) - SCREEN_H);
}

// The sign of the time sets the direction. 8000 with 120 pixels extra runs from 0 to 120, -8000
// runs from 120 back to 0 in the same time, and 0 stays at 0.
void StartScroll(CTimedLerp& lerp, int32_t ms, int32_t extra) {
    if (ms > 0)
        lerp.Start(ms, 0, extra);
    else if (ms < 0)
        lerp.Start(-ms, extra, 0);
    else
        lerp.Start(0, 0, 0);
}

// The picture's window at the scroll values, cut to the picture.
plat::Rect Window(const COpening& o) {
    const int32_t x = std::clamp<int32_t>(o.ScrollX.Integer(), 0, ExtraWidth(o));
    const int32_t y = std::clamp<int32_t>(o.ScrollY.Integer(), 0, ExtraHeight(o));
    return {x, y, std::min<int32_t>(x + SCREEN_W, static_cast<int32_t>(o.Picture.Width)),
            std::min<int32_t>(y + SCREEN_H, static_cast<int32_t>(o.Picture.Height))};
}

void DrawWindow(COpening& o, MemSurface* dest) {
    if (!o.Picture.Surface || !dest) return;
    const plat::Rect source = Window(o);
    if (source.right <= source.left || source.bottom <= source.top) return;
    const plat::Rect at{0, 0, source.right - source.left, source.bottom - source.top};
    dest->Blt(&at, o.Picture.Surface, &source, BLIT_WAIT);
}

void SetTextsAtRest(COpening& o) {
    o.TextFade.Start(0, 0, 0);
    o.TextHold.Start(0, 0, 0);
    o.Echo.Start(0, 0, 0);
}

void FreeTexts(COpening& o) {
    for (CAlphaMask& mask : o.Texts) mask.Free();
    o.TextCount = 0;
}

void DrawText(const CAlphaMask& mask, MaskBlitRoutine blit, int x, int y, uint32_t colour, int32_t opacity) {
    if (!mask.Bits || !blit || opacity <= 0) return;
    blit(&mask, 0, 0, static_cast<int>(mask.Width), static_cast<int>(mask.Height), &ScreenSurface, x, y, colour,
         static_cast<uint32_t>(std::min(opacity, 255)));
}

// The row after the current one; the end row is never left.
void Advance(COpening& o) {
    // The row type is the one bound on this walk, so the table has to close with an ECOM_END row.
    if (o.Command->Type != ECOM_END) ++o.Command;
}

}  // namespace

// The first row is taken to be a picture row: its Argument is loaded without a look at Type, and
// its fade and scroll values are not used, so this picture stands still.
COpening* BuildOpening() {
    auto o = std::make_unique<COpening>();
    o->Command = &OPENING_EVENTS[0];
    o->ScrollX.Start(0, 0, 0);
    o->ScrollY.Start(0, 0, 0);
    SetTextsAtRest(*o);
    if (!LoadPicture(*o, o->Command->Argument)) return nullptr;
    return o.release();
}

int32_t EnterOpening(CTask* task) {
    SequenceMode = 1;
    COpening* o = BuildOpening();
    if (!o) return 0;
    task->Object = o;
    task->Exit = ExitOpening;
    DrawTask.Object = o;
    return AwaitTransition(task, FadeBlackSheet(FADE_IN, ENTRY_FADE_MS, &o->Picture, nullptr), StartOpening);
}

int32_t StartOpening(CTask* task) {
    // Counted from here, so the entry fade does not use up the first row's time.
    Opening(task)->Rest = Opening(task)->Command->Time;
    InstallScreenRoutines(task, RunOpening, DrawOpening);
    return 1;
}

int32_t RunOpening(CTask* task) {
    COpening& o = *Opening(task);
    const uint32_t ms = FrameClock.RawMs;
    o.ScrollX.Advance(ms);
    o.ScrollY.Advance(ms);
    o.TextFade.Advance(ms);
    o.TextHold.Advance(ms);
    // TextFade and TextHold start together, so the hold includes the fade-in. With a fade of 500
    // and a hold of 3000 the text is full at 500, starts to go at 3000 and is gone at 3500. The
    // value then is 0, which keeps this from starting again.
    if (!o.TextHold.Running() && !o.TextFade.Running() && o.TextCount > 0 && o.TextFade.Integer() > 0)
        o.TextFade.Start(o.TextFadeMs, 255, 0);
    if (!o.TextFade.Running()) o.Echo.Advance(ms);
    if (!StepOpening(task, o)) return 0;
    if (SkipPressed()) {
        task->Routine = SkipOpening;
        task->Next = nullptr;
    }
    return 1;
}

int32_t StepOpening(CTask* task, COpening& o) {
    const int32_t ms = static_cast<int32_t>(FrameClock.RawMs);
    DebugPrintf("Rest : %d / Diff : %d / Next : %d\r\n", o.Rest, ms, o.Rest - ms);
    o.Rest -= ms;
    if (o.Rest >= 1) return 1;
    // Rest is added to, not replaced, so lateness is carried over: at a Rest of -30 with 4000
    // pending the wait becomes 3970.
    if (o.Pending) {
        // The row's own time begins once its cross-fade is over.
        o.Rest += o.Pending;
        o.Pending = 0;
        return 1;
    }
    Advance(o);
    // Whatever the next row is, the current text goes with this step, so a text row's Time has to
    // cover its hold and fade-out to show them whole.
    SetTextsAtRest(o);
    // A Rest of 10 less a frame of 40 leaves -30, so the next row starts 30 ms late.
    o.Overshoot = -o.Rest;
    // Pictures that would already be gone are passed, never the music.
    while (o.Command->Type == ECOM_CHANGEBG && o.Command->Fade < o.Overshoot && o.Command->Time < o.Overshoot) {
        // A picture with Fade 1000 and Time 2000 met 2500 ms late is passed and leaves 500 ms.
        o.Overshoot -= o.Command->Time;
        Advance(o);
        // On reaching a music row this way the lateness is dropped, so the rows after it are timed
        // from the start of the music.
        if (o.Command->Type == ECOM_BGM) {
            o.Rest = 0;
            o.Overshoot = 0;
            break;
        }
    }
    const EventCommand& row = *o.Command;
    o.Rest = row.Time - o.Overshoot;
    int result = 1;
    switch (row.Type) {
        case ECOM_CHANGEBG:
            result = OpeningChangePicture(task, o, o.Overshoot);
            // The fade is waited for first and Time after it: Fade 1500 and Time 6000, met 100 ms
            // late, give 1400 and then 6000.
            o.Rest = row.Fade - o.Overshoot;
            o.Pending = row.Time;
            break;
        case ECOM_DRAWSTR:
            result = OpeningDrawStrings(o);
            o.TextFade.Advance(static_cast<uint32_t>(std::max(0, o.Overshoot)));
            o.TextHold.Advance(static_cast<uint32_t>(std::max(0, o.Overshoot)));
            break;
        case ECOM_BGM:
            StageState.RequestedBgm = static_cast<uint8_t>(row.Argument);
            // A piece already playing is not started over, and an Argument of 0 starts nothing.
            if (row.Argument > 0 && row.Argument != CurrentBgmNumber) SetBgm(row.Argument, 0);
            break;
        default:
            task->Routine = EndOpening;
            task->Next = nullptr;
            DrawTask.Routine = nullptr;
            DrawTask.Next = nullptr;
            break;
    }
    DebugPrintf("Command : %-16s / NextTime : %d \r\n", COMMAND_NAMES[std::clamp(row.Type, 0, 3)], o.Rest);
    return result;
}

int32_t OpeningChangePicture(CTask* task, COpening& o, int32_t overshoot) {
    // Kept in the object because OpeningLoadPicture may run a frame later as a task routine and
    // reads it from there.
    o.Overshoot = overshoot;
    if (!TransitionActive) return OpeningLoadPicture(task);
    // The cross-fade still running ends on the old picture's last window;
    // the new picture follows in the next frame.
    o.ScrollX.Advance(static_cast<uint32_t>(std::max(0, o.ScrollX.Remaining)));
    o.ScrollY.Advance(static_cast<uint32_t>(std::max(0, o.ScrollY.Remaining)));
    CDDS7 picture;
    picture.Attach(o.Picture.Surface);
    const plat::Rect window = Window(o);
    EndCrossFadeNow(&ScreenSurface, &picture, &window);
    // The sheet still owns the surface, so the borrowed wrapper lets go of it before its scope
    // ends.
    picture.Detach();
    task->Routine = OpeningLoadPicture;
    task->Next = nullptr;
    return 1;
}

int32_t OpeningLoadPicture(CTask* task) {
    COpening& o = *Opening(task);
    const EventCommand& row = *o.Command;
    if (!LoadPicture(o, row.Argument)) return 0;
    StartScroll(o.ScrollX, row.XScroll, ExtraWidth(o));
    StartScroll(o.ScrollY, row.YScroll, ExtraHeight(o));
    if (!o.FadeTarget.Surface && !o.FadeTarget.CreateSurface(SCREEN_W, SCREEN_H, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu))
        return 0;
    o.FadeTarget.Cls(0, nullptr);
    DrawWindow(o, o.FadeTarget.Surface);
    if (!StartCrossFade(&ScreenSurface, row.Fade - o.Overshoot, &ScreenSurface, &o.FadeTarget, nullptr,
                        DrawTask.Routine))
        return 0;
    task->Routine = RunOpeningTransition;
    task->Next = OpeningAfterPicture;
    return 1;
}

// The scrolls are not advanced here, so when the fade ends DrawOpening shows the same window as
// FadeTarget and the picture does not jump.
int32_t RunOpeningTransition(CTask* task) {
    if (SkipPressed()) {
        task->Routine = SkipOpening;
        task->Next = nullptr;
        return 1;
    }
    if (!StepOpening(task, *Opening(task))) return 0;
    // A row that took the routine over goes on from there.
    if (task->Routine != RunOpeningTransition) return 1;
    if (TransitionActive) StepCrossFade();
    if (!TransitionActive) {
        task->Routine = task->Next;
        task->Next = nullptr;
    }
    return 1;
}

int32_t OpeningAfterPicture(CTask* task) {
    InstallScreenRoutines(task, RunOpening, DrawOpening);
    return 1;
}

int OpeningDrawStrings(COpening& o) {
    FreeTexts(o);
    const EventCommand& row = *o.Command;
    for (const EventString* s = row.Texts; s && s->Text && o.TextCount < OPENING_MAX_TEXTS; ++s) {
        CGlyphFont& font = s->Font == 1 ? GlyphFont29Mincho : GlyphFont20Semi;
        const int n = o.TextCount++;
        o.TextX[n] = s->X;
        o.TextY[n] = s->Y;
        if (!font.BindDC(1)) continue;
        RenderTextMask(font, SJ(s->Text), o.Texts[n]);
        font.ReleaseDC();
    }
    // In a text row XScroll is a switch for the echo, not a scroll time.
    if (row.XScroll) o.Echo.Start(ECHO_MS, 0, 255);
    o.TextFade.Start(row.Fade, 0, 255);
    o.TextFadeMs = row.Fade;
    o.TextHold.Start(row.Hold, 0, 255);
    return 1;
}

int32_t DrawOpening(CTask* task) {
    auto* o = static_cast<COpening*>(task->Object);
    if (!o) return 1;
    DrawWindow(*o, ScreenSurface.Surface);
    const int32_t fade = o->TextFade.Integer();
    if (o->Echo.Running() && !o->TextFade.Running()) {
        // Halfway, at 128, the black copy lies 6 pixels right and 4 down with an opacity of 127.
        // It is drawn before the text so that it lies under it.
        const int32_t e = o->Echo.Integer();
        for (int i = 0; i < o->TextCount; ++i)
            DrawText(o->Texts[i], MaskFillBlit, o->TextX[i] + 12 * e / 256, o->TextY[i] + 9 * e / 256, BLACK, 255 - e);
    }
    if (o->TextHold.Running() || o->TextFade.Running()) {
        for (int i = 0; i < o->TextCount; ++i) {
            DrawText(o->Texts[i], MaskEdgeBlit, o->TextX[i], o->TextY[i], BLACK, fade);
            DrawText(o->Texts[i], MaskFillBlit, o->TextX[i], o->TextY[i], GREY, fade);
            DrawText(o->Texts[i], MaskFillBlit, o->TextX[i], o->TextY[i], WHITE, fade);
        }
    }
    return 1;
}

int32_t SkipOpening(CTask* task) {
    COpening& o = *Opening(task);
    SequenceMode = 0;
    if (!LoadPicture(o, OPENING_SKIP_PICTURE)) return 0;
    EndCrossFadeNow(nullptr, nullptr, nullptr);
    return AwaitTransition(task, CrossFadeTo(SKIP_FADE_MS, &ScreenSurface, &o.Picture, &ScreenRect, nullptr),
                           EndOpening);
}

int32_t EndOpening(CTask* task) {
    SequenceMode = 0;
    StopMusic();
    // The exit frees the COpening, so nothing below may use it.
    RunScreenExit(task);
    ScreenCovered = 1;
    task->Routine = StartNewGame;
    task->Next = nullptr;
    return 1;
}

void ExitOpening(CTask* task) {
    auto* o = static_cast<COpening*>(task->Object);
    if (!o) return;
    // Cleared before the delete: DrawOpening returns early on a null object but could not tell a
    // freed one.
    if (DrawTask.Object == o) DrawTask.Object = nullptr;
    delete o;
    task->Object = nullptr;
    task->Exit = nullptr;
}
