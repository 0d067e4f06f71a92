/*
 * Decides when a battle is won or lost, records the verdict, and afterwards announces the reward
 * and stores the player characters. CheckBattleOutcome tests the stage's four condition slots
 * against the unit lists and the turn, falls back on one side being gone, and then writes the
 * result, the stage variables and the request that marks the battle as decided. That request also
 * stops the check from deciding twice. FinishBattle picks the reward by the VictoryResult the
 * check left and then resets it, so it has to run once, after the victory.
 */
#include "battle/outcome.h"

#include <algorithm>

#include "battle/Back.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/notices.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"

namespace {

bool NoPlayerCharacters() { return PcList == nullptr || PcList->Units.Empty(); }
bool NoEnemies() { return EnemyList == nullptr || EnemyList->Enemies.Empty(); }

bool AnyEnemyOfType(int type) {
    if (EnemyList == nullptr) return false;
    for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        if (e->Type == type) return true;
    }
    return false;
}

bool AnyUnitOfType(const UnitRing<CUnit>& units, int type) {
    for (const CUnit* u = units.First(); u != nullptr; u = units.After(u)) {
        if (u->Type == type) return true;
    }
    return false;
}

// The area of the reach-an-area condition: columns first..last, rows
// first..last, inclusive.
bool PlayerCharacterInArea(const uint8_t area[4]) {
    if (PcList == nullptr) return false;
    for (const CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) {
        if (u->Column >= area[0] && u->Column <= area[1] && u->Row >= area[2] && u->Row <= area[3]) {
            return true;
        }
    }
    return false;
}

bool ConditionMet(const ConditionSlot& slot) {
    switch (slot.Type) {
        case CONDITION_ALL_ENEMIES: return NoEnemies() && !NoPlayerCharacters();
        // Met whenever the enemy list holds nobody of that type, so also before such an enemy has
        // been added.
        case CONDITION_DEFEAT_CHARACTER: return !AnyEnemyOfType(slot.Param);
        // The turn in progress does not count: a Param of 5 is first met on turn 6.
        case CONDITION_SURVIVE_TURNS: return BattleTurn() - 1 >= slot.Param;
        case CONDITION_REACH_AREA: return PlayerCharacterInArea(StageState.Area);
        case CONDITION_ALL_DOWN: return NoPlayerCharacters();
        case CONDITION_CHARACTER_DOWN:
            // The character may stand in the player's list or among the allies, so it has to be
            // absent from both.
            return !(PcList != nullptr && AnyUnitOfType(PcList->Units, slot.Param)) &&
                   !(NpcList != nullptr && AnyUnitOfType(NpcList->Allies, slot.Param));
        default: return false;
    }
}

void SetVariable(int index, int value) { StageState.Variables[index] = static_cast<int16_t>(value); }

}  // namespace

int CheckBattleOutcome(int force) {
    if (ScriptMode != SCRIPT_MODE_BATTLE || BattleRequest == REQUEST_DECIDED) return 0;
    // The enemies count only while a player character is left.
    const bool membersGone = NoPlayerCharacters();
    const bool enemiesGone = !membersGone && NoEnemies();

    uint8_t result = RESULT_UNDECIDED;
    int slotNumber = 0;
    if (force <= 0) {
        // Slots 0 and 1 are victories, 2 and 3 defeats, tried in that order until one is met; when
        // a victory and a defeat hold together, the victory wins.
        for (int slot = 0; slot < 4 && result == RESULT_UNDECIDED; ++slot) {
            if (!ConditionMet(StageState.Conditions[slot])) continue;
            slotNumber = slot;
            if (slot < 2) {
                result = RESULT_VICTORY;
                VictoryResult = slot == 0 ? VICTORY_FIRST : VICTORY_SECOND;
            } else {
                result = RESULT_DEFEAT;
            }
        }
        // The default when no slot is met. With both sides gone enemiesGone is false, so the
        // battle counts as a defeat.
        if (result == RESULT_UNDECIDED) {
            if (enemiesGone) {
                result = RESULT_VICTORY;
            } else if (membersGone) {
                result = RESULT_DEFEAT;
            } else {
                return 0;
            }
        }
    } else if (force == 2 && StageState.Conditions[1].Type != 0) {
        VictoryResult = VICTORY_SECOND;
        result = RESULT_VICTORY;
        slotNumber = 2;
    } else if (force <= 2) {
        VictoryResult = VICTORY_FIRST;
        result = RESULT_VICTORY;
        slotNumber = 1;
    } else {
        VictoryResult = VICTORY_FIRST;
        result = RESULT_DEFEAT;
    }

    if (result == RESULT_VICTORY) {
        SetVariable(VAR_RESULT, BattleTurn());
        SetVariable(VAR_DECIDING_SLOT, slotNumber);
        SetVariable(VAR_CONDITIONS_SET, 0);
        SetVariable(VAR_VICTORY_KIND, VictoryResult == VICTORY_FIRST ? 1 : 2);
        VictoryFlag = 1;
    }
    BattleResult = result;
    // Closes the guard at the top: later calls return 0 until the request changes.
    BattleRequest = REQUEST_DECIDED;
    Services().ResetCommandInterface();
    if (BattleMap != nullptr) {
        BattleMap->RangeOverlay = 0;
        BattleMap->RangePattern = 0;
    }
    HandOverWait = HAND_OVER_MS;
    BattlePhase = PHASE_PLAYER;
    return 1;
}

void FinishBattle() {
    const int stage = StageState.CurrentStage;
    RewardBlock block = {{-1, -1, -1}, 0};
    // A stage outside the table keeps the empty block and ends in the no-reward notice.
    if (stage >= 0 && stage < STAGE_ROWS) {
        block = VictoryResult == VICTORY_SECOND ? STAGE_REWARDS[stage].second : STAGE_REWARDS[stage].first;
    }
    // The kind stays until its reward is chosen; a later default victory,
    // which leaves the kind as it finds it, counts as a first one.
    VictoryResult = VICTORY_FIRST;
    // Only the first item is tested: with -1 there, the notice goes by the money alone.
    if (block.items[0] >= 0) {
        ShowBattleNotice(NOTICE_REWARD_ITEMS, block.items[0], block.items[1], block.items[2], block.money);
    } else if (block.money > 0) {
        ShowBattleNotice(NOTICE_REWARD_MONEY, -1, -1, -1, block.money);
    } else {
        ShowBattleNotice(NOTICE_NO_REWARD, -1, -1, -1, 0);
    }
    // The notice has been given by now, so without a player list only the copying back is skipped.
    if (PcList == nullptr) return;
    std::copy(std::begin(PcList->ItemCounts), std::end(PcList->ItemCounts), ConsumableCounts);
    for (CUnit* unit = PcList->Units.First(); unit != nullptr; unit = PcList->Units.After(unit)) StoreUnitToParty(*unit);
}
