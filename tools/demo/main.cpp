// palisan-demo: writes the demo data set into a folder.
#include "builders/demo_data.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Makes the target folder, turns its name into an absolute path ending in a slash and passes that
// to the demo data writer, whose error text is printed when it fails.
const char* USAGE =
    "usage: palisan-demo FOLDER\n"
    "\n"
    "Writes the demo data set into FOLDER (made when missing): the resident\n"
    "images, the menu pictures, the sound effects, the music and a short\n"
    "story (scenario 10), all drawn and composed by code. Copy the palisan\n"
    "program into FOLDER and start it there to play.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // A leading '-' is taken as an unknown option, so no folder of that name is made by mistake.
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fputs(USAGE, stderr);
        return 2;
    }
    std::error_code failed;
    std::filesystem::create_directories(argv[1], failed);
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], failed);
    // A successful absolute call clears the error left by create_directories, so the directory
    // test is what catches a folder that could not be made.
    if (failed || !std::filesystem::is_directory(folder)) {
        std::fprintf(stderr, "palisan-demo: %s is not a folder\n", argv[1]);
        return 1;
    }
    std::string root = folder.string();
    if (root.back() != '/') root += '/';
    std::string error;
    if (!builders::WriteDemoData(root, &error)) {
        std::fprintf(stderr, "palisan-demo: %s\n", error.c_str());
        return 1;
    }
    std::printf("demo data written to %s\n", root.c_str());
    return 0;
}
