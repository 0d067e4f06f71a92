/*
 * Shows the grid of story scenes and starts a replay from it. EnterRecollection builds one page
 * object, hands it to the scene and draw tasks and cross-fades to it; after that RunRecollection
 * follows the mouse each frame and DrawRecollection paints what it left in Group and Hovered. A
 * click on an unlocked tile goes to StartReplay, which frees the page, sets up the scenario and
 * registers EnterRecollection as the way back.
 */
#include "screens/replay.h"

#include "game/stagestate.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "screens/gamestart.h"
#include "screens/musicroom.h"
#include "screens/screen.h"
#include "screens/title.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/systemdata.h"
#include "sound/players.h"

#include <cstdio>
#include <memory>

// The index is the tile number and also the index of its unlock flag, so the order must not
// change. Scenarios 270 and 361 appear twice and only the marker tells their scenes apart: tile 0
// is {270, 1}, tile 3 is {270, 2}.
const RecollectionScene RECOLLECTION_SCENES[RECOLLECTION_TILES] = {
    {270, 1},  {361, 1},  {10, 1},    {270, 2}, {361, 2},  {232, 1}, {4200, 1}, {40, 1},  {5210, 1}, {70, 1},   {281, 1},
    {100, 1},  {7170, 1}, {120, 1},   {8140, 1}, {130, 1}, {9140, 1}, {150, 1}, {292, 1}, {242, 1},  {11200, 1},
};
const HitRect RECOLLECTION_NAV[2] = {{271, 448, 367, 472}, {488, 448, 616, 472}};
const TaskRoutine RECOLLECTION_NAV_ROUTINES[2] = {BackToExtraMenu, ExtraMenuMusicRoom};

namespace {

constexpr int TILE_COLUMNS = 6;
constexpr int TILE_LEFT = 40, TILE_STEP_X = 96, TILE_TOP = 40, TILE_STEP_Y = 68, TILE_W = 80, TILE_H = 60;
constexpr plat::Rect TILE_HIGHLIGHT{0, 136, 80, 196};
constexpr plat::Rect NAV_HIGHLIGHT[2] = {{39, 0, 135, 24}, {256, 48, 384, 72}};
constexpr plat::Rect PAGE_LABEL{0, 228, 128, 252};
constexpr int PAGE_LABEL_X = 24, PAGE_LABEL_Y = 448;

CRecollection* Page(CTask* task) { return static_cast<CRecollection*>(task->Object); }

// The range test comes first, so -1 for no tile reads as locked instead of indexing before the
// flags.
bool Unlocked(int tile) { return tile >= 0 && tile < RECOLLECTION_TILES && SystemData.RecollectionUnlocked[tile] != 0; }

}  // namespace

// Tiles fill rows of six from the left. Tile 8 is in column 2 of row 1: left 40 + 96 * 2 = 232,
// top 40 + 68 = 108, giving {232, 108, 312, 168}.
HitRect RecollectionTileRect(int i) {
    const int left = TILE_LEFT + TILE_STEP_X * (i % TILE_COLUMNS);
    const int top = TILE_TOP + TILE_STEP_Y * (i / TILE_COLUMNS);
    return {left, top, left + TILE_W, top + TILE_H};
}

CRecollection* BuildRecollection() {
    auto page = std::make_unique<CRecollection>();
    char path[64];
    std::snprintf(path, sizeof path, EXTRA_ARCHIVE, 0);
    if (!LoadSpriteImage(path, RECOLLECTION_PAGE_ENTRY, page->Page, 1, 1)) return nullptr;
    if (!LoadSpriteImage(path, EXTRA_PARTS_ENTRY, page->Parts, 1, 1)) return nullptr;
    if (!page->Parts.SetColorKeyFromPixel(320, 0)) return nullptr;
    CSpriteSheet covers;
    if (!LoadSpriteImage(path, RECOLLECTION_COVERS_ENTRY, covers, 1, 1)) return nullptr;
    // The covers picture has the page's layout, so one rectangle serves as source and target.
    // Covers are copied in once here; a flag set later shows only after the page is built again.
    for (int i = 0; i < RECOLLECTION_TILES; ++i) {
        if (Unlocked(i)) continue;
        const HitRect r = RecollectionTileRect(i);
        // Edges inclusive: the cover is the tile's 81 by 61 pixels.
        const plat::Rect area{r.left, r.top, r.right + 1, r.bottom + 1};
        if (page->Page.Surface->RectInside(area) && covers.Surface->RectInside(area))
            page->Page.Surface->Blt(&area, covers.Surface, &area, BLIT_WAIT);
    }
    const plat::Rect label{PAGE_LABEL_X, PAGE_LABEL_Y, PAGE_LABEL_X + (PAGE_LABEL.right - PAGE_LABEL.left),
                           PAGE_LABEL_Y + (PAGE_LABEL.bottom - PAGE_LABEL.top)};
    page->Page.Surface->Blt(&label, page->Parts.Surface, &PAGE_LABEL, BLIT_WAIT);
    return page.release();
}

