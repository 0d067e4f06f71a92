#include "game/saveheader.h"

#include "shell/fileio.h"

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

void CSaveHeader::Write(ByteWriter& out) const {
    size_t start = out.Size();
    out.U32(0);  // the length, filled in once the record is complete
    out.U32(Scenario);
    out.U32(BattleTurn);
    out.I16(Stage);
    out.U32(CurrentScene);
    out.U32(StartOver);
    out.Bytes(Caption, SAVE_CAPTION_BYTES);
    for (uint32_t part : SaveTime) out.U32(part);
    out.F64(CameraX);
    out.F64(CameraY);
    PutU32(out.Data(), start + SHR_LENGTH, static_cast<uint32_t>(out.Size() - start));
}

bool CSaveHeader::Read(ByteReader& in) {
    in.U32();  // the length word is not trusted for anything
    Scenario = in.U32();
    BattleTurn = in.U32();
    Stage = in.I16();
    CurrentScene = in.U32();
    StartOver = in.U32();
    in.Bytes(Caption, SAVE_CAPTION_BYTES);
    for (uint32_t& part : SaveTime) part = in.U32();
    CameraX = in.F64();
    CameraY = in.F64();
    return in.Ok();
}

bool CSaveHeader::CaptionTerminated() const { return std::memchr(Caption, 0, SAVE_CAPTION_BYTES) != nullptr; }
