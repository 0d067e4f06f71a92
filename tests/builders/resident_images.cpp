#include "builders/resident_images.h"

#include "builders/archive_builder.h"
#include "graphics/resident.h"

#include <cstdio>
#include <map>
#include <string>

namespace builders {

namespace {

// The colour-key pixels of the table must lie inside their pictures: the
// widest key column is 279 and the deepest key row 31.
constexpr uint32_t WIDTH = 288;
constexpr uint32_t HEIGHT = 40;
constexpr uint32_t KEY_COLOUR = 0xFF00FFFF;  // magenta, opaque

Picture Placeholder(int row) {
    const uint32_t hue = 0x40 + uint32_t(row) * 5;
    Picture p(WIDTH, HEIGHT, (hue << 24) | (uint32_t(0xC0 - row * 3) << 16) | (0x80u << 8) | 0xFF);
    p.Fill(0, 0, WIDTH, 1, 0xFFFFFFFF);
    p.Fill(0, HEIGHT - 1, WIDTH, 1, 0xFFFFFFFF);
    const SystemImage& image = SYSTEM_IMAGES[row];
    if (image.KeyX >= 0) p.Set(uint32_t(image.KeyX), uint32_t(image.KeyY), KEY_COLOUR);
    // A soft alpha: opaque in the middle, fading toward the sides.
    for (uint32_t y = 0; y < HEIGHT; ++y)
        for (uint32_t x = 0; x < WIDTH; ++x) {
            uint32_t edge = std::min(x, WIDTH - 1 - x);
            p.At(x, y)[3] = uint8_t(std::min<uint32_t>(255, edge * 16));
        }
    return p;
}

// Two cells: the whole picture anchored at its top-left corner, and its left
// half anchored at its centre.
const std::vector<CellSpec> CELLS = {
    {0, 0, 0, 0, int32_t(WIDTH), int32_t(HEIGHT)},
    {int32_t(WIDTH / 4), int32_t(HEIGHT / 2), 0, 0, int32_t(WIDTH / 2), int32_t(HEIGHT)},
};

}  // namespace

namespace {

using ArchiveFiles = std::map<std::string, std::vector<uint8_t>>;

ArchiveFiles BuildResidentArchives(const ResidentImageOptions& options) {
    // Archive path -> entries by index; entries no row names are small
    // filler pictures.
    std::map<std::string, std::map<int32_t, EntrySpec>> archives;
    for (int row = 0; row < SYSTEM_IMAGE_COUNT; ++row) {
        const SystemImage& image = SYSTEM_IMAGES[row];
        char path[64];
        std::snprintf(path, sizeof path, image.PathFormat, image.Archive);
        EntrySpec entry;
        if (row == options.brokenRow) {
            entry = EmptyEntry();
        } else if (auto given = options.pictures.find(row); given != options.pictures.end()) {
            entry = given->second;
        } else if (image.Sheet) {
            entry = RawEntry(Placeholder(row));
            WithCells(entry, CELLS);
        } else {
            Picture p = Placeholder(row);
            entry = PngEntry(p, {PngColour::Rgba});
            WithRawAlpha(entry, p);
        }
        archives[path][image.Entry] = std::move(entry);
    }
    ArchiveFiles files;
    for (auto& [path, entries] : archives) {
        ArchiveBuilder builder;
        const int32_t count = entries.rbegin()->first + 1;
        for (int32_t i = 0; i < count; ++i) {
            auto found = entries.find(i);
            if (found != entries.end()) {
                builder.Add(std::move(found->second));
            } else {
                EntrySpec filler = RawEntry(Picture(8, 8, 0x808080FF));
                WithCells(filler, {{0, 0, 0, 0, 8, 8}});
                builder.Add(std::move(filler));
            }
        }
        files[path] = builder.Build();
    }
    return files;
}

}  // namespace

int ResidentRow(const void* sheetOrSurface) {
    for (int row = 0; row < SYSTEM_IMAGE_COUNT; ++row) {
        const SystemImage& image = SYSTEM_IMAGES[row];
        if (sheetOrSurface && (static_cast<const void*>(image.Sheet) == sheetOrSurface ||
                               static_cast<const void*>(image.Surface) == sheetOrSurface))
            return row;
    }
    return -1;
}

bool WriteResidentImages(const std::string& root, const ResidentImageOptions& options) {
    // Every headless test writes the usual set; it is encoded once.
    static const ArchiveFiles usual = BuildResidentArchives({});
    const bool isUsual = options.brokenRow < 0 && options.pictures.empty();
    const ArchiveFiles files = isUsual ? ArchiveFiles{} : BuildResidentArchives(options);
    for (const auto& [path, bytes] : isUsual ? usual : files) {
        const std::string file = root + path;
        if (!WriteGameFile(file.c_str(), bytes)) return false;
    }
    return true;
}

}  // namespace builders
