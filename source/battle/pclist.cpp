// The player characters on the battle map: placing them from their party
// records, rebuilding them from a save, removing them, the treasure they
// pick up, the super move's sheet, and their sprites in the draw list.
#include <algorithm>
#include <cmath>
#include <new>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/battle_random.h"
#include "battle/drawlist.h"
#include "battle/enemyai.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/notices.h"
#include "battle/party.h"
#include "battle/pcactions.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/fixed_tables.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/nodepool.h"
#include "shell/tasks.h"

// Keeps the player characters in Units, a ring of records built by placement new in blocks of
// UnitNodePool. AddUnit and ReloadUnit share one path: check the party index and the cell, take a
// block, fill the record, raise the terrain under it, load its sheet, build its spells and link it
// by type. RemoveUnit undoes the ownership part, freeing the sheet and the block after clearing
// the pointers held elsewhere. Drawing turns each unit's State, Frame and Facing into a sheet cell
// and queues it with its gauges and icons. It also changes the game, because the facing choice
// reads its input while the unit is drawn.
static_assert(sizeof(CUnit) <= CStockPN::BLOCK_SIZE, "a unit record must fit a block of the node pool");

namespace {

// Added to the terrain byte instead of replacing it, so the cell's own value stays underneath:
// terrain 3 reads 23 while a character stands there.
constexpr int OCCUPIED_BY_PC = 20;
constexpr int MAX_COUNT = 99;
// Facing 1 owns cells 0 to 14 of a sheet, and facing 4 owns cells 45 to 59.
constexpr int CELLS_PER_FACING = 15;
constexpr int GAUGE_WIDTH = 24;

// Callers add in 64 bits and cut the result here, which avoids signed overflow in the sum itself:
// 2147483647 + 1 comes out as -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(value); }

void DebugUnitStats(const CUnit& u) {
    DebugStatsLine(u.Level, u.Hp, u.Mp, u.Sp, u.Ap, u.Dp, u.Kp, u.Amp, u.Qp, u.MaxHp, u.MaxMp);
}

// The sum is cut back to a byte, so terrain value and amount together must stay below 256. AddUnit
// and ReloadUnit test the cell with OnMap before they get here.
void Occupy(int column, int row, int amount) {
    if (BattleMap == nullptr) return;
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(column, row, static_cast<uint8_t>(terrain.Get(column, row) + amount));
}

bool OnMap(int column, int row) { return BattleMap != nullptr && BattleMap->TerrainTable.Contains(column, row); }

void StandOnCell(CUnit& unit) {
    unit.X = unit.Column * CELL_WIDTH + CELL_WIDTH / 2;
    unit.Y = unit.Row * CELL_HEIGHT + 29;
}

// Type must be set before the call. The unit owns the new sheet through a plain pointer until
// RemoveUnit deletes it, and whatever Sheet held before is overwritten, not deleted.
void LoadUnitSheet(CUnit& unit) {
    unit.Sheet = new (std::nothrow) CSpriteSheet;
    if (unit.Sheet == nullptr) return;
    // A picture that cannot be loaded leaves an empty sheet: the character
    // stands on the map without being drawn.
    LoadChar(*unit.Sheet, unit.Type, 1);
    // The top left pixel supplies the transparent colour, so a sheet's picture must have
    // background there.
    if (unit.Sheet->Surface) unit.Sheet->SetColorKeyFromPixel(0, 0);
}

void SetTexts(CUnit& unit, int partyIndex) {
    unit.Name = CharTypeName(unit.Type);
    unit.SecondName = CharTypeSecondName(unit.Type);
    unit.ClassText = ClassName(partyIndex);
    unit.RaceText = RaceName(partyIndex);
}

// SUPER_MOVE_BY_TYPE: the super move a character type plays.
int SuperMoveByType(int type, int number) {
    // Types 0 and 1 have two moves each and fall back to their first when the number is not
    // theirs: type 1 asked for 0 plays 2. The types with a single move ignore the number, and an
    // unlisted type passes it through unchanged.
    switch (type) {
        case 0: return (number == 0 || number == 1) ? number : 0;
        case 1: return (number == 2 || number == 3) ? number : 2;
        case 2: return 6;
        case 3: return 13;
        case 4: return 14;
        case 5: return 5;
        case 91: return 8;
        case 93: return 10;
        case 94: return 12;
        case 95: return 9;
        default: return number;
    }
}

// Null means there is nothing to draw. The negative test has to come before the unsigned
// comparison, which would otherwise see -1 as a huge index.
const SpriteCell* CellOf(const CSpriteSheet* sheet, int cell) {
    if (sheet == nullptr || !sheet->Surface || cell < 0 || static_cast<uint32_t>(cell) >= sheet->CellCount())
        return nullptr;
    return &sheet->Cells[static_cast<size_t>(cell)];
}

// The cell of the unit's state within its facing's 15, or -1 for none.
int StateCell(const CUnit& unit) {
    const int frame = static_cast<int>(unit.Frame);
    switch (unit.State) {
        case UNIT_IDLE:
            if (unit.Status == STATUS_FROZEN) return 7;
            if (unit.Status == STATUS_PETRIFIED) return 0;
            // Four idle phases share three pictures: frames 0, 1, 2, 3 show cells 0, 1, 2, 1, so
            // the motion swings back instead of jumping.
            return frame == 3 ? 1 : frame;
        case UNIT_WALKING:
        case UNIT_TAKING_OFF:
        case UNIT_LANDING: return 3 + frame;
        case UNIT_ATTACKING:
        case UNIT_COUNTER:
        // The last attack picture is held: frame 4 and all later ones give cell 12, so a long
        // attack does not run into the casting cells from 13 on.
        case UNIT_COMPUTER_ATTACK: return std::min(8 + frame, 12);
        case UNIT_DODGING: return 5;
        // While the view is frozen the caster has no cell and is left out of the picture.
        case UNIT_CASTING: return FreezeViewRequest == 1 ? -1 : 13 + frame;
        case UNIT_HIT:
        case UNIT_PAUSED:
        case UNIT_DOWN:
        case UNIT_HIT_THEN_COUNTER: return 6;
        case UNIT_CHARGING:
        case UNIT_USING_ITEM:
        case UNIT_CHOOSING_FACING:
        case UNIT_CHOOSING_ITEM_TARGET:
        case UNIT_CHOOSING_ATTACK_TARGET:
        case UNIT_CHOOSING_SPELL_TARGET: return frame == 3 ? 1 : frame;
        default: return -1;
    }
}

// Gives how far the right edge of a gauge moves in from full width, as zero or a negative number.
// With 50 of 100 the bar is 12 wide and the result is -12; a full bar gives 0 and an empty one
// -24. The product is taken in 64 bits, and values above the maximum are clamped to a full bar.
int BarAdjust(int32_t value, int32_t maximum) {
    if (maximum < 1) return -GAUGE_WIDTH;
    const int64_t width = std::clamp<int64_t>(int64_t(value) * GAUGE_WIDTH / maximum, 0, GAUGE_WIDTH);
    return static_cast<int>(width) - GAUGE_WIDTH;
}

constexpr int TIMED_GAUGE_CELLS[TIMED_COUNT] = {69, 72, 75, 78, 81};  // AP, DP, AMP, SP, QP
// Indexed by the unit's Status; the StatusPhase is added to the entry to get the icon's cell.
constexpr int STATUS_ICON_BASE[5] = {0, 16, 22, 28, 34};

}  // namespace

