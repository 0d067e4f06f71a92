// The save/load screen, the automatic save and the start-over save, run
// through the real frame loop on the demo data set.
#include "shell/program.h"

#include "app/startup.h"
#include "battle/party.h"
#include "builders/demo_data.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "graphics/transition.h"
#include "save/autosave.h"
#include "save/save-load.h"
#include "save/saveloadscreen.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"
#include "sound/soundtables.h"
#include "support/harness.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

int32_t CallerRoutine(CTask*) { return 1; }
int32_t CallerNext(CTask*) { return 1; }
int32_t CallerDraw(CTask*) { return 1; }
int32_t WindowRoutine(CTask*) { return 1; }
// Count how often the covered caller was ended: 0 after a cancel, 1 each after a load or a
// shutdown. SetUp resets them because they outlive a test.
int callerExits = 0, drawExits = 0;
void CallerExit(CTask* task) {
    ++callerExits;
    // Clearing Object and Exit keeps the same exit from being run a second time through the task.
    task->Object = nullptr;
    task->Exit = nullptr;
}
void DrawExit(CTask* task) {
    ++drawExits;
    task->Object = nullptr;
    task->Exit = nullptr;
}
// Their values are never used; the tests compare the addresses to see that the tasks get their own
// objects back.
int callerObject = 0, drawObject = 0;

std::string Utf8(const char* sjis) { return plat::SjisToUtf8(sjis); }

class SaveScreenTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::string error;
        // The demo data must be on disk before StartUp runs.
        ASSERT_TRUE(builders::WriteDemoData(folder_, &error)) << error;
        ASSERT_EQ(StartUp(), 1);
        // The logo screen would load the menu sounds; it is skipped here.
        for (int32_t set : MENU_SETS) ASSERT_EQ(LoadBattleSE(set), 1);
        // Taken after the sounds are loaded, so Frame reports just the changes that come later.
        for (int i = 0; i < 3; ++i) lastNext_[i] = BattleSeVoices[MENU_SETS[i]].Next;
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        CurrentScriptNo = 10;
        ScriptMode = SCRIPT_MODE_RUN;
        ScreenCovered = 0;
        callerExits = drawExits = 0;
        // What the screen covers: a caller with its own routines and exits.
        SceneTask.Routine = CallerRoutine;
        // Without a Next, a finished save returns to Routine. Tests that want to tell the two ways
        // apart set CallerNext themselves.
        SceneTask.Next = nullptr;
        SceneTask.Exit = CallerExit;
        SceneTask.Object = &callerObject;
        DrawTask.Routine = CallerDraw;
        DrawTask.Exit = DrawExit;
        DrawTask.Object = &drawObject;
        WindowTask.Routine = WindowRoutine;
        Frame();
    }
    void TearDown() override {
        // Faults go first so that none of them strikes while the window closes. The window is
        // closed only if it is still there, since a test may have closed it already.
        plat::ClearFaults();
        if (MainWindowAlive()) CloseMainWindow();
        StageState = CStageState{};
        SaveHeader = CSaveHeader{};
        HeadlessTest::TearDown();
    }

    // Runs one pass of the real loop, then finds out which menu sounds started: playing a sound
    // moves its set's Next voice, so a changed Next counts as one play. A set adds at most one
    // name per frame, and names from the same frame come in MENU_SETS order, not in the order
    // played.
    bool Frame() {
        const bool going = PumpOnce();
        for (int i = 0; i < 3; ++i) {
            const uint32_t next = BattleSeVoices[MENU_SETS[i]].Next;
            if (next != lastNext_[i]) sounds_.push_back(MENU_SOUND_NAMES[i]);
            lastNext_[i] = next;
        }
        return going;
    }
    void MoveMouse(int x, int y) {
        headless::PushEvent({plat::EventKind::MouseMove, x, y});
        Frame();
    }
    // Takes two frames, one with the button down and one with it up. Without the second, the next
    // Click would look like a button still held and not like a new press.
    void Click(int x, int y, uint32_t button = plat::MOUSE_LEFT) {
        headless::PushEvent({plat::EventKind::MouseMove, x, y});
        headless::SetMouseButtons(button);
        Frame();
        headless::SetMouseButtons(0);
        Frame();
    }
    void ClickButton(int button) { Click(SAVE_LIST_RECTS[button].left + 20, SAVE_LIST_RECTS[button].top + 10); }
    // Takes a row on the screen, not a slot: with the list's top at 5, row 2 is slot 7.
    void ClickRow(int row) { ClickButton(SAVE_BUTTON_FIRST_ROW + row); }
    void Confirm(int answer) { Click(SAVE_CONFIRM_RECTS[answer].left + 10, SAVE_CONFIRM_RECTS[answer].top + 5); }

    // The frame lets the new routines run once before the test acts. Sounds from opening are
    // dropped, so sounds_ starts empty for the test's own input.
    void Open(bool save) {
        ASSERT_EQ(save ? OpenSaveMenu(&SceneTask) : OpenLoadMenu(&SceneTask), 1);
        Frame();
        sounds_.clear();
    }
    // Exit serves as the type check before the cast: Object is a CSaveLoad only while the screen's
    // own exit is installed. Returns null once the screen has closed.
    CSaveLoad* Screen() const {
        return SceneTask.Exit == ExitSaveLoad ? static_cast<CSaveLoad*>(SceneTask.Object) : nullptr;
    }

    // A save in `slot` with the caption and the battle turn given.
    void SaveSlot(int slot, const char* caption, uint32_t turn = 0) {
        // Cuts a caption that is too long and still ends it with a zero.
        std::snprintf(SaveHeader.Caption, sizeof SaveHeader.Caption, "%s", caption);
        // Appears as St.03 in the list rows.
        SaveHeader.Stage = 3;
        ASSERT_EQ(SaveData(slot), 1);
        // The turn is patched into the finished file, so the running header keeps its own value.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadFileBytes(SaveSlotPath(slot).c_str(), bytes));
        PutU32(bytes, 624 + SHR_BATTLE_TURN, turn);  // the turn as a battle would stamp it
        ASSERT_TRUE(WriteFileReplace(SaveSlotPath(slot).c_str(), bytes));
    }
    // Takes names and contents of the whole folder, so comparing two results also reveals a
    // leftover temporary file. A missing folder gives an empty map; iterating over it would throw.
    static std::map<std::string, std::vector<uint8_t>> SaveFolder() {
        std::map<std::string, std::vector<uint8_t>> files;
        if (!std::filesystem::exists("SaveData")) return files;
        for (const auto& entry : std::filesystem::directory_iterator("SaveData")) {
            std::vector<uint8_t> bytes;
            ReadFileBytes(("SaveData\\" + entry.path().filename().string()).c_str(), bytes);
            files[entry.path().filename().string()] = bytes;
        }
        return files;
    }

    // 0x00RRGGBB of a pixel of the last presented frame.
    static uint32_t Pixel(int x, int y) {
        const headless::Frame& frame = headless::LastFrame();
        // A pixel takes 4 bytes, stored blue, green, red, and pitch is the length of a row in
        // bytes. The bytes F7 B9 82 thus come back as 0x82B9F7.
        const uint8_t* p = &frame.pixels[size_t(y) * frame.pitch + size_t(x) * 4];
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }

    // This array, MENU_SOUND_NAMES and lastNext_ share one index, so they must keep the same order
    // and length.
    static constexpr int32_t MENU_SETS[3] = {SE_CURSOR, SE_DECIDE, SE_REFUSE};
    static constexpr const char* MENU_SOUND_NAMES[3] = {"cursor", "decide", "refuse"};
    uint32_t lastNext_[3] = {};
    std::vector<std::string> sounds_;
};

