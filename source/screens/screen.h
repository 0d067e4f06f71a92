// What every full-screen screen and menu shares: one heap object held by
// SceneTask and DrawTask, logic routines in SceneTask one step per frame, a
// draw routine in DrawTask, entered and left through transitions; the menu
// sounds; the transition times.
#pragma once

#include <cstdint>

#include "shell/input.h"
#include "shell/tasks.h"

void PlayCursorSound();
void PlayDecideSound();
void PlayRefusalSound();

// Transition times in milliseconds.
constexpr int32_t MENU_FADE_MS = 600;   // title, extra and hub menus, the game-over wipe
constexpr int32_t PAGE_FADE_MS = 1200;  // front-end pages, town, night walk, the game start

// The hovered element of a menu after this frame's mouse position: the
// cursor sound plays when it becomes a different element (not when it
// becomes none). Returns the new index, -1 for none.
int UpdateHover(int32_t& hovered, const HitRect* rects, int count, const CTask* task);

// Entering a screen, once its object is made and before its transition
// starts: the object into the task and DrawTask, the exit routine into the
// task. What DrawTask still held with an exit (a background animation) is
// released first.
void AdoptScreen(CTask* task, void* object, ExitRoutine exit);
// A screen's routines once its transition is over (or without one).
void InstallScreenRoutines(CTask* task, TaskRoutine input, TaskRoutine draw);
// Waits for the transition just started and goes on with `next`; 0 (the
// program ends) when the transition did not start.
int32_t AwaitTransition(CTask* task, int started, TaskRoutine next);
// Runs the screen's exit routine and clears the field.
void RunScreenExit(CTask* task);
// Leaving through a fade to black of what the screen shows: the exit runs,
// then the fade, then `next`. 0 when the fade cannot start.
int32_t LeaveScreen(CTask* task, int32_t duration, TaskRoutine next);

// What a screen drawn over the scene takes of DrawTask and gives back when
// it goes: the routine, and the object and exit with it (a background
// animation lives there and must neither be run on the screen's object nor
// be released under it).
struct HeldDrawSlot {
    TaskRoutine Routine = nullptr;
    void* Object = nullptr;
    ExitRoutine Exit = nullptr;
};
HeldDrawSlot HoldDrawSlot();
// DrawTask as it was held, next none.
void RestoreDrawSlot(const HeldDrawSlot& held);
