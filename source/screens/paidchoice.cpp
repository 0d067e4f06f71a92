/*
 * Runs a purchase over a halted scene in three steps, each with its own pair of run and draw
 * routines: picking a panel, sliding it aside and confirming. CPaidChoice carries the choice, the
 * hover and the slide between them, and the draw routines repaint the kept picture of the scene
 * each frame. A no leads back to the first step. A yes, or a right click in the first step, writes
 * the result and goes through LeavePaidChoice, which gives the task and the draw slot back to the
 * scene.
 */
#include "screens/paidchoice.h"

#include <cstdio>
#include <memory>

#include "battle/party.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "screens/menudraw.h"
#include "script/background.h"
#include "script/message.h"

const HitRect PAID_CHOICE_PANEL_RECTS[PAID_CHOICE_PANELS] = {
    {26, 59, 194, 338},
    {236, 59, 404, 338},
    {446, 59, 614, 338},
};
const HitRect PAID_CHOICE_BUTTON_RECTS[2] = {{134, 160, 234, 200}, {234, 160, 334, 200}};

namespace {

constexpr int32_t ARCHIVE = 0;
constexpr int32_t PANELS_ENTRY = 46, CONFIRM_ENTRY = 45, HIGHLIGHTS_ENTRY = 48, STRIPS_ENTRY = 47,
                  DIGITS_ENTRY = 59;
constexpr int PANEL_W = 168, PANEL_H = 279;
constexpr int BUTTON_W = 100, BUTTON_H = 40;
constexpr int CONFIRM_X = 88, CONFIRM_Y = 74, CONFIRM_W = 301, CONFIRM_H = 148;
constexpr int STRIP_W = 216, STRIP_H = 43;
constexpr int STRIP_XS[2] = {27, 407};
constexpr int STRIP_Y = 417;
constexpr int MONEY_X = 78, MONEY_Y = 55;
constexpr int DIGIT_W = 14, DIGIT_H = 21, MONEY_PLACES = 8;
constexpr int32_t SLIDE_MS = 200;

CPaidChoice* Screen(CTask* task) { return static_cast<CPaidChoice*>(task->Object); }

int Load(CDDS7& target, int32_t entry) {
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, ARCHIVE);
    return mcrLoadMask(path, entry, target, 1, 1);
}

// The panel's cell: normal in the top row, hovered in the one below.
void DrawPanel(CPaidChoice& s, int panel, bool lit, int x) {
    const int top = lit ? PANEL_H : 0;
    const plat::Rect cell{PANEL_W * panel, top, PANEL_W * (panel + 1), top + PANEL_H};
    s.Panels.Draw(ScreenSurface, x, PAID_CHOICE_PANEL_RECTS[panel].top, &cell);
}

void DrawBase(CPaidChoice& s) {
    s.Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Both strips lie in one image, the left one above the right one.
        const plat::Rect strip{0, STRIP_H * i, STRIP_W, STRIP_H * (i + 1)};
        s.Strips.Draw(ScreenSurface, STRIP_XS[i], STRIP_Y, &strip);
    }
}

bool ValidPanel(int panel) { return panel >= 0 && panel < PAID_CHOICE_PANELS; }

}  // namespace

