/*
 * Moves the running game into a SaveImage and an accepted image back into the game. CaptureGame
 * and RestoreGame mirror each other over the stage state, the header, the option bytes and the
 * battle, so a change to one needs the same change in the other.
 */
#include "save/savegame.h"

#include "graphics/drawsurfaces.h"
#include "save/save-load.h"
#include "save/savebattle.h"
#include "game/saveheader.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/nodepool.h"
#include "shell/sjis.h"
#include "sound/players.h"

#include <span>

namespace {


// Folds any non-zero value to 1, on the way out and on the way in, so an option byte of 7 in a
// file still restores as 1.
uint8_t Flag(uint32_t v) { return v ? 1 : 0; }

void ShowDroppedNode(const char* kind, size_t index) {
    MessageBoxf(true, MB_NONE, WINDOW_TITLE, SJ("LoadData( 「%s」が壊れています。(Index = %d)"), kind,
                static_cast<int>(index));
}

template <typename Node, typename Link>
void RestoreList(const std::vector<Node>& nodes, const char* kind, Link link) {
    // Goes on past a damaged node, so one bad record costs only itself; the reported index is its
    // position in the image's list.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].Valid)
            link(nodes[i].Record);
        else
            ShowDroppedNode(kind, i);
    }
}

}  // namespace

void StampSaveHeader() {
    SaveHeader.Scenario = CurrentScriptNo;
    SaveHeader.BattleTurn = BattleTurnCounter();
    StageState.SavedMode = ScriptMode;
}

void CaptureGame(SaveImage& image) {
    // The state and header are copied as they stand, so StampSaveHeader has to run before this.
    StageState.Write(std::span<uint8_t, SAVE_STAGE_STATE_SIZE>(image.StageState));
    image.Header = SaveHeader;
    // The file's sound-effect flag is the real switch, so that a load keeps
    // effects as the player had them.
    SeSaveFlag = Flag(SeEnabled);
    // RestoreGame reads these four by position, so their order must stay.
    image.Options = {Flag(SpareSaveFlag), Flag(SeSaveFlag), Flag(FastMapScroll), Flag(DrawingSurfaceSetting)};
    CaptureBattle(image);
}

SaveLimits CurrentSaveLimits() {
    SaveLimits limits = BattleLimits();
    limits.FreeUnitBlocks = CStockPN::BLOCK_COUNT - UnitNodePool.Count();
    return limits;
}

void RestoreGame(const SaveImage& image) {
    StageState.Read(std::span<const uint8_t, SAVE_STAGE_STATE_SIZE>(image.StageState));
    double speed = SaveHeader.MapScrollSpeed;
    SaveHeader = image.Header;
    SaveHeader.MapScrollSpeed = speed;
    SpareSaveFlag = Flag(image.Options[0]);
    SeSaveFlag = SeEnabled = Flag(image.Options[1]);
    FastMapScroll = Flag(image.Options[2]);
    // The speed follows the restored flag; the one in the file's header is not used.
    SaveHeader.MapScrollSpeed = MapScrollSpeedFor(FastMapScroll);
    DrawingSurfaceSetting = Flag(image.Options[3]);
    ApplyDrawingSurfaceSetting();
    RestoreParty(image);
    RestoreList(image.Allies, "NPC node", LinkAlly);
    RestoreList(image.Pcs, "PC node", LinkPc);
    RestoreList(image.Enemies, "Enemy node", LinkEnemy);
    RestoreBattleCounters(image);
    // Actors have no message of their own; a damaged one only leaves a
    // debugger line.
    for (size_t i = 0; i < image.Actors.size(); ++i) {
        if (image.Actors[i].Valid)
            LinkActor(image.Actors[i].Record);
        else
            DebugPrintf("LoadData( script actor %d dropped )\n", static_cast<int>(i));
    }
}
