#include "screens/screen.h"

#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "sound/players.h"
#include "sound/soundtables.h"

void PlayCursorSound() { PlaySE(SE_CURSOR); }
void PlayDecideSound() { PlaySE(SE_DECIDE); }
void PlayRefusalSound() { PlaySE(SE_REFUSE); }

int UpdateHover(int32_t& hovered, const HitRect* rects, int count, const CTask* task) {
    const int hit = HitTestRects(rects, count, task->CursorX, task->CursorY);
    if (hit >= 0 && hit != hovered) PlayCursorSound();
    hovered = hit;
    return hit;
}

void AdoptScreen(CTask* task, void* object, ExitRoutine exit) {
    // A background animation still in DrawTask goes with the scene it
    // belonged to; left there, its exit would later run on this screen's
    // object. Overlays that keep it for afterwards take it out first.
    RunScreenExit(&DrawTask);
    task->Object = object;
    DrawTask.Object = object;
    task->Exit = exit;
}

void InstallScreenRoutines(CTask* task, TaskRoutine input, TaskRoutine draw) {
    task->Routine = input;
    task->Next = nullptr;
    DrawTask.Routine = draw;
    DrawTask.Next = nullptr;
}

int32_t AwaitTransition(CTask* task, int started, TaskRoutine next) {
    if (!started) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = next;
    return 1;
}

void RunScreenExit(CTask* task) {
    ExitRoutine exit = task->Exit;
    task->Exit = nullptr;
    if (exit) exit(task);
}

int32_t LeaveScreen(CTask* task, int32_t duration, TaskRoutine next) {
    RunScreenExit(task);
    return AwaitTransition(task, FadeBlack(FADE_OUT, duration, &ScreenSurface, nullptr), next);
}

HeldDrawSlot HoldDrawSlot() { return {DrawTask.Routine, DrawTask.Object, DrawTask.Exit}; }

void RestoreDrawSlot(const HeldDrawSlot& held) {
    DrawTask.Routine = held.Routine;
    DrawTask.Next = nullptr;
    DrawTask.Object = held.Object;
    DrawTask.Exit = held.Exit;
}
