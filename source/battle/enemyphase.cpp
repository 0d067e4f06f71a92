// The enemy phase: the enemies' animation states frame by frame, the turns
// of the enemy phase one enemy after another, and the enemies' sprites.
//
// Random draws: none of its own. In each frame the enemies are stepped in
// list order (newest first); the blows that land in a step draw as the hit
// resolution documents (combat.h), and a turn that starts draws as the
// tactics document (enemyai.cpp, boss.cpp).
#include "battle/enemyphase.h"

#include <algorithm>
#include <cstdlib>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/boss.h"
#include "battle/combat.h"
#include "battle/drawlist.h"
#include "battle/enemy.h"
#include "battle/enemyai.h"
#include "game/fixed_tables.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/npcsteps.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/scene.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/tables.h"
#include "battle/unitsprites.h"
#include "graphics/numbered.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

namespace {

// One frame lasts 125 ms, so a blow that lands after frame 4 does so about half a second in.
constexpr double ACTION_FRAME_RATE = 0.008;  // frames per ms of blows and super moves
// At exactly 100 ms the normal rate also gives 0.8 frame, so the advance does not jump at the
// limit.
constexpr uint32_t LONG_FRAME_MS = 100;
constexpr double LONG_FRAME_STEP = 0.8;
constexpr int PAUSE_MS = 2000;
constexpr int SE_CAST = 44;
constexpr int SE_SUPER_MOVE_HIT = 8;
// Must equal the amount that placing an enemy adds to its cell, because Vacate takes off a mark
// set there.
constexpr uint8_t OCCUPIED = 10;
constexpr int CELLS_PER_FACING = 15;
constexpr int CLOSE_UP_RING_WIDTH = 142;
constexpr int CLOSE_UP_RING_HEIGHT = 85;

bool PlaysAction(uint8_t state) {
    return state == ENEMY_ATTACKING || state == ENEMY_COUNTER || state == ENEMY_SUPER_MOVE ||
           state == ENEMY_CONFUSED_ATTACK || state == ENEMY_SUPER_MOVE_SPELL;
}

// Blows and super moves play at a fixed rate, and by a fixed 0.8 frame when
// a frame took long, so that a slow frame never skips the moment a blow
// lands; everything else at the enemy's idle speed.
void AdvanceFrame(CEnemy& e) {
    if (PlaysAction(e.State)) e.Frame += LastFrameMs > LONG_FRAME_MS ? LONG_FRAME_STEP : LastFrameMs * ACTION_FRAME_RATE;
    else e.Frame += LastFrameMs * e.IdleSpeed;
}

// Takes off one mark and uncovers the terrain value: 13 becomes 3. A value below 10 is left alone,
// as the subtraction would wrap around in a byte.
void Vacate(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    const uint8_t value = terrain.Get(column, row);
    if (value >= OCCUPIED) terrain.Set(column, row, static_cast<uint8_t>(value - OCCUPIED));
}

void Occupy(int column, int row) {
    CellGrid<uint8_t>& terrain = BattleMap->TerrainTable;
    terrain.Set(column, row, static_cast<uint8_t>(terrain.Get(column, row) + OCCUPIED));
}

// Gives up the turn only if this enemy holds it. An enemy finishing a counter-attack must not end
// the turn of another.
void ClearCurrentIf(CEnemyList& list, const CEnemy& e) {
    if (list.Current == &e) list.Current = nullptr;
}

// A walk or a landing is over: a confused enemy strikes what it can, any
// other thinks again (and is poisoned once its turn is over).
void AfterStop(CEnemyList& list, CEnemy& e) {
    if (e.Status == STATUS_CONFUSION) {
        if (!ConfusedAttack(e)) ClearCurrentIf(list, e);
        return;
    }
    // Think(0) goes on with a turn, where StartTurn opens one with Think(1). It may clear Current,
    // so the test below looks at it afresh.
    if (list.Current == &e) list.Think(0);
    if (list.Current == nullptr) PoisonTickEnemy(&e);
}

// A flyer still has to come down, so it goes to the landing state and StepLanding calls AfterStop
// once the descent is over. A walker gets there at once.
void EndWalk(CEnemyList& list, CEnemy& e) {
    e.Vx = e.Vy = 0.0;
    e.State = ENEMY_IDLE;
    e.MovePointsUsed = 0;
    if (CharType(e.Type).flies) {
        e.State = ENEMY_LANDING;
        return;
    }
    AfterStop(list, e);
}

// Runs when a walk has carried the enemy into a new cell; `from` is the cell it left. It settles
// the enemy there, then ends the walk or starts the next step of the route.
void AfterCrossing(CEnemyList& list, CEnemy& e, const Crossing& from) {
    // Snaps to the foot point, so that what a long frame overshot does not add up from cell to
    // cell.
    e.X = CellFootX(e.Column);
    e.Y = CellFootY(e.Row);
    Occupy(e.Column, e.Row);
    Vacate(from.column, from.row);
    const bool flies = CharType(e.Type).flies != 0;
    const bool arrived = e.Column == e.DestColumn && e.Row == e.DestRow;
    // The points for this cell were charged when the step into it began, so the limit is tested on
    // arrival.
    if (e.MovePointsUsed >= e.Sp || arrived) {
        EndWalk(list, e);
        return;
    }
    const int facing = TakeRouteCode();
    // A route used up before the destination ends the walk where it is: a
    // walker with no way on would otherwise stand in its walking state
    // forever and hold up the phase.
    if (facing < FACE_UP || facing > FACE_RIGHT) {
        EndWalk(list, e);
        return;
    }
    e.State = ENEMY_WALKING;
    e.Facing = static_cast<int8_t>(facing);
    SetSpeedsFromFacing(e, facing);
    int c = e.Column, r = e.Row;
    StepCell(facing, c, r);
    const uint8_t next = BattleMap->TerrainTable.Get(c, r);
    // Only a walker is stopped by a taken cell; a flyer passes over it. The stopped walker decides
    // anew from where it stands.
    if (!flies && next >= OCCUPIED) {
        e.Vx = e.Vy = 0.0;
        e.State = ENEMY_IDLE;
        if (e.Status == STATUS_CONFUSION) {
            if (!ConfusedAttack(e)) ClearCurrentIf(list, e);
        } else if (list.Current == &e) {
            list.Think(0);
        }
        e.MovePointsUsed = 0;
        return;
    }
    // Charged on starting the step: 1 for a flyer, the terrain value for a walker. Entering cells
    // of 2 and then 3 costs a walker 5 and a flyer 2.
    e.MovePointsUsed += flies ? 1 : next;
    if (OutsideView(e.X, e.Y)) GlideToEnemy(e);
}

// The blow of an attack or a counter-attack. A thrust (range class 2) at an
// adjacent unit passes on to a unit standing behind it, struck next frame.
void LandBlow(CEnemyList& list, CEnemy& e) {
    // The caller has made sure that there is a target.
    CUnit* target = list.TargetUnit;
    StrikePopupAndSound(e, target->X, target->Y);
    // The state is passed as the kind of attack, so it must still say whether this is an attack or
    // a counter-attack.
    AttackPcByEnemy(&e, target, e.State);
    // Cleared so that the blow lands once; the frame stays above 4 until the animation ends.
    list.TargetUnit = nullptr;
    if (CharType(e.Type).rangeClass != 2) return;
    // From (4, 5) against (5, 5) the offset is (1, 0) and the cell behind is (6, 5). When that
    // second unit is struck the offset is (2, 0), which fails the adjacency test, so the thrust
    // goes no further.
    const int dc = target->Column - e.Column, dr = target->Row - e.Row;
    if (std::abs(dc) != 1 && std::abs(dr) != 1) return;
    const int c = target->Column + dc, r = target->Row + dr;
    // Free cells hold less than 10 and an enemy's cell 11 to 19, so neither gets as far as the
    // search through the unit lists.
    if (!BattleMap->TerrainTable.Contains(c, r) || BattleMap->TerrainTable.Get(c, r) <= 20) return;
    if (PcList != nullptr)
        for (CUnit* u = PcList->Units.First(); u != nullptr; u = PcList->Units.After(u))
            if (u->Column == c && u->Row == r) list.TargetUnit = u;
    if (NpcList != nullptr)
        for (CUnit* u = NpcList->Allies.First(); u != nullptr; u = NpcList->Allies.After(u))
            if (u->Column == c && u->Row == r) list.TargetUnit = u;
}

void StepAttack(CEnemyList& list, CEnemy& e) {
    // A frame advances by at most 0.8, so the first blow lands by 4.8 and one passed on to a
    // second unit by 5.6, well before the end at 8.
    if (list.TargetUnit != nullptr && e.Frame > 4) LandBlow(list, e);
    if (e.Frame >= 8) {
        e.Frame = 0;
        e.State = ENEMY_IDLE;
        SetCameraWait(500);
        ClearCurrentIf(list, e);
        PoisonTickEnemy(&e);
    }
}

void StepShake(CEnemy& e) {
    // Bosses with their own states play the hit there, whichever of the three shake states they
    // were given.
    if (HasBossStates(e.Type)) {
        e.State = ENEMY_BOSS_HIT;
        return;
    }
    // Nothing changes until the shake has finished. Only then does a hit that is to be answered
    // turn into the counter-attack.
    if (ShakeStep(e, e.Timer, e.StepIndex, e.State == ENEMY_DODGING))
        e.State = e.State == ENEMY_HIT_THEN_COUNTER ? ENEMY_COUNTER : ENEMY_IDLE;
}

void StepTakeOff(CEnemy& e) {
    if (ClimbStep(e)) e.State = ENEMY_WALKING;
}

void StepLanding(CEnemyList& list, CEnemy& e) {
    if (DescentStep(e)) {
        e.State = ENEMY_IDLE;
        AfterStop(list, e);
    }
}

void StepCasting(CEnemyList& list, CEnemy& e) {
    // Picks the casting cell for BodyCell: 13 while the spell's picture shows, 14 once the effect
    // plays. This replaces whatever AdvanceFrame added.
    e.Frame = BattleEffects != nullptr && BattleEffects->SpellPictureState == SPELL_PICTURE_EFFECT ? 1 : 0;
    // The cast waits until the camera has finished its glide.
    if (BattleRequest == REQUEST_GLIDE) return;
    if (!StepSpellCast(e, e.X, e.Y, 0, 0)) return;
    e.Frame = 0;
    e.State = ENEMY_IDLE;
    ClearCurrentIf(list, e);
    PoisonTickEnemy(&e);
}

void StepPause(CEnemy& e) {
    e.Frame = 0;
    e.Timer += FrameMs();
    if (e.Timer > PAUSE_MS) {
        e.Timer = 0;
        e.State = ENEMY_IDLE;
    }
}

// The knocked-out enemy leaves the map; the outcome is tested unless a
// spell of the player's is still playing, whose end tests it.
void GoDown(CEnemyList& list, CEnemy& e) {
    // The cell is freed first because RemoveEnemy deletes the record. After that `e` must not be
    // touched, which StepState reports to Update by returning true.
    Vacate(e.Column, e.Row);
    RemoveEnemy(&e);
    SetCameraWait(1000);
    const bool spellRunning = SpellEffect != nullptr && SpellEffect->Idle == 0;
    if (!(BattlePhase == PHASE_PLAYER && spellRunning)) CheckBattleOutcome(0);
    // Set whenever a spell is playing, so during the enemy phase the outcome is tested now and is
    // still marked for a later check.
    if (spellRunning) list.OutcomeCheckPending = 1;
}

// The common end of both kinds of super move. Timer and StepIndex go back to 0 because the next
// one counts its hits and its effect start from there.
void EndSuperMove(CEnemyList& list, CEnemy& e) {
    e.Frame = 0;
    e.State = ENEMY_IDLE;
    e.Timer = 0;
    e.StepIndex = 0;
    list.SuperMoveSpell = 0;
    if (PcList != nullptr) {
        // Queued draw items point at the sheet, so they are dropped before it is freed.
        DropDrawItemsOf(PcList->SuperMoveSheet.get());
        PcList->SuperMoveSheet.reset();
    }
    ClearCurrentIf(list, e);
    SetCameraWait(1000);
    PoisonTickEnemy(&e);
}

void StepSuperMoveHits(CEnemyList& list, CEnemy& e) {
    const int number = list.SuperMoveNumber;
    CUnit* target = list.TargetUnit;
    if (number >= 0 && number < SUPER_MOVE_COUNT) {
        // From index 2 the row holds pairs, a frame and the popup to show once that frame has
        // passed. StepIndex moves by 2: at 0 it reads row[2] and row[3], at 2 row[4] and row[5].
        // At most one pair is used per frame.
        const int32_t* row = SUPER_MOVE_HITS[number];
        const int i = e.StepIndex;
        if (i >= 0 && 3 + i < SUPER_MOVE_VALUES && e.Frame > row[2 + i]) {
            Services().Popup(e.X, e.Y, e.Facing, row[3 + i]);
            if (target != nullptr) {
                // Shows an equal share of the forecast for each hit, rounded down: 100 with row[0]
                // at 3 shows 33. These are numbers only; the damage is dealt at frame 18. The
                // lower bound of 1 keeps a zero from dividing.
                Services().Popup(target->X, DamageY(*target), list.SuperMoveDamage / std::max(row[0], 1),
                                 POPUP_NUMBER);
                // The facing codes form pairs: up and left go one higher, the other two one lower.
                // The target thus takes the partner of the attacker's facing.
                target->Facing = static_cast<uint8_t>(e.Facing == FACE_UP || e.Facing == FACE_LEFT ? e.Facing + 1
                                                                                                  : e.Facing - 1);
                target->State = UNIT_HIT;
                target->ShakeDirection = e.Facing;
            }
            Services().PlaySe(SE_SUPER_MOVE_HIT);
            e.StepIndex = i + 2;
        }
    }
    // The end, 2.25 seconds in at the normal rate. The real attack is made here, before
    // EndSuperMove gives up the turn.
    if (e.Frame >= 18) {
        CloseUpState = CLOSE_UP_ZOOM_OUT;
        AttackPcByEnemy(&e, target, ATTACK_SUPER_MOVE);
        list.TargetUnit = nullptr;
        EndSuperMove(list, e);
    }
}

void StepSuperMoveWait(CEnemyList& list, CEnemy& e) {
    e.Frame = 0;
    // Holds the first frame until the close-up starts to zoom in. StartSuperMove then changes the
    // state, so the rest runs once.
    if (CloseUpState != CLOSE_UP_ZOOM_IN) return;
    const int number = list.SuperMoveNumber;
    list.StartSuperMove(&e, number);
    // The damage is worked out now for the hit numbers and dealt at the end.
    if (number < 12 && number != 8) list.SuperMoveDamage = AttackPcByEnemy(&e, list.TargetUnit, ATTACK_FORECAST);
}

void StepConfusedAttack(CEnemyList& list, CEnemy& e) {
    // An enemy target is struck before a unit. Each pointer is cleared after its blow, so neither
    // is hit twice.
    if (e.Frame > 4 && list.TargetEnemy != nullptr) {
        CEnemy* target = list.TargetEnemy;
        StrikePopupAndSound(e, target->X, target->Y);
        AttackEnemyByEnemy(&e, target, ATTACK_BY_COMPUTER);
        list.TargetEnemy = nullptr;
    } else if (e.Frame > 4 && list.TargetUnit != nullptr) {
        CUnit* target = list.TargetUnit;
        StrikePopupAndSound(e, target->X, target->Y);
        AttackPcByEnemy(&e, target, ATTACK_BY_COMPUTER);
        list.TargetUnit = nullptr;
    }
    if (e.Frame >= 8) {
        e.Frame = 0;
        e.State = ENEMY_IDLE;
        SetCameraWait(500);
        // Unlike StepAttack, this end tests the battle's outcome itself and applies no poison.
        CheckBattleOutcome(0);
        ClearCurrentIf(list, e);
    }
}

void StepSuperMoveSpell(CEnemyList& list, CEnemy& e) {
    // The timer says that the effect has been started.
    if (e.Timer == 0 && e.Frame > 17) {
        e.Timer = 1;
        if (SpellEffect != nullptr) SpellEffect->StartEffect(0, 0);
        CloseUpState = CLOSE_UP_ZOOM_OUT;
    }
    // Keeps the last two frames going while the effect plays: 18.3 becomes 16.3. One subtraction
    // is enough, since a frame adds at most 0.8.
    if (e.Frame >= 18) e.Frame -= 2;
    if (e.Timer != 0 && (SpellEffect == nullptr || SpellEffect->Idle != 0)) EndSuperMove(list, e);
}

// The state's own step; true when the enemy has left the map.
bool StepState(CEnemyList& list, CEnemy& e) {
    switch (e.State) {
        case ENEMY_IDLE:
            // Four frames make one idle round. Bosses are left out because AnimateBoss handles
            // their idle state.
            if (BossRow(e.Type) < 0 && e.Frame >= 4.0) e.Frame = 0;
            break;
        case ENEMY_WALKING: {
            const int se = CharType(e.Type).stepSe;
            if (se != 0) Services().PlaySe(se);
            if (e.Frame >= 2.0) e.Frame = 0;
            break;
        }
        case ENEMY_ATTACKING:
        case ENEMY_COUNTER: StepAttack(list, e); break;
        case ENEMY_HIT:
        case ENEMY_DODGING:
        case ENEMY_HIT_THEN_COUNTER: StepShake(e); break;
        case ENEMY_TAKING_OFF: StepTakeOff(e); break;
        case ENEMY_LANDING: StepLanding(list, e); break;
        case ENEMY_CASTING: StepCasting(list, e); break;
        case ENEMY_PAUSED: StepPause(e); break;
        case ENEMY_DOWN:
            if (HasBossStates(e.Type)) {
                e.State = ENEMY_BOSS_DOWN;
                break;
            }
            [[fallthrough]];
        case ENEMY_BOSS_DOWN:
            // A boss goes down through its own state and leaves the same way,
            // three frames later: nothing else would ever remove it.
            if (e.Frame >= 3) {
                GoDown(list, e);
                return true;
            }
            break;
        case ENEMY_SUPER_MOVE: StepSuperMoveHits(list, e); break;
        case ENEMY_SUPER_MOVE_WAIT: StepSuperMoveWait(list, e); break;
        case ENEMY_CONFUSED_ATTACK: StepConfusedAttack(list, e); break;
        case ENEMY_SUPER_MOVE_SPELL: StepSuperMoveSpell(list, e); break;
        default: break;  // 13, and the bosses' states, which step as they are drawn
    }
    return false;
}

void StartTurn(CEnemyList& list, CEnemy& e) {
    list.Current = &e;
    // Set before anything is decided, so that an enemy that can do nothing also counts as done and
    // cannot hold up the phase.
    e.Acted = 1;
    if (e.Status == STATUS_FROZEN || e.Status == STATUS_PETRIFIED) {
        // With Current cleared, Update can start the next enemy's turn in the same pass.
        list.Current = nullptr;
    } else if (e.Status == STATUS_CONFUSION) {
        // The attack is tried only if no move was possible; after a move, AfterStop tries it.
        if (!ConfusedMove(e) && !ConfusedAttack(e)) list.Current = nullptr;
    } else {
        list.Think(1);
    }
}

// --- drawing -------------------------------------------------------------------

// The cell of the body within its facing's 15, or -1 for nothing.
int BodyCell(const CEnemy& e) {
    const int frame = static_cast<int>(e.Frame);
    switch (e.State) {
        case ENEMY_IDLE:
            if (e.Status == STATUS_FROZEN) return 7;
            if (e.Status == STATUS_PETRIFIED) return 0;
            // Idle frames 0 to 3 show cells 0, 1, 2, 1, so the middle cell serves both ways.
            return e.Frame < 3 ? frame : 1;
        case ENEMY_WALKING:
        case ENEMY_TAKING_OFF:
        case ENEMY_LANDING:
        // Alternates between cells 3 and 4; any later frame falls back to 3.
        case ENEMY_SUPER_MOVE_WAIT: return 3 + frame >= 5 ? 3 : 3 + frame;
        case ENEMY_ATTACKING:
        case ENEMY_COUNTER:
        // Frames 0 to 4 show cells 8 to 12, and the last cell stays up from the moment the blow
        // lands until frame 8.
        case ENEMY_CONFUSED_ATTACK: return std::min(8 + frame, 12);
        case ENEMY_HIT:
        case ENEMY_PAUSED:
        case ENEMY_DOWN:
        case ENEMY_HIT_THEN_COUNTER: return 6;
        case ENEMY_DODGING: return 5;
        case ENEMY_CASTING: return FreezeViewRequest == 1 ? -1 : 13 + frame;
        default: return 0;
    }
}

void DrawEnemy(CEnemy& e) {
    int cell = BodyCell(e);
    if (cell < 0) return;
    // Facings count from 1: cell 8 at facing 2 is 15 + 8 = 23. Boss sheets get no such offset.
    if (BossRow(e.Type) < 0) cell += CELLS_PER_FACING * (e.Facing - 1);
    CSpriteSheet* sheet = UnitSprite(e.Type);
    const SpriteCell* c = SheetCell(sheet, cell);
    BodyPlace at;
    // An enemy whose body is not placed also gets no gauges, map marker or status icon.
    if (c == nullptr || !PlaceBody(*c, e.X, e.Y, e.Height, at)) return;
    const int ax = at.anchorX, ay = at.anchorY;
    PushDrawItem(BodyBlitMode(e.Column, e.Row, e.State == ENEMY_CASTING, e.State == ENEMY_WALKING), ay, ax, ay, cell,
                 sheet);
    if (CloseUpState == CLOSE_UP_CENTRING && e.State == ENEMY_SUPER_MOVE_WAIT) {
        // Keeps the ring from starting beyond the left or top edge of the view.
        const int rx = std::max(ax, 0), ry = std::max(ay, 0);
        if (rx < VIEW_WIDTH && ry < VIEW_HEIGHT && rx + CLOSE_UP_RING_WIDTH > 0 && ry + CLOSE_UP_RING_HEIGHT > 0)
            PushDrawItem(BLIT_ADDITIVE, 0, rx, ry, static_cast<int>(CloseUp.Timer), &CircleSheet);
    }
    QueueEnemyGauges(e, ax, ay, true);
    DrawMapMarker(e.Type, static_cast<int>(e.Y), plat::Rect{ax, ay, at.right, at.bottom}, 13);
    QueueStatusIcon(e.Status, e.StatusPhase, e.X, e.Y, e.Height);
}

}  // namespace

