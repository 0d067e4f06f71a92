// The running spell's effect: its pictures, the effect nodes laid on the
// cells of its area, their frames with the quake, and the hit each first
// picture hands to the spell effect resolution.
#include "battle/magic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "battle/Back.h"
#include "battle/battle_random.h"
#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/enemy.h"
#include "battle/lists.h"
#include "battle/magic_effect.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "battle/unit.h"
#include "game/fixed_tables.h"
#include "graphics/numbered.h"
#include "graphics/resourcekeys.h"
#include "graphics/spritesheet.h"
#include "shell/diagnostics.h"
#include "shell/tasks.h"

int32_t SpellStepClock = 0;
int32_t SpellStepTime = 0;
int32_t SpellStepTotal = 0;

namespace {

// One picture cell lasts about 67 ms, so a sheet of 12 cells plays for about 800 ms once the
// node's delay is over.
constexpr double NODE_SPEED = 0.015;     // frames per ms
constexpr double DELAY_RATE = 0.01;      // delay clock per ms: hundredths of a second
constexpr double QUAKE_DELAY_END = 15.0; // the quake runs on while a started node's clock is below
constexpr uint32_t MAX_STEP_MS = 100;
constexpr int FIRST_STEP_TIMES = 50;
constexpr int STEP_TIMES = 200;
constexpr int STEP_TIME_BASE = 300;
constexpr int WINDOW_COLUMNS = 12;
constexpr int WINDOW_ROWS = 11;
constexpr int RANDOM_CELLS = 20;
constexpr int RANDOM_SPAN = 10;
constexpr int LARGEST_RING = 48;
constexpr int DAMAGE_ALL_BASE = 100;
constexpr int DAMAGE_ALL_SPAN = 100;

// What a cell of the terrain table holds.
bool Impassable(uint8_t t) { return t == 0; }
// The ranges split the whole table value: 0 is impassable, 1 to 9 free, 10 to 19 an enemy, 20 and
// up a player character or ally. Each cell falls in exactly one of the four tests.
bool Free(uint8_t t) { return t >= 1 && t <= 9; }
bool HoldsEnemy(uint8_t t) { return t >= 10 && t < 20; }
bool HoldsPcOrAlly(uint8_t t) { return t >= 20; }

// Without a map every cell reads as 0 and so counts as impassable.
uint8_t TerrainAt(int column, int row) { return BattleMap != nullptr ? BattleMap->TerrainTable.Get(column, row) : 0; }
bool OnMap(int column, int row) { return BattleMap != nullptr && BattleMap->TerrainTable.Contains(column, row); }

// Sides 1 and 4 act on player characters and allies, 2 and 3 on enemies.
bool StrikesPcSide(int side) { return side == SPELL_SIDE_ENEMY_ATTACK || side == SPELL_SIDE_PLAYER_SUPPORT; }
bool HoldsTargetOf(int side, uint8_t t) { return StrikesPcSide(side) ? HoldsPcOrAlly(t) : HoldsEnemy(t); }
bool AttackSide(int side) { return side == SPELL_SIDE_ENEMY_ATTACK || side == SPELL_SIDE_PLAYER_ATTACK; }

// Player characters come before allies, each in list order. Spell 14 draws one random number per
// unit through this walk, so the order decides who gets which draw. The successor is read after f
// returns, so f must not unlink or free the unit it is given.
template <class F>
void ForEachPcThenAlly(F f) {
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u)) f(*u);
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u)) f(*u);
}

// The records a node points at may have left the map while the spell
// played; only one still in its list is struck.
bool Listed(const CUnit* unit) {
    // Only addresses are compared and the argument is never dereferenced, so a pointer to a record
    // that has already been freed may be passed in. The walk has no early exit, hence the flag.
    bool found = false;
    ForEachPcThenAlly([&](CUnit& u) { found = found || &u == unit; });
    return found;
}
bool Listed(const CEnemy* enemy) {
    if (EnemyList == nullptr) return false;
    for (const CEnemy* e = EnemyList->Enemies.First(); e != nullptr; e = EnemyList->Enemies.After(e))
        if (e == enemy) return true;
    return false;
}

