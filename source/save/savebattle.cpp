/*
 * Copies the party arrays and the running battle into a SaveImage and puts a loaded image back
 * into the game. CaptureBattle reads the globals and walks the lists; the Restore functions write
 * plain values back, and each Link function rebuilds one node and hands it to its list. A list,
 * map or interface that does not exist is skipped, so these objects must be in place before the
 * matching call. Values are not checked here: ValidateSave has to judge the image first.
 */
#include "save/savebattle.h"

#include "battle/Back.h"
#include "battle/actors.h"
#include "battle/drawlist.h"
#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/party.h"
#include "battle/scene.h"
#include "battle/state.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "script/banners.h"
#include "script/stageroutine.h"
#include "shell/nodepool.h"

#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace {

// The copies below move raw bytes, so a game array of another size would be cut short or overrun.
// These checks stop the build instead; the records, for example, must be 330 values of 4 bytes,
// 1320 bytes in all.
static_assert(sizeof(PartyRecords) == SAVE_RECORD_VALUES * 4);
static_assert(sizeof(EquipmentSlots) == SAVE_EQUIPMENT_VALUES * 4);
static_assert(sizeof(LearnedSpells) == SAVE_SPELL_VALUES * 2);
static_assert(sizeof(StageTreasures) == SAVE_TREASURE_VALUES * 4);
static_assert(CONSUMABLE_COUNT == SAVE_CONSUMABLE_KINDS);

// The party arrays are plain blocks of 32-bit values in file order.
template <size_t N>
void CopyOut(std::array<int32_t, N>& to, const void* from) {
    // The length comes from the image's array, not from the source, so the source must hold at
    // least N 32-bit values; for the 25 treasures that is 100 bytes.
    std::memcpy(to.data(), from, N * 4);
}
template <size_t N>
void CopyIn(void* to, const std::array<int32_t, N>& from) {
    std::memcpy(to, from.data(), N * 4);
}

// LinkActor copies the same fields back, so a field added to one must be added to the other.
ScriptActorRecord ActorRecordOf(const CScriptActor& a) {
    ScriptActorRecord r;
    r.Type = a.Type;
    r.X = a.X;
    r.Y = a.Y;
    r.Vx = a.Vx;
    r.Vy = a.Vy;
    r.Frame = a.Frame;
    r.EmotionClock = a.EmotionClock;
    r.LastFrame = a.LastFrame;
    r.IdleSpeed = a.IdleSpeed;
    r.Height = a.Height;
    r.State = a.State;
    r.Emotion = a.Emotion;
    r.Facing = a.Facing;
    r.ArrivalAction = a.ArrivalAction;
    r.Column = a.Column;
    r.Row = a.Row;
    r.TargetColumn = a.TargetColumn;
    r.TargetRow = a.TargetRow;
    r.IdleTimer = a.IdleTimer;
    r.GestureClock = a.GestureClock;
    r.IdleWait = a.IdleWait;
    r.Repeat = a.Repeat;
    return r;
}

}  // namespace

uint32_t BattleTurnCounter() { return static_cast<uint32_t>(BattleTurn()); }

// Nodes are appended, so the image must arrive with empty lists. A game list that does not exist
// leaves its part of the image as it was, which in a fresh SaveImage means zero counts and no
// nodes.
void CaptureBattle(SaveImage& image) {
    SavePartyData& p = image.Party;
    p.Money = PartyMoney;
    p.BackupMoney = PartyBackup.Money;
    CopyOut(p.Counts, ConsumableCounts);
    CopyOut(p.BackupCounts, PartyBackup.Consumables);
    CopyOut(p.Treasures, &StageTreasures);
    CopyOut(p.Records, PartyRecords);
    CopyOut(p.BackupRecords, PartyBackup.Records);
    CopyOut(p.Equipment, EquipmentSlots);
    CopyOut(p.BackupEquipment, PartyBackup.Equipment);
    // Spell ids are 16 bits wide, so CopyOut with its 4 bytes per value does not fit; 150 ids make
    // 300 bytes.
    std::memcpy(p.Spells.data(), LearnedSpells, sizeof LearnedSpells);
    std::memcpy(p.BackupSpells.data(), PartyBackup.Spells, sizeof PartyBackup.Spells);
    if (PcList) {
        CopyOut(p.BattleCounts, PcList->ItemCounts);
        image.KindsHeld = static_cast<uint8_t>(PcList->KindsHeld);
        // Oldest first, so that linking each at the head restores the order.
        for (const CUnit* u = PcList->Units.Last(); u; u = PcList->Units.Before(u))
            image.Pcs.push_back({EncodeUnit(*u)});
    }
    if (NpcList) {
        image.EscapedAllies = static_cast<uint8_t>(NpcList->EscapedAllyCount);
        for (const CUnit* u = NpcList->Allies.Last(); u; u = NpcList->Allies.Before(u))
            image.Allies.push_back({EncodeUnit(*u)});
    }
    if (EnemyList)
        for (const CEnemy* e = EnemyList->Enemies.Last(); e; e = EnemyList->Enemies.Before(e))
            image.Enemies.push_back({EncodeEnemy(*e)});
    image.GameSetting = static_cast<uint8_t>(GameSetting);
    if (ScriptActors)
        for (const CScriptActor* a = ScriptActors->Actors.Last(); a; a = ScriptActors->Actors.Before(a))
            image.Actors.push_back({ActorRecordOf(*a)});
}