using SoundList = std::vector<std::string>;

TEST(SaveRowText, BattleTurnsEmptyAndUnusableSlots) {
    CSaveHeader header;
    std::strcpy(header.Caption, "Harbour");
    header.Stage = 4;
    const uint32_t time[6] = {2024, 3, 9, 7, 5, 0};
    std::memcpy(header.SaveTime, time, sizeof time);
    // The caption is padded to 24 bytes so that the turn column lines up: "Harbour" has 7, so 17
    // blanks follow.
    const std::string line = "08: St.04  Harbour" + std::string(24 - 7, ' ');
    struct Case {
        uint32_t turn;
        std::string title;
    };
    // Turn 0 means no battle and adds nothing. Turns 1 to 3 have endings of their own, and the
    // rest take "th". Just the last two digits are shown, so 123 reads 23 and 100 reads 0.
    const Case cases[] = {
        {0, line},
        {1, line + "  1st "},
        {2, line + "  2nd "},
        {3, line + "  3rd "},
        {4, line + "  4 th"},
        {23, line + "  23th"},
        {123, line + "  23th"},
        {100, line + "  0 th"},
    };
    char title[SAVE_ROW_TEXT_BYTES], date[SAVE_ROW_TEXT_BYTES];
    for (const Case& c : cases) {
        header.BattleTurn = c.turn;
        FormatSaveRow(8, 0, header, title, date);
        EXPECT_EQ(std::string(title), c.title) << "turn " << c.turn;
        // Month and day are padded with blanks, the time with zeros: 3 becomes " 3" and 7 becomes
        // "07".
        EXPECT_STREQ(date, "2024/ 3/ 9  07:05:00");
    }
    // The second argument is a ProbeSaveSlot result. With -1 or -2 the header is ignored, though
    // it still holds a caption and a date here.
    FormatSaveRow(12, -1, header, title, date);
    EXPECT_EQ(Utf8(title), "12: St.--  ＊＊＊＊＊＊＊＊＊＊＊＊  --th");
    EXPECT_STREQ(date, "----/--/--  --:--:--");
    FormatSaveRow(51, -2, header, title, date);
    EXPECT_EQ(Utf8(title), "51: このセーブデータは利用できません");
    EXPECT_STREQ(date, "----/--/--  --:--:--");
}

TEST_F(SaveScreenTest, OpensOverTheCallerAndACancelGivesEverythingBack) {
    // Set so that a cancel which wrongly went on to Next would be noticed.
    SceneTask.Next = CallerNext;
    Open(false);
    CSaveLoad* s = Screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    EXPECT_EQ(DrawTask.Routine, SaveLoadDraw);
    EXPECT_EQ(DrawTask.Object, s);
    EXPECT_EQ(DrawTask.Exit, nullptr) << "DrawTask's exit waits in the object";
    EXPECT_EQ(WindowTask.Routine, nullptr);
    EXPECT_EQ(s->Mode, SAVE_MODE_LOAD);
    // -1 stands for no button under the mouse.
    EXPECT_EQ(s->Hovered, -1);

    Click(320, 450, plat::MOUSE_RIGHT);
    EXPECT_EQ(SceneTask.Routine, CallerRoutine) << "a cancel goes back to the caller's own routine";
    // Next is cleared even though the cancel did not follow it.
    EXPECT_EQ(SceneTask.Next, nullptr);
    EXPECT_EQ(SceneTask.Exit, CallerExit);
    EXPECT_EQ(SceneTask.Object, &callerObject);
    EXPECT_EQ(DrawTask.Routine, CallerDraw);
    EXPECT_EQ(DrawTask.Exit, DrawExit);
    EXPECT_EQ(DrawTask.Object, &drawObject);
    EXPECT_EQ(WindowTask.Routine, WindowRoutine);
    // Covering a caller is not ending it, so a cancel must run neither exit.
    EXPECT_EQ(callerExits + drawExits, 0);
}