// A long frame counts as 100 ms at most, so a stall cannot make a node jump past its whole
// animation in one update.
int32_t Ms() { return static_cast<int32_t>(std::min<uint32_t>(LastFrameMs, MAX_STEP_MS)); }

}  // namespace

CMagic::CMagic() = default;

// The nodes go first because they point at sheets they do not own; the pictures are freed once
// nothing refers to them.
CMagic::~CMagic() {
    while (MagicEffect* node = Nodes.First()) FreeEffect(node);
    FreePictures();
}

void CMagic::FreePictures() {
    for (int k = 0; k < MAGIC_PICTURE_SLOTS; ++k) {
        // A request of the last frame may still wait in the draw list.
        if (owned_[k]) DropDrawItemsOf(owned_[k].get());
        // Only slots that loaded their own sheet own one. A slot that reuses another's picture
        // holds a plain copy of the pointer, so it is just cleared and nothing is freed twice.
        owned_[k].reset();
        Pictures[k] = nullptr;
    }
}

// The spell's picture entries into the slots: a magic image number below 100
// is loaded, 100 + j takes the picture of entry j. A number that names no
// magic image (or a reuse of an entry that has none) leaves its slot empty,
// and that picture is neither drawn nor strikes. The count of entries used.
int CMagic::LoadPictures(const SpellRow& row) {
    FreePictures();
    const int count = std::clamp(row.pictureCount, 0, SPELL_PICTURE_ENTRIES);
    for (int k = 0; k < count; ++k) {
        const int32_t number = row.pictures[k].picture;
        if (number >= PICTURE_REUSE) {
            const int32_t j = number - PICTURE_REUSE;
            // Only an earlier entry can be reused, because later slots are not filled yet: 100 in
            // entry 2 shares entry 0's sheet, while 102 in entry 2 leaves the slot empty. Reusing
            // an entry that is itself a reuse works, as its pointer has already been copied.
            if (j >= 0 && j < k) Pictures[k] = Pictures[j];
            continue;
        }
        if (number < 0 || BinarySearchKey(MAGIC_KEYS, number) < 0) continue;
        owned_[k] = std::make_unique<CSpriteSheet>();
        LoadMagic(*owned_[k], number, 0, 1);
        if (!owned_[k]->Surface) AssertFail("magicSurface Create failed.", "magic", 358);
        owned_[k]->SetColorKeyFromPixel(0, 0);
        Pictures[k] = owned_[k].get();
    }
    // The count includes slots left empty, so the caller has to test each pointer before using it.
    return count;
}

MagicEffect* CMagic::AddEffectNode(CSpriteSheet* sheet, int delay, int picture, int column, int row, int kind,
                                   int startStep) {
    MagicEffect* node = new MagicEffect;
    const SpellRow& spell = SpellRowOf(Spell);
    // The sheet passed in is already the shared one; this only turns a reuse number such as 101
    // into the image number stored in entry 1.
    if (picture >= PICTURE_REUSE) {
        const int j = picture - PICTURE_REUSE;
        picture = j < SPELL_PICTURE_ENTRIES ? spell.pictures[j].picture : 0;
    }
    node->Sheet = sheet;
    node->Picture = picture;
    node->Speed = NODE_SPEED;
    node->Delay = delay;
    const double cameraX = BattleMap != nullptr ? BattleMap->CameraX : 0.0;
    const double cameraY = BattleMap != nullptr ? BattleMap->CameraY : 0.0;
    // The camera is subtracted once, here. The node keeps this screen position for its whole life
    // and does not follow a camera that moves afterwards.
    node->X = static_cast<int32_t>(column * CELL_WIDTH + 28 - cameraX);
    node->Y = static_cast<int32_t>(row * CELL_HEIGHT + 29 - cameraY);
    node->SortY = static_cast<int32_t>(row * CELL_HEIGHT + 28 - cameraY);
    node->Kind = kind;
    node->StartStep = startStep;
    // Only the first picture looks up a target, so a cell with several pictures still strikes its
    // unit once.
    if (kind == 1) {
        if (StrikesPcSide(Side)) {
            CUnit* unit = FindAllyAt(node, column, row);
            // The hit one waits for the spell; one already going down keeps
            // going, or it would stand on at no HP.
            if (unit != nullptr && Side == SPELL_SIDE_ENEMY_ATTACK && unit->Status == STATUS_NONE &&
                unit->State != UNIT_DOWN)
                unit->State = UNIT_PAUSED;
        } else {
            CEnemy* enemy = FindEnemyAt(node, column, row);
            if (enemy != nullptr && Side == SPELL_SIDE_PLAYER_ATTACK && enemy->Status == STATUS_NONE &&
                enemy->State != ENEMY_DOWN)
                enemy->State = ENEMY_PAUSED;
        }
    }
    Nodes.PushFront(node);
    return node;
}

