// The screens after and between battles, started straight from a test: the
// program up on the demo data set, the logo skipped (its sound sets loaded
// here), SceneTask given to the screen's entry.
#pragma once

#include "screens/screens_fixture.h"

#include "battle/party.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "shell/window.h"
#include "sound/players.h"

class MenuScreensTest : public ScreensTest {
protected:
    void StartWith(TaskRoutine routine) {
        Start();
        for (int32_t set : {SE_CURSOR, SE_DECIDE, SE_REFUSE, 65}) ASSERT_EQ(LoadBattleSE(set), 1);
        ForgetSounds();
        SceneTask.Routine = routine;
        SceneTask.Next = nullptr;
        DrawTask.Routine = nullptr;
    }
    // A new game's party; members 1 to `available` there, member 1 in the
    // party, the stage's quest in force.
    static void PrepareParty(int stage, int available = 6) {
        InitParty();
        StageState.Reset(0);
        StageState.CurrentStage = static_cast<uint16_t>(stage);
        for (int id = 2; id <= available; ++id) StageState.SetMemberState(id, MEMBER_AVAILABLE);
    }
    static int Cx(const HitRect& r) { return (r.left + r.right) / 2; }
    static int Cy(const HitRect& r) { return (r.top + r.bottom) / 2; }
    void ClickOn(const HitRect& r) { Click(Cx(r), Cy(r)); }
    void RightClick() {
        headless::SetMouseButtons(plat::MOUSE_RIGHT);
        Frame();
        headless::SetMouseButtons(0);
        Frame();
    }
    // Frames for about `ms` of the virtual clock.
    void RunFor(int ms) {
        for (int i = 0; i < ms / 16 + 1; ++i) Frame();
    }
    void TearDown() override {
        if (MainWindowAlive()) CloseMainWindow();
        ScreensTest::TearDown();
    }
};
