/*
 * Plays the victory sequence as a chain of timed routines, with the object's Animation as the one
 * clock that both the steps and the drawing read. Step 1 waits for the banner's drop, step 2 is a
 * pause and step 3 shows a reward; 2 and 3 alternate until the items run out, then RunVictoryWait
 * holds the picture until a click or key. Next switches the scene task and DrawTask together, so a
 * step and its picture stay matched. The draw routines lay the Snapshot down first, which wipes
 * the previous frame's banner and boxes.
 */
#include "screens/victory.h"

#include <algorithm>
#include <memory>

#include "battle/Mouse.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/fixed_tables.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/menudraw.h"
#include "screens/screen.h"
#include "script/background.h"
#include "script/message.h"
#include "sound/players.h"

namespace {

constexpr int BANNER_W = 580, BANNER_H = 80;
constexpr int BANNER_X = 40, BANNER_Y = 120;
constexpr int32_t DROP_MS = 2000, PAUSE_MS = 500, LINE_MS = 1500;
// The clock runs from 0 to 255 over a line, so the money appears about half way through the last
// one, some 0.76 s into its 1.5 s.
constexpr int MONEY_SHOWS_FROM = 129;
constexpr uint32_t MAIN_WINDOW_DC = 1;

CVictoryScreen* Screen(CTask* task) { return static_cast<CVictoryScreen*>(task->Object); }

// A stage outside the table gets NONE, without items or money. NONE is static because a reference
// to it is returned.
const RewardBlock& ShownReward() {
    const int stage = StageState.CurrentStage;
    static const RewardBlock NONE = {{-1, -1, -1}, 0};
    return stage >= 0 && stage < STAGE_ROWS ? STAGE_REWARDS[stage].first : NONE;
}

// Advances the animation; true once it has run out.
bool Advance(CVictoryScreen& s) {
    s.Animation.Advance(FrameClock.Ms);
    return s.Animation.Remaining < 1;
}

void Next(CTask* task, TaskRoutine routine, TaskRoutine draw) {
    task->Routine = routine;
    task->Next = nullptr;
    DrawTask.Routine = draw;
    DrawTask.Next = nullptr;
}

void DrawBanner() { CMouse::BltAt(AllSignalSheet, {0, 0, BANNER_W, BANNER_H}, BANNER_X, BANNER_Y); }

}  // namespace

CVictoryScreen* BuildVictoryScreen() {
    auto s = std::make_unique<CVictoryScreen>();
    if (!s->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return nullptr;
    ScreenSurface.Draw(s->Snapshot, 0, 0, nullptr);
    s->Animation.Start(DROP_MS, 1, BANNER_H);
    const RewardBlock& reward = ShownReward();
    if (GlyphFont20.BindDC(MAIN_WINDOW_DC)) {
        // The first negative id ends the list. If the font cannot be bound, LineCount stays 0 and
        // the screen shows the money alone.
        for (int i = 0; i < VICTORY_LINES && reward.items[i] >= 0; ++i) {
            RenderTextMask(GlyphFont20, ItemName(reward.items[i]), s->Names[s->LineCount]);
            ++s->LineCount;
        }
        GlyphFont20.ReleaseDC();
    }
    s->TopDigit = SplitRewardMoney(reward.money, s->Digits);
    return s.release();
}

// Peels digits off the right and remembers the highest nonzero place: 1250 gives 0, 5, 2, 1 and
// returns 3. A negative amount counts as 0, and digits above the eighth are dropped.
int SplitRewardMoney(int32_t money, uint8_t (&digits)[VICTORY_DIGITS]) {
    int top = 0;
    uint32_t rest = money > 0 ? static_cast<uint32_t>(money) : 0;
    for (int k = 0; k < VICTORY_DIGITS; ++k) {
        digits[k] = static_cast<uint8_t>(rest % 10);
        rest /= 10;
        if (digits[k] != 0) top = k;
    }
    return top;
}

int32_t EnterVictoryScreen(CTask* task) {
    PlaySE(VICTORY_SE);
    StopBgm();
    CVictoryScreen* s = BuildVictoryScreen();
    if (s == nullptr) return 0;
    AdoptScreen(task, s, ExitVictoryScreen);
    Next(task, RunVictoryStep1, DrawVictoryIntro);
    return 1;
}

int32_t RunVictoryStep1(CTask* task) {
    CVictoryScreen& s = *Screen(task);
    if (!Advance(s)) return 1;
    s.Animation.Start(PAUSE_MS, 0, 255);
    Next(task, RunVictoryStep2, DrawVictoryStep1);
    return 1;
}

int32_t RunVictoryStep2(CTask* task) {
    CVictoryScreen& s = *Screen(task);
    if (!Advance(s)) return 1;
    s.Animation.Start(LINE_MS, 0, 255);
    Next(task, RunVictoryStep3, DrawVictoryRewards);
    return 1;
}

// With two items ShownLine goes from 0 to 1 after a pause, then reaches 2; the second block sets
// it back to 1 and replaces the pause just set up with RunVictoryWait. Without items that block
// applies on the first call.
int32_t RunVictoryStep3(CTask* task) {
    CVictoryScreen& s = *Screen(task);
    if (Advance(s)) {
        ++s.ShownLine;
        s.Animation.Start(PAUSE_MS, 0, 255);
        Next(task, RunVictoryStep2, DrawVictoryStep1);
    }
    if (s.ShownLine >= s.LineCount) {
        // A block without items has no line to stay up: the money alone.
        s.ShownLine = std::max(s.LineCount - 1, 0);
        s.Animation.Start(0, 0, 255);
        Next(task, RunVictoryWait, DrawVictoryRewards);
    }
    return 1;
}

int32_t RunVictoryWait(CTask* task) {
    // Control counts while held, so keeping it down passes this screen without a fresh press.
    const bool go = LeftClicked() || KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER) || KeyDown(DIK_LCONTROL) ||
                    KeyDown(DIK_RCONTROL);
    if (!go) return 1;
    // The exit comes first, so the victory object is gone before the battle scene is torn down and
    // made anew.
    RunScreenExit(task);
    BattleResult = RESULT_UNDECIDED;
    BattleRequest = REQUEST_NONE;
    if (BattleUi != nullptr) {
        BattleUi->NoticeKind = 0;
        BattleUi->NoticeTimer = 0;
        BattleUi->StartLevelUpNotice();
    }
    FinishBattle();
    ClearAllUnits();
    DestroyBattleScene();
    CreateBattleScene();
    if (BattleEffects != nullptr) BattleEffects->Clear();
    VictoryFlag = 0;
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    return AwaitTransition(task, FadeBlack(FADE_OUT, PAGE_FADE_MS, &ScreenSurface, nullptr), SceneRoutine);
}

