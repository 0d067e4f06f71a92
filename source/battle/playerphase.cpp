// The phases of a turn: the player's characters, the allies, the enemies,
// with a banner before the enemies' and before the player's; the end of the
// player's turn with its confused characters; the hand-back to the script
// at its resume turn.
#include "battle/playerphase.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/combat.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/outcome.h"
#include "battle/pc_commands.h"
#include "battle/pcactions.h"
#include "battle/state.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/resident.h"
#include "shell/input.h"
#include "shell/tasks.h"

// Moves the battle from phase to phase and lets confused characters act by themselves before the
// player's turn closes. In the player's phase EndTurn sends out one waiting confused character per
// call, through AutoPlan for a walk or AutoAct for a blow, and hands over to NextPhase only when
// none is left. NextPhase sets BattlePhase and the interface state and zeroes BannerTimer;
// UpdatePhaseBanner then turns a banner phase into the enemies' or the player's. AutoPlan and
// AutoAct both work in the map's RouteTable, so each overwrites what the other left there.
int32_t BannerTimer = 0;

namespace {

constexpr int32_t BANNER_CLICK_MS = 500;
constexpr int32_t BANNER_SHOW_MS = 1000;
constexpr int BANNER_X = 263, BANNER_Y = 221, BANNER_HEIGHT = 38;
constexpr int OCCUPIED = 10;

bool Decided() { return BattleRequest == REQUEST_DECIDED; }

// Reach of a confused character's blow by its range class.
int ReachOf(int type) {
    switch (CharType(type).rangeClass) {
        case 1: return 4;
        case 2: return 2;
        default: return 1;
    }
}

int Manhattan(int c0, int r0, int c1, int r1) { return std::abs(c0 - c1) + std::abs(r0 - r1); }

struct Cell {
    int column = 0, row = 0;
};

}  // namespace

// Goes from player to allies to enemy banner, and from the enemies to the start banner of the next
// turn. A call while a banner phase is set changes no phase; it restarts the timer and drops the
// selections below.
void CMouse::NextPhase() {
    // Once decided the battle stands where it was decided: no phase, turn
    // or script step follows.
    if (Decided()) return;
    if (CheckBattleOutcome(0)) {
        State = UI_MAP;
        return;
    }
    BannerTimer = 0;
    switch (BattlePhase) {
        case PHASE_PLAYER:
            if (BattleMap != nullptr) {
                BattleMap->RangeOverlay = 0;
                BattleMap->RangePattern = 0;
            }
            BattlePhase = PHASE_ALLY;
            State = UI_MAP;
            CheckBattleOutcome(0);
            break;
        case PHASE_ALLY:
            if (CheckBattleOutcome(0)) break;
            if (NpcList != nullptr)
                for (CUnit* a = NpcList->Allies.First(); a != nullptr; a = NpcList->Allies.After(a)) a->NpcActed = 0;
            BattlePhase = PHASE_ENEMY_BANNER;
            State = UI_BANNER;
            break;
        case PHASE_ENEMY: {
            if (PcList != nullptr)
                if (const CUnit* first = PcList->Units.First()) CentreCameraOn(*first);
            if (EnemyList != nullptr)
                for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
                    e->Acted = 0;
            BattlePhase = PHASE_START;
            // Turn goes up before the effects expire and the resume turn is compared, so both see
            // the turn now beginning: after turn 4 they get 5.
            ++Turn;
            State = UI_BANNER;
            // With an outcome found here the new turn is not prepared: no reset, no expiry, no
            // script.
            if (CheckBattleOutcome(0)) break;
            if (PcList != nullptr) PcList->ResetTurn();
            ExpireTimedEffects(Turn);
            if (static_cast<uint32_t>(Turn) == StageState.ResumeTurn) ScriptMode = SCRIPT_MODE_RUN;
            break;
        }
        default: break;
    }
    MenuUnit = nullptr;
    HoveredUnit = nullptr;
    HoveredEnemy = nullptr;
    RangeAlly = nullptr;
    RangeEnemy = nullptr;
    if (PcList != nullptr) PcList->Current = nullptr;
    if (NpcList != nullptr) NpcList->Current = nullptr;
    if (EnemyList != nullptr) EnemyList->Current = nullptr;
}

void CPcList::EndTurn() {
    if (Decided()) return;
    // A confused character still acting finishes first; its end calls this
    // again.
    if (Current != nullptr && Current->State != UNIT_IDLE) return;
    CUnit* confused = nullptr;
    for (CUnit* u = Units.First(); u != nullptr && confused == nullptr; u = Units.After(u)) {
        // AutoPlan sets Acted, so a character picked once is passed over by the next call, which
        // goes on to another.
        if (u->Status == STATUS_CONFUSION && u->Acted == 0) confused = u;
    }
    if (confused != nullptr && BattlePhase == PHASE_PLAYER) {
        Current = confused;
        // AutoAct is tried only when AutoPlan starts no walk. If neither starts anything, Current
        // is freed for the next confused character.
        if (AutoPlan(confused) == 0 && AutoAct(confused) == 0) Current = nullptr;
        for (CUnit* u = Units.First(); u != nullptr; u = Units.After(u)) {
            // The others lose the rest of their turn, since the player has already ended it;
            // confused ones keep Acted as it is until they are picked.
            if (u->Status != STATUS_CONFUSION) u->Acted = 1;
        }
        if (BattleUi != nullptr) BattleUi->State = UI_MAP;
        return;
    }
    if (BattleUi != nullptr) BattleUi->NextPhase();
}

