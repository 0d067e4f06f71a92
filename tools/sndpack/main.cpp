// palisan-sndpack: writes a sound pack from Ogg Vorbis files and generated
// tones, or lists the index of one.
#include "builders/soundpack_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds a sound pack from the items on the command line, or prints the index of an existing one.
// Each argument goes through ParseItem, which takes a file's bytes unchanged or gathers tone steps
// and encodes them once the options are known. The pack is written only after every item has
// parsed, so a bad argument leaves an existing output alone. Listing decodes the index straight
// from the file's bytes.
const char* USAGE =
    "usage: palisan-sndpack OUTPUT ITEM...\n"
    "       palisan-sndpack --list PACK\n"
    "\n"
    "Writes a sound pack (version 1, one 16-byte index entry per item, then\n"
    "the streams) to OUTPUT. Each ITEM is one entry:\n"
    "  FILE.ogg                  an Ogg Vorbis file, taken as it is\n"
    "  tone:HZ:SECONDS           a sine tone, encoded at 44,100 Hz\n"
    "  seq:HZ/SECONDS,HZ/SECONDS,...\n"
    "                            tones one after the other (0 Hz is silence)\n"
    "followed by any of these options, each after a ':':\n"
    "  stereo                    two channels (tones only; the right a fifth up)\n"
    "  loop=FRAME                the sample frame a looping sound returns to\n"
    "  count=FRAMES              the sample count stored (0: the stream's own)\n"
    "\n"
    "--list prints each entry of PACK: index, length, offset, loop start,\n"
    "sample count.\n";

// Empty pieces between separators are kept, but a separator at the very end adds none: "a::b"
// gives three parts, "a:" gives one and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// The whole text must be a number that is not negative: "440" and "0.5" pass, while "44k", "-1"
// and an empty text fail. The value may be overwritten even when the result is false.
bool ParseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && value >= 0;
}

// Splits the text at ':' and reads the source first, then the options. A path containing ':' is
// therefore cut apart. On failure the item may be partly filled, and main does not use it.
bool ParseItem(const std::string& spec, builders::SoundPackItem& item, std::string& error) {
    std::vector<std::string> parts = Split(spec, ':');
    if (parts.empty()) {
        error = "empty item";
        return false;
    }
    // Index of the first option: 1 after a file name, 2 after seq and its steps, 3 after tone with
    // its pitch and length.
    size_t options = 1;
    std::vector<builders::ToneStep> steps;
    if (parts[0] == "tone") {
        double hz, seconds;
        if (parts.size() < 3 || !ParseNumber(parts[1], hz) || !ParseNumber(parts[2], seconds)) {
            error = "tone needs HZ:SECONDS";
            return false;
        }
        // Seconds become sample frames, and adding 0.5 makes the cast round to the nearest: 0.3333
        // s is 14,698.53 frames and becomes 14,699.
        steps.push_back({hz, static_cast<uint32_t>(seconds * 44'100 + 0.5)});
        options = 3;
    } else if (parts[0] == "seq") {
        if (parts.size() < 2) {
            error = "seq needs HZ/SECONDS steps";
            return false;
        }
        // Steps are split at commas and each one at '/'. "440/0.5,0/0.25" gives 22,050 frames of
        // tone, then 11,025 of silence.
        for (const std::string& step : Split(parts[1], ',')) {
            std::vector<std::string> pair = Split(step, '/');
            double hz, seconds;
            if (pair.size() != 2 || !ParseNumber(pair[0], hz) || !ParseNumber(pair[1], seconds)) {
                error = "bad step '" + step + "'";
                return false;
            }
            steps.push_back({hz, static_cast<uint32_t>(seconds * 44'100 + 0.5)});
        }
        options = 2;
    } else {
        // Any other first part is a file name. The bytes are stored without a look at their
        // format.
        std::ifstream file(parts[0], std::ios::binary);
        if (!file) {
            error = "cannot read '" + parts[0] + "'";
            return false;
        }
        item.stream.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    uint32_t channels = 1;
    // Options may come in any order, and a repeated one keeps its last value. Fractions in loop
    // and count are cut off by the casts.
    for (size_t i = options; i < parts.size(); ++i) {
        const std::string& option = parts[i];
        double value;
        if (option == "stereo") {
            channels = 2;
        } else if (option.rfind("loop=", 0) == 0 && ParseNumber(option.substr(5), value)) {
            item.loopStart = static_cast<uint32_t>(value);
        } else if (option.rfind("count=", 0) == 0 && ParseNumber(option.substr(6), value)) {
            item.sampleCount = static_cast<uint32_t>(value);
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    // Encoding waits until here because stereo may be the last option. For a file the steps are
    // empty, so the stream read above stays and channels has no effect.
    if (!steps.empty()) item.stream = builders::EncodeVorbis(builders::ToneSequence(steps, channels));
    return true;
}

// Puts four bytes together with the lowest first, whatever the byte order of the machine: 10 02 00
// 00 in hex gives 528. The caller must make sure that at + 3 lies inside the vector.
uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

int List(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // 20 bytes hold the version word and one index entry, enough for the fixed reads below. A file
    // that could not be opened yields no bytes and ends here too.
    if (bytes.size() < 20) {
        std::fprintf(stderr, "palisan-sndpack: '%s' is too short for a sound pack\n", path);
        return 1;
    }
    std::printf("version %u\n", U32(bytes, 0));
    uint32_t first = U32(bytes, 8);
    // The first stream starts where the index ends, so its offset gives the entry count: 52 means
    // (52 - 4) / 16 = 3. An offset below 4 would wrap and counts as no entries.
    uint32_t count = first < 4 ? 0 : (first - 4) / 16;
    // The second condition stops at the last entry that lies wholly inside the file, however large
    // the count is.
    for (uint32_t i = 0; i < count && 4 + 16 * size_t(i) + 16 <= bytes.size(); ++i) {
        size_t at = 4 + 16 * size_t(i);
        std::printf("%4u  length %u  offset %u  loop %u  samples %u\n", i, U32(bytes, at), U32(bytes, at + 4),
                    U32(bytes, at + 8), U32(bytes, at + 12));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Must come before packing, since "--list PACK" also has the shape of an output and one item.
    if (argc == 3 && std::strcmp(argv[1], "--list") == 0) return List(argv[2]);
    if (argc < 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::vector<builders::SoundPackItem> items;
    for (int i = 2; i < argc; ++i) {
        builders::SoundPackItem item;
        std::string error;
        if (!ParseItem(argv[i], item, error)) {
            // Items start at argv[2], so i - 1 numbers them from 1 for the user.
            std::fprintf(stderr, "palisan-sndpack: item %d: %s\n", i - 1, error.c_str());
            return 2;
        }
        items.push_back(std::move(item));
    }
    if (!builders::WriteSoundPack(argv[1], items)) {
        std::fprintf(stderr, "palisan-sndpack: cannot write '%s'\n", argv[1]);
        return 1;
    }
    return 0;
}
