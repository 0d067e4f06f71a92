/*
 * Answers the battle rules' calls through whichever BattleServices object is installed, falling
 * back to one plain base object. That base drops popups, sounds and notices, yet still resets the
 * command interface and measures sprites.
 */
#include "battle/services.h"

#include "battle/Mouse.h"
#include "battle/state.h"
#include "battle/enemy.h"
#include "battle/pcactions.h"
#include "battle/unitsprites.h"

void BattleServices::Popup(double, double, int, int) {}
void BattleServices::PlaySe(int) {}
void BattleServices::Notice(int, int) {}
void BattleServices::ResetCommandInterface() {
    if (BattleUi != nullptr) BattleUi->Reset();
}
// A player character or ally is drawn from its record's own sheet.
int BattleServices::SpriteCellHeight(const CUnit& unit) { return CellZeroHeight(unit); }
int BattleServices::SpriteCellHeight(const CEnemy& enemy) { return UnitSpriteCellHeight(enemy.Type); }

namespace {
BattleServices Nothing;
BattleServices* Installed = nullptr;
}  // namespace

BattleServices& Services() { return Installed != nullptr ? *Installed : Nothing; }
// Only the pointer is kept, so the object must stay alive while installed; null brings back the
// base object.
void SetBattleServices(BattleServices* services) { Installed = services; }
bool BattleServicesInstalled() { return Installed != nullptr; }