void CMagic::FreeEffect(MagicEffect* node) {
    // A null Next marks a node that is in no list; it is left alone, neither unlinked nor deleted.
    if (node == nullptr || node->Next == nullptr) return;
    Nodes.Unlink(node);
    delete node;
}

// The first match in list order wins, player characters before allies. The result is also written
// to the node, null included, so an empty cell clears an earlier target; node may be null for a
// plain lookup.
CUnit* CMagic::FindAllyAt(MagicEffect* node, int column, int row) {
    CUnit* found = nullptr;
    ForEachPcThenAlly([&](CUnit& u) {
        if (found == nullptr && u.Column == column && u.Row == row) found = &u;
    });
    if (node != nullptr) node->UnitHit = found;
    return found;
}

CEnemy* CMagic::FindEnemyAt(MagicEffect* node, int column, int row) {
    CEnemy* found = nullptr;
    if (EnemyList != nullptr) {
        for (CEnemy* e = EnemyList->Enemies.First(); e != nullptr && found == nullptr; e = EnemyList->Enemies.After(e))
            if (e->Column == column && e->Row == row) found = e;
    }
    if (node != nullptr) node->EnemyHit = found;
    return found;
}

// The node itself stays and plays to its end; it merely has nobody left to strike.
void CMagic::ForgetUnit(const CUnit* unit) {
    for (MagicEffect* node = Nodes.First(); node != nullptr; node = Nodes.After(node))
        if (node->UnitHit == unit) node->UnitHit = nullptr;
}

void CMagic::ForgetEnemy(const CEnemy* enemy) {
    for (MagicEffect* node = Nodes.First(); node != nullptr; node = Nodes.After(node))
        if (node->EnemyHit == enemy) node->EnemyHit = nullptr;
}

