// palisan-aif: packs, lists and extracts image archives.
#include "builders/archive_builder.h"

#include "shell/fileio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace builders;

// Runs one of three jobs on an image archive. Packing parses each entry text into an EntrySpec,
// gathers them in an ArchiveBuilder and writes the built bytes at the end. Listing and extracting
// load the whole archive into memory and parse its table first; the offsets in the table then
// index that same buffer. A helper that fails reports through Fail and returns false, which main
// turns into exit status 1, while a wrong command line gives 2.
const char* USAGE =
    "usage:\n"
    "  palisan-aif pack ARCHIVE ENTRY...\n"
    "  palisan-aif list ARCHIVE\n"
    "  palisan-aif extract ARCHIVE INDEX OUTPUT [--alpha FILE] [--cells FILE]\n"
    "\n"
    "An ENTRY is a picture file with options after commas:\n"
    "  pic.png              stored as its PNG stream (size from its header)\n"
    "  pic.jpg              stored as its JPEG stream\n"
    "  pic.png,raw          decoded and stored as raw rows\n"
    "  pic.png,alpha=a.png  with a separate alpha part: a PNG with alpha (a.png),\n"
    "                       a grey JPEG (a.jpg), or raw rows of the PNG's alpha\n"
    "                       with alpha=a.png,rawalpha\n"
    "  pic.png,cells=c.txt  with a data part of sprite cells: one cell a line,\n"
    "                       six integers: anchor x, anchor y, source x, source y,\n"
    "                       width, height\n"
    "  none                 an entry without a picture\n"
    "\n"
    "extract writes the image part (raw rows become a PNG), the alpha part\n"
    "with --alpha and the cells as text with --cells.\n";

// Replaces the contents of out with the raw bytes of the file. A false result means the file could
// not be opened; an empty file succeeds and leaves an empty vector.
bool ReadAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces an existing file. A stream that failed to open stays failed through the write, so the
// final test answers for the open as well.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Decides by the extension alone, ignoring case: "a.b.JPG" is cut at the last dot, lowered to
// "jpg" and accepted. A name without a dot gets an empty extension and gives false, which the
// callers treat as PNG.
bool IsJpegName(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // std::tolower is undefined for negative values other than EOF, so a plain char above 0x7F has
    // to pass through unsigned char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "jpg" || ext == "jpeg";
}

// The constant false lets a caller report and give up in one return statement.
bool Fail(const std::string& message) {
    std::fprintf(stderr, "palisan-aif: %s\n", message.c_str());
    return false;
}

// Appends one cell per line. Fewer than six integers on a line fail the whole read, and text after
// the sixth is ignored. Cells read before a bad line stay in the vector, so use it only when the
// result is true.
bool ReadCells(const std::string& path, std::vector<CellSpec>& cells) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // A line holding only spaces is not empty, so it is not skipped here and fails at the
        // extraction below.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        CellSpec c;
        if (!(fields >> c.anchorX >> c.anchorY >> c.srcX >> c.srcY >> c.width >> c.height)) return false;
        cells.push_back(c);
    }
    return true;
}

