// What the player characters' modules share: the walking step, the sprite
// sizes and the screen position of a unit. The facing rule is the one the
// enemies use (FacingTowardCell, battle/enemyai.h).
#pragma once

#include <cstdint>

struct CUnit;

// Walking speed in pixels per millisecond, before the Ctrl factor.
constexpr double WALK_SPEED = 0.15;

// Speeds of a step in `facing`; any other facing stands still.
void SetWalkStep(CUnit& unit, int facing);
// Cell 0 of the unit's sheet: its width and height, 0 without a sheet.
int CellZeroWidth(const CUnit& unit);
int CellZeroHeight(const CUnit& unit);
bool Flies(const CUnit& unit);
// Asks the camera to glide so that the unit is centred.
void CentreCameraOn(const CUnit& unit);
// A map position or camera value as a screen pixel, kept far inside the
// range of int however wild the value.
int ScreenPixel(double value);
// The camera, 0 without a map.
double CameraX();
double CameraY();