// The free block count stays 0 here, and with it ValidateSave refuses a file that has even one
// ally or player character. The pool's real number has to be entered before the limits are used
// for that.
SaveLimits BattleLimits() {
    if (!BattleMap) return {0, 0, 0};
    return {BattleMap->Columns, BattleMap->Rows, 0};
}

// Overwrites the live party arrays at once, so the image must have passed ValidateSave; item and
// spell ids are not looked at again here.
void RestoreParty(const SaveImage& image) {
    const SavePartyData& p = image.Party;
    PartyMoney = p.Money;
    PartyBackup.Money = p.BackupMoney;
    CopyIn(ConsumableCounts, p.Counts);
    CopyIn(PartyBackup.Consumables, p.BackupCounts);
    CopyIn(&StageTreasures, p.Treasures);
    CopyIn(PartyRecords, p.Records);
    CopyIn(PartyBackup.Records, p.BackupRecords);
    CopyIn(EquipmentSlots, p.Equipment);
    CopyIn(PartyBackup.Equipment, p.BackupEquipment);
    std::memcpy(LearnedSpells, p.Spells.data(), sizeof LearnedSpells);
    std::memcpy(PartyBackup.Spells, p.BackupSpells.data(), sizeof PartyBackup.Spells);
    if (PcList) CopyIn(PcList->ItemCounts, p.BattleCounts);
}

void RestoreBattleCounters(const SaveImage& image) {
    if (PcList) PcList->KindsHeld = image.KindsHeld;
    if (NpcList) NpcList->EscapedAllyCount = image.EscapedAllies;
    GameSetting = image.GameSetting;
}

// The ally's record goes into a block of the node pool, as every ally's
// does; the ally list rebuilds what a record cannot carry (sheet, links) and
// puts it back on its cell. A record the list refuses gives its block back.
void LinkAlly(const UnitImage& record) {
    if (!NpcList) return;
    void* block = UnitNodePool.Push();
    // An exhausted pool drops the ally without a message; the unit count check in ValidateSave is
    // there to refuse such a file earlier.
    if (!block) return;
    CUnit* ally = new (block) CUnit(DecodeUnit(record));
    if (!NpcList->RestoreNpc(ally)) UnitNodePool.Pull(block);
}

// The player list rebuilds what a record cannot carry (sheet, texts, links)
// and places the character on its cell.
void LinkPc(const UnitImage& record) {
    if (PcList) PcList->ReloadUnit(DecodeUnit(record));
}

void LinkEnemy(const EnemyImage& record) {
    if (!EnemyList) return;
    // Enemies come from the heap and not from the unit pool, which is why ValidateSave leaves them
    // out of its block count. A failed allocation drops the enemy silently.
    CEnemy* enemy = new (std::nothrow) CEnemy(DecodeEnemy(std::span<const uint8_t, ENEMY_IMAGE_SIZE>(record)));
    if (enemy) EnemyList->ReloadSprites(enemy);
}

void LinkActor(const ScriptActorRecord& r) {
    if (!ScriptActors) return;
    // The pointer owns the actor until LinkLoaded takes it over, so no path out of this function
    // leaks it.
    std::unique_ptr<CScriptActor> a(new (std::nothrow) CScriptActor);
    if (!a) return;
    a->Type = r.Type;
    a->X = r.X;
    a->Y = r.Y;
    a->Vx = r.Vx;
    a->Vy = r.Vy;
    a->Frame = r.Frame;
    a->EmotionClock = r.EmotionClock;
    a->LastFrame = r.LastFrame;
    a->IdleSpeed = r.IdleSpeed;
    a->Height = r.Height;
    a->State = r.State;
    a->Emotion = r.Emotion;
    a->Facing = r.Facing;
    a->ArrivalAction = r.ArrivalAction;
    a->Column = r.Column;
    a->Row = r.Row;
    a->TargetColumn = r.TargetColumn;
    a->TargetRow = r.TargetRow;
    a->IdleTimer = r.IdleTimer;
    a->GestureClock = r.GestureClock;
    a->IdleWait = r.IdleWait;
    a->Repeat = r.Repeat;
    ScriptActors->LinkLoaded(std::move(a));
}

void RestoreBattleView(uint32_t turn, double cameraX, double cameraY) {
    if (BattleUi) {
        BattleUi->Turn = static_cast<int32_t>(turn);
        // A battle saved during its turns goes on behind the phase banner.
        if (turn > 0) BattleUi->State = UI_BANNER;
    }
    if (BattleMap) {
        BattleMap->CameraX = cameraX;
        BattleMap->CameraY = cameraY;
    }
}

int ShowSavedStageMap(uint32_t stage) { return ShowStageMap(static_cast<int32_t>(stage)); }

void RedrawConditionIcons() {
    // The icons come from StageState, so the scenario state must be restored before this call.
    const int16_t* icons = StageState.WorldMapIcons;
    DrawConditionIcons(ScratchScreens[0], icons[0], icons[1], icons[2]);
}

void DrawLoadedStage() {
    DrawBattleLayers();
    ScreenSurface.Draw(ScratchScreens[0], 0, 0, nullptr);
}

void RestoreConditionTexts() {
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) FormatConditionText(slot);
    DrawConditionTexts();
}