// Splits the text at commas: the first part names the picture, the others are options in any
// order. For example "pic.png,alpha=a.png,rawalpha" keeps pic.png as its stream but stores the
// alpha of a.png as rows. A path containing a comma cannot be expressed.
bool MakeEntry(const std::string& spec, EntrySpec& entry) {
    std::vector<std::string> parts;
    std::stringstream ss(spec);
    for (std::string part; std::getline(ss, part, ',');) parts.push_back(part);
    // Splitting an empty text yields no parts at all, so parts[0] may be read only after this
    // test.
    if (parts.empty()) return Fail("empty entry");
    if (parts[0] == "none") {
        entry = EmptyEntry();
        return true;
    }
    bool raw = false, rawAlpha = false;
    std::string alphaFile, cellsFile;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "raw")
            raw = true;
        else if (p == "rawalpha")
            rawAlpha = true;
        else if (p.rfind("alpha=", 0) == 0)
            alphaFile = p.substr(6);
        else if (p.rfind("cells=", 0) == 0)
            cellsFile = p.substr(6);
        else
            return Fail("unknown option '" + p + "' in " + spec);
    }
    // An entry has a single AlphaOffset for both kinds of part, and AIF_HAS_DATA tells which of
    // them it leads to, so the two cannot be stored together.
    if (!alphaFile.empty() && !cellsFile.empty())
        return Fail("an entry holds an alpha part or cells, not both: " + spec);

    std::vector<uint8_t> stream;
    if (!ReadAll(parts[0], stream)) return Fail("cannot read " + parts[0]);
    const bool jpeg = IsJpegName(parts[0]);
    if (raw) {
        Picture picture;
        if (!(jpeg ? DecodeJpeg(stream, picture) : DecodePng(stream, picture)))
            return Fail("cannot decode " + parts[0]);
        entry = RawEntry(picture);
    } else {
        entry = EntrySpec{};
        entry.imageType = jpeg ? AIF_IMAGE_JPEG : AIF_IMAGE_PNG;
        // The stream is not decoded on this path, so width and height come from its header. They
        // must be read before the next line moves the bytes away.
        if (!StreamSize(stream, entry.width, entry.height)) return Fail("not a PNG or JPEG: " + parts[0]);
        entry.image = std::move(stream);
    }

    if (!alphaFile.empty()) {
        std::vector<uint8_t> alpha;
        if (!ReadAll(alphaFile, alpha)) return Fail("cannot read " + alphaFile);
        // Raw rows need decoded pixels, and this path decodes PNG only. Without rawalpha the
        // file's bytes are stored as they are, with a type chosen from its name.
        if (rawAlpha) {
            Picture a;
            if (!DecodePng(alpha, a)) return Fail("cannot decode " + alphaFile);
            WithRawAlpha(entry, a);
        } else {
            entry.alphaType = IsJpegName(alphaFile) ? AIF_ALPHA_JPEG : AIF_ALPHA_PNG;
            entry.alpha = std::move(alpha);
        }
    }
    if (!cellsFile.empty()) {
        std::vector<CellSpec> cells;
        if (!ReadCells(cellsFile, cells)) return Fail("cannot read cells from " + cellsFile);
        WithCells(entry, cells);
    }
    return true;
}

// Adds the entries in argument order. The archive is opened for writing only after every text has
// become an entry, so a bad one leaves an existing archive untouched.
bool Pack(const std::string& archive, const std::vector<std::string>& specs) {
    ArchiveBuilder builder;
    for (const std::string& spec : specs) {
        EntrySpec entry;
        if (!MakeEntry(spec, entry)) return false;
        builder.Add(std::move(entry));
    }
    if (!WriteAll(archive, builder.Build())) return Fail("cannot write " + archive);
    return true;
}

// The entries of an archive read straight from its bytes, so that the tool
// shows what a broken table says rather than refusing it.
bool ReadTable(const std::vector<uint8_t>& bytes, std::vector<AifEntry>& entries) {
    if (bytes.size() < AIF_ENTRY_SIZE) return Fail("shorter than one entry");
    // The first picture follows the table, so its offset also gives the table's length. Shifting
    // by 5 divides by 32: an offset of 96 means three entries, and one below 32 means an empty
    // table.
    uint32_t count = GetU32(bytes, AIF_IMAGE_OFFSET) >> 5;
    // This bound keeps each fixed-size span taken in the loop inside the buffer.
    if (uint64_t(count) * AIF_ENTRY_SIZE > bytes.size()) return Fail("the entry table reaches past the file");
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back(ParseAifEntry(std::span<const uint8_t, AIF_ENTRY_SIZE>(&bytes[i * AIF_ENTRY_SIZE], AIF_ENTRY_SIZE)));
    return true;
}

// The first match wins, so flags with several kinds set show as raw before png before jpeg.
// Extract also tests for raw first.
const char* ImageKind(uint32_t flags) {
    if (flags & AIF_IMAGE_RAW) return "raw";
    if (flags & AIF_IMAGE_PNG) return "png";
    if (flags & AIF_IMAGE_JPEG) return "jpeg";
    return "none";
}

// Meaningful only while AIF_HAS_DATA is clear; List prints "-" itself when that flag is set.
const char* AlphaKind(uint32_t flags) {
    if (flags & AIF_ALPHA_RAW) return "raw";
    if (flags & AIF_ALPHA_PNG) return "png";
    if (flags & AIF_ALPHA_JPEG) return "jpeg";
    return "-";
}

