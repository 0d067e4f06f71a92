// Placeholder resident images: the archives and entries that start-up loads
// (".\HD\GMB00.aif", GMB01, Menu00, Spr00), each picture a framed box in a
// colour of its own with a cell table, so that the program gets through
// start-up on data made here.
#pragma once

#include "builders/archive_builder.h"

#include <map>
#include <string>

namespace builders {

struct ResidentImageOptions {
    // A row of the resident table whose entry is left without a picture, so
    // that its load fails (-1: none).
    int brokenRow = -1;
    // Entries in place of the placeholders, by row of the resident table
    // (the demo data's text window).
    std::map<int, EntrySpec> pictures;
};

// The row of the resident table that loads this sheet or surface; -1 when
// none does.
int ResidentRow(const void* sheetOrSurface);

// Writes the archives below `root` (a folder path ending in '/', or "" for
// the current folder). False when a file cannot be written.
bool WriteResidentImages(const std::string& root, const ResidentImageOptions& options = {});

}  // namespace builders
