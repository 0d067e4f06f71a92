/*
 * Both public functions run one iconv loop that turns text between CP932 and UTF-8. Bad input
 * never makes the conversion fail: each byte that cannot be converted becomes a question mark.
 */
#include "platform/platform.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {
std::string Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    // A one-byte half-width katakana grows to three bytes in UTF-8.
    out.reserve(in.size() * 3);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    while (srcLeft > 0) {
        char chunk[256];
        char* dst = chunk;
        size_t dstLeft = sizeof chunk;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(chunk, sizeof chunk - dstLeft);
        // E2BIG only means that the chunk is full; src has moved on, so the next pass continues
        // from there.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An unconvertible or cut sequence: replace one byte and go on.
            out += '?';
            ++src;
            --srcLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}
}  // namespace

std::string SjisToUtf8(std::string_view sjis) { return Convert("UTF-8", "CP932", sjis); }
std::string Utf8ToSjis(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8); }

}  // namespace plat