CPaidChoice* BuildPaidChoice() {
    auto s = std::make_unique<CPaidChoice>();
    if (!s->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return nullptr;
    // Has to happen before InstallScreenRoutines puts this screen's drawing in place; DrawBase
    // repaints the copy from then on.
    ScreenSurface.Draw(s->Snapshot, 0, 0, nullptr);
    if (!Load(s->Panels, PANELS_ENTRY) || !Load(s->ConfirmBox, CONFIRM_ENTRY) ||
        !Load(s->Highlights, HIGHLIGHTS_ENTRY) || !Load(s->Strips, STRIPS_ENTRY))
        return nullptr;
    // The cap changes the party's money itself, not just the number shown.
    if (PartyMoney > PAID_CHOICE_MONEY_MAX) PartyMoney = PAID_CHOICE_MONEY_MAX;
    // The number goes into the strip image once. Its y of 55 is 12 pixels into the second 43-pixel
    // strip, so the point 78, 55 comes out at 485, 429 on the screen.
    CDDS7 digits;
    if (!Load(digits, DIGITS_ENTRY)) return nullptr;
    digits.SetColorKeyFromPixel(0, 0);
    // A purse in debt after an earlier choice shows as empty (DrawNumber).
    DrawNumber(s->Strips, MONEY_X, MONEY_Y, PartyMoney, digits, DIGIT_W, DIGIT_H, MONEY_PLACES, 0, 0);
    // Taken after the last step that can fail, so a failed build returns without holding the slot.
    s->Below = HoldDrawSlot();
    s->Chosen = -1;
    s->Hovered = -1;
    return s.release();
}

int32_t EnterPaidChoice(CTask* task) {
    CloseMessageWindow();
    CPaidChoice* s = BuildPaidChoice();
    if (s == nullptr) return 0;
    // What the scene keeps in DrawTask (a background animation) waits in
    // the object; its exit must not run on this screen.
    DrawTask.Exit = nullptr;
    AdoptScreen(task, s, ExitPaidChoice);
    InstallScreenRoutines(task, RunPaidChoice, DrawPaidChoice);
    return 1;
}

int32_t RunPaidChoice(CTask* task) {
    CPaidChoice& s = *Screen(task);
    const int hit = UpdateHover(s.Hovered, PAID_CHOICE_PANEL_RECTS, PAID_CHOICE_PANELS, task);
    if (LeftClicked() && hit >= 0) {
        PlayDecideSound();
        s.Chosen = hit;
        // The confirm step uses the same field for its buttons.
        s.Hovered = -1;
        // The third panel already lies at 446 and simply stands there for the 200 ms.
        s.Slide.Start(SLIDE_MS, PAID_CHOICE_PANEL_RECTS[hit].left, PAID_CHOICE_SLIDE_END);
        InstallScreenRoutines(task, RunPaidChoiceSlide, DrawPaidChoiceSlide);
    }
    // Read last, so a right click in the same frame as a left one cancels.
    if (RightClicked()) {
        StageState.Variables[VAR_RESULT] = 0;
        task->Routine = LeavePaidChoice;
        task->Next = nullptr;
    }
    return 1;
}

int32_t RunPaidChoiceSlide(CTask* task) {
    CPaidChoice& s = *Screen(task);
    s.Slide.Advance(FrameClock.Ms);
    if (!s.Slide.Running()) InstallScreenRoutines(task, RunPaidChoiceConfirm, DrawPaidChoiceConfirm);
    return 1;
}

// A right click is not read here; the two buttons are the only ways on.
int32_t RunPaidChoiceConfirm(CTask* task) {
    CPaidChoice& s = *Screen(task);
    const int hit = UpdateHover(s.Hovered, PAID_CHOICE_BUTTON_RECTS, 2, task);
    if (!LeftClicked() || hit < 0) return 1;
    PlayDecideSound();
    if (hit == 0) {
        AddPartyMoney(-PAID_CHOICE_PRICE);
        // Chosen counts from 0, so the middle panel gives 2 and 0 stays free for the cancel.
        StageState.Variables[VAR_RESULT] = static_cast<int16_t>(s.Chosen + 1);
        task->Routine = LeavePaidChoice;
        task->Next = nullptr;
    } else {
        // Nothing is paid and the result variable is left as it was.
        s.Chosen = -1;
        s.Hovered = -1;
        InstallScreenRoutines(task, RunPaidChoice, DrawPaidChoice);
    }
    return 1;
}

int32_t LeavePaidChoice(CTask* task) {
    // Copied out first, because the exit deletes the object that holds it.
    const HeldDrawSlot below = Screen(task)->Below;
    RunScreenExit(task);
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    RestoreDrawSlot(below);
    return 1;
}

int32_t DrawPaidChoice(CTask* task) {
    CPaidChoice* s = Screen(task);
    if (s == nullptr) return 1;
    DrawBase(*s);
    for (int i = 0; i < PAID_CHOICE_PANELS; ++i) DrawPanel(*s, i, i == s->Hovered, PAID_CHOICE_PANEL_RECTS[i].left);
    return 1;
}

int32_t DrawPaidChoiceSlide(CTask* task) {
    CPaidChoice* s = Screen(task);
    if (s == nullptr) return 1;
    DrawBase(*s);
    // A Chosen of -1 has no rectangle to look up, so the base is drawn alone.
    if (ValidPanel(s->Chosen)) DrawPanel(*s, s->Chosen, true, s->Slide.Integer());
    return 1;
}

int32_t DrawPaidChoiceConfirm(CTask* task) {
    CPaidChoice* s = Screen(task);
    if (s == nullptr) return 1;
    DrawBase(*s);
    if (ValidPanel(s->Chosen)) DrawPanel(*s, s->Chosen, true, PAID_CHOICE_SLIDE_END);
    const plat::Rect box{0, 0, CONFIRM_W, CONFIRM_H};
    s->ConfirmBox.Draw(ScreenSurface, CONFIRM_X, CONFIRM_Y, &box);
    if (s->Hovered == 0 || s->Hovered == 1) {
        const HitRect& r = PAID_CHOICE_BUTTON_RECTS[s->Hovered];
        // The no button, 1, takes the cell from x 100 to 200 and lands at 234, 160, over the box
        // drawn before.
        const plat::Rect cell{BUTTON_W * s->Hovered, 0, BUTTON_W * (s->Hovered + 1), BUTTON_H};
        s->Highlights.Draw(ScreenSurface, r.left, r.top, &cell);
    }
    return 1;
}

void ExitPaidChoice(CTask* task) {
    CPaidChoice* s = Screen(task);
    if (s == nullptr) return;
    // Ended while it shows (the shut-down): the scene's draw slot comes back
    // whole, so that its own exit runs on its own object.
    if (DrawTask.Object == s) RestoreDrawSlot(s->Below);
    delete s;  // the images and the snapshot go with it
    // With both cleared a second call finds no object and returns.
    task->Object = nullptr;
    task->Exit = nullptr;
}