// Prints one row per entry from the table alone. No part is read, so an offset beyond the end of
// the file is shown as it stands.
bool List(const std::string& archive) {
    std::vector<uint8_t> bytes;
    std::vector<AifEntry> entries;
    if (!ReadAll(archive, bytes)) return Fail("cannot read " + archive);
    if (!ReadTable(bytes, entries)) return false;
    std::printf("%5s %10s %5s %6s %6s %10s %9s %5s %6s\n", "index", "flags", "image", "width", "height", "offset",
                "size", "alpha", "cells");
    for (size_t i = 0; i < entries.size(); ++i) {
        const AifEntry& e = entries[i];
        std::string cells = "-";
        // Each cell takes 24 bytes, six 32-bit integers, after a lead of AIF_DATA_SKIP bytes. A
        // data size of AIF_DATA_SKIP + 50 shows 2, since an incomplete last cell is not counted.
        // The size test keeps the subtraction from going below zero.
        if ((e.Flags & AIF_HAS_DATA) && e.AlphaOffset)
            cells = e.DataSize >= AIF_DATA_SKIP ? std::to_string((e.DataSize - AIF_DATA_SKIP) / 24) : "0";
        std::printf("%5zu 0x%08X %5s %6u %6u %10u %9u %5s %6s\n", i, e.Flags, ImageKind(e.Flags), e.Width, e.Height,
                    e.ImageOffset, e.ImageSize, (e.Flags & AIF_HAS_DATA) ? "-" : AlphaKind(e.Flags), cells.c_str());
    }
    return true;
}

// A part's bytes: its size field when set, else up to the next part.
std::vector<uint8_t> PartBytes(const std::vector<uint8_t>& bytes, const std::vector<AifEntry>& entries, uint32_t offset,
                               uint32_t size) {
    // An offset at or past the end gives no bytes; otherwise the iterators built at the end would
    // leave the buffer.
    if (offset >= bytes.size()) return {};
    uint64_t end = bytes.size();
    if (size) {
        // The sum is made in 64 bits so that it cannot wrap, then cut to the end of the file.
        end = std::min<uint64_t>(end, uint64_t(offset) + size);
    } else {
        // Looks through both offsets of every entry for the nearest one above this part's start,
        // so the parts may lie in any order. With parts at 96, 500 and 900 in a file of 1200
        // bytes, the one at 500 ends at 900 and the one at 900 ends at 1200. An unset offset of 0
        // is never above the start and drops out.
        for (const AifEntry& e : entries)
            for (uint32_t o : {e.ImageOffset, e.AlphaOffset})
                if (o > offset && o < end) end = o;
    }
    return {bytes.begin() + offset, bytes.begin() + static_cast<ptrdiff_t>(end)};
}

// Unpacks padded rows into a Picture, either three bytes a pixel or one alpha byte copied to all
// three channels so that it can be saved as grey. Bytes missing from a short part become 0. The
// size must be limited by the caller, as Extract does.
Picture RawPicture(const std::vector<uint8_t>& part, uint32_t width, uint32_t height, bool alphaRows) {
    Picture p(width, height, 0x000000FF);
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: a width of 5 gives 15
    // colour bytes in a stride of 16, or 5 alpha bytes in a stride of 8.
    const size_t stride = alphaRows ? ((size_t(width) + 3) & ~size_t(3)) : ((size_t(width) * 3 + 3) & ~size_t(3));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* px = p.At(x, y);
            if (alphaRows) {
                size_t at = y * stride + x;
                uint8_t v = at < part.size() ? part[at] : 0;
                px[0] = px[1] = px[2] = v;
            } else {
                for (int c = 0; c < 3; ++c) {
                    size_t at = y * stride + x * 3 + c;
                    px[c] = at < part.size() ? part[at] : 0;
                }
            }
        }
    return p;
}

