/*
 * Translates stage scripts between a line-based text and their binary form, and writes script
 * files. Assembling takes one line at a time: Tokenize splits it, and the Assembler emits code
 * bytes while it collects labels, variables and the places that refer to labels. Finish then
 * orders the label table and patches those places, since a label's index is known only at the end.
 * Disassemble goes the other way in two passes, first to find the command boundaries, then to
 * write the label names. Both directions take the operand layout from the same command table, so
 * an operand kind must be handled alike in Operand and DecodeCommand.
 */
#include "builders/script_asm.h"

#include "platform/platform.h"
#include "script/commands.h"
#include "shell/fileio.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

namespace script_asm {

namespace {

// Quoted keeps a text such as "12" or "start:" from being taken for a number or a label. Escapes
// are still in Text; EncodeText resolves them.
struct Token {
    std::string Text;
    bool Quoted = false;
};

// Commas count as blanks, and a semicolon outside quotes starts a comment. A quote also ends a
// bare word, so Name"x" gives two tokens. The only failure is a text that is not closed on its own
// line.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '"') {
            Token token{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // The backslash and the character after it are copied as a pair, so an escaped
                // quote does not end the text. It also means a finished text never ends in a lone
                // backslash, which EncodeText relies on when it reads the next character.
                if (d == '\\' && i < line.size()) {
                    token.Text += d;
                    d = line[i++];
                }
                token.Text += d;
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            tokens.push_back(std::move(token));
        } else {
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != ';' &&
                   line[i] != '"' && line[i] != '\r')
                ++i;
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}

// Takes decimal or 0x numbers with an optional minus, so "-0x10" is -16. False also tells the
// callers that a word may be a name, and `value` is then left untouched.
bool ParseNumber(const std::string& text, int64_t& value) {
    std::string_view s = text;
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    // The whole word must be used up, so "12ab" is not a number and can serve as a label. The
    // limit on the magnitude keeps the signed conversion below exact.
    if (ec != std::errc() || end != s.data() + s.size() || magnitude > (1ull << 32)) return false;
    value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

// UTF-8 with escapes to Shift-JIS bytes.
bool EncodeText(const std::string& text, std::string& out, std::string& error) {
    // Plain text gathers here so that characters of several bytes are converted whole; only \x
    // escapes and the end of the text flush it.
    std::string pending;
    auto flush = [&] {
        out += plat::Utf8ToSjis(pending);
        pending.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            pending += text[i];
            continue;
        }
        char e = text[++i];
        if (e == 'x') {
            int64_t byte = 0;
            // Here i stands on the x, and both digits must lie inside the text: "\x4" has i = 1
            // and size 3, so it is refused.
            if (i + 2 >= text.size() + 0 || !ParseNumber("0x" + text.substr(i + 1, 2), byte)) {
                error = "bad \\x escape";
                return false;
            }
            // The text before the escape must go out first to keep the order. The byte itself
            // skips the conversion, so it can be any value, even half of a Shift-JIS character.
            flush();
            out += static_cast<char>(byte);
            i += 2;
        } else {
            // Any other escape stands for the character itself: \" is a quote, and \n is the
            // letter n, not a line break.
            pending += e;
        }
    }
    flush();
    return true;
}

// A label operand still to be filled in: At is the offset of its two-byte placeholder in the code,
// and Line is kept for the error message.
struct Fixup {
    size_t At;
    std::string Label;
    int Line;
};

// Holds the state of one assembly. Nothing is reset between runs, so each source needs a fresh
// object, as Assemble does.
class Assembler {
public:
    bool Run(std::string_view source, Script& out, std::string& error) {
        int lineNo = 0;
        size_t start = 0;
        // The test is <= so that an empty source and the empty piece after a last line break still
        // count as lines. When no break is left, end is the size and start moves past it, which
        // ends the loop.
        while (start <= source.size()) {
            size_t end = source.find('\n', start);
            if (end == std::string_view::npos) end = source.size();
            ++lineNo;
            line_ = lineNo;
            std::vector<Token> tokens;
            std::string reason;
            if (!Tokenize(source.substr(start, end - start), tokens, reason) || !Line(tokens, reason)) {
                error = "line " + std::to_string(lineNo) + ": " + reason;
                return false;
            }
            start = end + 1;
        }
        return Finish(out, error);
    }

private:
    bool Line(const std::vector<Token>& tokens, std::string& error) {
        if (tokens.empty()) return true;
        const std::string& head = tokens[0].Text;
        // What follows the label is handled as a line of its own, so "a: b: Name" defines two
        // labels at the same offset. A lone colon is not a label.
        if (!tokens[0].Quoted && head.size() > 1 && head.back() == ':') {
            std::string name = head.substr(0, head.size() - 1);
            if (defined_.count(name)) return Fail(error, "label '" + name + "' defined twice");
            // The offset of the next byte to be emitted. A label after the last command gets the
            // code size, which is valid.
            defined_[name] = static_cast<uint32_t>(code_.Size());
            definitionOrder_.push_back(name);
            std::vector<Token> rest(tokens.begin() + 1, tokens.end());
            return Line(rest, error);
        }
        // Variables are looked up while a line is assembled, so a definition must stand above its
        // first use. A later one with the same name replaces the value from there on.
        if (head == ".var") {
            int64_t n = 0;
            if (tokens.size() != 3 || !ParseNumber(tokens[2].Text, n)) return Fail(error, ".var name number");
            variables_[tokens[1].Text] = n;
            return true;
        }
        // Only collected here and checked in Finish, so the list may name labels defined further
        // down. Several such lines add up.
        if (head == ".labels") {
            for (size_t i = 1; i < tokens.size(); ++i) order_.push_back(tokens[i].Text);
            return true;
        }
        if (head == ".byte" || head == ".word" || head == ".dword") {
            // Widths may change within a line: ".word 6 .dword 0 .byte 1 2".
            std::string width = head;
            for (size_t i = 1; i < tokens.size(); ++i) {
                const std::string& t = tokens[i].Text;
                if (t == ".byte" || t == ".word" || t == ".dword") {
                    width = t;
                    continue;
                }
                int64_t n = 0;
                if (tokens[i].Quoted || !ParseNumber(t, n)) return Fail(error, "bad number '" + t + "'");
                if (width == ".byte") code_.U8(static_cast<uint8_t>(n));
                else if (width == ".word") code_.U16(static_cast<uint16_t>(n));
                else code_.U32(static_cast<uint32_t>(n));
            }
            return true;
        }
        return Command(tokens, error);
    }