int32_t EnterRecollection(CTask* task) {
    CloseMessageWindow();
    StopVoice();
    // A replay also returns to this routine, so its marker must go back to 0 here.
    ReplayMode() = 0;
    if (!BgmStream.ThreadRunning()) {
        // Nothing plays, the title music included.
        StageState.RequestedBgm = TITLE_BGM;
        SetBgm(TITLE_BGM, 1);
    }
    CRecollection* page = BuildRecollection();
    if (!page) return 0;
    AdoptScreen(task, page, ExitRecollection);
    return AwaitTransition(task, CrossFadeTo(PAGE_FADE_MS, &ScreenSurface, &page->Page, &ScreenRect, nullptr),
                           StartRecollection);
}

int32_t StartRecollection(CTask* task) {
    InstallScreenRoutines(task, RunRecollection, DrawRecollection);
    return 1;
}

int32_t RunRecollection(CTask* task) {
    CRecollection& page = *Page(task);
    const int32_t x = task->CursorX, y = task->CursorY;
    HitRect tiles[RECOLLECTION_TILES];
    for (int i = 0; i < RECOLLECTION_TILES; ++i) tiles[i] = RecollectionTileRect(i);
    int group = page.Group;
    int hovered = HitTestRects(tiles, RECOLLECTION_TILES, x, y);
    if (hovered >= 0) {
        group = 0;
    } else {
        hovered = HitTestRects(RECOLLECTION_NAV, 2, x, y);
        if (hovered >= 0) group = 1;
    }
    // Tile 0 and button 0 share an index, so the group is compared too. Off every element Hovered
    // is -1 while Group keeps its value, and coming back to the same element sounds again.
    if (hovered >= 0 && (group != page.Group || hovered != page.Hovered)) PlayCursorSound();
    page.Group = group;
    page.Hovered = hovered;

    if (LeftClicked() && hovered >= 0) {
        if (group == 1) {
            PlayDecideSound();
            task->Routine = RECOLLECTION_NAV_ROUTINES[hovered];
            task->Next = nullptr;
        } else if (Unlocked(hovered)) {
            PlayDecideSound();
            page.Chosen = hovered;
            task->Routine = StartReplay;
            task->Next = nullptr;
        }
    }
    return 1;
}

// The chosen tile is read from the page before RunScreenExit deletes it. The fade then works on
// ScreenSurface alone, and the scenario starts when it is over.
int32_t StartReplay(CTask* task) {
    const RecollectionScene scene = RECOLLECTION_SCENES[Page(task)->Chosen];
    StopMusic();
    CurrentScriptNo = static_cast<uint32_t>(scene.Scenario);
    StageState.Reset(0);
    // After the reset, which clears the variables.
    ReplayMode() = scene.Marker;
    RunScreenExit(task);
    ReplayReturnRoutine = EnterRecollection;
    return AwaitTransition(task, FadeBlack(FADE_OUT, PAGE_FADE_MS, &ScreenSurface, nullptr), StartReplayScenario);
}

int32_t DrawRecollection(CTask* task) {
    auto* page = static_cast<CRecollection*>(task->Object);
    // The exit clears DrawTask's object but not its routine, so this can still be called with no
    // page during the fade that follows.
    if (!page) return 1;
    page->Page.Blit(BLIT_PLAIN, {0, 0, static_cast<int32_t>(page->Page.Width), static_cast<int32_t>(page->Page.Height)},
                    {0, 0, 0, 0});
    if (page->Hovered >= 0 && page->Group == 0 && page->Hovered < RECOLLECTION_TILES) {
        const HitRect r = RecollectionTileRect(page->Hovered);
        page->Parts.Blit(BLIT_PLAIN, TILE_HIGHLIGHT, {r.left, r.top, 0, 0});
    } else if (page->Hovered >= 0 && page->Group == 1 && page->Hovered < 2) {
        const HitRect& r = RECOLLECTION_NAV[page->Hovered];
        page->Parts.Blit(BLIT_PLAIN, NAV_HIGHLIGHT[page->Hovered], {r.left, r.top, 0, 0});
    }
    return 1;
}

void ExitRecollection(CTask* task) {
    auto* page = static_cast<CRecollection*>(task->Object);
    if (!page) return;
    // DrawTask holds the same pointer and would keep it after the delete; another object found
    // there is left alone.
    if (DrawTask.Object == page) DrawTask.Object = nullptr;
    delete page;
    task->Object = nullptr;
    task->Exit = nullptr;
}
