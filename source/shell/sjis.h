// The one Shift-JIS walker. Texts stay Shift-JIS inside the program; they are
// converted only at the edges (glyph lookup, boxes, debug output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Lead bytes of a double-byte character in code page 932.
constexpr bool SjisIsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the next character at text[pos] (1 or 2); a lead byte whose
// trail byte would be the terminator or past `length` counts as 1.
size_t SjisCharLength(const char* text, size_t pos, size_t length);

// The largest byte count not above `limit` that does not split a character
// of the zero-terminated `text`.
int SjisCutLength(const char* text, int limit);

// Copies at most size - 1 bytes of whole characters and terminates.
void SjisCopy(char* dest, size_t size, const char* src);

// Conversions at the edges (CP932 <-> UTF-8) are the platform's.
using plat::SjisToUtf8;
using plat::Utf8ToSjis;
// The Unicode code point of one Shift-JIS character (1 or 2 bytes), or 0.
char32_t SjisCharToUnicode(uint8_t lead, uint8_t trail);

// A Shift-JIS copy of a UTF-8 literal, made once and kept for the life of
// the program: the source is written in UTF-8, the program's texts are
// Shift-JIS. SJ("終了します") is a stable pointer.
const char* SJ(const char* utf8Literal);
