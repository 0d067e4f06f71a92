// The paid choice over the scene: the panel's slide, the confirmation, the
// price and the money shown.
#include "screens/menus_fixture.h"

#include "game/scriptmode.h"
#include "screens/paidchoice.h"
#include "screens/screen.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Drives the paid choice from its entry to its answer. The scene is only a stub whose address the
// screen must hand back to SceneTask; the fixture opens the screen over it with a given purse. A
// panel click leads, at once or after a slide, to a confirmation, whose yes takes the price and
// whose no returns to the panels. The answer lands in Variables[VAR_RESULT] and the cost in
// PartyMoney, and one test skips the tasks and compares the drawn money strips byte by byte.
int32_t Scene(CTask*) { return 1; }

class PaidChoiceTest : public MenuScreensTest {
protected:
    void Enter(int32_t money = 20000) {
        StartWith(EnterPaidChoice);
        Open(money);
    }
    // Again, from the scene.
    void Open(int32_t money) {
        SceneTask.Routine = EnterPaidChoice;
        PartyMoney = money;
        SceneRoutine = Scene;
        // Neither a cancel (0) nor a panel (its index + 1), so an answer that was never written
        // shows up.
        StageState.Variables[VAR_RESULT] = -1;
        MoveMouse(5, 5);
        ASSERT_GT(RunUntilRoutine(RunPaidChoice), 0);
    }
    CPaidChoice* Choice() { return static_cast<CPaidChoice*>(SceneTask.Object); }
    void ToConfirmation(int panel) {
        ClickOn(PAID_CHOICE_PANEL_RECTS[panel]);
        // The panel at the edge is asked about within the click's own frames; the wait is only for
        // one that slides.
        if (SceneTask.Routine != RunPaidChoiceConfirm) {
            ASSERT_GT(RunUntilRoutine(RunPaidChoiceConfirm, 40), 0);
        }
    }
};

// Copies whole rows, pitch times height, while the surface is locked, as the pointer is not to be
// used after Unlock. A failed lock gives an empty vector.
std::vector<uint8_t> Pixels(CDDS7& surface) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (!surface.Lock(&bits, &pitch, nullptr)) return {};
    std::vector<uint8_t> out(bits, bits + size_t(pitch) * surface.Height);
    surface.Unlock();
    return out;
}

TEST_F(PaidChoiceTest, APanelAlreadyAtTheEdgeAsksAtOnceAnotherSlidesFor200Ms) {
    Enter();
    ForgetSounds();
    ClickOn(PAID_CHOICE_PANEL_RECTS[2]);
    EXPECT_EQ(SceneTask.Routine, RunPaidChoiceConfirm) << "the frame after the click";
    EXPECT_EQ(DrawTask.Routine, DrawPaidChoiceConfirm);
    EXPECT_EQ(Sounds(), std::vector<std::string>({"cursor", "decide"}));
    // No: the three panels again, nothing chosen.
    ForgetSounds();
    ClickOn(PAID_CHOICE_BUTTON_RECTS[1]);
    EXPECT_EQ(SceneTask.Routine, RunPaidChoice);
    EXPECT_EQ(DrawTask.Routine, DrawPaidChoice);
    EXPECT_EQ(Choice()->Chosen, -1);
    EXPECT_EQ(PartyMoney, 20000);
    // The "no" button lies over panel 1: being over it is a new hover.
    EXPECT_EQ(Sounds(), std::vector<std::string>({"cursor", "decide", "cursor"}));
    EXPECT_EQ(Choice()->Hovered, 1);

    ClickOn(PAID_CHOICE_PANEL_RECTS[0]);
    ASSERT_EQ(SceneTask.Routine, RunPaidChoiceSlide);
    const int frames = RunUntilRoutine(RunPaidChoiceConfirm, 40);
    // 200 ms is 12.5 frames of 16 ms, so 11 to 14 frames pass.
    EXPECT_NEAR(frames * 16, 200, 2 * 16);
    EXPECT_EQ(Choice()->Slide.Integer(), PAID_CHOICE_SLIDE_END);
}

TEST_F(PaidChoiceTest, YesCostsThePriceEvenIntoDebtAndAnswersThePanel) {
    Enter(6000);
    ToConfirmation(1);
    RightClick();
    EXPECT_EQ(SceneTask.Routine, RunPaidChoiceConfirm) << "a right click does nothing here";
    ClickOn(PAID_CHOICE_BUTTON_RECTS[0]);
    EXPECT_EQ(SceneTask.Routine, Scene);
    EXPECT_EQ(StageState.Variables[VAR_RESULT], 2);
    EXPECT_EQ(PartyMoney, 6000 - PAID_CHOICE_PRICE);
    EXPECT_EQ(SceneTask.Object, nullptr);
    EXPECT_EQ(DrawTask.Routine, nullptr) << "the scene's draw routine back";

    // Taking the price from here would pass below INT_MIN, so the purse has to stop there.
    Open(INT_MIN + 5);
    ToConfirmation(0);
    ClickOn(PAID_CHOICE_BUTTON_RECTS[0]);
    EXPECT_EQ(PartyMoney, INT_MIN) << "no wrap-around";
}

// Both buttons go down in one frame over panel 0; the cancel wins, with answer 0 and the purse
// untouched.
TEST_F(PaidChoiceTest, ARightClickCancelsEvenInTheFrameOfAChoice) {
    Enter();
    MoveMouse(Cx(PAID_CHOICE_PANEL_RECTS[0]), Cy(PAID_CHOICE_PANEL_RECTS[0]));
    headless::SetMouseButtons(plat::MOUSE_LEFT | plat::MOUSE_RIGHT);
    Frame();
    headless::SetMouseButtons(0);
    Frame();
    EXPECT_EQ(SceneTask.Routine, Scene);
    EXPECT_EQ(StageState.Variables[VAR_RESULT], 0);
    EXPECT_EQ(PartyMoney, 20000);
}

// The strip shows at most seven nines, and a purse in debt as an empty one.
TEST_F(PaidChoiceTest, TheMoneyShownIsCappedAndNeverBelowZero) {
    struct Case {
        int32_t money;
        int32_t kept;   // PartyMoney once the screen is built
        int32_t shown;  // the value whose picture the strip holds
    };
    // Only the upper cap is written back to PartyMoney; a debt stays in the purse and is hidden in
    // the picture alone.
    const Case cases[] = {
        {12345678, PAID_CHOICE_MONEY_MAX, PAID_CHOICE_MONEY_MAX},
        {PAID_CHOICE_MONEY_MAX, PAID_CHOICE_MONEY_MAX, PAID_CHOICE_MONEY_MAX},
        {-4000, -4000, 0},
        {INT_MIN, INT_MIN, 0},
    };
    Start();
    auto strip = [](int32_t money) {
        PartyMoney = money;
        CPaidChoice* s = BuildPaidChoice();
        if (!s) return std::vector<uint8_t>{};
        std::vector<uint8_t> pixels = Pixels(s->Strips);
        delete s;
        return pixels;
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> shown = strip(c.money);
        EXPECT_EQ(PartyMoney, c.kept) << c.money;
        // Two failed builds would compare equal, both being empty.
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown, strip(c.shown)) << c.money;
    }
    EXPECT_NE(strip(0), strip(1)) << "the digits are drawn";
}

}  // namespace
