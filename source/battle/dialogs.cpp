// The windows the system column opens over the battle map: the retry and
// quit confirmations, the skip-battle dialog and the settings window. Each
// draws itself every frame and takes its own input.
#include "battle/Mouse.h"
#include "battle/settingspanel.h"
#include "battle/state.h"
#include "battle/uiinput.h"
#include "graphics/resident.h"
#include "shell/systemdata.h"
#include "sound/players.h"

namespace {

constexpr plat::Rect DIALOG_PANEL{1, 0, 187, 88};
constexpr int DIALOG_X = 227, DIALOG_Y = 196;

// The yes and no buttons of the retry and quit confirmations.
constexpr HitRect CONFIRM_BUTTONS[2] = {{280, 247, 330, 263}, {349, 247, 399, 263}};

enum : int { ANSWER_NONE = -1, ANSWER_YES = 0, ANSWER_NO = 1, ANSWER_BACK = 2 };

// A confirmation: its panel, the lit button under the cursor with the cursor
// sound once per change, and the answer.
int RunConfirm(CSpriteSheet& sheet, int x, int y, bool spaceAnswers) {
    CMouse::BltAt(sheet, DIALOG_PANEL, DIALOG_X, DIALOG_Y);
    if (BackOut()) return ANSWER_BACK;
    const int b = HitTestRects(CONFIRM_BUTTONS, 2, x, y);
    if (b < 0) {
        PanelStatics.DialogHover = 0;
        return ANSWER_NONE;
    }
    HoverSound(PanelStatics.DialogHover, b + 1);
    CMouse::BltAt(sheet, {187, 16 * b, 237, 16 * b + 16}, 280 + 70 * b, 247, false);
    if (!LeftClicked() && !(spaceAnswers && SpacePressed())) return ANSWER_NONE;
    Services().PlaySe(SE_DECIDE);
    return b;
}

}  // namespace

void CMouse::UpdateRetryConfirm() {
    const int answer = RunConfirm(RestartSheet, CursorX, CursorY, true);
    if (answer == ANSWER_NONE) return;
    State = UI_MAP;
    if (answer == ANSWER_YES) BattleRequest = REQUEST_RETRY;
}

void CMouse::UpdateQuitConfirm() {
    const int answer = RunConfirm(QuitSheet, CursorX, CursorY, false);
    // Yes keeps the window up until the stage routine fades to the title.
    if (answer == ANSWER_YES) BattleRequest = REQUEST_TITLE;
    else if (answer != ANSWER_NONE) State = UI_MAP;
}

int CMouse::HitTestYesNo(int x, int y) {
    static constexpr HitRect BUTTONS[2] = {{280, 247, 329, 262}, {350, 247, 399, 262}};
    return HitTestRects(BUTTONS, 2, x, y) + 1;
}

void CMouse::UpdateSkipBattleDialog() {
    if (SkipDialogSheet) BltAt(*SkipDialogSheet, DIALOG_PANEL, DIALOG_X, DIALOG_Y);
    const int button = HitTestYesNo(CursorX, CursorY);
    if (button != 0 && SkipDialogSheet) {
        const int left = button == 1 ? 0 : 50;
        BltAt(*SkipDialogSheet, {left, 88, left + 50, 104}, button == 1 ? 280 : 350, 247);
    }
    if (BackOut()) {
        State = UI_MAP;
        return;
    }
    if (button == 0 || !LeftClicked()) return;
    State = UI_MAP;
    if (button == 1) ForcedVictoryRequest = 1;
}

void CMouse::UpdateConfig() {
    if (BackOut()) {
        SeEnabled = SystemData.SeVolume != VOLUME_OFF ? 1 : 0;
        State = UI_MAP;
        return;
    }
    // The window's own sounds play even while effects are off.
    SeEnabled = 1;
    DrawSettingsPanel();
    const int control = HitTestSettings(CursorX, CursorY);
    HoverSound(PanelStatics.DialogHover, control + 1);

    int dragging = 0;
    if (MouseLeft && IsSettingsSlider(control)) {
        DragSettingsSlider(control, CursorX);
        if (control == SETTING_SE) dragging = 1;
    }
    // The level is heard when a drag over the effects slider starts and ends.
    if (dragging != SeDragging) {
        Services().PlaySe(SE_DECIDE);
        SeDragging = dragging;
    }
    if (LeftClicked() && control >= SETTING_FAST_SCROLL && control <= SETTING_SYSTEM_MEMORY) {
        Services().PlaySe(SE_DECIDE);
        ClickSettingsOption(control);
    }
}
