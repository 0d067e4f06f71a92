// The battle command interface.
#pragma once

#include <cstdint>

struct CMouse {
    int32_t Turn = 1;  // the battle's turn counter
};
