/*
 * Runs the script interpreter step by step on small scripts assembled from text, and checks where
 * pc stands, which variables changed and whether the program may go on. Load assembles a source
 * and switches to it, Step runs one command and gives its result, and Pc and Var read the state
 * that the steps share. The later tests feed it missing scripts, broken operands and files with
 * wrong lengths. A command is a 2-byte code and its operands, so SCOM_SET takes 6 bytes, which is
 * where the expected positions come from.
 */
#include "app/frame.h"
#include "script_fixture.h"

#include "script/commands.h"
#include "shell/diagnostics.h"
#include "shell/tasks.h"

#include <cstring>

namespace {

using script_asm::FileOptions;

// One step has to move pc over the 2-byte code and the 2-byte operand, to 4. If the operand were
// left behind, the next step would read 500 as a command.
TEST_F(ScriptTest, SkippingToTheBattleEndPassesAWaitAndItsOperandInOneStep) {
    Load(R"(
        SCOM_WAIT 500
        SCOM_SET v3 7
    )");
    ScriptMode = SCRIPT_MODE_TO_BATTLEEND;
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Pc(), 4u);
    EXPECT_EQ(Step(), 1);
    EXPECT_EQ(Var(3), 7);
}

TEST_F(ScriptTest, ModeFilterAppliesOnlyToCodes20To99) {
    struct Case {
        uint32_t mode;
        const char* command;
        uint32_t modeAfter;
    };
    // In the first three rows the mode filters the command out and stays as it was. In the last
    // two the command runs and sets its own mode.
    const Case cases[] = {
        {SCRIPT_MODE_TO_SCENE, "SCOM_MODE20", SCRIPT_MODE_TO_SCENE},
        {SCRIPT_MODE_TO_SCENE, "SCOM_MODE22", SCRIPT_MODE_TO_SCENE},
        {SCRIPT_MODE_TO_BATTLEEND, "SCOM_MODE22", SCRIPT_MODE_TO_BATTLEEND},
        {SCRIPT_MODE_FADED, "SCOM_MODE20", SCRIPT_MODE_20},
        {SCRIPT_MODE_OBJECTIVES, "SCOM_MODE22", SCRIPT_MODE_RUN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " in mode " + std::to_string(c.mode));
        Load(std::string(c.command) + "\nSCOM_SET v1 9\n");
        Var(1) = 0;
        ScriptMode = c.mode;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(ScriptMode, c.modeAfter);
        EXPECT_EQ(Pc(), 2u);
        // Codes of 100 and above run in every mode.
        Step();
        EXPECT_EQ(Var(1), 9);
    }
}

TEST_F(ScriptTest, ScriptWithoutAJumpStartsOverAfterItsLastCommand) {
    Load(R"(
        SCOM_SET v1 1
        SCOM_ADD v2 1
    )");
    // Two passes over 12 bytes of code. The fourth step leaves pc at the end, 12, and only the
    // next one goes back to the start, runs the first SET and ends at 6.
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_EQ(Var(2), 2);
    EXPECT_EQ(Pc(), 12u);
    Var(1) = 0;
    Step();
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Pc(), 6u);
}

TEST_F(ScriptTest, EachJumpTakesAFrameOfItsOwn) {
    Load(R"(
        SCOM_SET v0 0
    top:
        SCOM_ADD v0 1
        SCOM_IFLT v0 10 top
        SCOM_SET v1 1
    )");
    // The dispatcher runs as the scene's task here, one command a frame, so that the loop counts
    // frames and not steps.
    SceneTask.Routine = DispatchScriptCommand;
    RunFrame();  // the SET
    int frames = 0;
    while (Var(1) == 0 && frames < 100) {
        RunFrame();
        ++frames;
    }
    // Ten additions and ten tests (nine of them jumps), then the last SET.
    EXPECT_EQ(frames, 21);
}

// Stepping a command moves the cursor to its operands: the SET at 0 has them at 2, the SCOM_MSG at
// 6 has them at 8. That position is where a page's read flag is kept.
TEST_F(ScriptTest, ReadFlagCursorStandsOnTheOperandsOfEachCommand) {
    Load(R"(
        SCOM_SET v0 0
        SCOM_MSG 0 0 255 0 "はい#"
    )");
    EXPECT_EQ(ReadFlags.Position(), 0u);  // a switch selects position 0
    Step();
    EXPECT_EQ(ReadFlags.Position(), 2u);
    Step();
    EXPECT_EQ(ReadFlags.Position(), 8u);
    // The page marks its flag where the cursor stands; the flag belongs to
    // the script that was switched to.
    ReadFlags.SetRead(0);
    ReadFlags.Select(10, 8);
    EXPECT_TRUE(ReadFlags.IsRead());
    ReadFlags.Select(10, 6);
    EXPECT_FALSE(ReadFlags.IsRead());
}

