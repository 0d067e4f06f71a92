#include "battle/levelup.h"

#include <algorithm>

#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/state.h"
#include "game/stagestate.h"
#include "game/tables.h"

// The victory hand-over rebuilds the interface at once, so the list of who
// gained a level is kept for whoever shows it but nothing shows it yet.
void CMouse::StartLevelUpNotice() {
    LevelUpCount = 0;
    if (PcList == nullptr) return;
    for (CUnit* unit = PcList->Units.First(); unit != nullptr; unit = PcList->Units.After(unit)) {
        // Only members have a victory counter and a level-up variable.
        const int p = MemberPartyIndex(unit->Type);
        if (p <= 0) continue;
        uint8_t& counter = StageState.VictoryCounters[p];
        ++counter;
        if (counter < VICTORIES_PER_LEVEL) continue;
        counter = 0;
        ++unit->Level;
        int16_t& gained = StageState.Variables[VAR_LEVEL_UPS + p];
        gained = static_cast<int16_t>(gained + 1);
        if (LevelUpCount < PARTY_MEMBERS) LevelUps[LevelUpCount++] = p;
    }
    std::sort(LevelUps, LevelUps + LevelUpCount);
}