// Takes the nearest unit of any side as target, then the best cell to strike it from, then the
// reachable cell closest to that one, and starts the walk. Returns 1 once the walk has begun and 0
// when the character stays put.
int CPcList::AutoPlan(CUnit* unit) {
    if (unit == nullptr) return 0;
    // Acted before anything else: a character that is not controlled must
    // still count as done, or the end of the turn would wait for it.
    unit->Acted = 1;
    if (CharType(unit->Type).noMelee != 0 || BattleMap == nullptr) return 0;
    const int reach = ReachOf(unit->Type);
    const bool inLine = CharType(unit->Type).rangeClass == 2;

    int best = 100000;
    Cell target;
    bool found = false;
    const auto consider = [&](int column, int row) {
        const int d = Manhattan(unit->Column, unit->Row, column, row);
        // Only a smaller distance replaces the target, so on a tie an enemy comes before an ally
        // and an ally before a fellow character.
        if (d < best) {
            best = d;
            target = {column, row};
            found = true;
        }
    };
    if (EnemyList != nullptr)
        for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            consider(e->Column, e->Row);
    if (NpcList != nullptr)
        for (const CUnit* a = NpcList->Allies.First(); a != nullptr; a = NpcList->Allies.After(a))
            consider(a->Column, a->Row);
    for (const CUnit* u = Units.First(); u != nullptr; u = Units.After(u))
        if (u != unit) consider(u->Column, u->Row);
    if (!found) return 0;

    CBack& map = *BattleMap;
    Cell attack;
    bool haveAttack = false;
    // The farthest ring comes first: with reach 4 the cells exactly 4 from the target, then 3, and
    // so on until a ring offers a cell.
    for (int d = reach; d >= 1 && !haveAttack; --d) {
        int bestScore = 20000;
        for (int r = std::max(target.row - d, 0); r <= std::min(target.row + d, map.Rows - 1); ++r) {
            for (int c = std::max(target.column - d, 0); c <= std::min(target.column + d, map.Columns - 1); ++c) {
                if (Manhattan(c, r, target.column, target.row) != d) continue;
                if (inLine && c != target.column && r != target.row) continue;
                const int terrain = map.TerrainTable.Get(c, r);
                if (terrain == 0) continue;
                const int dc = c - unit->Column, dr = r - unit->Row;
                int score = dc * dc + dr * dr;
                // A taken cell counts eight times as far: one 2 cells away in line scores 4 * 8 =
                // 32 and loses to a free one 5 away with 25. The character's own cell scores 0 and
                // stays the best, so one already in place does not walk.
                if (terrain >= OCCUPIED && score != 0) score *= 8;
                if (score < bestScore) {
                    bestScore = score;
                    attack = {c, r};
                    haveAttack = true;
                }
            }
        }
    }
    if (!haveAttack || (attack.column == unit->Column && attack.row == unit->Row)) return 0;

    // ShowStepRange and ShowMoveRange fill over whatever the table holds, so old codes must go
    // first.
    map.RouteTable.Clear();
    if (Flies(*unit)) map.ShowStepRange(unit->Column, unit->Row, unit->Sp);
    else map.ShowMoveRange(unit->Column, unit->Row, unit->Sp);
    int nearest = 200000;
    Cell destination;
    bool haveDestination = false;
    for (int c = 0; c < map.Columns; ++c) {
        for (int r = 0; r < map.Rows; ++r) {
            const int terrain = map.TerrainTable.Get(c, r);
            // The fill for fliers crosses every kind of terrain, but a walk may end only on
            // terrain 1 to 9.
            if (map.RouteTable.Get(c, r) == 0 || terrain < 1 || terrain > 9) continue;
            const int d = Manhattan(c, r, attack.column, attack.row);
            if (d < nearest) {
                nearest = d;
                destination = {c, r};
                haveDestination = true;
            }
        }
    }
    if (!haveDestination || (destination.column == unit->Column && destination.row == unit->Row)) return 0;

    map.TraceRoute(destination.column, destination.row);
    if (map.RouteLength == 0) return 0;
    // The route is stored from the destination back, so its last entry is the first step and is
    // taken off here: for up, then right, the buffer holds right, up.
    unit->Facing = map.RouteBuffer[--map.RouteLength];
    unit->State = Flies(*unit) ? UNIT_TAKING_OFF : UNIT_WALKING;
    unit->DestColumn = destination.column;
    unit->DestRow = destination.row;
    SetWalkStep(*unit, unit->Facing);
    CentreCameraOn(*unit);
    return 1;
}