int32_t DrawVictoryIntro(CTask* task) {
    CVictoryScreen* s = Screen(task);
    if (s == nullptr) return 1;
    s->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    const int v = s->Animation.Integer();
    if (v >= BANNER_H) {
        DrawBanner();
        return 1;
    }
    // At v = 30 the banner's bottom 30 rows (50 to 80) land at y = 170. The lower edge stays at
    // 200, which is BANNER_Y + BANNER_H, and at v = 80 the top reaches its resting place of 120.
    if (v > 0) CMouse::BltAt(AllSignalSheet, {0, BANNER_H - v, BANNER_W, BANNER_H}, BANNER_X, 200 - v);
    // The banner's top visible row stretched up to the top of the screen.
    const int row = BANNER_H - std::max(v, 0);
    // At v = 30 row 50 fills the screen from y = 0 to 170, right above the part just drawn. At v =
    // 0 there is no visible row to stretch.
    if (row < BANNER_H && 200 - v > 0)
        CMouse::BltSprite(AllSignalSheet, {0, row, BANNER_W, row + 1}, {BANNER_X, 0, BANNER_X + BANNER_W, 200 - v});
    return 1;
}

int32_t DrawVictoryStep1(CTask* task) {
    CVictoryScreen* s = Screen(task);
    if (s == nullptr) return 1;
    s->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    DrawBanner();
    return 1;
}

int32_t DrawVictoryRewards(CTask* task) {
    CVictoryScreen* s = Screen(task);
    if (s == nullptr) return 1;
    s->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    DrawBanner();
    if (s->LineCount > 0) {
        const int line = std::clamp(s->ShownLine, 0, s->LineCount - 1);
        CMouse::BltAt(MsgBoxSheet, {0, 71, 224, 141}, 208, 220);
        const CAlphaMask& name = s->Names[line];
        DrawMaskRecord(ScreenSurface, name, 320 - static_cast<int>(name.Width) / 2, 257, WHITE_TEXT, 255);
    }
    const bool lastLine = s->LineCount == 0 || s->ShownLine >= s->LineCount - 1;
    if (lastLine && s->Animation.Integer() >= MONEY_SHOWS_FROM) {
        CMouse::BltAt(MsgBoxSheet, {0, 141, 224, 187}, 208, 307);
        // Digits go right to left, ten pixels apart: in 1250 the 0 stands at x = 282 and the 1 at
        // 252.
        for (int k = 0; k <= s->TopDigit && k < VICTORY_DIGITS; ++k) {
            const int d = s->Digits[k];
            CMouse::BltAt(MsgBoxSheet, {119 + 10 * d, 187, 129 + 10 * d, 199}, 282 - 10 * k, 323);
        }
    }
    return 1;
}

void ExitVictoryScreen(CTask* task) {
    CVictoryScreen* s = Screen(task);
    if (s == nullptr) return;
    if (DrawTask.Object == s) DrawTask.Object = nullptr;
    delete s;
    task->Object = nullptr;
    task->Exit = nullptr;
}
