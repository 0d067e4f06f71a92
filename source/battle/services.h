// What the battle rules show and ask of the battle scene: popups, sound
// effects, notice panels, the command interface's reset and the sprite sizes
// that numbers are placed by. The battle scene installs the real
// implementation when it is built and none is installed; tests install one
// that records.
#pragma once

#include <cstdint>

struct CUnit;
struct CEnemy;

class BattleServices {
public:
    virtual ~BattleServices() = default;

    // A popup of the effect list at a map position (hit sparks, numbers,
    // texts).
    virtual void Popup(double x, double y, int value, int type);
    // Sound effect `number`, when sound effects are on and the number is in
    // use.
    virtual void PlaySe(int number);
    // A battle notice of `kind` with `value` was given; the command
    // interface shows it and what it grants has been applied
    // (ShowBattleNotice).
    virtual void Notice(int kind, int value);
    // The command interface back in its map state with no menu open
    // (CMouse::Reset on BattleUi).
    virtual void ResetCommandInterface();
    // Height of cell 0 of the sprite sheet a unit or an enemy is drawn from
    // (0 while no sheet is loaded).
    virtual int SpriteCellHeight(const CUnit& unit);
    virtual int SpriteCellHeight(const CEnemy& enemy);
};

// The installed services; a do-nothing set when none is installed.
BattleServices& Services();
void SetBattleServices(BattleServices* services);
// False while the do-nothing set answers.
bool BattleServicesInstalled();