// Looks for the linked unit whose Type is the nearest one below the new unit's, at most 14 below,
// and links behind it. With types 0 and 2 in the ring, a new 3 sees distances 3 and 1 and goes
// after 2. Equal types do not count, and with no match the ring is given a null position.
void LinkByCharType(UnitRing<CUnit>& units, CUnit* unit) {
    CUnit* after = nullptr;
    int best = 15;
    for (CUnit* u = units.First(); u != nullptr; u = units.After(u)) {
        const int d = unit->Type - u->Type;
        if (d >= 1 && d < best) {
            best = d;
            after = u;
        }
    }
    units.InsertAfter(after, unit);
}

// In this pool Push hands out a block and Pull takes it back. The list holds one block for its
// whole life; it may be null, which the destructor allows for.
CPcList::CPcList() : sentinelBlock_(UnitNodePool.Push()) {}

CPcList::~CPcList() {
    if (sentinelBlock_ != nullptr) UnitNodePool.Pull(sentinelBlock_);
}

CUnit* CPcList::FindByType(int type) const {
    for (CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) {
        if (unit->Type == type) return unit;
    }
    return nullptr;
}

// Builds a character as growth times level plus the bonuses in the party record. With Lv 5,
// LevelOffset 1, an HP growth of 10 and Whp 15, MaxHp is 60 + 15 = 75. Every refusal comes before
// the first change to the map or the ring, so a null result leaves nothing to undo.
CUnit* CPcList::AddUnit(int column, int row, int type, int facing) {
    // Only a party member has a party record to stand on; a script may name
    // any type and any cell.
    const int partyIndex = MemberPartyIndex(type);
    if (partyIndex < 0) {
        DebugPrintf("CPcList::AddUnit( type %d is no party member )\n", type);
        return nullptr;
    }
    if (!OnMap(column, row)) {
        DebugPrintf("CPcList::AddUnit( cell %d, %d is off the map )\n", column, row);
        return nullptr;
    }
    void* block = UnitNodePool.Push();
    if (block == nullptr) return nullptr;
    CUnit* unit = new (block) CUnit;
    unit->Side = SIDE_PLAYER;
    unit->Type = static_cast<uint8_t>(type);
    // Ends the spell list at its first entry until BuildSpellList fills it further down.
    unit->Spells[0] = SPELL_END;

    const CPartyRecord& record = PartyRecords[partyIndex];
    DebugStatsHeading();
    DebugStatsLine(record.Lv, record.Hp, record.Mp, record.Sp, record.Ap, record.Dp, record.Kp, record.Amp, record.Qp,
                   record.Whp, record.Wmp);
    const int64_t level = int64_t(record.Lv) + record.LevelOffset;
    unit->Level = Wrap(level);
    const auto grown = [&](int column) { return Wrap(Growth(partyIndex, column) * level); };
    unit->MaxHp = unit->Hp = grown(GROW_HP);
    unit->MaxMp = unit->Mp = grown(GROW_MP);
    unit->Ap = grown(GROW_AP);
    unit->Dp = grown(GROW_DP);
    unit->Kp = grown(GROW_KP);
    unit->Amp = grown(GROW_AMP);
    unit->Qp = grown(GROW_QP);
    DebugUnitStats(*unit);
    // The record's own HP and MP are not read: a character starts whole.
    unit->MaxHp = Wrap(int64_t(unit->MaxHp) + record.Whp);
    unit->MaxMp = Wrap(int64_t(unit->MaxMp) + record.Wmp);
    unit->Sp = record.Sp;
    unit->Ap = Wrap(int64_t(unit->Ap) + record.Ap);
    unit->Dp = Wrap(int64_t(unit->Dp) + record.Dp);
    unit->Kp = Wrap(int64_t(unit->Kp) + record.Kp);
    unit->Amp = Wrap(int64_t(unit->Amp) + record.Amp);
    unit->Qp = Wrap(int64_t(unit->Qp) + record.Qp);
    unit->Exp = record.Exp;
    // Refilled only now, after the record's bonus has gone into the maximum; the value set with
    // the growth above would fall short by Whp.
    unit->Hp = unit->MaxHp;
    unit->Mp = unit->MaxMp;
    DebugUnitStats(*unit);

    SetTexts(*unit, partyIndex);
    unit->Facing = unit->StartFacing = static_cast<uint8_t>(facing);
    // One draw: the idle animation's speed.
    unit->IdleSpeed = (BattleRand() % 4 + 4) * 0.001;
    Occupy(column, row, OCCUPIED_BY_PC);
    LoadUnitSheet(*unit);
    unit->Column = unit->MoveStartColumn = column;
    unit->Row = unit->MoveStartRow = row;
    StandOnCell(*unit);
    // A maximum that came out zero or negative becomes 1, so the character enters with at least
    // one point and the gauges have a usable divisor.
    if (unit->MaxHp < 1) unit->MaxHp = unit->Hp = 1;
    if (unit->MaxMp < 1) unit->MaxMp = unit->Mp = 1;
    BuildSpellList(*unit);
    LinkByCharType(Units, unit);

    // Comes last because ChangeEquipment gets the party index and not the unit, so the character
    // should already be complete and linked. Slots below FIRST_CARRIED_SLOT are worn and the rest
    // only carried; item 0 is an empty slot.
    for (int slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
        const int item = EquipmentSlots[partyIndex][slot];
        if (item == 0) continue;
        CPartyStatus::ChangeEquipment(partyIndex, item, 0,
                                      slot < FIRST_CARRIED_SLOT ? CPartyStatus::EQUIP : CPartyStatus::ADD);
    }
    return unit;
}

