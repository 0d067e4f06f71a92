// Choosing a spell and, for the enemies, its target.
#include <cstdlib>

#include "battle/Back.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unit.h"

int32_t SpellAreaCount = 0;
int32_t SpellWholeMap = 0;

namespace {

constexpr uint32_t NO_CHOICE_DISTANCE = 20000;
constexpr int LOW_HP_PERCENT = 33;

bool InSpellRange(int column, int row) {
    return BattleMap != nullptr && BattleMap->RouteTable.Get(column, row) != ROUTE_NONE;
}

bool FrozenOrPetrified(const CUnit& unit) { return unit.Status == STATUS_FROZEN || unit.Status == STATUS_PETRIFIED; }

uint32_t PixelDistance(const CEnemy& enemy, const CUnit& unit) {
    return static_cast<uint32_t>(std::abs(static_cast<int64_t>(unit.X) - static_cast<int64_t>(enemy.X)) +
                                 std::abs(static_cast<int64_t>(unit.Y) - static_cast<int64_t>(enemy.Y)));
}

template <class F>
void ForEachPcThenAlly(F f) {
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) f(*u);
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) f(*u);
}

// The player character or ally in range nearest in map pixels. A pass takes
// a candidate when its distance minus k, unsigned, is below the choice's
// distance: k = 1 first (a later one at an equal distance wins); a frozen or
// petrified choice is passed over by another pass with k = its distance + 1.
CUnit* NearestUnitInRange(const CEnemy& enemy) {
    CUnit* choice = nullptr;
    uint32_t best = NO_CHOICE_DISTANCE;
    uint32_t k = 1;
    for (;;) {
        CUnit* found = nullptr;
        ForEachPcThenAlly([&](CUnit& unit) {
            if (!InSpellRange(unit.Column, unit.Row)) return;
            const uint32_t d = PixelDistance(enemy, unit);
            if (d - k < best) {
                best = d;
                found = &unit;
            }
        });
        if (found == nullptr) return choice;
        choice = found;
        if (!FrozenOrPetrified(*choice)) return choice;
        k = best + 1;
    }
}

CEnemy* NearestEnemyInRange(const CEnemy& caster) {
    if (EnemyList == nullptr) return nullptr;
    CEnemy* choice = nullptr;
    int best = 0;
    for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e)) {
        if (!InSpellRange(e->Column, e->Row)) continue;
        const int d = std::abs(e->Column - caster.Column) + std::abs(e->Row - caster.Row);
        if (choice == nullptr || d < best) {
            choice = e;
            best = d;
        }
    }
    return choice;
}

}  // namespace

void CMagic::SelectSpell(int spell, int column, int row) {
    Spell = static_cast<int8_t>(spell);
    const SpellRow& row_ = ::Spell(spell);
    switch (row_.areaType) {
        case 1: SpellAreaCount = 8; SpellWholeMap = 0; break;
        case 2: SpellAreaCount = 24; SpellWholeMap = 0; break;
        case 3: SpellAreaCount = 48; SpellWholeMap = 0; break;
        case 4: SpellAreaCount = 0; SpellWholeMap = 100; break;
        case 5: SpellAreaCount = 0; SpellWholeMap = 200; break;
        default: SpellAreaCount = 0; SpellWholeMap = 0; break;
    }
    const int shape = row_.areaType >= 1 && row_.areaType <= 3 ? row_.areaType : 0;
    if (BattleMap != nullptr) BattleMap->ShowSpellRange(column, row, row_.range, shape);
    FreezeView = row_.frozenView;
    FilterMode = row_.filterMode;
    QuakeRow = row_.quakeRow;
    const bool support = row_.spellClass != SPELL_ATTACK;
    const bool friendlyCaster = BattleMap != nullptr && BattleMap->TerrainTable.Get(column, row) >= 20;
    if (friendlyCaster) Side = support ? SPELL_SIDE_PLAYER_SUPPORT : SPELL_SIDE_PLAYER_ATTACK;
    else Side = support ? SPELL_SIDE_ENEMY_SUPPORT : SPELL_SIDE_ENEMY_ATTACK;
}

int CMagic::ChooseTargetForEnemy(CEnemy* enemy, int slot) {
    if (enemy == nullptr || slot < 0 || slot >= enemy->SpellCount || slot >= ENEMY_SPELL_SLOTS) return 0;
    const int spell = enemy->Spells[slot];
    // Spell ids come from signed script bytes and saves: only a real spell casts.
    if (!ValidSpell(spell) || spell == 0) return 0;
    SelectSpell(spell, enemy->Column, enemy->Row);
    const SpellRow& row = ::Spell(spell);
    int column = 0, targetRow = 0;
    if (row.spellClass == SPELL_ATTACK) {
        if (const CUnit* unit = NearestUnitInRange(*enemy)) {
            column = unit->Column;
            targetRow = unit->Row;
        } else if (SpellWholeMap != 0) {
            column = enemy->Column;
            targetRow = enemy->Row + 1;
        } else {
            return 0;
        }
    } else {
        if (enemy->MaxHp <= 0 || static_cast<int64_t>(enemy->Hp) * 100 / enemy->MaxHp >= LOW_HP_PERCENT) return 0;
        const CEnemy* target = NearestEnemyInRange(*enemy);
        if (target == nullptr) return 0;
        column = target->Column;
        targetRow = target->Row;
    }
    if (column != enemy->Column || targetRow != enemy->Row)
        enemy->Facing = static_cast<int8_t>(FacingTowardCell(enemy->Column, enemy->Row, column, targetRow));
    TargetColumn = column;
    TargetRow = targetRow;
    if (enemy->Mp < row.mpCost) return 0;
    enemy->State = ENEMY_CASTING;
    enemy->Mp -= row.mpCost;
    enemy->Frame = 0;
    GlideToEnemy(*enemy);
    return 1;
}

// The effect nodes are laid with the spells on the map; until then an effect
// is over as soon as it starts, and the caster finishes its cast.
void CMagic::StartEffect(int column, int row) {
    if (BattleRequest < REQUEST_DECIDED) BattleRequest = REQUEST_NONE;
    if (BattleMap != nullptr) BattleMap->FrozenView = 0;
    if (TargetColumn == 0 && TargetRow == 0) {
        TargetColumn = column;
        TargetRow = row;
    }
}
