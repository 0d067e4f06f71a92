/*
 * Measures, cuts and copies Shift-JIS text by whole characters, and converts single characters and
 * literals. SjisCutLength and SjisCopy both advance by SjisCharLength, so neither ends between a
 * lead byte and its trail byte. SjisCharToUnicode asks iconv on each call, while SJ converts a
 * literal once and shares the result under a lock.
 */
#include "shell/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

size_t SjisCharLength(const char* text, size_t pos, size_t length) {
    auto c = static_cast<uint8_t>(text[pos]);
    if (SjisIsLead(c) && pos + 1 < length && text[pos + 1] != '\0') return 2;
    return 1;
}

int SjisCutLength(const char* text, int limit) {
    size_t length = std::strlen(text);
    size_t pos = 0;
    while (pos < length) {
        size_t n = SjisCharLength(text, pos, length);
        // With limit 3 and two double-byte characters, pos reaches 2, then 2 + 2 exceeds 3 and the
        // result is 2.
        if (pos + n > static_cast<size_t>(limit)) break;
        pos += n;
    }
    return static_cast<int>(pos);
}

void SjisCopy(char* dest, size_t size, const char* src) {
    if (size == 0) return;
    size_t length = std::strlen(src);
    size_t pos = 0;
    while (pos < length) {
        size_t n = SjisCharLength(src, pos, length);
        // One byte is held back for the terminator, so size 1 yields an empty string.
        if (pos + n > size - 1) break;
        pos += n;
    }
    std::memcpy(dest, src, pos);
    dest[pos] = '\0';
}

char32_t SjisCharToUnicode(uint8_t lead, uint8_t trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    size_t inLength = SjisIsLead(lead) ? 2 : 1;
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char out[8];
    char* src = in;
    char* dst = out;
    size_t srcLeft = inLength, dstLeft = sizeof out;
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // One code point takes four of the eight output bytes; any other amount counts as a failure.
    if (r == static_cast<size_t>(-1) || dstLeft != 4) return 0;
    return static_cast<char32_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8 |
                                 static_cast<uint8_t>(out[2]) << 16 | static_cast<uint8_t>(out[3]) << 24);
}

#include <memory>
#include <mutex>
#include <unordered_map>

const char* SJ(const char* utf8Literal) {
    static std::mutex lock;
    static std::unordered_map<const char*, std::unique_ptr<std::string>> cache;
    std::lock_guard<std::mutex> hold(lock);
    // The key is the literal's address, not its text, so a buffer refilled with new text would
    // still get its first conversion.
    auto& slot = cache[utf8Literal];
    if (!slot) slot = std::make_unique<std::string>(Utf8ToSjis(utf8Literal));
    return slot->c_str();
}
