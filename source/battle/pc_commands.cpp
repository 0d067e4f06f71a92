// Stand-ins until the player's unit list, the allies and the turn flow bring
// their own: no player character or ally stands under the cursor, no ally
// range view opens, the player's turn does not end and the banners wait. The
// enemies and the spell choice reach their owners. Each stand-in goes when
// its owner lands, and the calls then reach the owner.
#include "battle/pc_commands.h"

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/combat.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/outcome.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"

CUnit* PcUnderCursor(int) { return nullptr; }
void EndPlayerTurn() {}
CUnit* AllyUnderCursor() { return nullptr; }
CUnit* UpdateAllyRangeView() { return nullptr; }
CEnemy* EnemyUnderCursor() { return EnemyList != nullptr ? EnemyList->FindNearCursor() : nullptr; }
CEnemy* UpdateEnemyRangeView() { return EnemyList != nullptr ? EnemyList->SelectAtCursor() : nullptr; }
void SelectSpellAt(int spell, int column, int row) {
    if (SpellEffect != nullptr) SpellEffect->SelectSpell(spell, column, row);
}
void UpdatePhaseBanner() {}
void DrawPhaseBanner() {}

// The order of the phases, which the enemies' phase ends with; the player's
// side of the turn (its banner's click, the characters' new turn) comes with
// the turn flow.
void CMouse::NextPhase() {
    if (CheckBattleOutcome(0)) {
        State = UI_MAP;
        return;
    }
    switch (BattlePhase) {
        case PHASE_PLAYER:
            if (BattleMap != nullptr) BattleMap->RangeOverlay = BattleMap->RangePattern = 0;
            BattlePhase = PHASE_ALLY;
            State = UI_MAP;
            CheckBattleOutcome(0);
            break;
        case PHASE_ALLY:
            CheckBattleOutcome(0);
            if (NpcList != nullptr)
                for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) u->NpcActed = 0;
            BattlePhase = PHASE_ENEMY_BANNER;
            State = UI_BANNER;
            break;
        case PHASE_ENEMY:
            if (PcList != nullptr && !PcList->Units.Empty()) {
                const CUnit& first = *PcList->Units.First();
                SetScrollTarget(static_cast<int>(first.X) - 320,
                                static_cast<int>(first.Y) - Services().SpriteCellHeight(first) / 2 - 240);
            }
            if (EnemyList != nullptr)
                for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) e->Acted = 0;
            BattlePhase = PHASE_START;
            ++Turn;
            State = UI_BANNER;
            CheckBattleOutcome(0);
            ExpireTimedEffects(Turn);
            if (static_cast<uint32_t>(Turn) == StageState.ResumeTurn) ScriptMode = SCRIPT_MODE_RUN;
            break;
        default: break;
    }
    MenuUnit = nullptr;
    HoveredUnit = RangeAlly = nullptr;
    HoveredEnemy = RangeEnemy = nullptr;
    if (PcList != nullptr) PcList->Current = nullptr;
    if (NpcList != nullptr) NpcList->Current = nullptr;
    if (EnemyList != nullptr) EnemyList->Current = nullptr;
}

void CMouse::StartLevelUpNotice() {}