TEST_F(ScriptTest, CommandsWithoutAHandlerYetStepOverTheirOperands) {
    // One of each, operands filled by kind; each step must land on the next.
    std::string source;
    std::vector<uint16_t> codes;
    for (const ScriptCommand& c : AllScriptCommands()) {
        if (c.Handler) continue;
        std::string line = c.Name;
        line += "/" + std::to_string(c.Code);
        // Kinds t and C take a string, P takes three numbers and the others one. The values don't
        // matter here, only the bytes they fill.
        ForEachOperandKind(c.Operands, [&](char kind) {
            if (kind == 't') line += " \"テスト#\"";
            else if (kind == 'C') line += " \"cap\"";
            else if (kind == 'P') line += " 1 2 3";
            else line += " 1";
        });
        source += line + "\n";
        codes.push_back(c.Code);
    }
    Load(source);
    std::span<const uint8_t> code = ScriptContext.Code();
    for (uint16_t expected : codes) {
        uint32_t at = Pc();
        // A command that steps over too few or too many bytes shows here, as the next code isn't
        // found at pc. The test stops then, since the later positions would be wrong too.
        ASSERT_EQ(GetU16(code, at), expected) << "at " << at;
        EXPECT_EQ(Step(), 1) << expected;
    }
    EXPECT_EQ(Pc(), ScriptContext.CodeSize());
}

TEST_F(ScriptTest, ScriptWithoutLabelsLoads) {
    Load("SCOM_SET v4 4\n");
    EXPECT_TRUE(ScriptContext.Labels().empty());
    Step();
    EXPECT_EQ(Var(4), 4);
}

TEST_F(ScriptTest, MissingScriptLeavesNothingLoadedAndTheNextStepFails) {
    // With v1 and v2 at 0 both conditions hold (0 equals 0, and 0 is not below 0), so each of
    // these commands switches to script 77.
    for (const char* command : {"SCOM_JUMPSCRIPT 77", "SCOM_IFEQ_SCRIPT v1 0 77", "SCOM_IFGEV_SCRIPT v1 v2 77"}) {
        Load(std::string(command) + "\n");
        const size_t boxes = headless::Boxes().size();
        EXPECT_EQ(Step(), 1) << command;  // codes of 100 and above never end the program
        EXPECT_EQ(CurrentScriptNo, 77u);
        EXPECT_FALSE(ScriptContext.Loaded());
        // The player learns what was missing before the next step ends the program.
        ASSERT_EQ(headless::Boxes().size(), boxes + 1) << command;
        EXPECT_EQ(headless::BoxTextUtf8(boxes), "スクリプトのロードに失敗。\nfile : .\\HD\\Script\\00077.bin");
        EXPECT_EQ(headless::Boxes().back().type, MB_STOP);
        EXPECT_EQ(Step(), 0);
        EXPECT_EQ(Step(), 0);
        EXPECT_EQ(headless::Boxes().size(), boxes + 1) << "told once";
    }
}