// Writes the picture first, then the alpha or the cells, so a later failure can leave earlier
// outputs on disk. An empty alphaOut or cellsOut means that part was not asked for. Asking for
// both fails, because AIF_HAS_DATA must be clear for one and set for the other.
bool Extract(const std::string& archive, const std::string& indexText, const std::string& output,
             const std::string& alphaOut, const std::string& cellsOut) {
    std::vector<uint8_t> bytes;
    std::vector<AifEntry> entries;
    if (!ReadAll(archive, bytes)) return Fail("cannot read " + archive);
    if (!ReadTable(bytes, entries)) return false;
    char* end = nullptr;
    long index = std::strtol(indexText.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "3x" is refused. Negative values are
    // tested before the cast, which would turn them into huge indexes.
    if (*end || index < 0 || size_t(index) >= entries.size()) return Fail("no entry " + indexText);
    const AifEntry& e = entries[size_t(index)];

    if (e.Flags & AIF_IMAGE_RAW) {
        // The length follows from the dimensions, not from ImageSize: 5 x 4 pixels take 16 * 4 =
        // 64 bytes. The limit below also makes the cast to 32 bits lossless.
        const uint64_t rawSize = ((uint64_t(e.Width) * 3 + 3) & ~uint64_t(3)) * e.Height;
        if (rawSize > (1u << 30)) return Fail("picture too large");
        std::vector<uint8_t> part = PartBytes(bytes, entries, e.ImageOffset, static_cast<uint32_t>(rawSize));
        if (!WriteAll(output, EncodePng(RawPicture(part, e.Width, e.Height, false), {PngColour::Rgb})))
            return Fail("cannot write " + output);
    } else if (e.Flags & (AIF_IMAGE_PNG | AIF_IMAGE_JPEG)) {
        // PNG and JPEG streams are copied without decoding. An ImageSize of 0 makes PartBytes
        // search for the end itself.
        if (!WriteAll(output, PartBytes(bytes, entries, e.ImageOffset, e.ImageSize)))
            return Fail("cannot write " + output);
    } else {
        return Fail("entry " + indexText + " has no picture");
    }

    if (!alphaOut.empty()) {
        if ((e.Flags & AIF_HAS_DATA) || !e.AlphaOffset) return Fail("entry " + indexText + " has no alpha part");
        std::vector<uint8_t> part;
        if (e.Flags & AIF_ALPHA_RAW) {
            const uint64_t rawSize = ((uint64_t(e.Width) + 3) & ~uint64_t(3)) * e.Height;
            if (rawSize > (1u << 30)) return Fail("alpha too large");
            part = EncodePng(RawPicture(PartBytes(bytes, entries, e.AlphaOffset, static_cast<uint32_t>(rawSize)),
                                        e.Width, e.Height, true),
                             {PngColour::Grey});
        } else {
            // The size 0 makes the part run up to the next one, or to the end of the file.
            part = PartBytes(bytes, entries, e.AlphaOffset, 0);
        }
        if (!WriteAll(alphaOut, part)) return Fail("cannot write " + alphaOut);
    }
    if (!cellsOut.empty()) {
        if (!(e.Flags & AIF_HAS_DATA) || !e.AlphaOffset) return Fail("entry " + indexText + " has no cells");
        std::vector<uint8_t> part = PartBytes(bytes, entries, e.AlphaOffset, e.DataSize);
        std::ofstream out(cellsOut);
        // Starts after the same lead that List subtracts and stops when fewer than 24 bytes
        // remain.
        for (size_t at = AIF_DATA_SKIP; at + 24 <= part.size(); at += 24) {
            for (int f = 0; f < 6; ++f)
                out << static_cast<int32_t>(GetU32(part, at + size_t(f) * 4)) << (f < 5 ? ' ' : '\n');
        }
        if (!out) return Fail("cannot write " + cellsOut);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Requested help goes to stdout with status 0; a missing command prints the same text to
    // stderr with status 2.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(USAGE, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    bool ok = false;
    if (command == "pack" && args.size() >= 3) {
        ok = Pack(args[1], {args.begin() + 2, args.end()});
    } else if (command == "list" && args.size() == 2) {
        ok = List(args[1]);
    } else if (command == "extract" && args.size() >= 4) {
        std::string alphaOut, cellsOut;
        for (size_t i = 4; i < args.size(); ++i) {
            // The increment consumes the option's value. An option standing last has none and ends
            // in the usage branch; a repeated option keeps its last value.
            if (args[i] == "--alpha" && i + 1 < args.size())
                alphaOut = args[++i];
            else if (args[i] == "--cells" && i + 1 < args.size())
                cellsOut = args[++i];
            else {
                std::fputs(USAGE, stderr);
                return 2;
            }
        }
        ok = Extract(args[1], args[2], args[3], alphaOut, cellsOut);
    } else {
        std::fputs(USAGE, stderr);
        return 2;
    }
    return ok ? 0 : 1;
}
