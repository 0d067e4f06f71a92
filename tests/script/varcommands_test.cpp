/*
 * Runs the variable, jump and script-switch commands one at a time and checks the variables and
 * the position they leave. Load assembles the source as script 10 and switches to it, the test
 * then sets the input variables, and each Step runs one command. Pc counts bytes from the first
 * command, so the expected positions are sums of command lengths. Variables outlive a Load, so the
 * tables set their inputs anew for each case.
 */
#include "script_fixture.h"

#include "battle/Mouse.h"
#include "battle/state.h"

namespace {

// Results are cut to 16 signed bits: 32767 + 1 gives -32768, and 300 * 300 = 90000 gives 24464.
// Division drops the fraction, so -7 / 2 is -3 and not -4. -32768 / -1 would be 32768, which does
// not fit and wraps back to -32768.
TEST_F(ScriptTest, ArithmeticWrapsAndDividesTowardZero) {
    struct Case {
        const char* command;
        int16_t v1, v2;
        int16_t expected;
    };
    const Case cases[] = {
        {"SCOM_SET v1 -5", 0, 0, -5},
        {"SCOM_SETV v1 v2", 0, 123, 123},
        {"SCOM_ADD v1 1", 32767, 0, -32768},
        {"SCOM_ADD v1 -3", 1, 0, -2},
        {"SCOM_ADDV v1 v2", -32768, -1, 32767},
        {"SCOM_SUBV v1 v2", -32768, 1, 32767},
        {"SCOM_SUBV v1 v2", 5, 7, -2},
        {"SCOM_MUL v1 300", 300, 0, static_cast<int16_t>(90000 - 65536)},
        {"SCOM_MULV v1 v2", -4, 6, -24},
        {"SCOM_DIV v1 2", -7, 0, -3},
        {"SCOM_DIV v1 -2", 7, 0, -3},
        {"SCOM_DIVV v1 v2", -32768, -1, -32768},
        {"SCOM_DIVV v1 v2", 100, 7, 14},
        {"SCOM_AND v1 0x00F0", 0x1234, 0, 0x0030},
        {"SCOM_AND v1 -1", -2, 0, -2},
        {"SCOM_ANDV v1 v2", 0x0FF0, 0x00FF, 0x00F0},
        {"SCOM_OR v1 0x8000", 1, 0, static_cast<int16_t>(0x8001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Load(c.command);
        // Both inputs are written in each round, since the last case left its result in variable
        // 1.
        Var(1) = c.v1;
        Var(2) = c.v2;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(Var(1), c.expected);
        // The constant and the variable forms have the same length, 6 bytes.
        EXPECT_EQ(Pc(), 6u);
    }
}

// The pair -32768 and 32767 tells signed from unsigned: as unsigned words, 0x8000 would be the
// greater and IFGEV would jump.
TEST_F(ScriptTest, ConditionalJumpsCompareSigned) {
    struct Case {
        const char* command;
        int16_t v1, v2;
        bool jumps;
    };
    const Case cases[] = {
        {"SCOM_IFEQ v1 -3 far", -3, 0, true},   {"SCOM_IFEQ v1 3 far", -3, 0, false},
        {"SCOM_IFEQV v1 v2 far", 8, 8, true},   {"SCOM_IFEQV v1 v2 far", 8, 9, false},
        {"SCOM_IFNE v1 0 far", 1, 0, true},     {"SCOM_IFNE v1 1 far", 1, 0, false},
        {"SCOM_IFNEV v1 v2 far", 1, 2, true},   {"SCOM_IFNEV v1 v2 far", 2, 2, false},
        {"SCOM_IFGE v1 0 far", -1, 0, false},   {"SCOM_IFGE v1 -1 far", -1, 0, true},
        {"SCOM_IFGEV v1 v2 far", -5, -6, true}, {"SCOM_IFGEV v1 v2 far", -32768, 32767, false},
        {"SCOM_IFLT v1 0 far", -1, 0, true},    {"SCOM_IFLT v1 -1 far", -1, 0, false},
        {"SCOM_IFLTV v1 v2 far", -2, 1, true},  {"SCOM_IFLTV v1 v2 far", 1, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with " + std::to_string(c.v1) + ", " + std::to_string(c.v2));
        // The jump takes 8 bytes and the two fillers 2 each, so the label lies at 12. They keep
        // the target apart from position 8, where a jump not taken goes on.
        Load(std::string(c.command) + "\nSCOM_NOP\nSCOM_NOP\nfar:\nSCOM_NOP\n");
        Var(1) = c.v1;
        Var(2) = c.v2;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(Pc(), c.jumps ? 12u : 8u);
    }
}

TEST_F(ScriptTest, GotoFollowsTheLabelTable) {
    // Label 0 is defined last, so the table is not in code order.
    Load(R"(
        .labels second first
        SCOM_GOTO first
    second:
        SCOM_SET v1 1
    first:
        SCOM_GOTO second
    )");
    // Offsets count from the first command, not from the label table: the GOTO takes 4 bytes, so
    // "second" is at 4, and the 6-byte SET puts "first" at 10.
    EXPECT_EQ(ScriptContext.Labels()[0], 4u);
    Step();
    EXPECT_EQ(Pc(), 10u);
    Step();
    EXPECT_EQ(Pc(), 4u);
}

TEST_F(ScriptTest, PickChoosesThroughThePositionWords) {
    // Words p[0] = n, p[1] = target, then p[2]...; with k = variable[0] the
    // value is p[p[k + 1]]. For k = n the position word is the one after
    // the block.
    struct Case {
        const char* command;
        int16_t k;
        int16_t before;
        int16_t expected;
    };
    // n counts the target word and the words after it: "v30 4 5 111 222" has n = 5, and "v30 3 2
    // 5" has n = 4, so k = 5 is out of range. The last two cases combine the picked 2 with the old
    // value: 10 + 2 = 12 and 0x10 | 2 = 0x12.
    const Case cases[] = {
        {"SCOM_PICK v30 4 5 111 222", 1, 0, 111},      // p[2] = 4 -> p[4]
        {"SCOM_PICK v30 4 5 111 222", 2, 0, 222},      // p[3] = 5 -> p[5]
        {"SCOM_PICK v30 3 2 5", 0, 9, 9},              // k below 1: nothing
        {"SCOM_PICK v30 3 2 5", 5, 9, 9},              // k above n: nothing
        {"SCOM_PICKADD v30 2", 1, 10, 12},             // p[2] = 2 -> p[2] itself
        {"SCOM_PICKOR v30 0", 1, 0x10, 0x12},          // position 0 is the count, 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with k " + std::to_string(c.k));
        Load(c.command);
        // Starts each case from empty variables, then sets the selector and the old target value.
        StageState = CStageState{};
        Var(0) = c.k;
        Var(30) = c.before;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(Var(30), c.expected);
    }
}

TEST_F(ScriptTest, PickWithKEqualToNReadsTheWordAfterTheBlock) {
    // n = 2: p[1] = v30, p[2] = 7; for k = 2 the position is p[3], the first
    // word after the block (here a raw word 1, pointing at p[1] = 30).
    Load("SCOM_PICK v30 7\n.word 1\n");
    Var(0) = 2;
    Step();
    EXPECT_EQ(Var(30), 30);
    // The 2-byte command word plus the block of 2 * 2 + 2 = 6 bytes. The extra word was read but
    // not passed, so it is where the next command would be read.
    EXPECT_EQ(Pc(), 8u);  // past the block of 2n + 2 bytes only
}

TEST_F(ScriptTest, IndexedLoadsReadVariablesByComputedNumber) {
    Load(R"(
        SCOM_LOAD v1 40 5
        SCOM_LOADIDX v2 40 v3
    )");
    // LOAD adds two constants, 40 + 5 = 45. LOADIDX adds the content of variable 3, 40 + 3 = 43.
    // Each command takes 8 bytes.
    Var(45) = -77;
    Var(43) = 19;
    Var(3) = 3;
    Step();
    Step();
    EXPECT_EQ(Var(1), -77);
    EXPECT_EQ(Var(2), 19);
    EXPECT_EQ(Pc(), 16u);
}

TEST_F(ScriptTest, RouteFollowsItsTieRules) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int16_t>> vars;
        int16_t route;
    };
    // A flag in variable n from 18 on stands for route n - 14, with its first score in n + 10 and
    // its second in n + 20. In the case of three, routes 5 and 11 share the first score 7, and 4
    // against 0 in the second gives 11. A first score of -2 does not beat -5, so route 4 comes
    // out, but a -1 does and gives 5.
    const Case cases[] = {
        {"no flags", {}, 0},
        {"variable 16 wins over everything", {{16, 1}, {17, 1}, {18, 1}}, 2},
        {"variable 17", {{17, -1}, {20, 1}, {30, 50}}, 3},
        {"a single candidate", {{23, 1}}, 9},
        {"a single candidate with a low score", {{23, 1}, {33, -9}}, 9},
        {"higher first score", {{18, 1}, {20, 1}, {28, 4}, {30, 5}}, 6},
        {"equal first scores, higher second for route 6", {{18, 1}, {20, 1}, {28, 3}, {30, 3}, {38, 1}, {40, 2}}, 6},
        {"ties on both scores take the lowest route", {{19, 1}, {21, 1}, {29, 2}, {31, 2}}, 5},
        {"a tie on the first score among three, broken by the second",
         {{18, 1}, {19, 1}, {25, 1}, {28, 1}, {29, 7}, {35, 7}, {39, 0}, {45, 4}}, 11},
        {"scores below -1 never win", {{18, 1}, {19, 1}, {28, -5}, {29, -2}, {38, -3}, {39, -4}}, 4},
        {"a score of -1 wins over lower ones", {{18, 1}, {19, 1}, {28, -5}, {29, -1}}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("SCOM_ROUTE");
        StageState = CStageState{};
        for (auto [n, value] : c.vars) Var(n) = value;
        // A value no case expects, so that the result 0 of "no flags" must have been written by
        // the command.
        Var(0) = 99;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(Var(15), c.route);
        EXPECT_EQ(Var(0), c.route);
    }
}

TEST_F(ScriptTest, TestClearedReadsTheStartOverFlag) {
    Load("SCOM_TESTCLEARED\nSCOM_TESTCLEARED\n");
    // Not 0 beforehand, so the first check shows a write. The flag changes between the two
    // commands and the second one sees the new value.
    Var(0) = 5;
    Step();
    EXPECT_EQ(Var(0), 0);
    SaveHeader.StartOver = 1;
    Step();
    EXPECT_EQ(Var(0), 1);
}

TEST_F(ScriptTest, ModeCommandsSetTheModeAndMode22StartsTheTurnCountAgain) {
    Load("SCOM_MODE20\nSCOM_MODE22\nSCOM_MODE22\n");
    CMouse ui;
    ui.Turn = 7;
    // BattleUi points at a local object, so it has to be cleared before the test returns.
    BattleUi = &ui;
    ScriptMode = SCRIPT_MODE_FADED;
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_20);
    // MODE20 leaves the turn count alone; MODE22 both returns the mode to running and sets the
    // count to 0.
    EXPECT_EQ(ui.Turn, 7);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(ScriptMode, SCRIPT_MODE_RUN);
    EXPECT_EQ(ui.Turn, 0);
    EXPECT_EQ(BattleTurn(), 0);
    BattleUi = nullptr;
    EXPECT_EQ(Step(), 1) << "outside a battle there is no counter to reset";
}

TEST_F(ScriptTest, FillerCommandsPassTheirOperands) {
    Load("SCOM_NOP/142\nSCOM_SKIP1 200\nSCOM_SKIP1/159 3\nSCOM_NOP/186\nSCOM_SET v1 1\n");
    // If one of the four passed too few or too many bytes, the SET at position 10 would be read
    // from the wrong place and variable 1 would stay 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Pc(), 10u);
    Step();
    EXPECT_EQ(Var(1), 1);
}

TEST_F(ScriptTest, JumpScriptRunsTheNewScriptFromItsStart) {
    // Script 11 has to exist on disk before the jump, which loads it.
    ASSERT_TRUE(script_asm::WriteScriptFile(11, "SCOM_SET v7 11\n"));
    Load("SCOM_SET v7 1\nSCOM_JUMPSCRIPT 11\n");
    StageState.ResumePosition = 40;  // a page of the script being left
    Step();
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(CurrentScriptNo, 11u);
    // The position is 0 and not past the jump command, so the next Step runs the first command of
    // script 11.
    EXPECT_EQ(Pc(), 0u);
    EXPECT_EQ(ReadFlags.Position(), 0u);
    EXPECT_EQ(StageState.ResumePosition, 0u) << "a save now restarts the new script, not an offset of the old";
    Step();
    EXPECT_EQ(Var(7), 11);
}

TEST_F(ScriptTest, ConditionalScriptSwitchesSwitchOnlyWhenTheTestHolds) {
    ASSERT_TRUE(script_asm::WriteScriptFile(11, "SCOM_SET v7 11\n"));
    struct Case {
        const char* command;
        int16_t v1, v2;
        bool switches;
    };
    const Case cases[] = {
        {"SCOM_IFEQ_SCRIPT v1 4 11", 4, 0, true},     {"SCOM_IFEQ_SCRIPT v1 5 11", 4, 0, false},
        {"SCOM_IFNE_SCRIPT v1 5 11", 4, 0, true},     {"SCOM_IFNE_SCRIPT v1 4 11", 4, 0, false},
        {"SCOM_IFGE_SCRIPT v1 -2 11", -2, 0, true},   {"SCOM_IFGE_SCRIPT v1 0 11", -2, 0, false},
        {"SCOM_IFLT_SCRIPT v1 0 11", -2, 0, true},    {"SCOM_IFLT_SCRIPT v1 -2 11", -2, 0, false},
        {"SCOM_IFEQV_SCRIPT v1 v2 11", 3, 3, true},   {"SCOM_IFEQV_SCRIPT v1 v2 11", 3, 4, false},
        {"SCOM_IFNEV_SCRIPT v1 v2 11", 3, 4, true},   {"SCOM_IFNEV_SCRIPT v1 v2 11", 3, 3, false},
        {"SCOM_IFGEV_SCRIPT v1 v2 11", 0, -1, true},  {"SCOM_IFGEV_SCRIPT v1 v2 11", -1, 0, false},
        {"SCOM_IFLTV_SCRIPT v1 v2 11", -1, 0, true},  {"SCOM_IFLTV_SCRIPT v1 v2 11", 0, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " with " + std::to_string(c.v1) + ", " + std::to_string(c.v2));
        // Brings the interpreter back to script 10, since the case before may have ended in script
        // 11. The file for 11 is written once and serves the whole table.
        Load(c.command);
        Var(1) = c.v1;
        Var(2) = c.v2;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(CurrentScriptNo, c.switches ? 11u : 10u);
        // A switch starts script 11 at 0. When the test fails, script 10 goes on after the 8 bytes
        // of the command.
        EXPECT_EQ(Pc(), c.switches ? 0u : 8u);
    }
}

}  // namespace
