// palisan-script: assembles scenario scripts from their text form and
// disassembles script files back into it.
#include "builders/script_asm.h"
#include "script/commands.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Turns script text into a script file, turns a script file back into text, or lists the known
// commands. Both conversions hold the whole input in memory and leave the work to script_asm.
// Output is written only after that has succeeded, so a failed conversion does not touch an
// existing file. The command functions return the exit status that main passes on.
const char* USAGE =
    "usage:\n"
    "  palisan-script assemble SOURCE.txt OUTPUT.bin\n"
    "  palisan-script disassemble SCRIPT.bin [OUTPUT.txt]\n"
    "  palisan-script commands\n"
    "\n"
    "A script file is what the game reads as HD\\Script\\NNNNN.bin (NNNNN the\n"
    "script number in five digits). The text form has one item a line:\n"
    "  name:                  a label at this point (its number is its place in\n"
    "                         the label table)\n"
    "  SCOM_SET v0, 5         a command and its operands; commas are optional\n"
    "  SCOM_NOP/142           a name that several codes share, with its code\n"
    "  .var party0 10         a name for variable 10 (variables are also v10)\n"
    "  .labels a b 4096       the label table's order; a number is a raw entry\n"
    "  .byte / .word / .dword raw values in the code\n"
    "  ; comment\n"
    "Texts are written in quotes in UTF-8 and stored as Shift-JIS; \\\" \\\\ and\n"
    "\\xNN (a raw byte) are understood. The selection commands (SCOM_PICK,\n"
    "SCOM_PICKADD, SCOM_PICKOR) take their words and write the count\n"
    "themselves. 'commands' lists every command with its operand kinds:\n"
    "  b u8  w u16  h i16  d u32  i i32  v variable  k constant  L label\n"
    "  t text  P words of a selection  C caption text\n";

// Reads source text and script files alike as raw bytes; in text mode a platform that translates
// line ends could alter the codes of a script. An empty file counts as success.
bool ReadAll(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Takes a pointer and a size so that the byte vector of a script and the string of a listing can
// share it.
bool WriteAll(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Returns the exit status 1, so that a command can report and end in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "palisan-script: %s\n", message.c_str());
    return 1;
}

// Works in two steps: Assemble fills a Script from the text, then FileImage lays it out as the
// bytes of the file. An assembler error is shown behind the source's name.
int AssembleCommand(const std::string& source, const std::string& output) {
    std::string text;
    if (!ReadAll(source, text)) return Fail("cannot read " + source);
    script_asm::Script script;
    std::string error;
    if (!script_asm::Assemble(text, script, error)) return Fail(source + ": " + error);
    std::vector<uint8_t> bytes = script_asm::FileImage(script);
    if (!WriteAll(output, bytes.data(), bytes.size())) return Fail("cannot write " + output);
    return 0;
}

// A null output sends the text to stdout; otherwise it names the file to write.
int DisassembleCommand(const std::string& input, const char* output) {
    std::string bytes;
    if (!ReadAll(input, bytes)) return Fail("cannot read " + input);
    std::string text, error;
    // The span only views the string's storage, so bytes must stay alive and unchanged until
    // Disassemble returns.
    std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!script_asm::Disassemble(file, text, error)) return Fail(input + ": " + error);
    if (!output) {
        // Writing by length keeps the output whole even if the text holds a zero byte.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (!WriteAll(output, text.data(), text.size())) return Fail(std::string("cannot write ") + output);
    return 0;
}

// Prints each command's code, name and operand letters; the usage text holds the key to the
// letters.
int ListCommands() {
    for (const ScriptCommand& c : AllScriptCommands())
        std::printf("%4u  %-20s %s\n", c.Code, c.Name, c.Operands);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(USAGE, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "assemble" && args.size() == 3) return AssembleCommand(args[1], args[2]);
    // The pointer passed for the output belongs to args, which outlives the call. Without a third
    // argument it is null.
    if (args[0] == "disassemble" && (args.size() == 2 || args.size() == 3))
        return DisassembleCommand(args[1], args.size() == 3 ? args[2].c_str() : nullptr);
    if (args[0] == "commands" && args.size() == 1) return ListCommands();
    std::fputs(USAGE, stderr);
    return 2;
}