// Keeps the stats of the saved record as they are, without growth or equipment being applied
// again. What belongs to the running battle is reset: links, texts, sheet, animation, movement and
// state.
CUnit* CPcList::ReloadUnit(const CUnit& saved) {
    const int partyIndex = MemberPartyIndex(saved.Type);
    if (partyIndex < 0 || !OnMap(saved.Column, saved.Row)) {
        DebugPrintf("CPcList::ReloadUnit( type %d at %d, %d refused )\n", saved.Type, saved.Column, saved.Row);
        return nullptr;
    }
    void* block = UnitNodePool.Push();
    if (block == nullptr) return nullptr;
    CUnit* unit = new (block) CUnit(saved);
    // The copied links belong to the saved record's ring, and RemoveUnit reads a null Next as not
    // linked, so they are cleared until LinkByCharType sets them.
    unit->Next = unit->Prev = nullptr;
    unit->Side = SIDE_PLAYER;
    unit->Height = 0;
    SetTexts(*unit, partyIndex);
    LoadUnitSheet(*unit);
    unit->StartFacing = unit->Facing;
    unit->Frame = 0;
    unit->StatusPhase = unit->ActedPhase = 0;
    unit->State = UNIT_IDLE;
    StandOnCell(*unit);
    Occupy(unit->Column, unit->Row, OCCUPIED_BY_PC);
    unit->Vx = unit->Vy = 0;
    unit->MoveStartColumn = unit->Column;
    unit->MoveStartRow = unit->Row;
    unit->DestColumn = unit->DestRow = 0;
    unit->ShakeIndex = 0;
    unit->ShakeDirection = 1;
    unit->ActionTimer = 0;
    BuildSpellList(*unit);
    LinkByCharType(Units, unit);
    return unit;
}

