// The battle command interface: it turns the mouse and the keys into the
// player's commands on the battle map, keeps the battle's turn counter, shows
// the command menus, the map panels, the notices and the small windows over
// the map, and hands camera moves and system requests to the stage routine
// through the value its update returns.
#pragma once

#include <cstdint>
#include <memory>

#include "game/tables.h"
#include "graphics/spritesheet.h"
#include "platform/platform.h"

struct CUnit;
struct CEnemy;

// BattleUiState: what the mouse means at the moment.
enum : uint8_t {
    UI_MAP = 1,         // the map cursor
    UI_COMMAND = 2,     // a command is running
    UI_FIELD_MENU = 3,
    UI_OVERVIEW = 4,    // the whole-map overview
    UI_ROSTER = 5,
    UI_UNIT_MENU = 7,
    UI_BANNER = 8,      // a phase banner waits for its click
    UI_OBJECTIVES = 11,
    UI_SETTINGS = 19,
    UI_RETRY = 20,
    UI_SKIP = 21,
    UI_QUIT = 22,
};

// Screen edges that scroll the map: within 24 pixels of a side.
constexpr int SCROLL_EDGE = 24;
// The hold timer shows the units' gauges above this many milliseconds.
constexpr int32_t GAUGE_HOLD_MS = 200;

struct CMouse {
    CMouse();
    ~CMouse();
    CMouse(const CMouse&) = delete;
    CMouse& operator=(const CMouse&) = delete;

    // The portraits (".\HD\Spr00.aif" entry 4) and the skip dialog's picture
    // (".\HD\GMB00.aif" entry 3), keyed from their corner pixel. Without the
    // portraits the program ends.
    void LoadPictures();

    std::unique_ptr<CSpriteSheet> Portraits;  // 56 x 56 by character type, ten a row
    std::unique_ptr<CSpriteSheet> SkipDialogSheet;
    CUnit* MenuUnit = nullptr;  // the unit of the unit command menu
    int32_t SeDragging = 0;     // the settings window's sound-effect drag, as last heard
    // The members that gained a level by the last victory, in party order.
    int32_t LevelUps[PARTY_MEMBERS] = {};
    int32_t LevelUpCount = 0;
    int32_t CursorX = 320, CursorY = 240;  // screen pixels
    int32_t Turn = 0;  // the battle's turn counter
    uint8_t NoticeKind = 0;  // NOTICE_*, 0 none
    int32_t NoticeTimer = 0;  // ms the notice has shown
    int32_t HoldTimer = 0;  // ms the button or Space has been held on the map
    uint8_t State = UI_MAP;
    CUnit* HoveredUnit = nullptr;   // player character or ally under the cursor
    CUnit* RangeAlly = nullptr;     // the ally whose range is shown
    CEnemy* HoveredEnemy = nullptr;
    CEnemy* RangeEnemy = nullptr;   // the enemy whose range is shown
    int32_t MenuX = 0, MenuY = 0;      // the field or unit command menu
    int32_t SystemX = 0, SystemY = 0;  // the field menu's system column
    int32_t SpellX = 0, SpellY = 0;
    int32_t ItemX = 0, ItemY = 0;
    int32_t ViewX = 0, ViewY = 0, ViewWidth = 0, ViewHeight = 0;  // the overview's map picture
    double ViewScale = 0.0;  // overview pixels per map pixel
    uint8_t StickyItem = 0;  // a menu row that stays open while the cursor is in its list

    // Back to the map cursor with no menu open.
    void Reset();
    // Once a frame from UpdateScene: the frame's BattleRequest.
    uint8_t Update();
    // After the popups, from the stage draw.
    void Draw();
    // The map state: hover, the hold timer, clicks and the function keys.
    uint8_t UpdateMap(uint8_t scroll);
    uint8_t FunctionKeys(uint8_t scroll);

    // The turn flow: the next phase; nothing once the battle is decided.
    void NextPhase();
    // Every third won battle raises a member's level; the victory hand-over
    // calls it once per victory.
    void StartLevelUpNotice();

    // Command menus.
    void OpenFieldMenu();
    void OpenUnitMenu(CUnit* unit);
    void OpenMapOverview();
    void PickSpell();
    // The menu row under the cursor as an item id, 0 for none; the sticky
    // rows of the field and unit menus stay chosen while the cursor is in
    // their lists.
    int HitTestMenu(int x, int y, int height, int rows, int base);
    uint8_t UpdateFieldMenu();
    void UpdateUnitMenu();
    void CancelUnitMenu();
    void DrawFieldMenu();
    void DrawFieldMenuRows();
    void DrawUnitMenu();
    void DrawSpellList();
    void DrawItemList();
    void DrawMenuUnroll(int base);

    // Map panels.
    void DrawMapOverview();
    void UpdateRoster();
    void DrawObjectives();
    void DrawInfoPanel();
    void DrawRangePanel();
    void DrawUnitInfo(int kind, int x, int y, int type, int level, int maxHp, int hp, int maxMp, int mp, int status,
                      double statusPhase, double actedPhase, int acted, int background);
    void DrawNumber4(int x, int y, int value, int align);
    void DrawNumber3(int x, int y, int value, int align);
    void DrawDigits(int x, int y, int value, int divisor);
    void DrawPortrait(int type, int x, int y);
    // `source` of the sheet at (x, y), the same size; keyed when the sheet
    // has a key and `keyed` is set.
    static void BltAt(CSpriteSheet& sheet, const plat::Rect& source, int x, int y, bool keyed = true);
    // `source` stretched into `dest`, keyed.
    static void BltSprite(CSpriteSheet& sheet, const plat::Rect& source, const plat::Rect& dest);

    // Notices.
    void ShowNotice(int kind, int a, int b, int c, int d);
    void DrawNotice();
    void DrawNoticePanel(int item, int x, int y);
    void DrawNoticeNumber(int x, int y);

    // The windows over the map: each draws itself and takes its input.
    void UpdateRetryConfirm();
    void UpdateQuitConfirm();
    void UpdateSkipBattleDialog();
    void UpdateConfig();
    // 1 over the skip dialog's yes, 2 over its no, else 0.
    static int HitTestYesNo(int x, int y);
};

// The interface's statics beside the object: the opening animation of the
// menus, the last hovered row of each menu (the cursor sound plays once per
// change), the windows' hover, the overview's blink and frame pulse.
struct CommandPanelStatics {
    int32_t UnrollX = 0, UnrollY = 0;  // where the opening menu grows from
    double UnrollPhase = 255.0;        // 66 and more: fully open
    bool Unrolling = false;
    int32_t FieldHover = 0, SystemHover = 0, UnitHover = 0, SpellHover = 0, ItemHover = 0;
    int32_t DialogHover = 0;  // the last hovered button or control, 0 none
    double OverviewBlink = 0.0;  // 0 to 8: the unit dots' cells
    double FramePulse = 5.0;     // 5 to 30: the camera frame's fill value
    double FramePulseStep = 1.0;
};
extern CommandPanelStatics PanelStatics;

// The panels' shared animation values, cleared at every game start.
void ResetCommandPanelStatics();
