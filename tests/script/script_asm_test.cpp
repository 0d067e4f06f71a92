/*
 * Checks the script file format from two sides: the assembler's output against bytes written by
 * hand, and the interpreter's command table against a list of operand sizes. Source text is
 * assembled into a script, the script is turned into a file image, and the disassembler turns that
 * image back into text that must assemble again. The command table is reached through
 * FindScriptCommand and measured with MeasureOperands, without running a command. The tests share
 * no state, so each can be read and changed alone.
 */
#include "builders/script_asm.h"
#include "script/commands.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes written out by hand from the command table's layouts.
TEST(ScriptAssembler, CommandsAssembleToTheirFileBytes) {
    struct Case {
        const char* source;
        Bytes bytes;
    };
    // Every command starts with its two-byte code, low byte first. The length byte of a message
    // text leaves out the closing NUL: "あ#" counts 3 and is followed by 0. A caption has a
    // two-byte length and no NUL. SCOM_PICK's count is not written in the source but comes from
    // the number of operands, here 3.
    const Case cases[] = {
        {"SCOM_MSG 0x01020304 1 2 3 \"あ#\"",
         {0x06, 0x00, 0x04, 0x03, 0x02, 0x01, 0x01, 0x02, 0x03, 0x03, 0x82, 0xA0, 0x23, 0x00}},
        {"SCOM_ADDENEMY 0x0102 0x0304 5 6 1 2 3 4 5 6 7 8 9 10 11 12 13 14 0xFFFF",
         {0x03, 0x00, 0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0,
          7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0, 13, 0, 14, 0, 0xFF, 0xFF}},
        {"SCOM_PICK v20 3 4", {0x7A, 0x00, 0x03, 0x00, 0x14, 0x00, 0x03, 0x00, 0x04, 0x00}},
        {"SCOM_CAPTION \"AB\"", {0xA5, 0x00, 0x02, 0x00, 0x41, 0x42}},
        {"SCOM_BGTRANS3 7 1001", {0xC3, 0x00, 0x07, 0x00, 0x00, 0x00, 0xE9, 0x03, 0x00, 0x00}},
        {"SCOM_STAGE 1 2 3 4 5 6 7 8 9 10 11 12", {0x9C, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"SCOM_CHOICE 5 -1 0 \"A#B#\"", {0x7D, 0x00, 0x05, 0x00, 0xFF, 0xFF, 0x00, 0x04, 0x41, 0x23, 0x42, 0x23, 0x00}},
        {"SCOM_CHOICE/126 0 0 0 \"\"", {0x7E, 0x00, 0, 0, 0, 0, 0, 0x00, 0x00}},
        {"SCOM_ACTORPOSEVAR 1 2 v3 4 5 6 7", {0xA9, 0x00, 1, 0, 2, 0, 3, 0, 4, 5, 6, 7}},
        {"SCOM_TOWNMENU 70000 -2 3", {0x9A, 0x00, 0x70, 0x11, 0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00}},
        {"SCOM_QUESTSELECT 1 2 3 4", {0x0E, 0x00, 1, 2, 3, 4}},
        {"SCOM_IFLTV_SCRIPT v1 v2 300", {0x97, 0x00, 1, 0, 2, 0, 0x2C, 0x01}},
        {"SCOM_WAIT 500", {0x15, 0x00, 0xF4, 0x01}},
        {"SCOM_ROUTE\nSCOM_TESTCLEARED", {0xBE, 0x00, 0xBF, 0x00}},
        {".var hero 12\nSCOM_ADDPCVAR -1 2 hero 3 0", {0xA1, 0x00, 0xFF, 0xFF, 2, 0, 12, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(script_asm::AssembleOrThrow(c.source).Code, c.bytes);
    }
}

TEST(ScriptAssembler, FileImageHoldsTheLabelTableThenTheCode) {
    // A shared name stands for its first code unless a code is given.
    script_asm::Script script = script_asm::AssembleOrThrow(R"(
        SCOM_NOP/100
    back:
        SCOM_GOTO back
    )");
    // Four-byte fields first: the label table's size of 4, its one entry, offset 2, and the code's
    // size of 6. Then the code: 0x64 is the 100 asked for, and 0x65 is the jump, whose operand 0
    // is the label's index in the table, not its offset.
    const Bytes expected = {4, 0, 0, 0, 2, 0, 0, 0, 6, 0, 0, 0, 0x64, 0x00, 0x65, 0x00, 0x00, 0x00};
    EXPECT_EQ(script_asm::FileImage(script), expected);
}

// Operand bytes of every command as listed for the file format (texts,
// selections and captions with a length of 0).
TEST(ScriptCommandTable, EveryCodeHasItsOperandLayout) {
    // Maps a command code to its operand bytes, without the two of the code itself. A code missing
    // here, such as 15 or 34, must be unknown to the program too.
    const std::map<int, size_t> sizes = {
        {1, 4},   {2, 6},   {3, 36},  {4, 36},  {5, 5},   {6, 9},   {7, 6},   {8, 10},  {9, 7},   {10, 1},
        {11, 2},  {12, 2},  {13, 11}, {14, 4},  {20, 0},  {21, 2},  {22, 0},  {23, 2},  {24, 0},  {25, 0},
        {26, 0},  {27, 0},  {28, 0},  {29, 0},  {30, 0},  {31, 0},  {32, 0},  {33, 0},  {100, 0}, {101, 2},
        {102, 6}, {103, 6}, {104, 6}, {105, 6}, {106, 6}, {107, 6}, {108, 6}, {109, 6}, {110, 4}, {111, 4},
        {112, 4}, {113, 4}, {114, 4}, {115, 4}, {116, 4}, {117, 4}, {118, 4}, {119, 4}, {120, 4}, {121, 4},
        {122, 2}, {123, 2}, {124, 2}, {125, 7}, {126, 7}, {127, 2}, {128, 0}, {129, 0}, {130, 2}, {131, 0},
        {132, 2}, {133, 4}, {134, 2}, {135, 0}, {136, 0}, {137, 2}, {138, 4}, {139, 0}, {140, 0}, {141, 0},
        {142, 0}, {143, 2}, {144, 6}, {145, 6}, {146, 6}, {147, 6}, {148, 6}, {149, 6}, {150, 6}, {151, 6},
        {152, 0}, {153, 0}, {154, 8}, {155, 8}, {156, 12}, {157, 1}, {158, 1}, {159, 1}, {160, 1}, {161, 8},
        {162, 2}, {163, 2}, {164, 3}, {165, 2}, {166, 6}, {167, 8}, {168, 12}, {169, 10}, {170, 11}, {171, 0},
        {172, 2}, {173, 0}, {174, 8}, {175, 8}, {176, 2}, {177, 0}, {178, 4}, {179, 4}, {180, 6}, {181, 6},
        {182, 4}, {183, 0}, {184, 12}, {185, 12}, {186, 0}, {187, 4}, {188, 0}, {189, 0}, {190, 0}, {191, 0},
        {192, 0}, {193, 0}, {194, 0}, {195, 8}, {196, 0},
    };
    // Zeros make each length or count 0, so only the fixed part is measured: code 6 gives 4 + 3 +
    // 1 for the length + 1 for the NUL = 9. With 64 bytes no layout in the list, at most 36 long,
    // runs past the end.
    const Bytes zeros(64, 0);
    // Covers all 65536 codes; the counter is an int because a 16-bit one would wrap to 0 and never
    // finish.
    for (int code = 0; code < 0x10000; ++code) {
        const ScriptCommand* command = FindScriptCommand(static_cast<uint16_t>(code));
        auto it = sizes.find(code);
        if (it == sizes.end()) {
            EXPECT_EQ(command, nullptr) << code;
            continue;
        }
        ASSERT_NE(command, nullptr) << code;
        OperandExtent extent = MeasureOperands(*command, zeros, 0);
        EXPECT_EQ(extent.Check, OperandCheck::Ok) << code;
        EXPECT_EQ(extent.Size, it->second) << code << " " << command->Name;
    }
}

TEST(ScriptCommandTable, LengthFieldsAreReadFromTheCode) {
    const ScriptCommand& msg = *FindScriptCommand(uint16_t{6});
    const ScriptCommand& pick = *FindScriptCommand(uint16_t{122});
    const ScriptCommand& caption = *FindScriptCommand(uint16_t{165});
    // 4 + 3 + 1 bytes, then three of text and the NUL, make 12. Without the NUL the same operands
    // are too short, as the next line shows.
    EXPECT_EQ(MeasureOperands(msg, Bytes{0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0}, 0).Size, 12u);
    EXPECT_EQ(MeasureOperands(msg, Bytes{0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c'}, 0).Check, OperandCheck::PastEnd);
    EXPECT_EQ(MeasureOperands(pick, Bytes{2, 0, 1, 0, 2, 0}, 0).Size, 6u);
    // A count of 3 needs 2 + 3 × 2 = 8 bytes, and only 6 are there.
    EXPECT_EQ(MeasureOperands(pick, Bytes{3, 0, 1, 0, 2, 0}, 0).Check, OperandCheck::PastEnd);
    // Counts are signed: 0xFFFF is -1, and the caption's 0x8000 further down is negative as well.
    // Both are reported as such rather than as running past the end.
    EXPECT_EQ(MeasureOperands(pick, Bytes{0xFF, 0xFF}, 0).Check, OperandCheck::NegativeCount);
    EXPECT_EQ(MeasureOperands(caption, Bytes{3, 0, 'x', 'y', 'z'}, 0).Size, 5u);
    EXPECT_EQ(MeasureOperands(caption, Bytes{0x00, 0x80}, 0).Check, OperandCheck::NegativeCount);
    // A start position already beyond the code must be reported, not read from.
    EXPECT_EQ(MeasureOperands(msg, Bytes{1, 2, 3}, 5).Check, OperandCheck::PastEnd);
}

TEST(ScriptAssembler, DisassemblyAssemblesBackToTheSameBytes) {
    // The first source mixes what a plain listing could lose: a label table with a bare number and
    // a repeated entry, commands given by one of their other codes, text bytes that form no
    // character, and a word that is no command.
    const char* sources[] = {
        R"(
        .labels later start 4096 start
        .var count 30
    start:
        SCOM_SET count 0
        SCOM_MSGEX 77 1 2 3 4 5 "ようこそ、「パリサン」へ。#^"
        SCOM_NOP/142
        SCOM_SKIP1/159 9
        SCOM_PICKADD count 2 3
        SCOM_CAPTION "第一章"
        SCOM_IFLT count 10 start
    later:
        SCOM_GOTO 7
        SCOM_CHOICE 1 2 0 "bad \x81\x20 bytes#"
        .word 999
        SCOM_ROUTE
    )",
        // A command cut short at the end, and a text without its NUL.
        ".word 6 .dword 0 .byte 1 2 3 2 0x41 0x42 7\nSCOM_NOP\n.word 110 .byte 1",
        "",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        // File images are compared, not source texts, since label names are not kept in the file
        // and come back as L0, L1 and so on.
        Bytes file = script_asm::FileImage(script_asm::AssembleOrThrow(source));
        std::string text, error;
        ASSERT_TRUE(script_asm::Disassemble(file, text, error)) << error;
        script_asm::Script back;
        ASSERT_TRUE(script_asm::Assemble(text, back, error)) << error << "\n" << text;
        EXPECT_EQ(script_asm::FileImage(back), file) << text;
    }
}

TEST(ScriptAssembler, DisassemblyNamesCommandsLabelsAndTexts) {
    Bytes file = script_asm::FileImage(script_asm::AssembleOrThrow("top:\nSCOM_MSG 5 0 1 2 \"はい#\"\nSCOM_GOTO top\n"));
    std::string text, error;
    ASSERT_TRUE(script_asm::Disassemble(file, text, error));
    // Fixes the listing's form: labels on their own line, commands indented by four spaces,
    // operands parted by spaces, and "top" renamed to L0.
    EXPECT_NE(text.find("L0:\n    SCOM_MSG 5 0 1 2 \"はい#\"\n    SCOM_GOTO L0\n"), std::string::npos) << text;
}

TEST(ScriptAssembler, ReportsErrorsWithTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"SCOM_GOTO nowhere", "line 1: undefined label 'nowhere'"},
        {"\nSCOM_FLY 1", "line 2: unknown command 'SCOM_FLY'"},
        {"SCOM_SET v1 2 3", "too many operands"},
        {"SCOM_SET v1", "missing operand"},
        {"SCOM_SYSSE 300", "out of range"},
        {"SCOM_MSG 0 0 0 0 noquotes", "expected a text"},
        {"SCOM_MSG 0 0 0 0 \"open", "unterminated text"},
        {"SCOM_NOP/143", "SCOM_NOP has no code 143"},
        {"a:\na:", "defined twice"},
        {".labels ghost", "never defined"},
    };
    for (const Case& c : cases) {
        script_asm::Script script;
        std::string error;
        EXPECT_FALSE(script_asm::Assemble(c.source, script, error)) << c.source;
        // Looks for a part of the message only, so just the first two cases pin down the line
        // number; the second begins with an empty line to show that lines are counted from 1.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << ": " << error;
    }
}

TEST(ScriptAssembler, DisassemblerRefusesFilesWhoseLengthsDoNotFit) {
    script_asm::Script script = script_asm::AssembleOrThrow("x:\nSCOM_NOP\n");
    std::string text, error;
    // The script has one label of four bytes and two bytes of code. A label size of 5 and a code
    // size of 99 both contradict that, and the last input ends inside the first four-byte size.
    EXPECT_FALSE(script_asm::Disassemble(script_asm::FileImage(script, {.LabelBytes = 5}), text, error));
    EXPECT_FALSE(script_asm::Disassemble(script_asm::FileImage(script, {.CodeBytes = 99}), text, error));
    EXPECT_FALSE(script_asm::Disassemble(Bytes{1, 0}, text, error));
}

}  // namespace
