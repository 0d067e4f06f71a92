// Seed corpora for the fuzz targets, made by the data builders: a few valid
// files of every format, so that each target starts from inputs its reader
// takes whole and mutates from there.
//
//   palisan-fuzz-seeds <folder>     writes <folder>/<target>/<n>
#include "builders/archive_builder.h"
#include "builders/demo_data.h"
#include "builders/grid_builder.h"
#include "builders/save_builder.h"
#include "builders/script_asm.h"
#include "builders/soundpack_builder.h"
#include "save/savefile.h"
#include "shell/readflags.h"
#include "shell/systemdata.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Corpus = std::vector<Bytes>;

// Copies the characters alone, without a terminating zero, so a reader has to stop at the size it
// is given.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Four archives and two bare pictures. The archives hold raw entries, PNG entries of several
// colour kinds, JPEG entries with and without alpha, and an empty entry between two PNG ones, so
// that the entry after the gap has to be found too.
Corpus ArchiveSeeds() {
    using namespace builders;
    const Picture pattern = PatternPicture(24, 16);
    Picture small(8, 6, 0x3070B0FF);
    small.Fill(2, 2, 3, 2, 0xE0402080);
    EntrySpec raw = RawEntry(small);
    WithRawAlpha(raw, small);
    EntrySpec sheet = RawEntry(pattern);
    WithCells(sheet, {{0, 0, 0, 0, 12, 16}, {-3, 4, 12, 0, 12, 16}});
    EntrySpec jpegWithAlpha = JpegEntry(pattern, 3, 80);
    WithJpegAlpha(jpegWithAlpha, pattern);
    EntrySpec pngWithAlpha = PngEntry(small, {PngColour::Rgb});
    WithPngAlpha(pngWithAlpha, small);
    Corpus corpus;
    corpus.push_back(ArchiveBuilder().Add(raw).Add(sheet).Build());
    corpus.push_back(ArchiveBuilder().Add(PngEntry(pattern)).Add(PngEntry(small, {PngColour::Palette, 4}))
                         .Add(PngEntry(pattern, {PngColour::Grey, 8, true})).Build());
    corpus.push_back(ArchiveBuilder().Add(JpegEntry(pattern)).Add(JpegEntry(small, 1, 60)).Add(jpegWithAlpha).Build());
    corpus.push_back(ArchiveBuilder().Add(pngWithAlpha).Add(EmptyEntry()).Add(PngEntry(pattern, {PngColour::Rgba, 16})).Build());
    // The decoders take the input as a stream of their own too.
    corpus.push_back(EncodePng(pattern));
    corpus.push_back(EncodeJpeg(pattern, 3, 90, true));
    return corpus;
}

Corpus GridSeeds() {
    using namespace builders;
    GridImage map(20, 15, 1);
    // Row 7 is the middle one of rows 0 to 14. Filling its 20 columns with 3 gives the map two
    // values, so bytes taken from the wrong row can show up.
    for (uint32_t c = 0; c < 20; ++c) map.At(c, 7) = 3;
    GridImage cell(1, 1, 255);
    // Beside the full map come the smallest grid with a cell, a grid with no cells, and a file cut
    // short: its header names 4 x 4 = 16 cells but only 10 bytes follow.
    return {EncodeGrid(map), EncodeGrid(cell), EncodeGrid(GridImage(0, 0)), EncodeGridHeader(4, 4, Bytes(10, 2))};
}

Corpus IniSeeds() {
    // The texts differ in what a line reader has to tell apart: CR LF, LF alone and CR alone as
    // line ends, quoted and bare values, comments after a value and on a line of their own, blanks
    // and a tab around the equals sign, and the section name in both cases, once within the same
    // file.
    return {
        Text("[INFO]\r\nMode = 1\r\nPosX = -12\r\nPosY = 40\r\nText = 1\r\n"),
        Text("[INFO]\r\nurl = \"https://example.com/news?page=2\"  # the page\r\n"),
        Text("; settings\n[other]\nMode=7\n\n[info]\n  mode\t= 0 # windowed\nPosX=99999\n[INFO]\nText=2\n"),
        Text("[INFO]\rMode = 1\rurl=http://example.com/\r"),
    };
}

