// The save header: the game's live progress record, and the header of every
// save file. `SaveHeader` is read and written in place all through the game;
// a save stamps it and writes it, the save list reads only the headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/recordimage.h"

class ByteReader;
class ByteWriter;

constexpr size_t SAVE_HEADER_RECORD_SIZE = 87;  // the record in a file, length word included
constexpr size_t SAVE_CAPTION_BYTES = 25;       // Shift-JIS, terminator included

// Offsets inside the file record.
enum : size_t {
    SHR_LENGTH = 0,
    SHR_SCENARIO = 4,
    SHR_BATTLE_TURN = 8,
    SHR_STAGE = 12,
    SHR_SCENE = 14,
    SHR_START_OVER = 18,
    SHR_CAPTION = 22,
    SHR_SAVE_TIME = 47,  // six u32: year, month, day, hour, minute, second
    SHR_CAMERA_X = 71,
    SHR_CAMERA_Y = 79,
};

class CSaveHeader {
public:
    uint32_t Scenario = 0;    // the loaded script, stamped by each save
    uint32_t BattleTurn = 0;  // the battle's turn counter at the save, 0 outside battles
    int16_t Stage = 0;
    // The scene to rebuild on a load: a background picture (1000 and above)
    // or a battle stage (below 1000).
    uint32_t CurrentScene = 0;
    uint32_t StartOver = 0;                 // 1 in a game begun by the start-over save
    char Caption[SAVE_CAPTION_BYTES] = {};  // the progress caption of the save list
    uint32_t SaveTime[6] = {};              // year, month, day, hour, minute, second
    double CameraX = 0.0;
    double CameraY = 0.0;
    double MapScrollSpeed = 0.0;  // 1.5 with fast map scrolling, else 0.5; never stored

    // Scenario, turn, stage, scene and start-over flag 0, caption empty, the
    // scroll speed from the fast-scroll option; time and camera stay.
    void Clear();
    // The 87-byte file record, its length word first.
    void Write(ByteWriter& out) const;
    // Reads a file record; the scroll speed is not touched. False (with
    // nothing read) when the reader runs short.
    bool Read(ByteReader& in);
    void SetStage(int16_t stage) { Stage = stage; }
    // True when the caption ends inside its field.
    bool CaptionTerminated() const;
};

extern CSaveHeader SaveHeader;
// The file record's fields after its length word, walked by Write and Read.
extern const std::span<const ImageField> SAVE_HEADER_FIELDS;

// The map scroll speeds of the fast-scroll option.
constexpr double FAST_MAP_SCROLL_SPEED = 1.5;
constexpr double NORMAL_MAP_SCROLL_SPEED = 0.5;
double MapScrollSpeedFor(uint32_t fastMapScroll);

// The fast map scrolling option of the settings panels (1 fast), kept with
// the save header whose scroll speed follows it; saved with the game.
extern uint32_t FastMapScroll;