// A unit whose Next is null is in no ring and is ignored.
void CPcList::RemoveUnit(CUnit* unit) {
    if (unit == nullptr || unit->Next == nullptr) return;
    // Nothing may keep pointing at the record once its block is free.
    if (Current == unit) Current = nullptr;
    if (TargetUnit == unit) TargetUnit = nullptr;
    if (BattleUi != nullptr) {
        if (BattleUi->MenuUnit == unit) BattleUi->MenuUnit = nullptr;
        if (BattleUi->HoveredUnit == unit) BattleUi->HoveredUnit = nullptr;
        if (BattleUi->RangeAlly == unit) BattleUi->RangeAlly = nullptr;
    }
    if (EnemyList != nullptr && EnemyList->TargetUnit == unit) EnemyList->TargetUnit = nullptr;
    if (NpcList != nullptr && NpcList->SameSideTarget == unit) NpcList->SameSideTarget = nullptr;
    if (SpellEffect != nullptr) SpellEffect->ForgetUnit(unit);
    delete unit->Sheet;
    unit->Sheet = nullptr;
    // The links lie inside the record, so it must leave the ring before it is destroyed. The
    // destructor is called by hand because the record was built by placement new, and only then
    // may the block go back to the pool.
    Units.Unlink(unit);
    unit->~CUnit();
    UnitNodePool.Pull(unit);
}

// The present cell becomes the start of the next move.
void CPcList::ResetTurn() {
    for (CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) {
        unit->Acted = 0;
        unit->MoveStartColumn = unit->Column;
        unit->MoveStartRow = unit->Row;
    }
}

