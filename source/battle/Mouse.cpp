// The command interface's frame: the cursor, the scroll edges, the map
// state's hover, hold, clicks and function keys, the states of the menus and
// windows, and the order in which it draws.
#include "battle/Mouse.h"

#include <cstdio>

#include "battle/Back.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/pc_commands.h"
#include "battle/state.h"
#include "battle/uiinput.h"
#include "battle/unit.h"
#include "game/scriptmode.h"
#include "graphics/resident.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/tasks.h"

CommandPanelStatics PanelStatics;

namespace {

constexpr int PORTRAIT_ENTRY = 4;
constexpr int SKIP_DIALOG_ENTRY = 3;

// Where the cursor or the arrow keys ask the map to scroll this frame. The
// tests run in this order and the later one wins, so in a corner the top or
// bottom edge wins over the right one and the left edge over the bottom.
uint8_t ScrollDirection(int x, int y) {
    uint8_t d = REQUEST_NONE;
    if (x >= VIEW_WIDTH - SCROLL_EDGE || KeyDown(DIK_RIGHT)) d = REQUEST_SCROLL_RIGHT;
    if (y >= VIEW_HEIGHT - SCROLL_EDGE || KeyDown(DIK_DOWN)) d = REQUEST_SCROLL_DOWN;
    if (x < SCROLL_EDGE || KeyDown(DIK_LEFT)) d = REQUEST_SCROLL_LEFT;
    if (y < SCROLL_EDGE || KeyDown(DIK_UP)) d = REQUEST_SCROLL_UP;
    return d;
}

bool Held(bool now, bool before) { return now && before; }
bool CharacterCurrent() { return PcList != nullptr && PcList->Current != nullptr; }
bool SpellRunning() { return SpellEffect != nullptr && SpellEffect->Idle == 0; }

void LoadKeyedPicture(const char* format, int entry, CSpriteSheet& sheet) {
    char path[64];
    std::snprintf(path, sizeof path, format, 0);
    LoadSpriteImage(path, entry, sheet, 1, 1);
    if (sheet.Surface != nullptr) sheet.SetColorKeyFromPixel(0, 0);
}

}  // namespace

CMouse::CMouse() { Reset(); }
CMouse::~CMouse() = default;

void CMouse::LoadPictures() {
    Portraits = std::make_unique<CSpriteSheet>();
    LoadKeyedPicture(SPR_ARCHIVE, PORTRAIT_ENTRY, *Portraits);
    if (Portraits->Surface == nullptr) AssertFail("Cinfo Surface Create failed.", "Mouse", 97);
    SkipDialogSheet = std::make_unique<CSpriteSheet>();
    LoadKeyedPicture(GMB_ARCHIVE, SKIP_DIALOG_ENTRY, *SkipDialogSheet);
}

void CMouse::Reset() {
    State = UI_MAP;
    MenuX = MenuY = SystemX = SystemY = SpellX = SpellY = ItemX = ItemY = 0;
    ViewX = ViewY = ViewWidth = ViewHeight = 0;
    ViewScale = 0.0;
    StickyItem = 0;
}

uint8_t CMouse::Update() {
    GetMousePosition(CursorX, CursorY);
    const uint8_t d = ScrollDirection(CursorX, CursorY);
    // A camera move, a system request or a decided battle goes on as it is.
    if (BattleRequest >= REQUEST_GLIDE) return BattleRequest;
    // While the script or a spell runs the player asks for nothing. A scroll
    // lasts one frame: carried on, it would scroll the map for as long as
    // the script runs, and hold the script, which waits for no request.
    if (ScriptMode != SCRIPT_MODE_BATTLE || SpellRunning()) return REQUEST_NONE;
    switch (State) {
        case UI_MAP: return UpdateMap(d);
        case UI_COMMAND:
            if (MenuUnit == nullptr || MenuUnit->State == UNIT_IDLE) {
                MenuUnit = nullptr;
                State = UI_MAP;
            }
            return d;
        case UI_FIELD_MENU: return UpdateFieldMenu();
        case UI_UNIT_MENU: UpdateUnitMenu(); return REQUEST_NONE;
        case UI_OVERVIEW:
        case UI_ROSTER:
        case UI_OBJECTIVES:
        case UI_RETRY:
        case UI_QUIT:
            if (BackOut()) State = UI_MAP;
            return REQUEST_NONE;
        case UI_BANNER: UpdatePhaseBanner(); return REQUEST_NONE;
        case 17:  // states nothing sets, held still like the settings window
        case 18:
        case UI_SETTINGS: return REQUEST_NONE;
        default: return d;
    }
}

