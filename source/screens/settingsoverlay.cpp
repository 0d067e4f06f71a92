/*
 * Lays the settings panel over a frozen copy of the screen and hands the scene back afterwards.
 * EnterSettings stores the object and exit of both tasks and the draw routine in the panel, then
 * puts the panel in their place; RunSettings and DrawSettings work on it each frame. It ends in
 * one of two ways: LeaveSettings puts everything back after a right click, while ExitSettings
 * releases the held scene for good.
 */
#include "screens/settingsoverlay.h"

#include "battle/settingspanel.h"
#include "graphics/drawsurfaces.h"
#include "screens/screen.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/input.h"
#include "shell/systemdata.h"
#include "sound/players.h"

#include <memory>

namespace {

CSettingsPanel* Panel(CTask* task) { return static_cast<CSettingsPanel*>(task->Object); }

// As in the battle's settings window: the panel's own sounds play while it
// shows, and closing it leaves sound effects on unless their volume is off.
void SoundEffectsAfterSettings() { SeEnabled = SystemData.SeVolume != VOLUME_OFF ? 1 : 0; }

}  // namespace

int32_t EnterSettings(CTask* task) {
    auto panel = std::make_unique<CSettingsPanel>();
    // A failure returns before either task is changed, and the unique_ptr frees the panel.
    if (!panel->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return 0;
    ScreenSurface.Draw(panel->Snapshot, 0, 0, nullptr);
    panel->SceneExit = task->Exit;
    panel->SceneObject = task->Object;
    panel->DrawRoutine = DrawTask.Routine;
    panel->DrawExit = DrawTask.Exit;
    panel->DrawObject = DrawTask.Object;
    panel->Hovered = -1;
    panel->SeDrag = 0;
    ShowMessageWindow(nullptr, 0, 0);
    SeEnabled = 1;

    CSettingsPanel* p = panel.release();
    task->Object = p;
    task->Exit = ExitSettings;
    task->Routine = RunSettings;
    task->Next = nullptr;
    DrawTask.Object = p;
    DrawTask.Exit = nullptr;  // the saved one is not run while the overlay shows
    DrawTask.Routine = DrawSettings;
    DrawTask.Next = nullptr;
    return 1;
}

int32_t RunSettings(CTask* task) {
    CSettingsPanel& p = *Panel(task);
    SeEnabled = 1;
    const int x = task->CursorX, y = task->CursorY;
    const int control = HitTestSettings(x, y);
    if (control >= 0 && control != p.Hovered) PlayCursorSound();
    p.Hovered = control;

    int32_t drag = 0;
    // drag is 1 only while the button is held over the sound-effect slider, so moving off it ends
    // the drag just as letting go does.
    if (MouseLeft && IsSettingsSlider(control)) {
        DragSettingsSlider(control, x);
        if (control == SETTING_SE) drag = 1;
    }
    // The level is heard when a drag over the sound-effect slider starts and
    // when it ends.
    if (drag != p.SeDrag) {
        PlayDecideSound();
        p.SeDrag = drag;
    }
    // Relies on the option controls being numbered in one unbroken run from SETTING_FAST_SCROLL to
    // SETTING_SYSTEM_MEMORY.
    if (LeftClicked() && control >= SETTING_FAST_SCROLL && control <= SETTING_SYSTEM_MEMORY) {
        PlayDecideSound();
        ClickSettingsOption(control);
    }
    if (RightClicked()) {
        // Leaving waits for the task's next step, because LeaveSettings deletes the panel that p
        // still refers to.
        task->Routine = LeaveSettings;
        task->Next = nullptr;
    }
    return 1;
}

int32_t DrawSettings(CTask* task) {
    auto* p = static_cast<CSettingsPanel*>(task->Object);
    if (!p) return 1;
    p->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    DrawSettingsPanel();
    return 1;
}

int32_t LeaveSettings(CTask* task) {
    // Takes ownership, so the panel lives until the end of the function, after its saved fields
    // have been copied back.
    std::unique_ptr<CSettingsPanel> p(Panel(task));
    p->Snapshot.ReleaseSurface();
    task->Object = p->SceneObject;
    task->Exit = p->SceneExit;
    task->Routine = PopupReturnRoutine;
    task->Next = nullptr;
    DrawTask.Object = p->DrawObject;
    DrawTask.Exit = p->DrawExit;
    DrawTask.Routine = p->DrawRoutine;
    DrawTask.Next = nullptr;
    ShowMessageWindow(nullptr, 1, 0);
    SoundEffectsAfterSettings();
    return 1;
}

void ExitSettings(CTask* task) {
    std::unique_ptr<CSettingsPanel> p(Panel(task));
    if (!p) return;
    p->Snapshot.ReleaseSurface();
    task->Object = p->SceneObject;
    task->Exit = nullptr;
    // Each held exit runs on its own task with its own object put back first; given the panel, it
    // would release the wrong type.
    if (p->SceneExit) p->SceneExit(task);
    DrawTask.Object = p->DrawObject;
    DrawTask.Exit = nullptr;
    if (p->DrawExit) p->DrawExit(&DrawTask);
    task->Object = nullptr;
    task->Exit = nullptr;
}
