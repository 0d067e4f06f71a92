/*
 * Keeps the live progress record and turns it into the 87-byte save record and back. Write and
 * Read walk the same field table, so a field added there is both saved and loaded. The map scroll
 * speed has no entry in it and is derived from the fast-scroll option instead.
 */
#include "game/saveheader.h"

#include "shell/fileio.h"
#include "shell/recordimage.h"

#include <cstring>

CSaveHeader SaveHeader{};
uint32_t FastMapScroll = 0;

double MapScrollSpeedFor(uint32_t fastMapScroll) {
    return fastMapScroll ? FAST_MAP_SCROLL_SPEED : NORMAL_MAP_SCROLL_SPEED;
}

void CSaveHeader::Clear() {
    Scenario = 0;
    BattleTurn = 0;
    Stage = 0;
    CurrentScene = 0;
    StartOver = 0;
    Caption[0] = 0;
    MapScrollSpeed = MapScrollSpeedFor(FastMapScroll);
}

namespace {
// The length word is written as the record's size and trusted for nothing
// when read.
constexpr ImageField SAVE_HEADER_FIELD_LIST[] = {
    IMAGE_FIELD(CSaveHeader, SHR_SCENARIO, Scenario),
    IMAGE_FIELD(CSaveHeader, SHR_BATTLE_TURN, BattleTurn),
    IMAGE_FIELD(CSaveHeader, SHR_STAGE, Stage),
    IMAGE_FIELD(CSaveHeader, SHR_SCENE, CurrentScene),
    IMAGE_FIELD(CSaveHeader, SHR_START_OVER, StartOver),
    IMAGE_FIELD(CSaveHeader, SHR_CAPTION, Caption),
    IMAGE_FIELD(CSaveHeader, SHR_SAVE_TIME, SaveTime),
    IMAGE_FIELD(CSaveHeader, SHR_CAMERA_X, CameraX),
    IMAGE_FIELD(CSaveHeader, SHR_CAMERA_Y, CameraY),
};
// The last field, CameraY, starts at 79 and takes 8 bytes, ending exactly at 87.
static_assert(FieldsFit(SAVE_HEADER_FIELD_LIST, SAVE_HEADER_RECORD_SIZE));
static_assert(SHR_SCENARIO == 4, "the length word comes first");
}  // namespace

const std::span<const ImageField> SAVE_HEADER_FIELDS = SAVE_HEADER_FIELD_LIST;

void CSaveHeader::Write(ByteWriter& out) const {
    const size_t start = out.Size();
    AppendImage(SAVE_HEADER_FIELDS, this, SAVE_HEADER_RECORD_SIZE, out);
    // No table entry covers the length word, so it is patched in afterwards, relative to start
    // because out may already hold other data.
    PutU32(out.Data(), start + SHR_LENGTH, static_cast<uint32_t>(SAVE_HEADER_RECORD_SIZE));
}

bool CSaveHeader::Read(ByteReader& in) { return TakeImage(SAVE_HEADER_FIELDS, this, SAVE_HEADER_RECORD_SIZE, in); }

// The search stops after 25 bytes, so a caption without a terminator is not overrun.
bool CSaveHeader::CaptionTerminated() const { return std::memchr(Caption, 0, SAVE_CAPTION_BYTES) != nullptr; }
