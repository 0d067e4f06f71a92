/*
 * Reads and edits ini text in memory and also wraps one stdio file, two jobs of CIniFile that
 * share no state: path_ and handle_ serve the open file, iniPath_ the settings calls. A settings
 * call reads the whole ini file afresh, and Locate scans it line by line for the section and the
 * key. FindValue takes the value found there, while PutValue edits a copy of the text at the
 * offsets returned. SetIniPath, or CreateIfMissing with bind, must succeed before the settings
 * calls can; the stream calls need a successful Open.
 */
#include "shell/ini.h"

#include "platform/platform.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/sjis.h"

#include <climits>
#include <cstring>
#include <string_view>

namespace {

// An ini file larger than this is not one of ours: it is neither read nor
// rewritten.
constexpr size_t MAX_INI_BYTES = 16u << 20;

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }

struct LineSpan {
    size_t begin;  // first byte
    size_t end;    // the line end (or the first zero byte, where text ends)
    size_t next;   // first byte of the next line
};

// One line; CR LF, LF and a lone CR each end a line.
bool NextLine(std::span<const uint8_t> text, size_t& pos, LineSpan& line) {
    if (pos >= text.size()) return false;
    size_t i = pos;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
    // The text of a line stops at a zero byte, but the next line still starts after the real line
    // end. For "a=1\r\nb" the first call gives begin 0, end 3 and next 5.
    const void* zero = std::memchr(text.data() + pos, 0, i - pos);
    line.begin = pos;
    line.end = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - text.data()) : i;
    if (i < text.size()) i += (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    line.next = pos = i;
    return true;
}

std::string_view Content(std::span<const uint8_t> text, const LineSpan& line) {
    return {reinterpret_cast<const char*>(text.data()) + line.begin, line.end - line.begin};
}

// Letter case folded for single-byte characters only: the trail byte of a
// double-byte character may look like a capital letter.
std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        size_t n = SjisCharLength(out.data(), i, out.size());
        if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
        i += n;
    }
    return out;
}

// Returns a view into the line, not a copy. A line of blanks, or one that starts with '=', gives
// an empty key.
std::string_view KeyOf(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && IsBlank(static_cast<uint8_t>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '=' && line[i] != '\t') ++i;
    return line.substr(start, i - start);
}

// Without an '=' the value is empty, yet the key still counts as found. A quoted value runs to the
// next quote or the line end, and what follows the closing quote is dropped; an unquoted one keeps
// its trailing blanks.
std::string ValueOf(std::string_view line) {
    size_t i = line.find('=');
    if (i == std::string_view::npos) return {};
    ++i;
    while (i < line.size() && IsBlank(static_cast<uint8_t>(line[i]))) ++i;
    if (i >= line.size() || line[i] != '"') return std::string(line.substr(i));
    size_t start = ++i;
    while (i < line.size() && line[i] != '"') i += SjisCharLength(line.data(), i, line.size());
    if (i > line.size()) i = line.size();
    return std::string(line.substr(start, i - start));
}

// Offsets count bytes from the start of the scanned text and hold only until it is edited. When
// the section is missing too, insertAt is the end of the text.
struct KeyPlace {
    bool section = false;
    bool key = false;
    size_t lineBegin = 0, lineNext = 0;  // the key's line, when found
    size_t insertAt = 0;                 // where a missing key goes
    std::string value;
};

// Only the first matching section is searched, and in it the first line with the key wins, so
// later duplicates have no effect. A null or empty section name skips the header search and leaves
// the lines before the first '[' line.
KeyPlace Locate(std::span<const uint8_t> text, const char* section, const char* key) {
    KeyPlace place;
    size_t pos = 0;
    LineSpan line;
    if (section && *section) {
        // The whole line must equal the bracketed name, so a header with a blank after its ']'
        // does not match.
        std::string target = "[" + FoldCase(section) + "]";
        bool found = false;
        while (!found && NextLine(text, pos, line)) found = FoldCase(Content(text, line)) == target;
        if (!found) {
            place.insertAt = text.size();
            return place;
        }
    }
    place.section = true;
    place.insertAt = pos;
    std::string wanted = FoldCase(key ? key : "");
    while (NextLine(text, pos, line)) {
        std::string_view content = Content(text, line);
        if (!content.empty() && content[0] == '[') return place;
        // Empty lines do not move insertAt, so a new key goes right after the section's last
        // non-empty line and the blank lines before the next header stay below it.
        if (content.empty()) continue;
        if (FoldCase(KeyOf(content)) == wanted) {
            place.key = true;
            place.lineBegin = line.begin;
            place.lineNext = line.next;
            place.value = ValueOf(content);
            return place;
        }
        place.insertAt = line.next;
    }
    // No header follows, so the section reaches to the end of the text, trailing blank lines
    // included.
    place.insertAt = text.size();
    return place;
}

