/*
 * Saving captures the running game into an image, encodes it and writes the slot's file; loading
 * goes the other way, with parsing and validation before anything is restored. The probe makes the
 * same file checks for the slot list but hands back only the header.
 */
#include "save/save-load.h"

#include "platform/platform.h"
#include "save/savegame.h"
#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/nodepool.h"
#include "shell/sjis.h"

#include <ctime>

uint32_t SpareSaveFlag = 0;
uint32_t SeSaveFlag = 0;

namespace {

bool SlotInRange(int slot) { return slot >= 0 && slot < SAVE_SLOT_COUNT; }

// The tm fields count years from 1900 and months from 0, so 125 and 0 are stored as 2025 and 1.
void StampSaveTime(CSaveHeader& header) {
    std::time_t now = static_cast<std::time_t>(plat::UnixTimeSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    header.SaveTime[0] = static_cast<uint32_t>(local.tm_year + 1900);
    header.SaveTime[1] = static_cast<uint32_t>(local.tm_mon + 1);
    header.SaveTime[2] = static_cast<uint32_t>(local.tm_mday);
    header.SaveTime[3] = static_cast<uint32_t>(local.tm_hour);
    header.SaveTime[4] = static_cast<uint32_t>(local.tm_min);
    header.SaveTime[5] = static_cast<uint32_t>(local.tm_sec);
}

// Slots count from 0 in code and from 1 in the message.
void ShowDamaged(int slot) { MessageBoxf(true, MB_EXCLAMATION, WINDOW_TITLE, SJ(SAVE_DAMAGED_TEXT), slot + 1); }

// The file-level checks that do not depend on the running game: the probe
// uses them so that the list never offers a slot that LoadData refuses.
SaveLimits ProbeLimits() { return {0, 0, CStockPN::BLOCK_COUNT - 2}; }

}  // namespace

int SaveData(int slot) {
    if (!SlotInRange(slot)) return 0;
    StampSaveHeader();
    if (!plat::FileExists(SAVE_FOLDER) && !plat::MakeFolder(SAVE_FOLDER)) return 0;
    StampSaveTime(SaveHeader);
    SaveImage image;
    CaptureGame(image);
    std::vector<uint8_t> bytes;
    // A failed encoding returns before the slot's file is touched.
    if (!EncodeSave(image, bytes)) return 0;
    std::string path = SaveSlotPath(slot);
    return WriteFileReplace(path.c_str(), bytes) ? 1 : 0;
}

int LoadData(int slot) {
    if (!SlotInRange(slot)) return 0;
    std::string path = SaveSlotPath(slot);
    std::vector<uint8_t> bytes;
    if (!ReadFilePrefix(path.c_str(), bytes, MAX_SAVE_FILE_SIZE)) return 0;
    SaveImage image;
    // The image is local, so a damaged file gives a message and leaves the running game as it was.
    // A file that cannot be read returns 0 above without one.
    if (ParseSave(bytes, image) != SaveParse::Ok || ValidateSave(image, CurrentSaveLimits()) != SaveCheck::Ok) {
        ShowDamaged(slot);
        return 0;
    }
    RestoreGame(image);
    return 1;
}

int ProbeSaveSlot(int slot, CSaveHeader& header) {
    std::string path = SaveSlotPath(slot);
    std::vector<uint8_t> bytes;
    if (!SlotInRange(slot) || !ReadFilePrefix(path.c_str(), bytes, MAX_SAVE_FILE_SIZE)) {
        header.Clear();
        return -1;
    }
    SaveImage image;
    SaveParse parsed = ParseSave(bytes, image);
    // -2 sets an unusable tag apart from other damage, which gives -1; both leave the caller's
    // header unchanged.
    if (parsed == SaveParse::UnusableTag) return -2;
    if (parsed != SaveParse::Ok || ValidateSave(image, ProbeLimits()) != SaveCheck::Ok) return -1;
    // The scroll speed is the caller's own and outlives the copy of the saved header.
    double speed = header.MapScrollSpeed;
    header = image.Header;
    header.MapScrollSpeed = speed;
    return 0;
}