    bool Command(const std::vector<Token>& tokens, std::string& error) {
        std::string name = tokens[0].Text;
        int64_t code = -1;
        // "Name/12" picks one code where several commands share a name. The code is looked up on
        // its own and must carry that name, or the line is refused.
        if (size_t slash = name.find('/'); slash != std::string::npos) {
            if (!ParseNumber(name.substr(slash + 1), code)) return Fail(error, "bad code in '" + name + "'");
            name.resize(slash);
        }
        const ScriptCommand* command = FindScriptCommand(name.c_str());
        if (!command) return Fail(error, "unknown command '" + name + "'");
        if (code >= 0) {
            command = FindScriptCommand(static_cast<uint16_t>(code));
            if (!command || name != command->Name) return Fail(error, name + " has no code " + std::to_string(code));
        }
        code_.U16(command->Code);
        size_t next = 1;
        bool ok = true;
        ForEachOperandKind(command->Operands, [&](char kind) {
            // After the first failure the remaining kinds are skipped, so the first error is the
            // one reported.
            if (ok) ok = Operand(kind, tokens, next, error);
        });
        if (!ok) return false;
        if (next != tokens.size()) return Fail(error, std::string("too many operands for ") + command->Name);
        return true;
    }

    bool Operand(char kind, const std::vector<Token>& tokens, size_t& next, std::string& error) {
        // Takes all tokens that are left and writes their count in front, so it has to be the last
        // operand. "v3 1 2" becomes the 16-bit values 3, 3, 1, 2.
        if (kind == 'P') {
            std::vector<int64_t> words;
            for (; next < tokens.size(); ++next) {
                int64_t w = 0;
                if (!Value('h', tokens[next], w, error)) return false;
                words.push_back(w);
            }
            code_.I16(static_cast<int16_t>(words.size()));
            for (int64_t w : words) code_.I16(static_cast<int16_t>(w));
            return true;
        }
        if (next >= tokens.size()) return Fail(error, "missing operand");
        const Token& token = tokens[next++];
        if (kind == 't' || kind == 'C') {
            if (!token.Quoted) return Fail(error, "expected a text, got '" + token.Text + "'");
            std::string bytes;
            if (!EncodeText(token.Text, bytes, error)) return false;
            // The length byte does not count the closing zero: "Hi" is stored as 2, the two
            // letters, 0. The limit applies to the Shift-JIS bytes, not to the characters typed.
            // Kind C has a 16-bit length and no zero.
            if (kind == 't') {
                if (bytes.size() > 255) return Fail(error, "text longer than 255 bytes");
                code_.U8(static_cast<uint8_t>(bytes.size()));
                code_.Bytes(bytes.data(), bytes.size());
                code_.U8(0);
            } else {
                code_.I16(static_cast<int16_t>(bytes.size()));
                code_.Bytes(bytes.data(), bytes.size());
            }
            return true;
        }
        // A name gets two zero bytes and a fixup, since its label may not be defined yet. A number
        // falls through and is written as the table index itself.
        if (kind == 'L' && !token.Quoted) {
            int64_t raw = 0;
            if (!ParseNumber(token.Text, raw)) {
                fixups_.push_back({code_.Size(), token.Text, line_});
                code_.U16(0);
                return true;
            }
        }
        int64_t value = 0;
        if (!Value(kind, token, value, error)) return false;
        switch (kind) {
        case 'b': code_.U8(static_cast<uint8_t>(value)); break;
        case 'd': case 'i': code_.U32(static_cast<uint32_t>(value)); break;
        default: code_.U16(static_cast<uint16_t>(value)); break;
        }
        return true;
    }

