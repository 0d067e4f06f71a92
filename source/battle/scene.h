// The battle scene: the objects that make one battle map with its units,
// effects and script actors, built and freed in one order, updated and drawn
// in one order each frame; the camera operations the units call; the
// condition texts; the reset of the battle's statics at a game start.
#pragma once

#include <cstdint>

#include "graphics/mask.h"
#include "shell/tasks.h"

// Points the name of character type 0 at the hero's name of the system data.
void BindHeroName();

// Builds the draw list and the scene objects (BattleMap, BattleUi,
// BattleEffects, PcList, EnemyList, NpcList, SpellEffect, PartyStatus,
// ScriptActors, in that order), phase 4, no close-up.
void CreateBattleScene();
// Removes every unit still on the map (ClearAllUnits), deletes the objects
// in the same order, then the draw list with what it holds. Nothing happens
// when no scene exists.
void DestroyBattleScene();
// Every script actor, then every player character, ally and enemy.
void ClearAllUnits();
void ClearScriptActors();

// Once a frame while a battle-stage scene runs.
void UpdateScene();
// The drawing routine of a battle-stage scene; 1.
int32_t DrawStageScene(CTask* task);

// The camera glides to (x, y), kept inside the map; asked for during a timed
// wait, the glide starts when the wait ends.
void SetScrollTarget(int x, int y);
void SetCameraWait(int ms);
// Glides to centre map point (x, y) and plays the close-up zoom there.
void CenterOn(int x, int y);
// Per draw while CloseUpState is not 0.
void UpdateCloseUpZoom();
// The map shakes over a tinted snapshot of the view (a spell effect starts).
void StartEffectQuake();
// The frame drawn so far, tinted, stands in for the map while the spell plays.
void FreezeEffectView();

// Condition slot 0..3 of the scenario state into ConditionTexts[slot]; an
// empty slot or an unknown type leaves the old text.
void FormatConditionText(int slot);
// The four texts rendered into ConditionTextMasks for the objectives panel.
void DrawConditionTexts();
extern CAlphaMask ConditionTextMasks[4];

// The battle's statics at every game start.
void ResetBattleStatics();

// The close-up zoom of CenterOn.
struct CloseUpZoom {
    double Timer = 0.0;   // 0 to 15 while centring
    int32_t X = 0, Y = 0;   // top left of the zoomed rectangle on the screen
    int32_t Dx = 0, Dy = 0; // its step per frame
    int32_t Step = 0;       // 0..7: the rectangle's size
    uint32_t SavedSetting = 0;  // the drawing-surface setting before the zoom
};
extern CloseUpZoom CloseUp;

// The calls of UpdateScene in its order, for whoever follows them (tests).
enum class SceneStep {
    MouseUpdate,
    Scroll,
    PcUpdate,
    NpcUpdate,
    EnemyUpdate,
    ForcedVictory,
    ActorsUpdate,
    MagicUpdate,
    NumberUpdate,
};
using SceneStepObserver = void (*)(SceneStep step);
// Null stops the following.
void SetSceneStepObserver(SceneStepObserver observer);
