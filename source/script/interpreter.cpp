/*
 * Loads numbered scripts, each a label table and a block of code, and runs them one command per
 * call of DispatchScriptCommand. The dispatcher reads a two-byte code at Pc, finds its table
 * entry, measures the operands and moves Pc past them before calling the handler, so a Pc set by
 * the handler stands. While a handler runs, Running describes its command, and ScriptOperands,
 * ScriptCommandPosition and ScriptRefuse draw on it. A script must be loaded first, since without
 * code the dispatcher returns 0.
 */
#include "script/interpreter.h"

#include "game/stagestate.h"
#include "script/commands.h"
#include "shell/diagnostics.h"
#include "shell/readflags.h"
#include "shell/sjis.h"

#include <cstdarg>
#include <cstdio>
#include <string>

CScript ScriptContext;
uint32_t CurrentScriptNo = 0;

namespace {

// The command being run, for ScriptOperands and the refusal lines.
struct RunningCommand {
    const ScriptCommand* Command = nullptr;
    uint32_t Position = 0;  // of the command word
    // Offset just past the last operand byte, which is also where the next command starts unless
    // the handler moves Pc.
    uint32_t OperandEnd = 0;
};
RunningCommand Running;

// A script without commands is reported once per load, not once per frame.
bool ReportedEmpty = false;

// Codes below 20 and from 100 up run in every mode. Between them, skipping to the battle's end
// still runs code 30, while skipping to a scene passes over the whole range.
bool SkippedByMode(uint16_t code) {
    if (code < 20 || code >= 100) return false;
    if (ScriptMode == SCRIPT_MODE_TO_BATTLEEND) return code != 30;
    return ScriptMode == SCRIPT_MODE_TO_SCENE;
}

// Codes of 100 and above never end the program, whatever their handler gave.
int32_t ResultOf(uint16_t code, int32_t handlerResult) { return code >= 100 ? 1 : handlerResult; }

std::string ScriptPath(int32_t number) {
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Script\\%05d.bin", number);
    return path;
}

}  // namespace

int CScript::LoadFromBytes(std::span<const uint8_t> file) {
    // The old script goes first, so a failed load leaves an empty one, not the previous story. The
    // file holds the label table's length in bytes, the labels, the code length and the code; a
    // table length of 8 means two labels.
    FreeScript();
    ByteReader reader(file);
    uint32_t labelBytes = reader.U32();
    // Checked before the table is allocated, so a wrong length cannot ask for more memory than the
    // file could fill.
    if (!reader.Ok() || labelBytes % 4 != 0 || labelBytes > reader.Remaining()) {
        DebugPrintf("\tCScript::LoadScript() - Label table length %u does not fit the file.\n", labelBytes);
        return -1;
    }
    std::vector<uint32_t> labels(labelBytes / 4);
    for (uint32_t& label : labels) label = reader.U32();
    uint32_t codeBytes = reader.U32();
    if (!reader.Ok() || codeBytes > reader.Remaining()) {
        DebugPrintf("\tCScript::LoadScript() - Code length %u does not fit the file.\n", codeBytes);
        return -1;
    }
    std::span<const uint8_t> code = reader.Span(codeBytes);
    labels_ = std::move(labels);
    code_.assign(code.begin(), code.end());
    Pc = 0;
    ReportedEmpty = false;
    return 0;
}

int CScript::LoadScript(int32_t number) {
    FreeScript();
    const std::string path = ScriptPath(number);
    std::vector<uint8_t> file;
    if (!ReadFileBytes(path.c_str(), file)) return -1;
    if (LoadFromBytes(file) != 0) {
        DebugPrintf("\tCScript::LoadScript() - Script not loaded [ %s ].\n", path.c_str());
        return -1;
    }
    return 0;
}

void CScript::FreeScript() {
    labels_.clear();
    labels_.shrink_to_fit();
    code_.clear();
    code_.shrink_to_fit();
    Pc = 0;
}

bool CScript::LabelTarget(int16_t label, uint32_t& target, const char* who) const {
    // On failure the target is left unwritten, so callers must test the result before using it.
    if (label < 0 || static_cast<size_t>(label) >= labels_.size()) {
        DebugPrintf("\t%s - Label %d is not in the label table (%zu labels).\n", who, label, labels_.size());
        return false;
    }
    // A label at the very end is a jump to the wrap-around.
    if (labels_[label] > code_.size()) {
        DebugPrintf("\t%s - Label %d points past the code (%u of %zu).\n", who, label, labels_[label],
                    code_.size());
        return false;
    }
    target = labels_[label];
    return true;
}

