// The system data: settings and unlocks that belong to the installation, not
// to one saved game. One global record, `SystemData`, that every part of the
// program reads and writes in memory; the file "Palisan.SDF" in the program
// folder holds it (228 bytes, little-endian, no header), read at start-up,
// written at shut-down and after the automatic save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

constexpr size_t SYSTEM_DATA_SIZE = 228;
constexpr size_t SEEN_PICTURE_COUNT = 163;    // background pictures 1000 to 1162
constexpr size_t RECOLLECTION_COUNT = 21;     // scenes of the replay page
constexpr size_t HERO_NAME_BYTES = 16;        // terminator included
constexpr int32_t VOLUME_OFF = -10000;        // hundredths of a decibel
constexpr int32_t DEFAULT_DIFFICULTY = 60;
constexpr int32_t SAVE_LIST_SLOTS = 50;       // slots of the save list, 0 to 49

// The name the hero has until the player gives one (Shift-JIS once stored).
const char* DefaultHeroName();

struct CSystemData {
    uint8_t SeenPictureFlags[SEEN_PICTURE_COUNT];   // [n] = 1: picture 1000 + n was shown
    uint8_t RecollectionUnlocked[RECOLLECTION_COUNT];  // [n] = 1: replay scene n is open
    uint8_t EndingSeen;                            // 1 once the credits ran to their end
    uint8_t Reserved[3];                           // kept as they stand
    int32_t SeVolume;      // sound effects and voices; VOLUME_OFF = off; slider -4000..0
    int32_t BgmVolume;     // music, the same scale
    char HeroName[HERO_NAME_BYTES];  // Shift-JIS, always terminated inside the field
    int32_t HeroNameLength;          // bytes of the name without the terminator
    int32_t Difficulty;              // 10 to 100
    int32_t SaveListTop;             // first slot of the save list, 0 to 49
    int32_t LastSaveSlot;            // slot last saved or loaded, 0 to 49; -1 none
};

// Offsets of the fields in the file.
enum : size_t {
    SDF_SEEN_PICTURES = 0,
    SDF_RECOLLECTIONS = 163,
    SDF_ENDING_SEEN = 184,
    SDF_RESERVED = 185,
    SDF_SE_VOLUME = 188,
    SDF_BGM_VOLUME = 192,
    SDF_HERO_NAME = 196,
    SDF_HERO_NAME_LENGTH = 212,
    SDF_DIFFICULTY = 216,
    SDF_SAVE_LIST_TOP = 220,
    SDF_LAST_SAVE_SLOT = 224,
};

extern CSystemData SystemData;

using SystemDataImage = std::array<uint8_t, SYSTEM_DATA_SIZE>;
SystemDataImage EncodeSystemData(const CSystemData& data);
// Field by field; the hero name is terminated inside its field (at a whole
// character), the save list top row and the last save slot are brought into
// range (0 when the top row is not 0..49, -1 when the slot is not -1..49).
CSystemData DecodeSystemData(const SystemDataImage& image);
// The record a fresh installation starts with.
CSystemData DefaultSystemData();

enum : int {
    SYSTEM_DATA_READ = 0,    // read the existing file (it must be writable too)
    SYSTEM_DATA_WRITE = 1,   // write the record over the existing file
    SYSTEM_DATA_RESET = 2,   // record = defaults, file made anew
};
// 1 when the file could be read or written, else 0. A file shorter than the
// record fills only its start and leaves the rest as it was. Files are
// written through a temporary file renamed over the old one.
int AccessSystemData(int mode);

// Start-up: read, or reset and create; 0 when both fail.
int LoadSystemDataAtStartup();
// Shut-down: writes the record when the start-up read or created the file;
// when the file cannot be written over, it is made anew, still with the
// current record.
void WriteSystemDataAtShutdown();
// True between a successful start-up load and the shut-down write.
extern bool SystemDataLoaded;
