/*
 * Builds an archive with the same small cell sheet for each key in MAGIC_KEYS and writes it to
 * disk.
 */
#include "magic_pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "builders/archive_builder.h"
#include "graphics/resourcekeys.h"

void WriteMagicPictures() {
    builders::Picture picture(10 * MAGIC_PICTURE_CELLS, 10, 0x402010FF);
    picture.Set(0, 0, 0x000000FF);  // the colour key
    std::vector<builders::CellSpec> cells;
    // With three cells, the last starts at x 20 and ends at the sheet's width, 30.
    for (int i = 0; i < MAGIC_PICTURE_CELLS; ++i) cells.push_back({5, 5, 10 * i, 0, 10, 10});
    builders::ArchiveBuilder archive;
    for (size_t i = 0; i < MAGIC_KEYS.size(); ++i) {
        builders::EntrySpec entry = builders::RawEntry(picture);
        archive.Add(builders::WithCells(entry, cells));
    }
    ASSERT_TRUE(archive.Write(".\\HD\\MAGIC00.aif"));
}