void AppendText(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// A line put after a last line that has no line end gets one first.
bool NeedsLineEnd(const std::vector<uint8_t>& text, size_t at) {
    return at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r';
}

}  // namespace

namespace ini_text {

bool FindValue(std::span<const uint8_t> text, const char* section, const char* key, std::string& value) {
    KeyPlace place = Locate(text, section, key);
    if (!place.key) return false;
    value = std::move(place.value);
    return true;
}

// Locate runs on the unedited text and out starts as its exact copy, so the offsets fit both. A
// null key or value is written as empty text, and no quotes are added around a value.
std::vector<uint8_t> PutValue(std::span<const uint8_t> text, const char* section, const char* key,
                              const char* value) {
    std::string line = std::string(key ? key : "") + " = " + (value ? value : "") + "\r\n";
    KeyPlace place = Locate(text, section, key);
    std::vector<uint8_t> out(text.begin(), text.end());
    if (place.key) {
        // The whole old line goes, with any comment on it and its line end; the new one ends in CR
        // LF whatever the old one had.
        out.erase(out.begin() + static_cast<ptrdiff_t>(place.lineBegin),
                  out.begin() + static_cast<ptrdiff_t>(place.lineNext));
        out.insert(out.begin() + static_cast<ptrdiff_t>(place.lineBegin), line.begin(), line.end());
    } else if (place.section) {
        // Putting y as 2 into section a of "[a]\r\nx=1" gives insertAt 8, just after the 1, so the
        // new line needs a CR LF in front of it.
        if (NeedsLineEnd(out, place.insertAt)) line = "\r\n" + line;
        out.insert(out.begin() + static_cast<ptrdiff_t>(place.insertAt), line.begin(), line.end());
    } else {
        if (NeedsLineEnd(out, out.size())) AppendText(out, "\r\n");
        AppendText(out, "[");
        // Not null here: Locate reports a missing section only for a non-empty name.
        AppendText(out, section);
        AppendText(out, "]\r\n");
        AppendText(out, line);
    }
    return out;
}

// ReadValue applies this after ValueOf has removed the quotes, so a '#' inside quotes cuts as
// well: the quoted text a # b comes back as a.
std::string StripComment(const std::string& value) {
    size_t hash = value.find('#');
    if (hash == std::string::npos) return value;
    while (hash > 0 && IsBlank(static_cast<uint8_t>(value[hash - 1]))) --hash;
    return value.substr(0, hash);
}

int32_t ParseInt(const char* text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Held at 2147483648, one above INT32_MAX, so that the next digit cannot overflow 64 bits
        // and -2147483648 still comes out exactly. A positive number at this cap gives 2147483647.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) return static_cast<int32_t>(-v);
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

}  // namespace ini_text

CIniFile::~CIniFile() {
    if (handle_) std::fclose(handle_);
}

std::string CIniFile::ResolvePath(const char* name) {
    std::string s = name ? name : "";
    if (s.empty() || s.find_first_of("/\\:") != std::string::npos) return s;
    return plat::ProgramFolder() + s;
}

int CIniFile::Open(const char* name, uint32_t flags) {
    if (!name || !*name || (flags & INI_CLOSE_KEY) || handle_) return 0;
    bool read = (flags & INI_READ) != 0;
    bool write = (flags & INI_WRITE) != 0;
    if (!read && !write) return 0;
    path_ = ResolvePath(name);
    // Removed before the existence test, so that INI_OPEN_ALWAYS then takes the branch that
    // creates the file.
    if (flags & INI_DELETE_FIRST) plat::RemoveFile(path_.c_str());
    const char* mode;
    if (!plat::FileExists(path_.c_str())) {
        if (!(flags & INI_OPEN_ALWAYS)) return 0;
        // A missing file can only be created by a "w" mode, so even a read-only request gets one
        // here.
        mode = read ? "w+b" : "wb";
    } else if (write) {
        if (!FileWritable(path_.c_str())) return 0;
        // Keeps the existing bytes, which "wb" would discard; a write-only file is moved to its
        // end below, so that writes append.
        mode = "r+b";
    } else {
        mode = "rb";
    }
    handle_ = plat::OpenFile(path_.c_str(), mode);
    if (!handle_) return 0;
    if (write && !read && !(flags & INI_STAY_AT_START)) std::fseek(handle_, 0, SEEK_END);
    endReached_ = 0;
    return 1;
}

int CIniFile::Close(uint32_t flags, const char* copyTo) {
    if (!(flags & INI_CLOSE_KEY) || !handle_) return 0;
    // Closing first flushes the buffered writes, so the move below copies the finished file.
    int ok = std::fclose(handle_) == 0;
    handle_ = nullptr;
    endReached_ = 0;
    if ((flags & INI_CLOSE_MOVE) && copyTo) {
        std::vector<uint8_t> bytes;
        // The original is removed only once its copy has been written; if either step fails it
        // stays.
        if (!ReadFileBytes(path_.c_str(), bytes) || !WriteFileReplace(copyTo, bytes)) return 0;
        plat::RemoveFile(path_.c_str());
    } else if (flags & INI_CLOSE_DELETE) {
        plat::RemoveFile(path_.c_str());
    }
    return ok;
}

size_t CIniFile::Read(void* buffer, size_t bytes) {
    if (!handle_) return 0;
    size_t n = std::fread(buffer, 1, bytes, handle_);
    if (n == 0) endReached_ = 1;
    return n;
}

size_t CIniFile::Write(const void* buffer, size_t bytes) {
    if (!handle_) return 0;
    return std::fwrite(buffer, 1, bytes, handle_);
}

int CIniFile::WriteLine(const char* text) {
    size_t n = std::strlen(text);
    if (n && Write(text, n) != n) return 0;
    if (n && text[n - 1] == '\n') return 1;
    return Write("\r\n", 2) == 2;
}

// A length of 0 means an empty line or the end of the file, and EndReached tells them apart. A
// last line without a line end comes back with its text and the flag already set, so use the text
// before testing the flag.
int CIniFile::ReadLine(char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    int length = 0;
    for (;;) {
        uint8_t c;
        if (Read(&c, 1) != 1) break;
        if (c == '\n') break;
        if (c == '\r') {
            // Looks one byte ahead to take CR LF as one line end; any other byte is put back, as
            // it starts the next line.
            int after = handle_ ? std::fgetc(handle_) : EOF;
            if (after != '\n' && after != EOF) std::ungetc(after, handle_);
            break;
        }
        if (length < size - 1) buffer[length++] = static_cast<char>(c);
    }
    buffer[length] = '\0';
    return length;
}

int CIniFile::SetIniPath(const char* name) {
    std::string resolved = ResolvePath(name);
    if (resolved.empty() || !plat::FileExists(resolved.c_str())) {
        iniPath_.clear();
        return 0;
    }
    iniPath_ = resolved;
    return 1;
}

int CIniFile::CreateIfMissing(const char* name, int bind) {
    std::string resolved = ResolvePath(name);
    if (resolved.empty() || plat::FileExists(resolved.c_str())) return 0;
    FILE* made = plat::OpenFile(resolved.c_str(), "wb");
    if (!made) return 0;
    std::fclose(made);
    // Bound only when the file was made here; for one that already exists the caller needs
    // SetIniPath.
    if (bind) iniPath_ = resolved;
    return 1;
}

int CIniFile::ReadValue(const char* section, const char* key, std::string& value) {
    value.clear();
    std::vector<uint8_t> text;
    if (iniPath_.empty() || !ReadFileBytes(iniPath_.c_str(), text, MAX_INI_BYTES)) return 0;
    if (!ini_text::FindValue(text, section, key, value)) return 0;
    value = ini_text::StripComment(value);
    return 1;
}

int CIniFile::ReadString(const char* section, const char* key, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    buffer[0] = '\0';
    std::string value;
    if (!ReadValue(section, key, value)) return 0;
    // Leaves room for the terminator and does not split a double-byte character: with size 4, two
    // such characters are cut to the first one, 2 bytes.
    int n = SjisCutLength(value.c_str(), size - 1);
    std::memcpy(buffer, value.c_str(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return 1;
}

int CIniFile::ReadInt(const char* section, const char* key, int32_t& value) {
    char buffer[256] = {};
    if (!ReadString(section, key, buffer, sizeof buffer)) return 0;
    // A value without digits still counts as found and gives 0.
    value = ini_text::ParseInt(buffer);
    return 1;
}

int CIniFile::WriteString(const char* section, const char* key, const char* text) {
    std::vector<uint8_t> bytes;
    // Leaving when the read fails keeps a file that could not be read from being replaced by one
    // holding just this key.
    if (iniPath_.empty() || !ReadFileBytes(iniPath_.c_str(), bytes, MAX_INI_BYTES)) return 0;
    if (!WriteFileReplace(iniPath_.c_str(), ini_text::PutValue(bytes, section, key, text))) {
        DebugPrintf("\tCIniFile::WriteString() - Write Error \"%s\".\n", iniPath_.c_str());
        return 0;
    }
    return 1;
}

int CIniFile::WriteInt(const char* section, const char* key, int32_t value) {
    // The longest text, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteString(section, key, text);
}
