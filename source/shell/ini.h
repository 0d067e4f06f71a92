// Ini files: a small file wrapper with a line reader, and the ini reader and
// writer behind the settings file "info.ini" and the link file "url.ini".
//
// Reading: "[section]" lines match in any letter case (no blanks inside the
// brackets); a key is the text after leading blanks and tabs up to a blank,
// '=' or tab, also in any case; its value starts after the first '=' and the
// blanks and tabs after it. A value in double quotes loses its quotes. From a
// '#' on, the value is a comment (the blanks and tabs before it go too).
// Lines may end in CR LF, LF or CR; the last line needs no line end.
//
// Writing replaces the key's line in place (or adds it at the end of its
// section, or adds the section at the end of the file) and keeps every other
// byte of the file. The whole file is edited in memory and written through a
// temporary file that is renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// Flags of CIniFile::Open and CIniFile::Close (bits of one word).
enum : uint32_t {
    INI_STAY_AT_START = 0x00000001,  // else a write-only file is positioned at its end
    INI_DELETE_FIRST = 0x00000002,   // with INI_OPEN_ALWAYS: a fresh file
    INI_OPEN_EXISTING = 0x00010000,
    INI_OPEN_ALWAYS = 0x00020000,    // open, or create when missing
    INI_CLOSE_KEY = 0x00040000,      // refused by Open, required by Close
    INI_READ = 0x01000000,
    INI_WRITE = 0x02000000,
    // Close only:
    INI_CLOSE_MOVE = 0x4,    // copy to the given path, then delete
    INI_CLOSE_DELETE = 0x8,
};

class CIniFile {
public:
    CIniFile() = default;
    ~CIniFile();
    CIniFile(const CIniFile&) = delete;
    CIniFile& operator=(const CIniFile&) = delete;

    // A name without a folder is taken relative to the program folder.
    static std::string ResolvePath(const char* name);

    // 1 on success; an empty name or INI_CLOSE_KEY is refused.
    int Open(const char* name, uint32_t flags);
    // Needs INI_CLOSE_KEY; 1 on success.
    int Close(uint32_t flags, const char* copyTo = nullptr);
    bool IsOpen() const { return handle_ != nullptr; }
    bool EndReached() const { return endReached_ != 0; }

    // Bytes moved, 0 on failure; a read of 0 bytes sets the end-reached flag.
    size_t Read(void* buffer, size_t bytes);
    size_t Write(const void* buffer, size_t bytes);
    // Writes the text and CR LF, unless the text already ends with a line feed.
    int WriteLine(const char* text);
    // One line without its line end: at most size - 1 bytes, always
    // terminated; the rest of a longer line is skipped. Returns the length.
    int ReadLine(char* buffer, int size);

    // 1 when the file exists (it becomes the ini file), else 0 and none is set.
    int SetIniPath(const char* name);
    // 0 when the file exists or cannot be made; otherwise creates it empty
    // (setting it as the ini file when `bind` is set) and returns 1.
    int CreateIfMissing(const char* name, int bind);
    const std::string& IniPath() const { return iniPath_; }

    // 1 when found. The value goes into `buffer` (`size` bytes, terminator
    // included; whole characters only). ReadInt leaves `value` unchanged when
    // the file, section or key is missing.
    int ReadString(const char* section, const char* key, char* buffer, int size);
    // The same, the whole value however long.
    int ReadValue(const char* section, const char* key, std::string& value);
    int ReadInt(const char* section, const char* key, int32_t& value);
    // 1 when the ini file was rewritten, 0 when it is missing or cannot be
    // written (it is then left as it was).
    int WriteString(const char* section, const char* key, const char* text);
    int WriteInt(const char* section, const char* key, int32_t value);

private:
    std::string path_;
    FILE* handle_ = nullptr;
    uint32_t endReached_ = 0;
    std::string iniPath_;
};

// The reader and writer on an ini text in memory (CIniFile's own rules).
namespace ini_text {
// The raw value of `key` in `section` (before the comment rule); false when
// the section or key is missing. An empty section name means the top of the
// text.
bool FindValue(std::span<const uint8_t> text, const char* section, const char* key, std::string& value);
// The text with the line "key = value" put in place.
std::vector<uint8_t> PutValue(std::span<const uint8_t> text, const char* section, const char* key,
                              const char* value);
// The value as ReadString returns it: cut at '#' with the blanks before it.
std::string StripComment(const std::string& value);
// Decimal conversion as the ini reader does it: leading blanks and a sign,
// digits up to the first non-digit, none giving 0; saturates at 32 bits.
int32_t ParseInt(const char* text);
}  // namespace ini_text
