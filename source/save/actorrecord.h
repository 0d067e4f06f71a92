// The save-file image of one script actor: 109 bytes, little-endian, fields
// back to back. Links, sprite, route and step index are not stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/recordimage.h"

class ByteReader;
class ByteWriter;

constexpr size_t SCRIPT_ACTOR_RECORD_SIZE = 109;

enum : size_t {
    SAR_TYPE = 0,
    SAR_X = 1,
    SAR_Y = 9,
    SAR_VX = 17,
    SAR_VY = 25,
    SAR_FRAME = 33,
    SAR_EMOTION_CLOCK = 41,
    SAR_LAST_FRAME = 49,
    SAR_IDLE_SPEED = 53,
    SAR_HEIGHT = 61,
    SAR_STATE = 69,
    SAR_EMOTION = 70,
    SAR_FACING = 71,
    SAR_ARRIVAL_ACTION = 72,
    SAR_COLUMN = 73,
    SAR_ROW = 77,
    SAR_TARGET_COLUMN = 81,
    SAR_TARGET_ROW = 85,
    SAR_IDLE_TIMER = 89,
    SAR_GESTURE_CLOCK = 93,
    SAR_IDLE_WAIT = 101,
    SAR_REPEAT = 105,
};

struct ScriptActorRecord {
    int8_t Type = 0;
    double X = 0, Y = 0, Vx = 0, Vy = 0;
    double Frame = 0;
    double EmotionClock = 0;
    int32_t LastFrame = 0;
    double IdleSpeed = 0;
    double Height = 0;
    uint8_t State = 0;  // 0 idle, 1 walking, 2 taking off, 3 landing, 4 leaving, 10 animation
    uint8_t Emotion = 0;
    uint8_t Facing = 0;
    uint8_t ArrivalAction = 0;  // 0 none, 1-4 turn, 5 leave
    int32_t Column = 0, Row = 0;
    int32_t TargetColumn = 0, TargetRow = 0;
    int32_t IdleTimer = 0;
    double GestureClock = 0;
    int32_t IdleWait = 0;
    int32_t Repeat = 0;
};

// The image's fields, walked by the writer and the reader.
extern const std::span<const ImageField> SCRIPT_ACTOR_FIELDS;

void WriteScriptActor(const ScriptActorRecord& actor, ByteWriter& out);
// False (with nothing read) when the reader runs short.
bool ReadScriptActor(ScriptActorRecord& actor, ByteReader& in);