Corpus SaveSeeds() {
    using namespace builders;
    Corpus corpus;
    for (SaveImage image : {SampleSaveImage(0, 0, 0, 0), SampleSaveImage(1, 3, 5, 2), SampleSaveImage(2, 1, 0, 4)}) {
        Bytes bytes;
        // The exception reaches main, which prints it and returns 1, so a sample that fails to
        // encode never becomes an empty seed.
        if (!EncodeSave(image, bytes)) throw std::runtime_error("sample save does not encode");
        corpus.push_back(std::move(bytes));
    }
    // A copy of the first save in which only the leading SAVE_TAG_SIZE bytes change. All that
    // follows stays as encoded, so the tag alone sets this seed apart from seed 0.
    Bytes unusable = corpus[0];
    std::memcpy(unusable.data(), UNUSABLE_SAVE_TAG, SAVE_TAG_SIZE);
    corpus.push_back(std::move(unusable));
    return corpus;
}

// The story of the demo data set and scripts over its pictures, text and
// sounds: the first byte is the target's mode byte.
Corpus ScriptSeeds() {
    const char* sources[] = {
        R"(
            SCOM_SET v1 0
        loop:
            SCOM_ADD v1 3
            SCOM_MUL v1 2
            SCOM_PICK 3 v2 v1 v1
            SCOM_IFLT v1 200 loop
            SCOM_IFEQ_SCRIPT v2 0 10
            SCOM_JUMPSCRIPT 10
        )",
        R"(
            SCOM_BGM 23
            SCOM_BG 1001
            SCOM_SCENE 1000
            SCOM_SHOW
            SCOM_BGSLIDE 0 1 1001
            SCOM_FADEOUTW
            SCOM_FADEINW
            SCOM_BGTRANS3 0 1000
            SCOM_FADEOUT
            SCOM_BGMSTOP
            SCOM_RESET
            SCOM_WORLDMAP 1 2 3
        )",
        R"(
            SCOM_SCENE 1000
            SCOM_MSGEX 10020002 2 2 1 2 1 "いらっしゃい。#^"
            SCOM_MSG 0 1 0 1 "一行目#二行目#三行目#四行目#"
            SCOM_CHOICE 2 1 0 "はい#いいえ#"
            SCOM_MSGVAR 10020001 2 10 1 11 1 "だれ？#"
            SCOM_WINPIC 3
            SCOM_WINPICOFF
            SCOM_SYSSE 37
            SCOM_SE 4
            SCOM_SEWAIT
            SCOM_SESTOP
        )",
    };
    Corpus corpus;
    uint8_t mode = 0;
    for (const char* source : sources) {
        Bytes file = script_asm::FileImage(script_asm::AssembleOrThrow(source));
        // The target strips this byte before it loads the script. Its low two bits pick the mode
        // and bit 2 covers the screen, so the values 0, 1 and 2 run the three scripts in
        // SCRIPT_MODE_RUN, SCRIPT_MODE_TO_BATTLEEND and SCRIPT_MODE_TO_SCENE, each with the screen
        // uncovered.
        file.insert(file.begin(), mode++);
        corpus.push_back(std::move(file));
    }
    // Of the story's files only those with "Script" in their path become seeds, each with mode
    // byte 0. The bytes are const here, so a copy takes the extra byte in front.
    for (const auto& [path, bytes] : builders::DemoStory())
        if (path.find("Script") != std::string::npos) {
            Bytes file = bytes;
            file.insert(file.begin(), 0);
            corpus.push_back(std::move(file));
        }
    return corpus;
}

