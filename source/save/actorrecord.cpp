/*
 * One table of fields drives both directions of a script actor's save image, so writing and
 * reading cannot drift apart. The writer appends a fixed-size image built from the record, and the
 * reader takes one of the same size back into it.
 */
#include "save/actorrecord.h"

#include "shell/fileio.h"

namespace {
// Each entry ties an offset in the image to a member. The offsets leave no padding: LastFrame
// starts at 49 and takes 4 bytes, so IdleSpeed starts at 53; Repeat at 105 ends the image at 109.
constexpr ImageField SCRIPT_ACTOR_FIELD_LIST[] = {
    IMAGE_FIELD(ScriptActorRecord, SAR_TYPE, Type),
    IMAGE_FIELD(ScriptActorRecord, SAR_X, X),
    IMAGE_FIELD(ScriptActorRecord, SAR_Y, Y),
    IMAGE_FIELD(ScriptActorRecord, SAR_VX, Vx),
    IMAGE_FIELD(ScriptActorRecord, SAR_VY, Vy),
    IMAGE_FIELD(ScriptActorRecord, SAR_FRAME, Frame),
    IMAGE_FIELD(ScriptActorRecord, SAR_EMOTION_CLOCK, EmotionClock),
    IMAGE_FIELD(ScriptActorRecord, SAR_LAST_FRAME, LastFrame),
    IMAGE_FIELD(ScriptActorRecord, SAR_IDLE_SPEED, IdleSpeed),
    IMAGE_FIELD(ScriptActorRecord, SAR_HEIGHT, Height),
    IMAGE_FIELD(ScriptActorRecord, SAR_STATE, State),
    IMAGE_FIELD(ScriptActorRecord, SAR_EMOTION, Emotion),
    IMAGE_FIELD(ScriptActorRecord, SAR_FACING, Facing),
    IMAGE_FIELD(ScriptActorRecord, SAR_ARRIVAL_ACTION, ArrivalAction),
    IMAGE_FIELD(ScriptActorRecord, SAR_COLUMN, Column),
    IMAGE_FIELD(ScriptActorRecord, SAR_ROW, Row),
    IMAGE_FIELD(ScriptActorRecord, SAR_TARGET_COLUMN, TargetColumn),
    IMAGE_FIELD(ScriptActorRecord, SAR_TARGET_ROW, TargetRow),
    IMAGE_FIELD(ScriptActorRecord, SAR_IDLE_TIMER, IdleTimer),
    IMAGE_FIELD(ScriptActorRecord, SAR_GESTURE_CLOCK, GestureClock),
    IMAGE_FIELD(ScriptActorRecord, SAR_IDLE_WAIT, IdleWait),
    IMAGE_FIELD(ScriptActorRecord, SAR_REPEAT, Repeat),
};
static_assert(FieldsFit(SCRIPT_ACTOR_FIELD_LIST, SCRIPT_ACTOR_RECORD_SIZE));
}  // namespace

// The header's extern declaration gives this const external linkage; alone it would be private to
// this file.
const std::span<const ImageField> SCRIPT_ACTOR_FIELDS = SCRIPT_ACTOR_FIELD_LIST;

void WriteScriptActor(const ScriptActorRecord& a, ByteWriter& out) {
    AppendImage(SCRIPT_ACTOR_FIELDS, &a, SCRIPT_ACTOR_RECORD_SIZE, out);
}

bool ReadScriptActor(ScriptActorRecord& a, ByteReader& in) {
    return TakeImage(SCRIPT_ACTOR_FIELDS, &a, SCRIPT_ACTOR_RECORD_SIZE, in);
}