    // Names are tried only for kinds v and h, and a variable wins over the v form: after ".var v3
    // 10" the word v3 means 10, otherwise 3.
    bool Value(char kind, const Token& token, int64_t& value, std::string& error) {
        if (token.Quoted) return Fail(error, "unexpected text");
        const std::string& t = token.Text;
        bool isNumber = ParseNumber(t, value);
        if (!isNumber && (kind == 'v' || kind == 'h')) {
            if (auto it = variables_.find(t); it != variables_.end()) {
                value = it->second;
                isNumber = true;
            } else if (t.size() > 1 && t[0] == 'v') {
                isNumber = ParseNumber(t.substr(1), value);
            }
        }
        if (!isNumber) return Fail(error, "bad operand '" + t + "'");
        // The ranges cover both the signed and the unsigned spelling of a width, so -1 and 65535
        // give the same two bytes. This check is what makes the narrowing casts in Operand
        // lossless.
        int64_t low = -32768, high = 65535;
        if (kind == 'b') low = -128, high = 255;
        if (kind == 'd' || kind == 'i') low = INT32_MIN, high = UINT32_MAX;
        if (value < low || value > high) return Fail(error, "operand '" + t + "' out of range");
        return true;
    }

    // Lays out the label table: first the entries of .labels in their order, then the other labels
    // in order of definition. On an undefined label out.Labels is already replaced but out.Code is
    // not, so `out` is of no use after a failure.
    bool Finish(Script& out, std::string& error) {
        std::vector<std::string> order;
        std::set<std::string> listed;
        for (const std::string& entry : order_) {
            int64_t raw = 0;
            // A number in .labels is a code offset taken as it is and needs no definition.
            if (!ParseNumber(entry, raw) && !defined_.count(entry))
                return Fail(error, "label '" + entry + "' in .labels is never defined");
            order.push_back(entry);
            listed.insert(entry);
        }
        for (const std::string& name : definitionOrder_)
            if (!listed.count(name)) order.push_back(name);
        std::map<std::string, int> index;
        out.Labels.clear();
        for (const std::string& entry : order) {
            int64_t raw = 0;
            if (ParseNumber(entry, raw)) {
                out.Labels.push_back(static_cast<uint32_t>(raw));
            } else {
                // emplace keeps the first index, so a label listed twice fills two table slots and
                // operands use the earlier one.
                index.emplace(entry, static_cast<int>(out.Labels.size()));
                out.Labels.push_back(defined_[entry]);
            }
        }
        std::vector<uint8_t>& bytes = code_.Data();
        for (const Fixup& f : fixups_) {
            auto it = index.find(f.Label);
            if (it == index.end()) {
                error = "line " + std::to_string(f.Line) + ": undefined label '" + f.Label + "'";
                return false;
            }
            // The code holds the place in the table, not the offset: with L0 at 0 and L1 at 10, an
            // operand L1 becomes 1.
            PutU16(bytes, f.At, static_cast<uint16_t>(it->second));
        }
        out.Code = bytes;
        return true;
    }

    static bool Fail(std::string& error, std::string reason) {
        error = std::move(reason);
        return false;
    }