TEST_F(SaveScreenTest, TopRow48WrapsThroughTheFirstSlots) {
    SaveSlot(0, "first");
    SaveSlot(48, "forty-nine");
    // The list is a ring of slots 0 to 49, so from 48 the rows run 48, 49, 0, 1, 2. The automatic
    // slot 50 is not part of it and has its own button.
    SystemData.SaveListTop = 48;
    Open(false);
    CSaveLoad* s = Screen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Top, 48);
    int shown[SAVE_LIST_ROWS];
    for (int row = 0; row < SAVE_LIST_ROWS; ++row) shown[row] = SaveListSlot(s->Top, row);
    EXPECT_EQ(std::vector<int>(shown, shown + 5), (std::vector<int>{48, 49, 0, 1, 2}));
    // TitleLines is indexed by slot, not by row, so scrolling does not change which entry belongs
    // to a file.
    EXPECT_EQ(std::string(s->TitleLines[48]).substr(0, 16), "49: St.03  forty");
    EXPECT_EQ(std::string(s->TitleLines[0]).substr(0, 16), "01: St.03  first");
    // Row 3 is slot 0 (file 001).
    ClickRow(2);
    EXPECT_EQ(s->Chosen, 0);
    EXPECT_EQ(SceneTask.Routine, SaveLoadConfirmInput);
    EXPECT_EQ(DrawTask.Routine, SaveLoadDrawConfirm);
    // Scrolling down twice from 48 comes round to 0.
    Click(320, 450, plat::MOUSE_RIGHT);
    // The first step down goes from 48 to 49, the second wraps to 0, and the step up afterwards
    // wraps back to 49.
    ClickButton(SAVE_BUTTON_DOWN);
    Frame();
    ClickButton(SAVE_BUTTON_DOWN);
    Frame();
    EXPECT_EQ(s->Top, 0);
    ClickButton(SAVE_BUTTON_UP);
    Frame();
    EXPECT_EQ(s->Top, 49);
}

TEST_F(SaveScreenTest, EmptyRowsAreRefusedSilentlyInLoadModeAndOfferedInSaveMode) {
    Open(false);
    // Rectangle 2 is the row that ClickRow(1) presses. Hovering there first uses up the cursor
    // sound, so whatever is heard after the clear comes from the click.
    MoveMouse(SAVE_LIST_RECTS[2].left + 20, SAVE_LIST_RECTS[2].top + 10);
    sounds_.clear();
    ClickRow(1);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    EXPECT_EQ(Screen()->Chosen, -1);
    EXPECT_TRUE(sounds_.empty()) << "no sound for a refused row";
    Click(320, 450, plat::MOUSE_RIGHT);

    Open(true);
    MoveMouse(SAVE_LIST_RECTS[2].left + 20, SAVE_LIST_RECTS[2].top + 10);
    sounds_.clear();
    ClickRow(1);
    EXPECT_EQ(SceneTask.Routine, SaveLoadConfirmInput);
    EXPECT_EQ(sounds_, SoundList{"decide"});
    // No, then a right click, each back to the list.
    Confirm(SAVE_CONFIRM_NO);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    EXPECT_EQ(DrawTask.Routine, SaveLoadDraw);
    ClickRow(1);
    Click(320, 450, plat::MOUSE_RIGHT);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    // Slot 1 is file 002. Neither way of declining may have written it.
    EXPECT_FALSE(std::filesystem::exists("SaveData/Palisan002.bin"));
}