// Moves the cursor into map pixels and picks the nearest unit whose box contains it: less than 15
// pixels to either side, less than 3 below the unit's Y, and less than its cell height above. For
// a unit at 100, 200 and the cursor at 106, 192, dx is -6, dy is 8 and the squared distance 100.
// Units that have acted count only when includeActed is 1.
CUnit* CPcList::FindNearCursor(int includeActed) const {
    if (BattleUi == nullptr) return nullptr;
    const int px = BattleUi->CursorX + ScreenPixel(CameraX());
    const int py = BattleUi->CursorY + ScreenPixel(CameraY());
    CUnit* found = nullptr;
    double best = 10000;
    for (CUnit* unit = Units.First(); unit != nullptr; unit = Units.After(unit)) {
        if (unit->Acted != 0 && includeActed != 1) continue;
        const int dx = ScreenPixel(unit->X) - px;
        const double dy = unit->Y - py;
        if (std::abs(dx) >= 15 || dy <= -3.0 || dy >= CellZeroHeight(*unit)) continue;
        const double distance = double(dx) * dx + dy * dy;
        if (distance < best) {
            best = distance;
            found = unit;
        }
    }
    // The test is made on the nearest unit after the search, so a frozen or petrified one hides a
    // neighbour behind it instead of passing the choice on.
    if (found != nullptr && includeActed != 1 &&
        (found->Status == STATUS_FROZEN || found->Status == STATUS_PETRIFIED))
        return nullptr;
    return found;
}

void CPcList::PickUpTreasure(CUnit* unit) {
    if (unit == nullptr) return;
    const int count = std::clamp(StageTreasures.count, 0, 8);
    for (int i = 0; i < count; ++i) {
        TreasureEntry& entry = StageTreasures.entries[i];
        // An item of -1 marks an entry already taken. The loop goes on after a find, so several
        // treasures on one cell are collected in one call.
        if (entry.column != unit->Column || entry.row != unit->Row || entry.item == -1) continue;
        const int item = entry.item;
        if (item >= MONEY_ITEM) {
            AddPartyMoney(item);
            ShowBattleNotice(NOTICE_MONEY, -1, -1, -1, item);
            entry.item = -1;
        } else if (item >= 0 && item < CONSUMABLE_COUNT) {
            // A full count leaves the treasure where it lies.
            if (ItemCounts[item] < MAX_COUNT) {
                ++ItemCounts[item];
                ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, item);
                entry.item = -1;
            }
        } else if (item >= CONSUMABLE_COUNT && AddEquipEntry(unit->Items, item) != 0) {
            // Reached only when AddEquipEntry reported success; otherwise the entry stays on the
            // map.
            ShowBattleNotice(NOTICE_ITEM_FOUND, -1, -1, -1, item);
            entry.item = -1;
        }
    }
}

// Number 0 keeps the SuperMoveNumber chosen earlier, and type 93 ignores any other number. The
// result is then forced to a move of the unit's type.
void CPcList::LoadSuperMove(CUnit* unit, int number) {
    if (unit == nullptr) return;
    if (unit->Type == 93 && number != 0) return;
    if (number != 0) SuperMoveNumber = number;
    SuperMoveNumber = SuperMoveByType(unit->Type, SuperMoveNumber);
    std::unique_ptr<CSpriteSheet> sheet(new (std::nothrow) CSpriteSheet);
    if (sheet) {
        LoadMagicSim(*sheet, SuperMoveNumber, unit->Facing, 1);
        if (sheet->Surface) sheet->SetColorKeyFromPixel(0, 0);
    }
    // Replaces the old sheet even when the new one could not be made. DrawSprite then finds no
    // cell and draws nothing, while the state below still changes.
    SuperMoveSheet = std::move(sheet);
    // Type 91 gets move 8 and its own state; type 3 gets move 13 and so UNIT_SPELL_MOVE; type 2
    // gets move 6 and UNIT_SUPER_MOVE.
    unit->State = SuperMoveNumber == 8 ? UNIT_SPELL_MOVE_8 : SuperMoveNumber >= 12 ? UNIT_SPELL_MOVE : UNIT_SUPER_MOVE;
}