void CMagic::StartEffect(int column, int row) {
    // Requests from REQUEST_DECIDED upwards are kept, so starting a spell cannot wipe out a battle
    // outcome already settled.
    if (BattleRequest < REQUEST_DECIDED) BattleRequest = REQUEST_NONE;
    if (BattleMap != nullptr) BattleMap->FrozenView = 0;
    Idle = 0;
    // What is left of an earlier effect goes first: its nodes draw the
    // pictures about to be replaced.
    while (MagicEffect* node = Nodes.First()) FreeEffect(node);
    if (TargetColumn == 0 && TargetRow == 0) {
        TargetColumn = column;
        TargetRow = row;
    }
    const SpellRow& spell = SpellRowOf(Spell);
    const int tc = TargetColumn, tr = TargetRow;

    // No nodes on the target cell itself when it holds nothing the spell is for.
    const uint8_t centre = TerrainAt(tc, tr);
    // The two player sides are the only ones that can skip the centre. A player attack aimed at an
    // empty cell still shows its pictures there.
    const bool skipCentre = (Side == SPELL_SIDE_PLAYER_SUPPORT && !HoldsPcOrAlly(centre)) ||
                            (Side == SPELL_SIDE_PLAYER_ATTACK && HoldsPcOrAlly(centre));
    const int pictures = LoadPictures(spell);
    // All pictures of a cell share one start step and differ only by their delays. Entries 0, 1
    // and 2 become kinds 1, 3 and 5, and kind 1 is the one that strikes.
    const auto layCell = [&](int c, int r, int startStep) {
        for (int k = 0; k < pictures; ++k) {
            if (Pictures[k] == nullptr) continue;
            AddEffectNode(Pictures[k], spell.pictures[k].delay, spell.pictures[k].picture, c, r, 2 * k + 1,
                          startStep);
        }
    };
    if (!skipCentre) layCell(tc, tr, 0);
    // Step doubles as the number the next cell will get. With the centre laid at 0 the next cell
    // starts at step 1; with the centre skipped the next cell takes 0, so the effect never opens
    // with an empty step.
    Step = skipCentre ? 0 : 1;
    const auto layNext = [&](int c, int r) {
        layCell(c, r, Step);
        ++Step;
    };

    if (SpellWholeMap == 0) {
        // Two values make one cell, so an area of 24 reads 12 offsets; the clamp keeps the index
        // inside AREA_RINGS.
        const int pairs = std::clamp(SpellAreaCount / 2, 0, static_cast<int>(std::size(AREA_RINGS)));
        for (int i = 0; i < pairs; ++i) {
            const int c = tc + AREA_RINGS[i].dx, r = tr + AREA_RINGS[i].dy;
            if (!OnMap(c, r)) continue;
            const uint8_t t = TerrainAt(c, r);
            bool take = false;
            // Attacks also cover free cells, where the pictures play without hitting anyone, while
            // support spells take only cells that hold a unit they can help.
            switch (Side) {
                case SPELL_SIDE_ENEMY_ATTACK: take = !Impassable(t) && !HoldsEnemy(t); break;
                case SPELL_SIDE_PLAYER_ATTACK: take = !Impassable(t) && !HoldsPcOrAlly(t); break;
                case SPELL_SIDE_ENEMY_SUPPORT: take = HoldsEnemy(t); break;
                case SPELL_SIDE_PLAYER_SUPPORT: take = HoldsPcOrAlly(t); break;
                default: break;
            }
            // The largest ring strikes about half of its free cells.
            if (take && AttackSide(Side) && SpellAreaCount == LARGEST_RING && Free(t))
                take = BattleRand() % 10 >= 5;
            if (take) layNext(c, r);
        }
    } else if (BattleMap != nullptr) {
        const CBack& map = *BattleMap;
        // A camera left of or above the map counts as 0, and the window of 12 by 11 cells is cut
        // off at the map's far edges.
        const int firstColumn = static_cast<int>(std::max(map.CameraX, 0.0)) / CELL_WIDTH;
        const int firstRow = static_cast<int>(std::max(map.CameraY, 0.0)) / CELL_HEIGHT;
        const int endColumn = std::min(firstColumn + WINDOW_COLUMNS, map.Columns);
        const int endRow = std::min(firstRow + WINDOW_ROWS, map.Rows);
        const bool ownSide = SpellWholeMap == WHOLE_MAP_OWN_SIDE;
        for (int r = firstRow; r < endRow; ++r) {
            for (int c = firstColumn; c < endColumn; ++c) {
                // The target cell was already dealt with before the scan, so laying it again would
                // apply the support twice.
                if (ownSide && c == tc && r == tr) continue;
                if (HoldsTargetOf(Side, TerrainAt(c, r))) layNext(c, r);
            }
        }
        if (!ownSide) {
            // This takes effect at once and reaches every listed character and ally, even those
            // outside the view, before any node has played.
            if (Spell == SPELL_DRAIN_ALL_MP) ForEachPcThenAlly([](CUnit& u) { u.Mp = 0; });
            if (Spell == SPELL_DAMAGE_ALL) {
                ForEachPcThenAlly([](CUnit& u) {
                    const int damage = BattleRand() % DAMAGE_ALL_SPAN + DAMAGE_ALL_BASE;
                    // Damage is 100 to 199. The subtraction is done in 64 bits so that it cannot
                    // overflow; a unit with 120 HP that takes 150 goes to -30, is set back to 0
                    // and goes down, while the popup shows the full 150.
                    u.Hp = static_cast<int32_t>(std::max<int64_t>(int64_t(u.Hp) - damage, INT32_MIN));
                    Services().Popup(u.X, DamageY(u), damage, POPUP_NUMBER);
                    if (u.Hp <= 0) {
                        u.Hp = 0;
                        u.State = UNIT_DOWN;
                    }
                });
            }
            // Random cells of the view, which may repeat: a repeated cell
            // with a unit is struck again.
            for (int i = 0; i < RANDOM_CELLS; ++i) {
                const int c = BattleRand() % RANDOM_SPAN + firstColumn;
                const int r = BattleRand() % RANDOM_SPAN + firstRow;
                // The test comes after both draws, so a cell off the map still uses up its two
                // random numbers and the sequence stays the same length.
                if (!OnMap(c, r)) continue;
                const uint8_t t = TerrainAt(c, r);
                const bool otherSide = StrikesPcSide(Side) ? HoldsEnemy(t) : HoldsPcOrAlly(t);
                if (!Impassable(t) && !otherSide) layNext(c, r);
            }
        } else if (Spell == SPELL_RESTORE_ALL_HP) {
            ForEachPcThenAlly([](CUnit& u) { u.Hp = u.MaxHp; });
        }
    }

    if (spell.sound > 0) Services().PlaySe(spell.sound);
    StartEffectQuake();
    // The counter changes meaning here: the cells laid become the total, and Step restarts at 0 as
    // the current step. Four cells give a total of 4 and start steps 0 to 3.
    SpellStepTotal = Step;
    Step = 0;
    SpellStepClock = 0;
    // The first wait is only 0 to 49 ms, so the second cell follows the first almost at once;
    // later waits are 300 to 499 ms.
    SpellStepTime = BattleRand() % FIRST_STEP_TIMES;
}