// Every bad input is refused with a debug line, changes no variable, leaves
// pc inside the code, and gives the failure result (which only codes below
// 100 pass on).
TEST_F(ScriptTest, BadCommandsAreRefused) {
    struct Case {
        const char* name;
        const char* source;
        int32_t result;
        const char* line;
        int setup = 0;  // commands run before the bad one
    };
    // Variables run from 0 to 199. The sums 150 + 60 and 190 + 20 (v2, set up first) both give
    // 210, though each part alone is in range. The text case claims 200 bytes with two left in the
    // code.
    const Case cases[] = {
        {"operands past the end", ".word 110 .word 3", 1, "operands run past"},
        {"operands of a low code past the end", ".word 21 .byte 1", 0, "operands run past"},
        {"text length past the code", ".word 6 .dword 0 .byte 0 0 0 200 0x41 0", 0, "operands run past"},
        {"odd byte at the end", "SCOM_SET v1 1\n.byte 7", 0, "No command", 1},
        {"label outside the table", "SCOM_GOTO 3", 1, "not in the label table"},
        {"negative label", "SCOM_GOTO -1", 1, "not in the label table"},
        {"label past the code", ".labels 9999\nSCOM_GOTO 0", 1, "points past the code"},
        {"conditional jump to a missing label", "SCOM_IFEQ v1 0 5", 1, "not in the label table"},
        {"variable above 199", "SCOM_SET v200 1", 1, "variable number 200"},
        {"negative variable", "SCOM_ADD v-1 1", 1, "variable number -1"},
        {"second variable out of range", "SCOM_SETV v1 v999", 1, "variable number 999"},
        {"comparison variable out of range", "SCOM_IFEQV v1 v300 0", 1, "variable number 300"},
        {"switch test variable out of range", "SCOM_IFEQ_SCRIPT v250 0 11", 1, "variable number 250"},
        {"load sum out of range", "SCOM_LOAD v1 150 60", 1, "variable number 210"},
        {"load target out of range", "SCOM_LOAD v201 1 1", 1, "variable number 201"},
        {"indexed load index out of range", "SCOM_SET v2 20\nSCOM_LOADIDX v1 190 v2", 1, "variable number 210", 1},
        {"indexed load index variable out of range", "SCOM_LOADIDX v1 0 v-5", 1, "variable number -5"},
        {"pick position outside its block", "SCOM_SET v0 1\nSCOM_PICK 3 40", 1, "position 40", 1},
        {"pick position negative", "SCOM_SET v0 1\nSCOM_PICK 3 -2", 1, "position -2", 1},
        {"pick position word past the code", "SCOM_SET v0 1\nSCOM_PICK 3", 1, "past the code", 1},
        {"pick target out of range", "SCOM_SET v0 1\nSCOM_PICK 500 2", 1, "variable number 500", 1},
        {"pick with a negative count", ".word 122 .word -1 .word 0", 1, "negative count"},
        {"caption with a negative length", ".word 165 .word -5 .byte 1 2 3", 1, "negative count"},
        {"division by zero", "SCOM_SET v1 9\nSCOM_DIV v1 0", 1, "division by zero", 1},
        {"division by a zero variable", "SCOM_SET v1 9\nSCOM_DIVV v1 v2", 1, "division by zero", 1},
        {"unknown high code", ".word 999", 1, "Unknown command 999"},
        {"unknown low code", ".word 50", 0, "Unknown command 50"},
        {"code zero", ".word 0", 0, "Unknown command 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.source);
        // Variables start at 0 in each case, which the division by v2 needs, and nothing carries
        // over from the case before.
        StageState = CStageState{};
        for (int i = 0; i < c.setup; ++i) Step();
        int16_t before[SCRIPT_VARIABLES];
        std::memcpy(before, StageState.Variables, sizeof before);
        // Taken after the setup commands, like the copy of the variables, so that only the bad
        // command is judged.
        size_t lines = headless::DebugLines().size();
        EXPECT_EQ(Step(), c.result);
        EXPECT_TRUE(DebugSince(lines, c.line)) << "no debug line with '" << c.line << "'";
        EXPECT_EQ(std::memcmp(before, StageState.Variables, sizeof before), 0);
        EXPECT_LE(Pc(), ScriptContext.CodeSize());
    }
}

TEST_F(ScriptTest, FilesWhoseLengthsDoNotFitAreNotLoaded) {
    // One label and 10 bytes of code, 6 for the SET and 4 for the SCOM_GOTO. The label gives the
    // file a table to cut into, and a claimed code length of 13 asks for three bytes more than
    // there are.
    const script_asm::Script script = script_asm::AssembleOrThrow(R"(
    top:
        SCOM_SET v1 1
        SCOM_GOTO top
    )");
    struct Case {
        const char* name;
        FileOptions options;
    };
    const Case cases[] = {
        {"label table length not a multiple of 4", {.LabelBytes = 6}},
        {"label table past the file", {.LabelBytes = 4000}},
        {"code past the file", {.CodeBytes = 13}},
        {"cut inside the label table", {.TruncateTo = 6}},
        {"cut before the code length", {.TruncateTo = 9}},
        {"empty file", {.TruncateTo = 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(script_asm::WriteScriptFile(20, script, c.options));
        size_t lines = headless::DebugLines().size();
        EXPECT_EQ(ScriptContext.LoadScript(20), -1);
        EXPECT_FALSE(ScriptContext.Loaded());
        EXPECT_TRUE(DebugSince(lines, "CScript::LoadScript()"));
    }
    // The same script under the same number loads with its true lengths, so the refusals above
    // came from the changed lengths alone.
    ASSERT_TRUE(script_asm::WriteScriptFile(20, script));
    EXPECT_EQ(ScriptContext.LoadScript(20), 0);
    EXPECT_EQ(ScriptContext.CodeSize(), 10u);
}

}  // namespace
