// The scenario script interpreter. A script is ".\HD\Script\%05d.bin": a
// label table (u32 byte length, then u32 code offsets) and the code (u32 byte
// length, then 16-bit command codes each followed by its packed operands).
// DispatchScriptCommand runs exactly one command per call: in story scenes it
// is SceneTask's routine itself, on battle stages the stage routine calls it
// at most once per frame. A command that waits replaces SceneTask's routine
// and ends by putting SceneRoutine back, which resumes at the next command.
//
// Script files are untrusted: a file whose lengths do not fit is not loaded,
// and a command whose operands, labels or variable numbers do not fit is
// refused with a debug line and gives its failure result (0).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/scriptmode.h"
#include "shell/fileio.h"
#include "shell/tasks.h"

class CScript {
public:
    // 0 on success, -1 when the file cannot be opened or its lengths do not
    // fit (nothing is loaded then). pc is 0 afterwards.
    int LoadScript(int32_t number);
    // The same from a file image in memory.
    int LoadFromBytes(std::span<const uint8_t> file);
    void FreeScript();

    bool Loaded() const { return !code_.empty(); }
    uint32_t CodeSize() const { return static_cast<uint32_t>(code_.size()); }
    std::span<const uint8_t> Code() const { return code_; }
    std::span<const uint32_t> Labels() const { return labels_; }
    // The code offset of label `label`; false (with a debug line naming
    // `who`) when the label or its offset lies outside the script.
    bool LabelTarget(int16_t label, uint32_t& target, const char* who) const;

    uint32_t Pc = 0;  // byte offset of the next byte to read in the code

private:
    std::vector<uint32_t> labels_;
    std::vector<uint8_t> code_;
};

extern CScript ScriptContext;

// Number of the loaded script; 999 while the title screen shows.
extern uint32_t CurrentScriptNo;

// Loads `number`, makes it CurrentScriptNo and moves the resume position
// and the read-flag cursor to its position 0; 0 when the file is missing (no
// script is loaded then).
int SwitchScript(int32_t number);

// Loads `number` without moving the read-flag cursor; when the file is
// missing the player is told which file it was before the program ends.
// 1 when loaded.
int LoadScriptOrReport(int32_t number);

// One command. The result is SceneTask's result in story scenes: codes below
// 100 give their handler's result, codes of 100 and above always 1.
int32_t DispatchScriptCommand(CTask* task);

// For handlers: the operands of the command being run, bounded to its
// operand block, and the code position of its command word. A handler reads
// its operands before it switches scripts (a switch frees the code).
ByteReader ScriptOperands();
uint32_t ScriptCommandPosition();
// Reads a text operand (u8 length, the bytes, the NUL) as its bytes.
std::string ReadScriptText(ByteReader& operands);
// Refuses the running command: a debug line with its name, its position and
// the formatted reason. Returns 0, the handler's failure result.
int32_t ScriptRefuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* ScriptCommandName();

// Frees the loaded script (shut-down).
void FreeScript();