TEST_F(SaveScreenTest, TheAutomaticSaveRowCanOnlyBeLoaded) {
    // Fills the automatic slot first, so the refusal in save mode is due to the mode and not to an
    // empty row.
    ASSERT_EQ(AutoSave(), 1);
    Open(true);
    ClickButton(SAVE_BUTTON_AUTO);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput) << "slot 50 is written by the automatic save alone";
    Click(320, 450, plat::MOUSE_RIGHT);
    Open(false);
    ClickButton(SAVE_BUTTON_AUTO);
    EXPECT_EQ(SceneTask.Routine, SaveLoadConfirmInput);
    EXPECT_EQ(Screen()->Chosen, AUTO_SAVE_SLOT);
}

TEST_F(SaveScreenTest, SavingSlot7KeepsTheTopRowAndTheIndicatorLoadingSlot50ChangesNeither) {
    // With the top at 5, row 2 is slot 7, which is written as file 008.
    SystemData.SaveListTop = 5;
    SystemData.LastSaveSlot = -1;
    SceneTask.Next = CallerNext;
    Open(true);
    ClickRow(2);
    ASSERT_EQ(Screen()->Chosen, 7);
    Confirm(SAVE_CONFIRM_YES);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Palisan008.bin"));
    EXPECT_EQ(SystemData.SaveListTop, 5);
    EXPECT_EQ(SystemData.LastSaveSlot, 7);
    EXPECT_EQ(SceneTask.Routine, CallerNext) << "after a save the caller goes on with its next routine";
    // The exits come back along with the new routine, so the caller can still be ended properly
    // later.
    EXPECT_EQ(SceneTask.Exit, CallerExit);
    EXPECT_EQ(DrawTask.Routine, CallerDraw);

    SystemData.SaveListTop = 5;
    Open(true);
    EXPECT_EQ(Screen()->Top, 5);
    Frame();
    // The indicator stands left of row 3, in its colour.
    const HitRect& row = SAVE_LIST_RECTS[3];
    // Slot 7 with the top at 5 is row 2, and the row buttons start at rectangle 1, hence rectangle
    // 3. The point lies 8 pixels left of it; the same point beside the row above must have another
    // colour.
    EXPECT_EQ(Pixel(row.left - 8, row.top + 12), 0x82B9F7u);
    EXPECT_NE(Pixel(SAVE_LIST_RECTS[2].left - 8, SAVE_LIST_RECTS[2].top + 12), 0x82B9F7u);
    Click(320, 450, plat::MOUSE_RIGHT);

    ASSERT_EQ(AutoSave(), 1);
    SystemData.SaveListTop = 12;
    // Neither value matches the automatic slot, so a load that recorded slot 50 as the last one
    // used would be seen.
    SystemData.LastSaveSlot = 3;
    Open(false);
    ClickButton(SAVE_BUTTON_AUTO);
    Confirm(SAVE_CONFIRM_YES);
    EXPECT_EQ(SystemData.SaveListTop, 12);
    EXPECT_EQ(SystemData.LastSaveSlot, 3);
    EXPECT_EQ(PendingLoadSlot, AUTO_SAVE_SLOT);
}

TEST_F(SaveScreenTest, ALoadTearsTheCallerDownAndFadesIntoTheContinuation) {
    // Slot 2 shows in row 2 because the list starts at slot 0 here.
    SaveSlot(2, "to load");
    Open(false);
    ClickRow(2);
    Confirm(SAVE_CONFIRM_YES);
    EXPECT_EQ(callerExits, 1);
    EXPECT_EQ(drawExits, 1);
    // The scene task first waits for the fade, then moves on to Next, the routine that continues
    // the loaded game.
    EXPECT_EQ(SceneTask.Routine, WaitTransitionTask);
    EXPECT_EQ(SceneTask.Next, SaveScreenExitRoutines.ContinueGame);
    // The check above would also pass if both pointers were null.
    EXPECT_NE(SceneTask.Next, nullptr);
    // Unlike after a cancel, the window routine is not put back, as the caller it belonged to is
    // gone.
    EXPECT_EQ(WindowTask.Routine, nullptr);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_TO_SCENE);
    EXPECT_EQ(PendingLoadSlot, 2);
    // An ordinary slot becomes the last one used when loaded, which the automatic slot does not.
    EXPECT_EQ(SystemData.LastSaveSlot, 2);
}