void CMagic::Update() {
    if (Idle) return;
    const int32_t ms = Ms();
    // Taken before the walk, so the frame that frees the last node does not yet end the effect;
    // the next update does.
    const bool hadNodes = !Nodes.Empty();
    for (MagicEffect* node = Nodes.First(); node != nullptr;) {
        // The successor is fetched first because the node may be deleted below.
        MagicEffect* next = Nodes.After(node);
        const bool started = node->StartStep <= Step;
        if (started) {
            // A node with a delay of 3 waits about 300 ms after its step has come before its
            // frames begin to move.
            node->DelayClock += ms * DELAY_RATE;
            if (node->DelayClock >= node->Delay) node->Frame += ms * node->Speed;
        }
        const double cells = node->Sheet != nullptr ? node->Sheet->CellCount() : 0.0;
        // A node whose step has not come stays at frame 0 and so passes this test, which keeps it
        // in the list until its turn.
        if (node->Frame <= cells) {
            if (started && node->DelayClock < QUAKE_DELAY_END && BattleRequest < REQUEST_DECIDED)
                BattleRequest = REQUEST_QUAKE;
        } else {
            // The hit lands when the first picture has played to its end, just before its node is
            // freed.
            if (node->Kind == 1) {
                if (StrikesPcSide(Side)) {
                    if (node->UnitHit != nullptr && Listed(node->UnitHit)) ApplyMagicEffect(node->UnitHit, nullptr, Side);
                } else if (node->EnemyHit != nullptr && Listed(node->EnemyHit)) {
                    ApplyMagicEffect(nullptr, node->EnemyHit, Side);
                }
            }
            FreeEffect(node);
        }
        node = next;
    }

    SpellStepClock += ms;
    // At most one step passes per update, and time beyond the wait is dropped instead of carried
    // over.
    if (SpellStepClock > SpellStepTime) {
        ++Step;
        SpellStepClock = 0;
        SpellStepTime = BattleRand() % STEP_TIMES + STEP_TIME_BASE;
        const int sound = SpellRowOf(Spell).sound;
        // The start already played the sound for step 0. With a total of 4 it sounds again at
        // steps 1, 2 and 3, then stays silent while the last nodes play out.
        if (Step < SpellStepTotal && sound > 0) Services().PlaySe(sound);
    }

    if (!hadNodes) {
        Idle = 1;
        // Back to none chosen, so that the next effect does not inherit this target and falls back
        // on the cell it is given.
        TargetColumn = TargetRow = 0;
        FreezeView = 0;
        FreePictures();
    }
}

void CMagic::Draw() {
    if (Idle) return;
    for (MagicEffect* node = Nodes.First(); node != nullptr; node = Nodes.After(node)) {
        if (node->Sheet == nullptr) continue;
        const double cells = node->Sheet->CellCount();
        // Frame 0 means the node is still waiting for its step or its delay, so nothing is shown
        // on its cell yet.
        if (node->Frame > 0.0 && node->Frame <= cells)
            PushDrawItem(BLIT_ADDITIVE, node->SortY + 10, node->X, node->Y, static_cast<int>(node->Frame), node->Sheet);
    }
}
