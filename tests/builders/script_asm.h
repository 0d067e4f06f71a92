// Scenario script assembler and disassembler over the interpreter's own
// command table (script/commands.h).
//
// Text form, one item per line; ';' starts a comment outside quotes:
//   name:                  a label at the current code position
//   SCOM_SET v0, 5         a command and its operands (commas optional)
//   SCOM_NOP/142           a command name with the code it stands for, for
//                          names that several codes share
//   .var name 12           a variable name for v operands (also written v12)
//   .labels a b 4096       the label table's order: label names, or raw code
//                          offsets for deliberately broken tables; labels
//                          not listed follow in the order they are defined
//   .byte 1 0xff / .word -2 / .dword 7    raw bytes in the code
// Operands: numbers (decimal, negative, 0x hex), variables, label names (L
// operands; a number is a raw label index), and "texts" written in UTF-8 and
// stored as Shift-JIS (\" \\ and \xNN for a raw byte). The selection
// commands take their words (the count is written for them); SCOM_CAPTION
// takes one text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace script_asm {

struct Script {
    std::vector<uint32_t> Labels;
    std::vector<uint8_t> Code;
};

// False with "line N: reason" in `error`.
bool Assemble(std::string_view source, Script& out, std::string& error);
// Throws std::runtime_error with the reason (for tests and tools).
Script AssembleOrThrow(std::string_view source);

// Deliberately broken files: lengths that do not match the data, or a file
// cut short.
struct FileOptions {
    std::optional<uint32_t> LabelBytes = {};  // written in place of 4 x labels
    std::optional<uint32_t> CodeBytes = {};   // written in place of the code size
    std::optional<size_t> TruncateTo = {};    // the image is cut to this many bytes
};
std::vector<uint8_t> FileImage(const Script& script, const FileOptions& options = {});

// Writes ".\HD\Script\%05d.bin" below the current folder; false on failure.
bool WriteScriptFile(int number, const Script& script, const FileOptions& options = {});
// Assembles and writes; throws on an assembly error.
bool WriteScriptFile(int number, std::string_view source, const FileOptions& options = {});

// The text form of a script file, which assembles back to the same bytes.
// False with the reason when the file's lengths do not fit.
bool Disassemble(std::span<const uint8_t> file, std::string& text, std::string& error);

}  // namespace script_asm