Corpus SoundPackSeeds() {
    using namespace builders;
    const Bytes shortTone = EncodeVorbis(Tone(440, 4'410, 1), 0.1f);
    const Bytes stereo = EncodeVorbis(Tone(330, 8'820, 2), 0.1f, 7);
    // Two seconds and more are streamed.
    const Bytes streamed = EncodeVorbis(Tone(220, 2 * 44'100 + 100, 1, 22'050), -0.1f, 3);
    // The packs hold one, two and three sounds, so index 7, which the target also asks for, lies
    // past the end of each. The last entry is 40 bytes of 0x4F, the letter O: an Ogg page begins
    // with "OggS", so this one matches in its first letter only and cannot be decoded.
    return {
        BuildSoundPack({{shortTone}}),
        BuildSoundPack({{stereo, 100, 0}, {shortTone, 0, 6'000}}),
        BuildSoundPack({{streamed, 4'000, 0}, {shortTone}, {Bytes(40, 0x4F)}}),
    };
}

Corpus SystemDataSeeds() {
    CSystemData played = DefaultSystemData();
    for (size_t i = 0; i < SEEN_PICTURE_COUNT; i += 3) played.SeenPictureFlags[i] = 1;
    played.RecollectionUnlocked[4] = 1;
    played.EndingSeen = 1;
    played.SeVolume = VOLUME_OFF;
    played.BgmVolume = -4000;
    // One byte less than the field is the longest name that still leaves room for its terminator;
    // HeroNameLength has to be set to the same number.
    std::memset(played.HeroName, 'a', HERO_NAME_BYTES - 1);
    played.HeroNameLength = HERO_NAME_BYTES - 1;
    played.Difficulty = 100;
    played.SaveListTop = 45;
    played.LastSaveSlot = 49;
    const SystemDataImage fresh = EncodeSystemData(DefaultSystemData());
    const SystemDataImage image = EncodeSystemData(played);
    // The third seed is the first 100 bytes of the played record, a short file after which the
    // rest of the record must keep its earlier values.
    return {Bytes(fresh.begin(), fresh.end()), Bytes(image.begin(), image.end()), Bytes(image.begin(), image.begin() + 100)};
}

Corpus ReadFlagSeeds() {
    // Prefixes of a file whose flags were read here and there (four to a word).
    Bytes flags(65'536);
    // Only the low byte of each word is set; the words run 0, 7, 14, 5, 12 and so on. As 7 and 16
    // share no factor, any 16 words in a row hold each combination of the four flags once.
    for (size_t i = 0; i < flags.size(); i += 4) flags[i] = static_cast<uint8_t>((i / 4) * 7 % 16);
    // 64 bytes are 16 words, one full round of the pattern. 4,097 bytes are 1,024 words and a
    // single byte of the next, so that file ends inside a word.
    return {Bytes(flags.begin(), flags.begin() + 64), Bytes(flags.begin(), flags.begin() + 4'097), flags};
}

bool WriteCorpus(const std::filesystem::path& folder, const Corpus& corpus) {
    std::filesystem::create_directories(folder);
    for (size_t i = 0; i < corpus.size(); ++i) {
        // Files are named seed-0, seed-1 and so on in corpus order. One of the same name is
        // replaced; others already in the folder stay.
        std::ofstream out(folder / ("seed-" + std::to_string(i)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(corpus[i].data()), static_cast<std::streamsize>(corpus[i].size()));
        // A stream that did not open is still in its failed state after the write, so this test
        // covers both.
        if (!out) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    try {
        // Every corpus is built before the first folder is made, so a builder that throws leaves
        // nothing written. The keys are the folder names.
        const std::map<std::string, Corpus> corpora = {
            {"archive", ArchiveSeeds()},   {"grid", GridSeeds()},           {"ini", IniSeeds()},
            {"readflags", ReadFlagSeeds()}, {"save", SaveSeeds()},          {"script", ScriptSeeds()},
            {"soundpack", SoundPackSeeds()}, {"systemdata", SystemDataSeeds()},
        };
        for (const auto& [target, corpus] : corpora) {
            if (!WriteCorpus(std::filesystem::path(argv[1]) / target, corpus)) {
                std::fprintf(stderr, "cannot write the seeds of %s\n", target.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