// Strikes from where the character stands: fills its attack range, takes the nearest unit of any
// side inside it and starts the blow. Returns 0 with both targets null when nobody is in reach.
int CPcList::AutoAct(CUnit* unit) {
    TargetEnemy = nullptr;
    TargetUnit = nullptr;
    if (unit == nullptr || BattleMap == nullptr || CharType(unit->Type).noMelee != 0) return 0;
    CBack& map = *BattleMap;
    const bool inLine = CharType(unit->Type).rangeClass == 2;
    map.ShowAttackRange(unit->Column, unit->Row, unit->Type, ReachOf(unit->Type));
    // ShowAttackRange switches the overlay on in the player's phase, but this range serves only
    // the search.
    map.RangeOverlay = 0;

    int best = 2000000;
    Cell at;
    const auto candidate = [&](int column, int row) {
        if (map.RouteTable.Get(column, row) == 0) return false;
        if (inLine && column != unit->Column && row != unit->Row) return false;
        const int d = Manhattan(unit->Column, unit->Row, column, row);
        if (d >= best) return false;
        best = d;
        at = {column, row};
        return true;
    };
    if (EnemyList != nullptr)
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
            if (candidate(e->Column, e->Row)) {
                TargetEnemy = e;
                // At most one of the two targets is set, so a nearer find of one kind drops the
                // other.
                TargetUnit = nullptr;
            }
    for (CUnit* u = Units.First(); u != nullptr; u = Units.After(u))
        if (u != unit && candidate(u->Column, u->Row)) {
            TargetUnit = u;
            TargetEnemy = nullptr;
        }
    if (NpcList != nullptr)
        for (CUnit* a = NpcList->Allies.First(); a != nullptr; a = NpcList->Allies.After(a))
            if (candidate(a->Column, a->Row)) {
                TargetUnit = a;
                TargetEnemy = nullptr;
            }
    if (TargetEnemy == nullptr && TargetUnit == nullptr) {
        unit->State = UNIT_IDLE;
        return 0;
    }
    unit->Facing = static_cast<uint8_t>(FacingTowardCell(unit->Column, unit->Row, at.column, at.row));
    unit->Frame = 0;
    unit->State = UNIT_COMPUTER_ATTACK;
    CentreCameraOn(*unit);
    return 1;
}

// Once the banner has shown for 500 ms a fresh click or Space starts the
// phase; there is no automatic advance.
void UpdatePhaseBanner() {
    // The cap keeps a huge unsigned frame time from turning negative in the cast.
    BannerTimer += static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, 1000000));
    if (BannerTimer <= BANNER_CLICK_MS || !(LeftClicked() || KeyPressed(DIK_SPACE))) return;
    if (BattlePhase == PHASE_ENEMY_BANNER) BattlePhase = PHASE_ENEMY;
    else if (BattlePhase == PHASE_START) BattlePhase = PHASE_PLAYER;
    if (BattleUi != nullptr) {
        BattleUi->State = UI_MAP;
        BattleUi->HoldTimer = 0;
    }
    // The click that ends the banner selects nothing on the map beneath.
    MouseLeftPrev = 1;
    KeyStatePrev[DIK_SPACE] = 0x80;
}

// From 1000 ms on, so that a quick click ends the banner before it is seen.
void DrawPhaseBanner() {
    if (BannerTimer <= BANNER_SHOW_MS || BattleRequest == REQUEST_GLIDE) return;
    if (BattlePhase == PHASE_ENEMY_BANNER) {
        Popup2Sheet.Blit(BLIT_PLAIN, plat::Rect{136, 0, 250, BANNER_HEIGHT}, plat::Rect{BANNER_X, BANNER_Y, 0, 0});
    } else if (BattlePhase == PHASE_START) {
        Popup2Sheet.Blit(BLIT_PLAIN, plat::Rect{0, 0, 136, BANNER_HEIGHT}, plat::Rect{BANNER_X, BANNER_Y, 0, 0});
        const int turn = std::clamp(BattleTurn(), 0, 99);
        const int digits[2] = {turn / 10, turn % 10};
        for (int i = 0; i < 2; ++i) {
            // The digits start at x 250 in the sheet, 10 wide each: turn 37 takes those at 280 and
            // 320 and draws them at 303 and 313, and turn 5 shows as 05.
            const int sx = (digits[i] + 25) * 10;
            const plat::Rect digit{sx, 0, sx + 10, BANNER_HEIGHT};
            Popup2Sheet.Blit(BLIT_PLAIN, digit, plat::Rect{303 + 10 * i, BANNER_Y, 0, 0});
        }
    }
}