// Call once a frame until it returns true. The picture state goes from none, through the picture
// and its finish, to the effect and back to none, ready for the next cast. With no spell effect
// object the cast is over at once.
bool StepSpellCast(CEnemy& caster, double pictureX, double pictureY, int column, int row) {
    if (SpellEffect == nullptr) return true;
    if (BattleEffects == nullptr) {
        // No popups to show the spell's picture: the effect follows at once,
        // once (the timer says it has started), and the cast ends when it
        // has played.
        if (caster.Timer == 0) {
            caster.Timer = 1;
            SpellEffect->StartEffect(column, row);
            return false;
        }
        if (SpellEffect->Idle == 0) return false;
        caster.Timer = 0;
        return true;
    }
    // A reference, so the assignments below change the shared state that StepCasting also reads.
    uint8_t& picture = BattleEffects->SpellPictureState;
    if (picture == SPELL_PICTURE_NONE) {
        if (SpellEffect->FreezeView != 0) FreezeViewRequest = 1;
        Services().PlaySe(SE_CAST);
        BattleEffects->StartMagicSpell(pictureX, pictureY, Spell(SpellEffect->Spell).picture);
    } else if (picture == SPELL_PICTURE_FINISHED) {
        picture = SPELL_PICTURE_EFFECT;
        SpellEffect->StartEffect(column, row);
    }
    // Tested apart from the chain above, so an effect that is already idle after its start ends
    // the cast in the same call.
    if (picture == SPELL_PICTURE_EFFECT && SpellEffect->Idle != 0) {
        picture = SPELL_PICTURE_NONE;
        return true;
    }
    return false;
}