void CPcList::Draw() {
    CUnit* next = nullptr;
    for (CUnit* unit = Units.First(); unit != nullptr; unit = next) {
        // Fetched before drawing, because DrawUnit can end the unit's action through ChooseFacing,
        // and the walk should not depend on its links afterwards.
        next = Units.After(unit);
        DrawUnit(*unit);
    }
}

void CPcList::DrawSprite(CUnit* unit) {
    if (unit == nullptr || FreezeViewRequest == 1) return;
    const int frame = static_cast<int>(unit->Frame);
    const SpriteCell* cell = CellOf(SuperMoveSheet.get(), frame);
    // A frame past the last cell ends up here too, so a finished animation simply disappears.
    if (cell == nullptr) return;
    const int x = ScreenPixel(unit->X - CameraX());
    const int y = ScreenPixel(unit->Y - CameraY());
    const int left = x - cell->AnchorX, top = y - cell->AnchorY;
    if (left >= VIEW_WIDTH || left + cell->Width <= 0 || top >= VIEW_HEIGHT || top + cell->Height <= 0) return;
    const int mode = unit->State == UNIT_SUPER_MOVE ? BLIT_PLAIN : BLIT_BLINK;
    PushDrawItem(mode, y + 20, x, y, frame, SuperMoveSheet.get());
}

