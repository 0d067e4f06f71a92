#include "save/actorrecord.h"

#include "shell/fileio.h"

void WriteScriptActor(const ScriptActorRecord& a, ByteWriter& out) {
    out.I8(a.Type);
    for (double v : {a.X, a.Y, a.Vx, a.Vy, a.Frame, a.EmotionClock}) out.F64(v);
    out.I32(a.LastFrame);
    out.F64(a.IdleSpeed);
    out.F64(a.Height);
    out.U8(a.State);
    out.U8(a.Emotion);
    out.U8(a.Facing);
    out.U8(a.ArrivalAction);
    for (int32_t v : {a.Column, a.Row, a.TargetColumn, a.TargetRow, a.IdleTimer}) out.I32(v);
    out.F64(a.GestureClock);
    out.I32(a.IdleWait);
    out.I32(a.Repeat);
}

bool ReadScriptActor(ScriptActorRecord& a, ByteReader& in) {
    a.Type = in.I8();
    for (double* v : {&a.X, &a.Y, &a.Vx, &a.Vy, &a.Frame, &a.EmotionClock}) *v = in.F64();
    a.LastFrame = in.I32();
    a.IdleSpeed = in.F64();
    a.Height = in.F64();
    a.State = in.U8();
    a.Emotion = in.U8();
    a.Facing = in.U8();
    a.ArrivalAction = in.U8();
    for (int32_t* v : {&a.Column, &a.Row, &a.TargetColumn, &a.TargetRow, &a.IdleTimer}) *v = in.I32();
    a.GestureClock = in.F64();
    a.IdleWait = in.I32();
    a.Repeat = in.I32();
    return in.Ok();
}
