/*
 * Steps a linear 16.16 value: Start fixes the change per millisecond, and Advance adds it until
 * time runs out, then sets the target itself.
 */
#include "graphics/timedlerp.h"

void CTimedLerp::Start(int32_t duration, int32_t from, int32_t to) {
    Remaining = Duration = duration;
    if (duration < 1) {
        Step = 0;
        Value = static_cast<int32_t>(static_cast<uint32_t>(to) << 16);
    } else {
        Value = static_cast<int32_t>(static_cast<uint32_t>(from) << 16);
        // Scaled in 64 bits so the product cannot overflow; 0 to 255 over 1000 ms gives 16711,
        // truncated, a loss the last Advance makes good.
        Step = static_cast<int32_t>((static_cast<int64_t>(to - from) * 65536) / duration);
    }
    Target = static_cast<int16_t>(to);
    if (from == to) {
        Remaining = 0;
        Value = static_cast<int32_t>(static_cast<uint32_t>(to) << 16);
    }
}

void CTimedLerp::Advance(uint32_t ms) {
    if (Remaining <= 0) return;
    int64_t left = static_cast<int64_t>(Remaining) - ms;
    if (left < 1) {
        Remaining = 0;
        Value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(Target)) << 16);
        return;
    }
    Remaining = static_cast<int32_t>(left);
    Value = static_cast<int32_t>(Value + static_cast<int64_t>(Step) * ms);
}