void CPcList::DrawUnit(CUnit& unit) {
    // Only ever raised here; one unit that is not idle is enough.
    if (unit.State != UNIT_IDLE) UnitAnimating = 1;
    if (unit.State == UNIT_SUPER_MOVE || unit.State == UNIT_SPELL_MOVE || unit.State == UNIT_SPELL_MOVE_8) {
        DrawSprite(&unit);
        return;
    }
    const double cameraX = CameraX(), cameraY = CameraY();
    const uint8_t translucency =
        BattleMap != nullptr ? BattleMap->TranslucencyTable.Get(unit.Column, unit.Row) : uint8_t{0};

    // A state without a cell, or a facing outside 1..4 (an empty route),
    // gives no cell of the sheet: nothing is drawn for the unit but its
    // facing choice.
    const int stateCell = StateCell(unit);
    // A unit walking with facing 3 and frame 2 has state cell 5 and takes cell 5 + 15 * 2 = 35.
    const int cellIndex = stateCell < 0 || unit.Facing < 1 || unit.Facing > 4
                              ? -1
                              : stateCell + CELLS_PER_FACING * (unit.Facing - 1);
    const SpriteCell* cell = CellOf(unit.Sheet, cellIndex);
    if (cell != nullptr) {
        const int left = ScreenPixel(unit.X - cell->AnchorX - cameraX);
        const int top = ScreenPixel(unit.Y - cell->AnchorY - unit.Height - cameraY);
        const int right = left + cell->Width, bottom = top + cell->Height;
        if (!(left >= VIEW_WIDTH || right < 1 || top >= VIEW_HEIGHT || bottom < 1)) {
            // Adding the anchor back gives the unit's standing point in the same whole pixels as
            // the sprite, so the gauges do not drift against it.
            const int ax = left + cell->AnchorX, ay = top + cell->AnchorY;
            int mode = BLIT_PLAIN;
            // Casting wins over the terrain. A translucency of 3 or more always applies, while 2
            // applies only during a walk.
            if (unit.State == UNIT_CASTING) mode = BLIT_BLINK;
            else if (translucency >= 3 || (translucency >= 2 && unit.State == UNIT_WALKING)) mode = BLIT_TRANSLUCENT;
            PushDrawItem(mode, ay, ax, ay, cellIndex, unit.Sheet);

            if (CloseUpState == CLOSE_UP_CENTRING && unit.State == UNIT_CHARGING) {
                const int ring = std::clamp(static_cast<int>(CloseUp.Timer), 0, 15);
                PushDrawItem(BLIT_ADDITIVE, 0, std::max(left, 0), std::max(top, 0), ring, &CircleSheet);
            }

            // The gauges appear only once HoldTimer has passed GAUGE_HOLD_MS.
            if (BattleUi != nullptr && BattleUi->HoldTimer > GAUGE_HOLD_MS) {
                PushDrawItem(BLIT_PLAIN, 830, ax, ay - 57, 45 + static_cast<int>(AnimPhase), &EtcSheet);
                PushDrawItem(BLIT_PLAIN, 800, ax, ay, 62, &EtcSheet);
                PushDrawItemRect(BLIT_PLAIN, 810, ax, ay, plat::Rect{0, 0, BarAdjust(unit.Hp, unit.MaxHp), 0}, 63,
                                 &EtcSheet);
                PushDrawItemRect(BLIT_PLAIN, 820, ax, ay, plat::Rect{0, 0, BarAdjust(unit.Mp, unit.MaxMp), 0}, 64,
                                 &EtcSheet);
                for (int i = 0; i < TIMED_COUNT; ++i) {
                    if (unit.Timed[i].Expiry == 0) continue;
                    const int64_t left = int64_t(unit.Timed[i].Expiry) - BattleTurn();
                    // The cell counts back from the effect's base by the turns left. For the first
                    // effect, an Expiry of 12 on turn 10 leaves 2 and gives cell 69 - 2 = 67. An
                    // Expiry of 0 means no effect, and a cell outside the sheet is skipped.
                    const int64_t gauge = TIMED_GAUGE_CELLS[i] - left;
                    if (gauge >= 0 && gauge < EtcSheet.CellCount())
                        PushDrawItem(BLIT_PLAIN, 800, ax, ay, static_cast<int>(gauge), &EtcSheet);
                }
            }

            // At once, under every queued sprite.
            DrawMapMarker(unit.Type, ScreenPixel(unit.Y), plat::Rect{ax, ay, right, bottom}, 13);

            if (unit.Status >= STATUS_POISON && unit.Status <= STATUS_PETRIFIED) {
                // Status 2 in phase 3 gives icon 22 + 3 = 25. Results outside 16 to 39 are not
                // drawn.
                const int icon = static_cast<int>(unit.StatusPhase) + STATUS_ICON_BASE[unit.Status];
                const int sx = ScreenPixel(unit.X - cameraX);
                const int sy = ScreenPixel(unit.Y - unit.Height - cameraY);
                if (icon >= 16 && icon <= 39) PushDrawItem(BLIT_PLAIN, sy + 50, sx, sy, icon, &EmotionSheet);
            }

            if (unit.Acted != 0 && unit.State == UNIT_IDLE) {
                const int sx = ScreenPixel(unit.X - cameraX), sy = ScreenPixel(unit.Y - cameraY);
                const int sign = 30 + static_cast<int>(unit.ActedPhase);
                if (translucency > 2) PushDrawItem(BLIT_TRANSLUCENT, sy + 5, sx, sy, sign, &EtcSheet);
                else PushDrawItem(BLIT_PLAIN, sy + 1, sx, sy, sign, &EtcSheet);
            }
        }
    }
    // Stands outside the cell and visibility tests, so the player can still confirm a facing when
    // the sprite itself is not drawn.
    if (unit.State == UNIT_CHOOSING_FACING) ChooseFacing(unit);
}

// The facing follows the cursor until a click or Space confirms it.
void CPcList::ChooseFacing(CUnit& unit) {
    // The arrow's centre lies 45 pixels above the unit's standing point, and the cursor's
    // direction is measured from there.
    const int px = ScreenPixel(unit.X - CameraX());
    const int py = ScreenPixel(unit.Y - CameraY() - 45);
    if (BattleUi != nullptr)
        unit.Facing = static_cast<uint8_t>(FacingTowardCell(px, py, BattleUi->CursorX, BattleUi->CursorY));
    if (LeftClicked() || KeyPressed(DIK_SPACE)) {
        unit.State = UNIT_IDLE;
        MapSelection = 1;
        unit.StartFacing = unit.Facing;
        Current = nullptr;
        // EndOfAction must leave this record in place, since Acted is written after it. That order
        // also makes the flag 1 whatever the call did to it.
        EndOfAction(&unit);
        unit.Acted = 1;
    }
    // Facing doubles as the cell number in the arrow sheet. The arrow is queued in the confirming
    // frame as well.
    PushDrawItem(BLIT_ADDITIVE, py + 100, px, py, unit.Facing, &ArrowSheet);
}