uint8_t CMouse::UpdateMap(uint8_t d) {
    const bool rangeShown = RangeAlly != nullptr || RangeEnemy != nullptr;
    if (!rangeShown && !CharacterCurrent()) {
        HoveredUnit = PcUnderCursor(1);
        if (HoveredUnit == nullptr) HoveredUnit = AllyUnderCursor();
        HoveredEnemy = HoveredUnit == nullptr ? EnemyUnderCursor() : nullptr;
    }

    const bool held = Held(MouseLeft, MouseLeftPrev) || Held(KeyDown(DIK_SPACE), KeyStatePrev[DIK_SPACE] & 0x80);
    if (held && !rangeShown && !CharacterCurrent()) HoldTimer += static_cast<int32_t>(LastFrameMs);
    else HoldTimer = 0;

    const bool playerTurn = BattlePhase == PHASE_PLAYER && BattleRequest != REQUEST_DECIDED;
    if (BackOut()) {
        HoveredUnit = nullptr;
        HoveredEnemy = nullptr;
        if (playerTurn && !CharacterCurrent()) {
            if (RangeAlly == nullptr && RangeEnemy == nullptr) {
                OpenFieldMenu();
            } else {
                // Each view closes itself on the right button or Esc.
                if (RangeAlly != nullptr) RangeAlly = UpdateAllyRangeView();
                if (RangeEnemy != nullptr) RangeEnemy = UpdateEnemyRangeView();
            }
        }
    }

    if ((LeftClicked() || KeyPressed(DIK_SPACE)) && !CharacterCurrent()) {
        if (BattlePhase != PHASE_PLAYER) return d;
        HoveredUnit = nullptr;
        HoveredEnemy = nullptr;
        // A click on a player character is the player list's own.
        RangeAlly = UpdateAllyRangeView();
        RangeEnemy = RangeAlly == nullptr ? UpdateEnemyRangeView() : nullptr;
    }

    return playerTurn ? FunctionKeys(d) : d;
}

uint8_t CMouse::FunctionKeys(uint8_t d) {
    uint8_t result = d;
    // Read as held: F1 held down asks for the save screen once, because the
    // pending request keeps the next updates short until it is served.
    if (KeyDown(DIK_F1)) result = REQUEST_SAVE;
    else if (KeyDown(DIK_F2)) result = REQUEST_LOAD;
    if (KeyDown(DIK_F3)) {
        SeDragging = 0;
        State = UI_SETTINGS;
    }
    if (KeyDown(DIK_F4)) State = UI_ROSTER;
    if (KeyDown(DIK_F5)) OpenMapOverview();
    if (KeyDown(DIK_F6)) {
        BattleRequest = REQUEST_FIELD_MENU;
        State = UI_MAP;
        result = REQUEST_FIELD_MENU;
    }
    if (KeyDown(DIK_F7)) State = UI_OBJECTIVES;
    // The end of the turn leaves the map state only when the turn really
    // passes: held, the key would end the turn again every frame.
    if (KeyPressed(DIK_F10)) EndPlayerTurn();
    return result;
}

void CMouse::Draw() {
    switch (State) {
        case UI_FIELD_MENU: DrawFieldMenu(); break;
        case UI_OVERVIEW: DrawMapOverview(); break;
        case UI_ROSTER: UpdateRoster(); break;
        case UI_UNIT_MENU: DrawUnitMenu(); break;
        case UI_OBJECTIVES: DrawObjectives(); break;
        case UI_SETTINGS: UpdateConfig(); break;
        case UI_RETRY: UpdateRetryConfirm(); break;
        case UI_SKIP: UpdateSkipBattleDialog(); break;
        case UI_QUIT: UpdateQuitConfirm(); break;
        default: break;
    }
    if (HoveredUnit != nullptr || HoveredEnemy != nullptr) DrawInfoPanel();
    else DrawRangePanel();
    if (NoticeKind != 0) DrawNotice();
    if (State == UI_BANNER) DrawPhaseBanner();
}

void ResetCommandPanelStatics() { PanelStatics = CommandPanelStatics{}; }