TEST_F(SaveScreenTest, ASlotDamagedSinceTheListWasReadIsRefusedOnTheScreen) {
    SaveSlot(1, "soon gone");
    Open(false);
    ClickRow(1);
    ASSERT_EQ(SceneTask.Routine, SaveLoadConfirmInput);
    // The file is spoiled after the list was read and the row accepted, so it is the load itself
    // that must find the damage.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(SaveSlotPath(1).c_str(), bytes));
    bytes[3] = 'X';
    ASSERT_TRUE(WriteFileReplace(SaveSlotPath(1).c_str(), bytes));
    const size_t boxes = headless::Boxes().size();
    Confirm(SAVE_CONFIRM_YES);
    ASSERT_EQ(headless::Boxes().size(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "データファイル 2 が壊れています。");
    EXPECT_TRUE(MainWindowAlive());
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput) << "back on the list";
    EXPECT_EQ(callerExits, 0);
    // After the failed load the row counts as unusable, so this click no longer reaches the
    // question.
    ClickRow(1);
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput) << "the row is refused now";
}

TEST_F(SaveScreenTest, ASaveIntoAReadOnlyFolderShowsItsFailureAndLeavesEveryFile) {
    SaveSlot(0, "kept");
    SaveSlot(3, "kept too");
    // Taken before the faults are set, as the state to which the folder must still be equal
    // afterwards.
    const auto before = SaveFolder();
    // Together these block opening the temporary file, opening the slot itself and the rename, so
    // no way of writing the save is left.
    plat::InjectFileFault(".tmp", "w");
    plat::InjectFileFault(".bin", "w");
    plat::InjectFileFault(".bin", "rename");
    Open(true);
    ClickRow(0);
    const size_t boxes = headless::Boxes().size();
    Confirm(SAVE_CONFIRM_YES);
    ASSERT_EQ(headless::Boxes().size(), boxes + 1);
    EXPECT_EQ(headless::BoxTextUtf8(boxes), "データファイル 1 を保存できませんでした。");
    EXPECT_EQ(headless::Boxes().back().type, MB_EXCLAMATION);
    EXPECT_TRUE(MainWindowAlive()) << "a failed save no longer ends the program";
    EXPECT_EQ(SceneTask.Routine, SaveLoadInput);
    EXPECT_EQ(DrawTask.Routine, SaveLoadDraw);
    // The failed choice is forgotten, so the list starts afresh for the next click.
    EXPECT_EQ(Screen()->Chosen, -1);
    // Recorded for a successful save alone; a failure must not move the indicator.
    EXPECT_EQ(SystemData.LastSaveSlot, -1);
    EXPECT_EQ(SaveFolder(), before);
    plat::ClearFaults();
    plat::OverrideProgramFolder(folder_);
    ClickRow(3);
    Confirm(SAVE_CONFIRM_YES);
    // No Next was set, so the finished save returns to the caller's own routine.
    EXPECT_EQ(SceneTask.Routine, CallerRoutine) << "another try succeeds";
}

TEST_F(SaveScreenTest, ShuttingDownWhileOpenEndsTheCoveredScreenToo) {
    Open(false);
    // While the screen is open, DrawTask's own Exit is null and the caller's exits wait in the
    // screen's object. Closing the window must run them from there, once each.
    CloseMainWindow();
    EXPECT_EQ(callerExits, 1);
    EXPECT_EQ(drawExits, 1);
}

TEST_F(SaveScreenTest, AutoSaveWritesFile051AndLeavesTheListAlone) {
    SystemData.SaveListTop = 9;
    SystemData.LastSaveSlot = 4;
    ASSERT_EQ(AutoSave(), 1);
    EXPECT_TRUE(std::filesystem::exists("SaveData/Palisan051.bin"));
    EXPECT_EQ(SystemData.SaveListTop, 9);
    EXPECT_EQ(SystemData.LastSaveSlot, 4);
    // Exactly one file, so no temporary file is left beside it.
    EXPECT_EQ(SaveFolder().size(), 1u);
}