    ByteWriter code_;
    int line_ = 0;
    std::map<std::string, uint32_t> defined_;
    std::vector<std::string> definitionOrder_;
    std::vector<std::string> order_;
    std::map<std::string, int64_t> variables_;
    std::vector<Fixup> fixups_;
};

// Shift-JIS bytes as a quoted UTF-8 text that encodes back to the same bytes.
std::string QuoteText(std::span<const uint8_t> bytes) {
    std::string sjis(bytes.begin(), bytes.end());
    std::string utf8 = plat::SjisToUtf8(sjis);
    // The readable form is used only if converting back gives the same bytes. Control characters
    // rule it out too, as a line break would cut the source line in two.
    bool clean = plat::Utf8ToSjis(utf8) == sjis;
    for (char c : utf8)
        if (static_cast<uint8_t>(c) < 0x20) clean = false;
    std::string out = "\"";
    if (clean) {
        for (char c : utf8) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    } else {
        // Otherwise the text is written byte by byte, with \xNN for all but plain printable ASCII.
        // EncodeText passes such bytes through, so the result is exact.
        for (uint8_t c : bytes) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out += static_cast<char>(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
    }
    return out + "\"";
}

struct Decoded {
    size_t Size = 0;      // bytes of the command, code word included
    std::string Text;     // empty: not decodable, written as raw words
};

// The reverse of Command and Operand. The caller must make sure that two bytes are left at `pos`
// for the code word. An empty result means the bytes have to be written raw.
Decoded DecodeCommand(std::span<const uint8_t> code, size_t pos, const std::vector<uint32_t>& labels,
                      const std::set<uint32_t>& named) {
    uint16_t value = GetU16(code, pos);
    const ScriptCommand* command = FindScriptCommand(value);
    if (!command) return {};
    // The operands are measured against the code before they are read, so a command that does not
    // check out is given up here.
    OperandExtent extent = MeasureOperands(*command, code, pos + 2);
    if (extent.Check != OperandCheck::Ok) return {};
    std::string text = command->Name;
    // Looking up a name yields one command, so a code that shares its name with that one needs the
    // "/code" suffix to assemble back to itself.
    if (FindScriptCommand(command->Name)->Code != value) text += "/" + std::to_string(value);
    ByteReader r(code.subspan(pos + 2, extent.Size));
    bool ok = true;
    ForEachOperandKind(command->Operands, [&](char kind) {
        std::string operand;
        switch (kind) {
        case 'b': operand = std::to_string(r.U8()); break;
        case 'w': operand = std::to_string(r.U16()); break;
        case 'h': case 'k': operand = std::to_string(r.I16()); break;
        case 'd': operand = std::to_string(r.U32()); break;
        case 'i': operand = std::to_string(r.I32()); break;
        case 'v': operand = "v" + std::to_string(r.I16()); break;
        case 'L': {
            int16_t label = r.I16();
            // The name is used only if the index is in the table and its offset is in `named`. Any
            // other index stays a number, which Operand writes back unchanged.
            bool isNamed = label >= 0 && size_t(label) < labels.size() && named.count(labels[label]);
            operand = isNamed ? "L" + std::to_string(label) : std::to_string(label);
            break;
        }
        case 't': {
            uint8_t n = r.U8();
            operand = QuoteText(r.Span(n));
            // Operand always adds the zero, so a text that lacks it would come back changed; the
            // command falls back to raw words.
            if (r.U8() != 0) ok = false;  // a text without its NUL has no text form
            break;
        }
        case 'P': {
            int16_t n = r.I16();
            // The first word names the target variable.
            for (int i = 0; i < n; ++i) operand += (i ? " " : "v") + std::to_string(r.I16());
            break;
        }
        case 'C': {
            int16_t n = r.I16();
            operand = QuoteText(r.Span(size_t(n)));
            break;
        }
        }
        // A list of zero words adds nothing to the line, and the assembler turns that back into a
        // count of 0.
        if (!operand.empty()) text += " " + operand;
    });
    if (!ok) return {};
    return {2 + extent.Size, text};
}

}  // namespace

bool Assemble(std::string_view source, Script& out, std::string& error) {
    Assembler assembler;
    return assembler.Run(source, out, error);
}

// For sources that are expected to be right: an error ends in an exception with the line and
// reason.
Script AssembleOrThrow(std::string_view source) {
    Script script;
    std::string error;
    if (!Assemble(source, script, error)) throw std::runtime_error("script assembly: " + error);
    return script;
}

// The layout is label bytes, label offsets, code bytes, code: two labels and 10 bytes of code make
// 4 + 8 + 4 + 10 = 26 bytes. The options replace only the length words, not the data, so a file
// can be made that contradicts itself.
std::vector<uint8_t> FileImage(const Script& script, const FileOptions& options) {
    ByteWriter w;
    w.U32(options.LabelBytes.value_or(static_cast<uint32_t>(script.Labels.size() * 4)));
    for (uint32_t label : script.Labels) w.U32(label);
    w.U32(options.CodeBytes.value_or(static_cast<uint32_t>(script.Code.size())));
    w.Bytes(script.Code.data(), script.Code.size());
    std::vector<uint8_t> bytes = std::move(w.Data());
    // Cuts only; a size beyond the end leaves the bytes as they are.
    if (options.TruncateTo && *options.TruncateTo < bytes.size()) bytes.resize(*options.TruncateTo);
    return bytes;
}

bool WriteScriptFile(int number, const Script& script, const FileOptions& options) {
    std::error_code ec;
    // The error code is not looked at, because fopen fails if the folder is not there. The path is
    // relative to the current folder, and number 7 becomes 00007.bin.
    std::filesystem::create_directories("HD/Script", ec);
    char path[64];
    std::snprintf(path, sizeof path, "HD/Script/%05d.bin", number);
    std::vector<uint8_t> bytes = FileImage(script, options);
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Its result counts,
    // as buffered bytes may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A faulty source throws; false means only that the file could not be written.
bool WriteScriptFile(int number, std::string_view source, const FileOptions& options) {
    return WriteScriptFile(number, AssembleOrThrow(source), options);
}

// Both length words are checked against the bytes that remain before they are used. `text` is set
// only on success.
bool Disassemble(std::span<const uint8_t> file, std::string& text, std::string& error) {
    ByteReader reader(file);
    uint32_t labelBytes = reader.U32();
    if (!reader.Ok() || labelBytes % 4 != 0 || labelBytes > reader.Remaining()) {
        error = "label table length " + std::to_string(labelBytes) + " does not fit the file";
        return false;
    }
    std::vector<uint32_t> labels(labelBytes / 4);
    for (uint32_t& label : labels) label = reader.U32();
    uint32_t codeBytes = reader.U32();
    if (!reader.Ok() || codeBytes > reader.Remaining()) {
        error = "code length " + std::to_string(codeBytes) + " does not fit the file";
        return false;
    }
    std::span<const uint8_t> code = reader.Span(codeBytes);

    // First the command boundaries (as the interpreter steps), which are the
    // places a label can be written as a name.
    std::vector<std::pair<size_t, Decoded>> items;
    std::set<uint32_t> boundaries;
    // Stays empty: the first pass needs only the sizes and the raw fallbacks, as the label names
    // are not settled yet.
    std::set<uint32_t> empty;
    for (size_t pos = 0; pos < code.size();) {
        boundaries.insert(static_cast<uint32_t>(pos));
        // A single last byte cannot hold a code word.
        if (code.size() - pos < 2) {
            items.push_back({pos, {1, ".byte " + std::to_string(code[pos])}});
            pos += 1;
            continue;
        }
        Decoded d = DecodeCommand(code, pos, labels, empty);
        // Only the code word is written raw; decoding tries again two bytes further on.
        if (d.Text.empty()) d = {2, ".word " + std::to_string(GetU16(code, pos))};
        items.push_back({pos, d});
        pos += d.Size;
    }
    // The end of the code counts too, so a label there gets a name; the last emitLabels call
    // defines it.
    boundaries.insert(static_cast<uint32_t>(code.size()));

    std::set<uint32_t> named;
    std::map<uint32_t, std::vector<size_t>> labelsAt;
    std::string out = ".labels";
    for (size_t i = 0; i < labels.size(); ++i) {
        // An offset inside a command has no line to stand on and stays a number. Every entry is
        // listed in table order, so the indexes survive assembling, and labels that share an
        // offset keep a name each.
        if (boundaries.count(labels[i])) {
            named.insert(labels[i]);
            labelsAt[labels[i]].push_back(i);
            out += " L" + std::to_string(i);
        } else {
            out += " " + std::to_string(labels[i]);
        }
    }
    out += "\n";
    auto emitLabels = [&](uint32_t pos) {
        if (auto it = labelsAt.find(pos); it != labelsAt.end())
            for (size_t i : it->second) out += "L" + std::to_string(i) + ":\n";
    };
    for (auto& [pos, d] : items) {
        emitLabels(static_cast<uint32_t>(pos));
        // Raw lines start with a dot and refer to no labels. The others are decoded again, now
        // with the names known; their sizes stay the same.
        if (d.Text.rfind(".", 0) != 0) d = DecodeCommand(code, pos, labels, named);
        out += "    " + d.Text + "\n";
    }
    emitLabels(static_cast<uint32_t>(code.size()));
    text = std::move(out);
    return true;
}

}  // namespace script_asm
