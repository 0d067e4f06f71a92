// A value that moves linearly from one integer to another over a number of
// milliseconds: the timer of every screen transition and timed sequence.
#pragma once

#include <cstdint>

class CTimedLerp {
public:
    int32_t Remaining = 0;  // milliseconds still to run; 0 once ended
    int32_t Step = 0;       // 16.16 fixed point per millisecond
    int32_t Value = 0;      // 16.16 fixed point
    int32_t Duration = 0;
    int16_t Target = 0;

    // A duration below 1, or equal ends, starts at the end.
    void Start(int32_t duration, int32_t from, int32_t to);
    // Only while time remains; the last step lands exactly on the target.
    void Advance(uint32_t ms);

    int32_t Integer() const { return Value >> 16; }
    bool Running() const { return Remaining > 0; }
};