TEST_F(SaveScreenTest, StartOverSaveOffersTheOpeningWithTheMoneyAndAFreshParty) {
    InitParty();
    // The party, items, flags, battle turn and script number get values that must not reach the
    // start-over save; the money is the one that must.
    PartyRecords[0].Lv = 40;
    EquipmentSlots[0][5] = 150;
    ConsumableCounts[3] = 9;
    PartyMoney = 123456;
    StageState.SetStageFlag(4, STAGE_DONE);
    StageState.SetStageFlag(6, STAGE_CLOSED);
    SaveHeader.BattleTurn = 5;
    // An ordinary save would stamp 37 as its Scenario; this one has to carry 10.
    CurrentScriptNo = 37;
    ASSERT_EQ(OfferStartOverSave(&SceneTask), 1);
    EXPECT_EQ(SceneTask.CursorX, 320);
    EXPECT_EQ(SceneTask.CursorY, 240);
    Frame();
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->Mode, SAVE_MODE_SAVE);

    ClickRow(0);
    Confirm(SAVE_CONFIRM_YES);
    EXPECT_EQ(SceneTask.Routine, SaveScreenExitRoutines.EnterTitle) << "the title follows";
    CSaveHeader probe;
    ASSERT_EQ(ProbeSaveSlot(0, probe), 0);
    char title[SAVE_ROW_TEXT_BYTES], date[SAVE_ROW_TEXT_BYTES];
    FormatSaveRow(1, 0, probe, title, date);
    // The caption is six full-width characters of 2 bytes each in Shift-JIS, so it fills 12 of the
    // 24 bytes. Nothing follows the blanks, which shows that turn 5 was dropped.
    EXPECT_EQ(Utf8(title), "01: St.01  オープニング" + std::string(24 - 12, ' ')) << "stage 1, no battle turn";
    EXPECT_EQ(probe.StartOver, 1u);
    EXPECT_EQ(probe.Scenario, 10u);
    EXPECT_EQ(probe.CurrentScene, 400501u);

    // Memory is changed once more, so the values below must come from the file: level 7 has to
    // give way to the saved 0, not to the earlier 40.
    PartyMoney = 0;
    PartyRecords[0].Lv = 7;
    StageState = CStageState{};
    ASSERT_EQ(LoadData(0), 1);
    EXPECT_EQ(PartyMoney, 123456);
    EXPECT_EQ(PartyRecords[0].Lv, 0);
    EXPECT_EQ(EquipmentSlots[0][5], 0);
    EXPECT_EQ(ConsumableCounts[3], 0);
    // A finished stage is kept as merely seen, while the closed one is reset to 0.
    EXPECT_EQ(StageState.StageFlag(4), STAGE_SEEN);
    EXPECT_EQ(StageState.StageFlag(6), 0);
    EXPECT_EQ(StageState.SavedMode, SCRIPT_MODE_20);
    EXPECT_EQ(StageState.ResumePosition, 0u);
}

TEST_F(SaveScreenTest, StartOverSaveCancelledLeavesNothingOnDiskAndGoesToTheTitle) {
    ASSERT_EQ(OfferStartOverSave(&SceneTask), 1);
    Frame();
    Click(320, 450, plat::MOUSE_RIGHT);
    // An ordinary cancel returns to the caller, but this one leads to the title, as saving does
    // here.
    EXPECT_EQ(SceneTask.Routine, SaveScreenExitRoutines.EnterTitle);
    // The fresh start is held back until the player confirms, so a cancel leaves no file.
    EXPECT_TRUE(SaveFolder().empty());
}

}  // namespace