void QueueEnemyGauges(const CEnemy& e, int x, int y, bool marker) {
    if (BattleUi == nullptr || BattleUi->HoldTimer <= GAUGE_HOLD_MS) return;
    if (marker) PushDrawItem(BLIT_PLAIN, 830, x, y - 57, 37 + static_cast<int>(AnimPhase), &EtcSheet);
    PushDrawItem(BLIT_PLAIN, 800, x, y, 62, &EtcSheet);
    // Only the right edge of the rectangle varies; it sizes the bar by current against maximum HP,
    // and the next line does the same for MP.
    PushDrawItemRect(BLIT_PLAIN, 810, x, y, plat::Rect{0, 0, GaugeGrowth(e.Hp, e.MaxHp), 0}, 63, &EtcSheet);
    PushDrawItemRect(BLIT_PLAIN, 820, x, y, plat::Rect{0, 0, GaugeGrowth(e.Mp, e.MaxMp), 0}, 64, &EtcSheet);
}

// Each enemy goes through the same order: frame, walk, state step, status, a possible new turn,
// then the cell crossing. One enemy at a time has the turn, and the phase ends when none is left
// waiting.
void CEnemyList::Update() {
    if (BattleMap == nullptr) return;
    int waiting = 0;
    for (CEnemy* e = Enemies.First(); e != nullptr;) {
        // Fetched first, because the state step may delete this enemy.
        CEnemy* next = Enemies.After(e);
        AdvanceFrame(*e);
        const Crossing crossing = WalkStep(*e);
        if (StepState(*this, *e)) {
            e = next;
            continue;
        }
        StepStatusPhase(*e);
        // A turn starts only when nobody else has one and no unit is still animating, so actions
        // never overlap.
        if (BattlePhase == PHASE_ENEMY && e->Acted == 0 && Current == nullptr && BattleRequest != REQUEST_WAIT &&
            UnitAnimating == 0)
            StartTurn(*this, *e);
        // Handled after the state step, since it may end the walk and change the state.
        if (crossing.crossed) AfterCrossing(*this, *e, crossing);
        // Counted after the chance to start a turn, so an enemy that has just begun no longer
        // counts as waiting.
        if (e->Acted == 0) ++waiting;
        e = next;
    }
    if (waiting == 0 && Current == nullptr && BattlePhase == PHASE_ENEMY && UnitAnimating == 0) EndPhaseIfIdle();
}

