/*
 * Runs one screen transition at a time through DrawTask. A starter saves DrawTask's fields, copies
 * the old picture into a snapshot and installs an update and an abort routine. The update routine
 * advances its timers by the frame's milliseconds and draws; once time has run out it draws the
 * final picture and hands the slot to a finish routine. That one frees the state record, gives the
 * saved fields back and makes the caller's next routine the slot's routine. Active, SavedDrawTask
 * and TransitionActive are shared by all kinds, so they have to be set and cleared together.
 */
#include "graphics/transition.h"

#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/spritesheet.h"
#include "game/messageflags.h"
#include "shell/input.h"

uint32_t TransitionActive = 0;
uint32_t ScreenCovered = 1;
uint32_t CoverColour = 0;
SavedDrawFields SavedDrawTask;

// The new picture's surface belongs to the caller, so it is detached here before the wrapper
// itself is destroyed.
TransitionState::~TransitionState() { Target.Detach(); }

namespace {

constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
constexpr int SCREEN_W = 640;
constexpr int SCREEN_H = 480;

// The record of the transition that runs. DrawTask's object points at it too,
// but a caller may overwrite that field while a transition runs; freeing goes
// by this pointer so that nothing foreign is ever freed as a state record.
TransitionState* Active = nullptr;

// Null when nothing runs or when the running record is of another kind, so an update routine
// called out of turn returns without touching a foreign record.
template <class State>
State* Running() {
    return dynamic_cast<State*>(Active);
}

void FreeActive() {
    delete Active;
    Active = nullptr;
}

// Lets BeginTransition tell an exit routine installed by a transition from one the caller wrote
// into DrawTask.
bool IsAbortRoutine(ExitRoutine exit) {
    return exit == AbortCrossFade || exit == AbortStripWipe || exit == AbortColourFade || exit == AbortSlide;
}

// The snapshot: a system-memory copy of the picture at its own size.
bool MakeSnapshot(CDDS7& snapshot, CDDS7* picture) {
    if (!picture || !picture->Surface) return false;
    MemSurface* source = picture->Surface;
    if (!snapshot.CreateSurface(static_cast<uint32_t>(source->Width()), static_cast<uint32_t>(source->Height()),
                                SURFACE_SYSTEM_MEMORY, NO_KEY))
        return false;
    picture->Draw(snapshot, 0, 0, nullptr);
    return true;
}

// Steps 1 and 2 of every starter. Null when the snapshot cannot be made; the
// slot is then left as the transition's end would leave it.
template <class State>
State* BeginState(CDDS7*& screen, TaskRoutine next, CDDS7* oldPicture, CDDS7* newPicture) {
    // Next has to be set before BeginTransition, which saves it; EndTransition later takes it from
    // there as the slot's routine.
    DrawTask.Next = next;
    DrawTask.Routine = nullptr;
    BeginTransition(screen);
    TransitionActive = 1;
    auto* state = new State;
    state->Screen = screen;
    if (!MakeSnapshot(state->Snapshot, oldPicture)) {
        // The record has not reached Active yet, so FreeActive would miss it and it is deleted
        // directly.
        delete state;
        EndTransition();
        TransitionActive = 0;
        return nullptr;
    }
    // Without a new picture Target stays empty, as it does for colour fades, which work from the
    // snapshot alone.
    if (newPicture && newPicture->Surface) state->Target.Attach(newPicture->Surface);
    return state;
}

// Called last by a starter, when the record is fully set up. Next can be cleared because
// SavedDrawTask already holds it.
int Install(TransitionState* state, ExitRoutine abort, TaskRoutine update) {
    Active = state;
    DrawTask.Object = state;
    DrawTask.Exit = abort;
    DrawTask.Routine = update;
    DrawTask.Next = nullptr;
    return 1;
}

// The finish routine is not called here but at the slot's next call, so the final picture is drawn
// one call before the next routine takes over.
void SwitchToFinish(CTask* task, TaskRoutine finish) {
    task->Routine = finish;
    task->Next = nullptr;
}

// The end every finish routine shares. The next routine, when asked for, runs
// in the same frame with the current mouse position; without one the slot
// simply stays idle.
int32_t Finish(uint32_t covered, bool runNext) {
    // The record goes first and Active becomes null, because the next routine called below may
    // start a transition itself, and BeginTransition would otherwise abort this finished one.
    // State pointers held by the caller are dead from here on.
    FreeActive();
    EndTransition();
    TransitionActive = 0;
    ScreenCovered = covered;
    if (!runNext) return 1;
    DrawTask.CursorX = MouseX;
    DrawTask.CursorY = MouseY;
    // EndTransition has moved the caller's next routine into Routine, so this tests and calls that
    // one, not the finish routine.
    if (!DrawTask.Routine) return 1;
    return DrawTask.Routine(&DrawTask);
}

void Abort() {
    // Makes a second abort harmless: without a running record DrawTask is left alone.
    if (!Active) return;
    FreeActive();
    EndTransition();
    TransitionActive = 0;
    // After EndTransition this is the exit routine that stood in DrawTask before the transition
    // began. The abort is passed on to it, and it is cleared afterwards so that it runs once. The
    // next routine is installed but not called.
    if (DrawTask.Exit) {
        ExitRoutine exit = DrawTask.Exit;
        exit(&DrawTask);
        DrawTask.Exit = nullptr;
    }
}

// The part `from` of the new picture (as much of it as there is) at (x, y).
void DrawNewPicture(TransitionState& s, int x, int y, const plat::Rect& from) {
    if (!s.Target.Surface || !s.Screen) return;
    plat::Rect src = from;
    // A 320 by 200 picture asked for the whole 640 by 480 screen draws its 320 by 200 pixels; a
    // part that lies wholly beyond the picture draws nothing.
    if (src.right > s.Target.Surface->Width()) src.right = s.Target.Surface->Width();
    if (src.bottom > s.Target.Surface->Height()) src.bottom = s.Target.Surface->Height();
    if (src.right <= src.left || src.bottom <= src.top) return;
    s.Target.Draw(*s.Screen, x, y, &src);
}

// ---------------------------------------------------------------- strip wipe

// Band b's rows redrawn from `picture` into n rows starting at `top`; each
// destination row takes the source row its place falls on.
void ResampleBand(StripWipeState& s, CDDS7& picture, int band, int top, int rows) {
    if (rows <= 0) return;  // a band squeezed to nothing draws nothing
    // Source rows per destination row in 16.16. For 6 rows the step is 174762, and k = 0 to 5
    // picks source rows 0, 2, 5, 7, 10 and 13, so the band is never left. The check above also
    // keeps the division from meeting 0.
    const int32_t step = (STRIP_BAND_ROWS * 65536) / rows;
    const int bandTop = band * STRIP_BAND_ROWS;
    for (int k = 0; k < rows; ++k) {
        int srcRow = bandTop + ((k * step) >> 16);
        plat::Rect src{0, srcRow, SCREEN_W, srcRow + 1};
        picture.Draw(*s.Screen, 0, top + k, &src);
    }
}

// Up to p = 8 the old band shrinks towards its middle, then the new one opens from there. At p = 4
// the old picture fills 8 rows from top + 4, at p = 8 there are none, and at p = 12 the new
// picture fills the same 8 rows.
void DrawBand(StripWipeState& s, int band, int p) {
    const int top = band * STRIP_BAND_ROWS;
    if (p <= 0) {
        plat::Rect src{0, top, SCREEN_W, top + STRIP_BAND_ROWS};
        s.Snapshot.Draw(*s.Screen, 0, top, &src);
    } else if (p <= 8) {
        ResampleBand(s, s.Snapshot, band, top + p, 16 - 2 * p);
    } else if (p <= 16) {
        ResampleBand(s, s.Target, band, top + 16 - p, 2 * p - 16);
    } else {
        plat::Rect src{0, top, SCREEN_W, top + STRIP_BAND_ROWS};
        s.Target.Draw(*s.Screen, 0, top, &src);
    }
}

// ---------------------------------------------------------------- slide

// One step of the push along one axis: `extent` is 480 rows or 640 columns.
void DrawSlide(SlideState& s, bool vertical) {
    const int extent = vertical ? SCREEN_H : SCREEN_W;
    int offset = vertical ? s.OffsetY.Integer() : s.OffsetX.Integer();
    if (offset < 0) offset = 0;
    if (offset > extent) offset = extent;
    auto span = [&](int from, int to) {
        return vertical ? plat::Rect{0, from, SCREEN_W, to} : plat::Rect{from, 0, to, SCREEN_H};
    };
    // The two parts meet at the offset. With a vertical offset of 120, rows 0 to 359 of Moving go
    // to y = 120, and rows 360 to 479 of Other fill the 120 rows above.
    if (offset != 0 && offset < extent) {
        plat::Rect src = span(0, extent - offset);
        s.Moving->Draw(*s.Screen, vertical ? 0 : offset, vertical ? offset : 0, &src);
    }
    if (offset > 0 && offset < extent) {
        plat::Rect src = span(extent - offset, extent);
        s.Other->Draw(*s.Screen, 0, 0, &src);
    }
}

int32_t UpdateSlide(CTask* task, bool vertical) {
    SlideState* s = Running<SlideState>();
    if (!s) return 1;
    TransitionActive = 1;
    s->Progress.Advance(FrameClock.Ms);
    s->OffsetX.Advance(FrameClock.Ms);
    s->OffsetY.Advance(FrameClock.Ms);
    s->Screen->Cls(0, nullptr);
    DrawSlide(*s, vertical);
    // Progress decides the end because the offset of the unused axis has equal ends and so never
    // counts as running.
    if (!s->Progress.Running()) {
        DrawNewPicture(*s, 0, 0, ScreenRect);
        SwitchToFinish(task, FinishSlide);
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------- plumbing

int BeginTransition(CDDS7*& screen) {
    if (Active) {
        // The running transition ends first. Whatever the new starter's
        // caller already wrote over its fields stays, and the new next
        // routine survives the abort's restoring.
        TaskRoutine next = DrawTask.Next;
        void* object = DrawTask.Object;
        ExitRoutine exit = DrawTask.Exit;
        // An object still equal to Active is the record about to be freed and must not be put
        // back; anything else was written by the new starter's caller.
        bool callerObject = object != static_cast<void*>(Active);
        Abort();
        if (callerObject) DrawTask.Object = object;
        if (exit && !IsAbortRoutine(exit)) DrawTask.Exit = exit;
        // The abort has just made the old transition's next routine the slot's routine; clearing
        // it drops that routine in favour of the new one.
        DrawTask.Routine = nullptr;
        DrawTask.Next = next;
    }
    // There is one set of saved fields, which is why a running transition has to be ended above
    // before this overwrites them.
    SavedDrawTask = {DrawTask.Object, DrawTask.Routine, DrawTask.Next, DrawTask.Exit};
    if (!screen) screen = &ScreenSurface;
    return 1;
}

// Belongs to exactly one BeginTransition: the saved fields are emptied at the end, so a second
// call would write nulls over DrawTask. The saved Routine is not given back; the saved Next takes
// its place.
void EndTransition() {
    DrawTask.Object = SavedDrawTask.Object;
    DrawTask.Exit = SavedDrawTask.Exit;
    DrawTask.Routine = SavedDrawTask.Next;
    DrawTask.Next = nullptr;
    SavedDrawTask = {};
}

int32_t WaitTransitionTask(CTask* task) {
    // Only a fresh press counts, down now and up before, so a button held across frames does not
    // stop skip mode again and again.
    if ((MouseLeft && !MouseLeftPrev) || (MouseRight && !MouseRightPrev)) StopSkipMode();
    if (TransitionActive) return 1;
    task->Routine = task->Next;
    task->Next = nullptr;
    return 1;
}

// ---------------------------------------------------------------- cross-fade

int StartCrossFade(CDDS7* screen, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, const plat::Rect* rect,
                   TaskRoutine next) {
    auto* s = BeginState<CrossFadeState>(screen, next, oldPicture, newPicture);
    if (!s) return 0;
    s->Rect = rect ? *rect : ScreenRect;
    // Over 1000 ms, alpha stands at 127 after 500 ms. A duration below 1 has ended already, so the
    // first update draws the new picture without blending.
    s->Alpha.Start(duration, 0, 255);
    return Install(s, AbortCrossFade, UpdateCrossFade);
}

int32_t UpdateCrossFade(CTask* task) {
    CrossFadeState* s = Running<CrossFadeState>();
    if (!s) return 1;
    TransitionActive = 1;
    // Timed sequences hold the fade still and step it themselves.
    s->Alpha.Advance(SequenceMode ? 0 : FrameClock.Ms);
    // An advance by 0 leaves the timer as it is, so a held fade is blended again at the same alpha
    // on every call.
    if (s->Alpha.Running()) {
        if (CrossFadeBlit)
            CrossFadeBlit(&s->Target, &s->Rect, &s->Snapshot, &s->Rect, static_cast<uint32_t>(s->Alpha.Integer()),
                          NO_KEY, s->Screen, &s->Rect);
    } else {
        // The part the blend showed, where it showed it.
        DrawNewPicture(*s, s->Rect.left, s->Rect.top, s->Rect);
        SwitchToFinish(task, FinishCrossFade);
    }
    return 1;
}

int32_t FinishCrossFade(CTask*) { return Finish(0, true); }
void AbortCrossFade(CTask*) { Abort(); }

// Unlike the update routine, this finishes within the same call once time is up: it draws the new
// picture, then frees the record and runs the next routine. It returns that routine's result, or 1
// while the fade goes on or when none runs.
int32_t StepCrossFade() {
    CrossFadeState* s = Running<CrossFadeState>();
    if (!s) return 1;
    s->Alpha.Advance(FrameClock.Ms);
    if (s->Alpha.Running()) return 1;
    DrawNewPicture(*s, s->Rect.left, s->Rect.top, s->Rect);
    DrawTask.Routine = FinishCrossFade;
    DrawTask.Next = nullptr;
    DrawTask.CursorX = MouseX;
    DrawTask.CursorY = MouseY;
    return FinishCrossFade(&DrawTask);
}

int32_t EndCrossFadeNow(CDDS7* dest, CDDS7* source, const plat::Rect* rect) {
    if (dest && source) source->Draw(*dest, 0, 0, rect);
    // Only a transition that runs is ended: with none, DrawTask keeps what it has.
    if (!Active) return 1;
    // Unlike Abort, this gives the earlier exit routine back to DrawTask without calling it.
    FreeActive();
    DrawTask.Object = nullptr;
    EndTransition();
    ScreenCovered = 0;
    TransitionActive = 0;
    return 1;
}

int CrossFadeTo(int32_t duration, CDDS7* oldPicture, CSpriteSheet* newPicture, const plat::Rect* rect,
                TaskRoutine next) {
    // The transition attaches a wrapper of its own, so this one may go.
    CDDS7 sheet;
    if (newPicture) sheet.Attach(newPicture->Surface);
    int result = StartCrossFade(&ScreenSurface, duration, oldPicture, &sheet, rect, next);
    sheet.Detach();
    return result;
}

// ---------------------------------------------------------------- strip wipe

int StripBandStart(int band) {
    // Starts at 8.0 in 16.16 and loses 0x4444, about a thirtieth of that, per band; the last band
    // is forced to 0. Band 0 gets 7, band 15 gets 3 and band 29 gets 0.
    int32_t accumulator = 0x80000;
    int counter = STRIP_BANDS;
    int start = 0;
    for (int b = 0; b <= band && b < STRIP_BANDS; ++b) {
        --counter;
        accumulator = counter > 0 ? accumulator - 0x4444 : 0;
        start = accumulator >> 16;
    }
    return start;
}

int StartStripWipe(CDDS7* screen, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, TaskRoutine next) {
    auto* s = BeginState<StripWipeState>(screen, next, oldPicture, newPicture);
    if (!s) return 0;
    for (int b = 0; b < STRIP_BANDS; ++b) {
        int start = StripBandStart(b);
        // The top band runs from 7 to 23 and passes 16, where DrawBand shows it as wholly new,
        // after 9/16 of the time; the bottom band gets there just at the end. All share Master's
        // duration, so none is unfinished when Master stops.
        s->Bands[b].Start(duration, start, start + 16);
    }
    s->Master.Start(duration, 0, 16);
    return Install(s, AbortStripWipe, UpdateStripWipe);
}

int StripWipeTo(int32_t duration, CDDS7* oldPicture, CDDS7* newPicture, TaskRoutine next) {
    return StartStripWipe(&ScreenSurface, duration, oldPicture, newPicture, next);
}

int32_t UpdateStripWipe(CTask* task) {
    StripWipeState* s = Running<StripWipeState>();
    if (!s) return 1;
    TransitionActive = 1;
    for (CTimedLerp& band : s->Bands) band.Advance(FrameClock.Ms);
    s->Master.Advance(FrameClock.Ms);
    if (!s->Master.Running()) {
        DrawNewPicture(*s, 0, 0, ScreenRect);
        SwitchToFinish(task, FinishStripWipe);
        return 1;
    }
    for (int b = 0; b < STRIP_BANDS; ++b) DrawBand(*s, b, s->Bands[b].Integer());
    return 1;
}

int32_t FinishStripWipe(CTask*) { return Finish(0, true); }
void AbortStripWipe(CTask*) { Abort(); }

// ---------------------------------------------------------------- colour fade

int StartColourFade(CDDS7* screen, int kind, uint32_t colour, int32_t duration, CDDS7* picture, TaskRoutine next) {
    auto* s = BeginState<ColourFadeState>(screen, next, picture, nullptr);
    if (!s) return 0;
    s->Kind = kind;
    s->Colour = colour;
    s->DisplayColour = ConvertColour(colour);
    // At 255 the screen is the plain colour and at 0 the untouched picture, matching what
    // UpdateColourFade draws at each end.
    if (kind == FADE_OUT)
        s->Level.Start(duration, 0, 255);
    else
        s->Level.Start(duration, 255, 0);
    return Install(s, AbortColourFade, UpdateColourFade);
}

int FadeBlack(int kind, int32_t duration, CDDS7* picture, TaskRoutine next) {
    return StartColourFade(&ScreenSurface, kind, 0x000000, duration, picture, next);
}

int FadeBlackSheet(int kind, int32_t duration, CSpriteSheet* picture, TaskRoutine next) {
    // The fade works on a copy, so the sheet is needed only during this call. Without a picture
    // the wrapper stays empty, no snapshot can be made and the result is 0.
    CDDS7 sheet;
    if (picture) sheet.Attach(picture->Surface);
    int result = StartColourFade(&ScreenSurface, kind, 0x000000, duration, &sheet, next);
    sheet.Detach();
    return result;
}

int FadeWhite(int kind, int32_t duration, CDDS7* picture, TaskRoutine next) {
    return StartColourFade(&ScreenSurface, kind, 0xFFFFFF, duration, picture, next);
}

int32_t UpdateColourFade(CTask* task) {
    ColourFadeState* s = Running<ColourFadeState>();
    if (!s) return 1;
    TransitionActive = 1;
    s->Level.Advance(FrameClock.Ms);
    if (s->Level.Running()) {
        if (ColourFadeBlit)
            ColourFadeBlit(s->Screen, &ScreenRect, static_cast<uint32_t>(s->Level.Integer()), s->DisplayColour,
                           &s->Snapshot);
        return 1;
    }
    // The last level is not blended; the exact end is drawn instead, the plain colour for a
    // fade-out or the whole snapshot for a fade-in.
    if (s->Kind == FADE_OUT)
        s->Screen->Cls(s->DisplayColour, nullptr);
    else
        s->Snapshot.Draw(*s->Screen, 0, 0, nullptr);
    SwitchToFinish(task, FinishColourFade);
    return 1;
}

int32_t FinishColourFade(CTask*) {
    ColourFadeState* s = Running<ColourFadeState>();
    // Kind and colour are read before Finish, which frees the record. Finish sets ScreenCovered
    // before it runs the next routine, so that routine already sees the cover.
    bool out = s && s->Kind == FADE_OUT;
    if (out) CoverColour = s->DisplayColour;
    return Finish(out ? 1 : 0, true);
}

void AbortColourFade(CTask*) { Abort(); }

// ---------------------------------------------------------------- slide

int StartSlide(CDDS7* screen, int direction, int32_t duration, CDDS7* oldPicture, CDDS7* newPicture,
               TaskRoutine next) {
    auto* s = BeginState<SlideState>(screen, next, oldPicture, newPicture);
    if (!s) return 0;
    s->Progress.Start(duration, 0, 100);
    // Both axes begin as ended timers at 0; the switch below restarts only the one that moves.
    s->OffsetX.Start(duration, 0, 0);
    s->OffsetY.Start(duration, 0, 0);
    // Moving is the picture whose top or left edge sits at the offset. For up and left that is the
    // new one, coming in from 480 or 640 to 0; for down and right it is the old one, leaving from
    // 0. Up at half time has offset 240: the new picture's top half lies below the old one's
    // bottom half.
    const bool newMoves = direction == 0 || direction == 2;
    s->Moving = newMoves ? &s->Target : &s->Snapshot;
    s->Other = newMoves ? &s->Snapshot : &s->Target;
    switch (direction) {
        case 0: s->OffsetY.Start(duration, SCREEN_H, 0); break;
        case 1: s->OffsetY.Start(duration, 0, SCREEN_H); break;
        case 2: s->OffsetX.Start(duration, SCREEN_W, 0); break;
        default: s->OffsetX.Start(duration, 0, SCREEN_W); break;
    }
    const bool vertical = direction == 0 || direction == 1;
    return Install(s, AbortSlide, vertical ? UpdateSlideVertical : UpdateSlideHorizontal);
}

int32_t UpdateSlideVertical(CTask* task) { return UpdateSlide(task, true); }
int32_t UpdateSlideHorizontal(CTask* task) { return UpdateSlide(task, false); }
// The next routine is only installed here, without a fresh cursor position, and first runs at the
// slot's next call.
int32_t FinishSlide(CTask*) { return Finish(0, false); }
void AbortSlide(CTask*) { Abort(); }