int LoadScriptOrReport(int32_t number) {
    if (ScriptContext.LoadScript(number) == 0) return 1;
    // Nothing is left to run: the next step ends the program. The player is
    // told which file broke the story.
    MessageBoxf(true, MB_STOP, WINDOW_TITLE, SJ("スクリプトのロードに失敗。\nfile : %s"), ScriptPath(number).c_str());
    return 0;
}

int SwitchScript(int32_t number) {
    // Set before loading, so this number names the requested script even if the load fails.
    CurrentScriptNo = static_cast<uint32_t>(number);
    if (!LoadScriptOrReport(number)) return 0;
    // A save made before the new script's first resume point would
    // otherwise restart it at an offset of the script it left.
    StageState.ResumePosition = 0;
    ReadFlags.Select(number, 0);
    return 1;
}

int32_t DispatchScriptCommand(CTask* task) {
    CScript& script = ScriptContext;
    std::span<const uint8_t> code = script.Code();
    if (script.Pc >= code.size()) script.Pc = 0;
    // True for an empty script or a single byte left at the end. With 7 bytes of code and Pc at 6,
    // Pc becomes 7 and the next call wraps to 0.
    if (code.size() - script.Pc < 2) {
        if (!ReportedEmpty)
            DebugPrintf("\tDispatchScriptCommand() - No command at %u (script %u, %zu bytes of code).\n",
                        script.Pc, CurrentScriptNo, code.size());
        ReportedEmpty = true;
        script.Pc = static_cast<uint32_t>(code.size());
        return 0;
    }
    uint32_t position = script.Pc;
    uint16_t value = GetU16(code, position);
    script.Pc += 2;
    // A text command's read flag is indexed by the offset of its operands.
    ReadFlags.Select(-1, script.Pc);

    const ScriptCommand* command = FindScriptCommand(value);
    if (!command) {
        DebugPrintf("\tDispatchScriptCommand() - Unknown command %u at %u.\n", value, position);
        // Pc has passed only the code word here, so after an unknown code of 100 or above the next
        // call reads the following two bytes as a command.
        return ResultOf(value, 0);
    }
    OperandExtent operands = MeasureOperands(*command, code, script.Pc);
    if (operands.Check != OperandCheck::Ok) {
        DebugPrintf("\tDispatchScriptCommand() - %s at %u: %s.\n", command->Name, position,
                    operands.Check == OperandCheck::NegativeCount ? "negative count"
                                                                  : "operands run past the end of the code");
        // The next command's start cannot be known, so Pc goes to the end and a further call
        // begins again at 0.
        script.Pc = static_cast<uint32_t>(code.size());
        return ResultOf(value, 0);
    }
    script.Pc += static_cast<uint32_t>(operands.Size);
    // Tested after Pc has moved, so a skipped command is stepped over together with its operands.
    if (SkippedByMode(value)) return 1;

    Running = {command, position, script.Pc};
    int32_t result = command->Handler ? command->Handler(task) : 1;
    Running = {};
    return ResultOf(value, result);
}

ByteReader ScriptOperands() {
    std::span<const uint8_t> code = ScriptContext.Code();
    uint32_t start = Running.Position + 2;
    // Checked against the code as it is now, because a handler may have loaded another script
    // since the dispatch. Outside a handler the reader is empty. Each call starts again at the
    // first operand, so several operands must be read through one reader.
    if (!Running.Command || Running.OperandEnd > code.size() || start > Running.OperandEnd)
        return ByteReader({});
    return ByteReader(code.subspan(start, Running.OperandEnd - start));
}

uint32_t ScriptCommandPosition() { return Running.Position; }

const char* ScriptCommandName() { return Running.Command ? Running.Command->Name : "DispatchScriptCommand"; }

int32_t ScriptRefuse(const char* format, ...) {
    // Longer messages are cut to 1023 characters. The result is 0 in all cases, so a handler can
    // log and fail in one return statement.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    DebugPrintf("\tDispatchScriptCommand() - %s at %u: %s.\n", ScriptCommandName(), Running.Position, text);
    return 0;
}

std::string ReadScriptText(ByteReader& operands) {
    // The length byte does not count the closing NUL, so a text has at most 255 bytes. The NUL is
    // read as well, to leave the reader at the next operand.
    uint8_t length = operands.U8();
    std::span<const uint8_t> bytes = operands.Span(length);
    operands.U8();  // the NUL
    return std::string(bytes.begin(), bytes.end());
}

void FreeScript() { ScriptContext.FreeScript(); }