// A shake, landing or fall still playing keeps the phase open, and Update asks again next frame.
// With no enemies left the phase ends at once.
void CEnemyList::EndPhaseIfIdle() {
    for (const CEnemy* e = Enemies.First(); e != nullptr; e = Enemies.After(e))
        if (e->State != ENEMY_IDLE) return;
    if (BattleUi != nullptr) BattleUi->NextPhase();
}

void CEnemyList::StartSuperMove(CEnemy* enemy, int number) {
    if (enemy == nullptr) return;
    if (PcList != nullptr) {
        DropDrawItemsOf(PcList->SuperMoveSheet.get());
        PcList->SuperMoveSheet = std::make_unique<CSpriteSheet>();
        if (LoadMagicSim(*PcList->SuperMoveSheet, SuperMoveNumber, enemy->Facing, 1))
            PcList->SuperMoveSheet->SetColorKeyFromPixel(0, 0);
    }
    // Number 8 plays as a spell effect, stepped by StepSuperMoveSpell; the others run through
    // their table of hits.
    enemy->State = number == 8 ? ENEMY_SUPER_MOVE_SPELL : ENEMY_SUPER_MOVE;
    SuperMoveNumber = number;
}

void CEnemyList::DrawSuperMoveFrame(const CEnemy& enemy) {
    if (PcList == nullptr || BattleMap == nullptr) return;
    CSpriteSheet* sheet = PcList->SuperMoveSheet.get();
    // The frame is the cell itself, with no offset for the facing: the sheet was loaded for the
    // facing at the start of the move.
    const int cell = static_cast<int>(enemy.Frame);
    const SpriteCell* c = SheetCell(sheet, cell);
    if (c == nullptr) return;
    const int x = static_cast<int>(enemy.X - BattleMap->CameraX), y = static_cast<int>(enemy.Y - BattleMap->CameraY);
    const int left = x - c->AnchorX, top = y - c->AnchorY;
    if (left >= VIEW_WIDTH || top >= VIEW_HEIGHT || left + c->Width <= 0 || top + c->Height <= 0) return;
    PushDrawItem(BLIT_PLAIN, y + 20, x, y, cell, sheet);
}

void CEnemyList::Draw() {
    if (BattleMap == nullptr) return;
    for (CEnemy* e = Enemies.First(); e != nullptr; e = Enemies.After(e)) {
        // Update reads this flag and starts no turn and ends no phase while it is set.
        if (e->State != ENEMY_IDLE) UnitAnimating = 1;
        const bool bossIdle = BossRow(e->Type) >= 0 && e->State == ENEMY_IDLE;
        // Relies on the boss states lying next to each other in the enumeration, from the sweep to
        // going down. In other states, such as walking, a boss is drawn like any enemy.
        if (bossIdle || (e->State >= ENEMY_BOSS_SWEEP && e->State <= ENEMY_BOSS_DOWN)) {
            AnimateBoss(*e);
        } else if (e->State == ENEMY_SUPER_MOVE || e->State == ENEMY_SUPER_MOVE_SPELL) {
            if (FreezeViewRequest != 1) DrawSuperMoveFrame(*e);
        } else {
            DrawEnemy(*e);
        }
    }
}
