// The two presentations of a battle's preparation. The stage intro banner
// opens a world picture with the condition icons and the stage's name strip
// from the centre, blinks a pin at the stage's place while a sound repeats,
// and fades out. The objectives banner slides the victory and the defeat
// label in over a darkened copy of the battle screen and waits for the
// player. Also the condition icons drawn onto a picture and the notice frame
// with a title label that several screens use.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/spritesheet.h"
#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "shell/tasks.h"

struct StageBannerRow {
    uint32_t StripRow;  // of the name strips, 30 pixels each
    uint32_t FocusX, FocusY;  // the stage's place on the world picture
    uint32_t StripX, StripY;
};
constexpr int STAGE_BANNER_STAGES = 37;
// Stages 1 to 37 at rows 0 to 36.
extern const std::array<StageBannerRow, STAGE_BANNER_STAGES> STAGE_BANNER_TABLE;

// The banner's pictures: the world picture (Backgrd03 entry 53), the pin
// sheet (Script00 entry 0, cells 9 and 10), and in GMB01 the name frame (19),
// the name strips (20) and the condition icons (21 to 25).
constexpr int32_t BANNER_WORLD_ARCHIVE = 3;
constexpr int32_t BANNER_WORLD_ENTRY = 53;
constexpr int32_t BANNER_PIN_ENTRY = 0;
constexpr int32_t BANNER_FRAME_ENTRY = 19;
constexpr int32_t BANNER_STRIP_ENTRY = 20;
constexpr int BANNER_PIN_CELLS[2] = {9, 10};
constexpr int32_t BANNER_ZOOM_MS = 1200;
constexpr int32_t BANNER_HOLD_MS = 6000;

struct CStageBanner {
    CDDS7 Picture;   // 640 x 480
    CSpriteSheet Pin;
    CTimedLerp Lerp;  // the zoom (0 to 255), then the hold (0 to 20)
    const StageBannerRow* Row = nullptr;  // null for a stage without a row
};

// Routines of SceneTask while the stage banner shows; the record's Param[0]
// holds the code position of the three icon bytes of SCOM_STAGEBANNER.
int32_t OpenStageBanner(CTask* task);
int32_t StageBannerZoomWait(CTask* task);
int32_t StageBannerHold(CTask* task);
int32_t CloseStageBanner(CTask* task);
void ExitStageBanner(CTask* task);
// DrawTask's routines meanwhile.
int32_t DrawStageBannerZoom(CTask* task);
int32_t DrawStageBannerMap(CTask* task);
// Null when the world picture cannot be loaded.
CStageBanner* CreateStageBanner(int a, int b, int c);

// Icons a, b and c (0 draws none of its kind) onto `picture`.
void DrawConditionIcons(CDDS7& picture, int a, int b, int c);

// Label states of the objectives banner.
enum : int32_t { LABEL_WAITING = 0, LABEL_SLIDING = 1, LABEL_UNFOLDING = 2, LABEL_SHOWN = 3 };
constexpr int OBJECTIVE_LABEL_WIDTH = 280;
constexpr int OBJECTIVE_LABEL_HEIGHT = 25;
// Where the frames and labels stand.
constexpr int VICTORY_FRAME_Y = 200, VICTORY_LABEL_Y = 240;
constexpr int DEFEAT_FRAME_Y = 300, DEFEAT_LABEL_Y = 340;
constexpr int OBJECTIVE_LABEL_X = 360;

struct CObjectivesBanner {
    CDDS7 Snapshot;  // the screen as it was
    CDDS7 Labels[2];  // victory, defeat
    int32_t States[2] = {LABEL_SLIDING, LABEL_WAITING};
    CTimedLerp Lerps[2];
    TaskRoutine RestoreDraw = nullptr;  // DrawTask's routine for the end
};

// Routines of SceneTask while the objectives banner shows.
int32_t EnterObjectivesBanner(CTask* task);
int32_t RunObjectivesBanner(CTask* task);
int32_t WaitObjectivesBanner(CTask* task);
void ExitObjectivesBanner(CTask* task);
int32_t DrawObjectivesBanner(CTask* task);
// Null when a surface cannot be made.
CObjectivesBanner* BuildObjectivesBanner();
// The survive-so-many-turns label with the two digits of `turns` (at most 99).
void ComposeTurnLimitLabel(int turns, CDDS7& label);

// The notice frame of kind 1 to 5 with its title label onto `target`.
void DrawLabelFrame(CDDS7& target, int kind);
