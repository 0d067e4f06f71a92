// Commands that stage the story: the scene (a battle stage map, an event
// background, the world map), backgrounds and their transitions, fades and
// waits, text pages and choices, music and sound, and on battle stages the
// camera, sparkles and script actors. Commands that start a transition leave
// SceneTask in WaitTransitionTask with SceneRoutine next, so that the script
// resumes once the picture has settled.
#include "script/commands_scene.h"

#include "battle/Back.h"
#include "battle/actors.h"
#include "battle/battle_random.h"
#include "battle/notices.h"
#include "battle/number.h"
#include "battle/state.h"
#include "game/members.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "script/background.h"
#include "script/banners.h"
#include "script/commands.h"
#include "script/commands_party.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "script/stageroutine.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "sound/players.h"

#include <algorithm>
#include <string>

namespace {

// Scene numbers below this are battle stage maps and the rest are loaded as backgrounds. ScomBg,
// the slides and ScomBgTrans3 pass over smaller numbers and report success.
constexpr uint32_t FIRST_BACKGROUND = FIRST_BACKGROUND_SCENE;
constexpr uint32_t WORLD_MAP_SCENE = 400301;
constexpr uint32_t NEUTRAL_SCENE = 400501;
// The script's speed operand multiplies this, so 2 hands 9600 to StartSlide. Even 32767, the
// largest operand, gives 157281600, which fits an int32_t.
constexpr int32_t SLIDE_MS_PER_SPEED = 4800;
constexpr int32_t FADE_MS = 1200;
constexpr int32_t WHITE_FADE_MS = 1700;
constexpr int32_t BUSTUP_FADE_MS = 500;
constexpr int BATTLE_SE_WAIT_SET = 64;
constexpr int CAMERA_JUMP = 100;  // cell numbers from here on jump instead of gliding
constexpr int SPARKLE_POPUP = 20;

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
// The script modes are compared as ordered numbers, so a new mode's value decides whether text,
// sounds and actors are passed over in it.
bool Skipping() { return ScriptMode >= SCRIPT_MODE_TO_BATTLEEND; }
// Modes of 30 and above skip scene changes, except mode 32 which waits for
// exactly the next one.
bool SceneSkipped() { return Skipping() && ScriptMode != SCRIPT_MODE_TO_SCENE; }

// The draw routine to keep under a new transition: the one a running
// transition would hand back, else the one DrawTask runs.
TaskRoutine CurrentDrawRoutine() { return TransitionActive ? SavedDrawTask.Next : DrawTask.Routine; }

// Callers start their transition first and return 0 if that fails, so the record is redirected
// only when there is a transition to wait for. The 1 lets a handler return this call directly.
int32_t WaitForTransition(CTask* task) {
    task->Routine = WaitTransitionTask;
    task->Next = SceneRoutine;
    return 1;
}

// Stop comes before WaitThread so that the wait need not last for the rest of the sound. A player
// whose thread is not running is left untouched.
void StopAndJoin(COggStream& player) {
    if (player.ThreadRunning()) {
        player.Stop();
        player.WaitThread();
    }
}

// A page: the window opens, the bust-up change cross-fades, then the voice.
int32_t ShowPage(CTask* task, int32_t voice, uint8_t style, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                 uint8_t bustupNumber, const std::string& text) {
    // A negative result is a failure. 1 or 2 is the index of the scratch screen to cross-fade
    // from, with screen 0 as the target; other values mean there is no fade to wait for.
    const int picture = OpenMessage(voice, style, faceSet, faceNumber, bustupSet, bustupNumber, text.c_str(), nullptr);
    if (picture < 0) return ScriptRefuse("the text window or one of its pictures cannot be made");
    // PlayVoiceTask receives nothing but the record, so the voice number travels in it. Both
    // branches below end in that routine, the first one after the cross-fade.
    task->Param[9] = voice;
    if (picture == 1 || picture == 2) {
        if (!StartCrossFade(nullptr, BUSTUP_FADE_MS, &ScratchScreens[picture], &ScratchScreens[0], nullptr,
                            CurrentDrawRoutine()))
            return 0;
        task->Routine = WaitTransitionTask;
        task->Next = PlayVoiceTask;
    } else {
        task->Routine = PlayVoiceTask;
        task->Next = nullptr;
    }
    return 1;
}

// A variable of 9 or 10 to 14 holds a member id; its character is the set.
bool MemberSet(uint8_t variable, uint8_t& set) {
    // The variable number is checked before it is used as an index, and the id before it is turned
    // into a party index. On false the set is left unwritten, so callers supply their own
    // fallback.
    if (variable != 9 && (variable < VAR_PARTY || variable >= VAR_PARTY + PARTY_SIZE)) return false;
    const int16_t id = StageState.Variables[variable];
    if (id < 1 || id > MEMBER_COUNT) return false;
    const int type = MemberCharType(PartyIndexOf(id));
    if (type < 0) return false;
    set = static_cast<uint8_t>(type);
    return true;
}

// The world map flag is cleared only after the load succeeds, so a failed load leaves it as it
// was. CurrentScene is left to the caller: ScomScene records it, ScomBg does not.
int ChangeBackground(uint32_t scene) {
    if (!LoadBackground(static_cast<int32_t>(scene))) return 0;
    StageState.WorldMap = 0;
    return 1;
}

}  // namespace

int32_t ScriptWaitRoutine(CTask* task) {
    // Timer is an unsigned field holding a signed count. It may run on below zero while a notice
    // shows, so the subtraction is done in 64 bits and stopped at INT32_MIN instead of wrapping
    // round to a large positive wait. With 16 ms frames, 500 reaches -12 after 32 runs.
    const int64_t left = static_cast<int64_t>(static_cast<int32_t>(task->Timer)) - FrameClock.RawMs;
    task->Timer = static_cast<uint32_t>(left < INT32_MIN ? INT32_MIN : left);
    // Both conditions must hold in the same run: a notice still showing holds the script back
    // after the time is up, and a wait of 0 ends on its first run if no notice shows.
    if (static_cast<int32_t>(task->Timer) < 1 && !BattleNoticeShowing()) {
        task->Routine = task->Next;
        task->Next = nullptr;
    }
    UpdateScene();
    return 1;
}

// ------------------------------------------------------------ scenes

int32_t ScomScene(CTask* task) {
    const uint32_t scene = ScriptOperands().U32();
    // Returning early needs no cleanup, because the dispatcher has already moved Pc past the
    // operands.
    if (SceneSkipped()) return 1;
    // The number is recorded before the picture is loaded, so after a refusal the header names the
    // scene that failed.
    SaveHeader.CurrentScene = scene;
    if (scene < FIRST_BACKGROUND) {
        if (!ShowStageMap(static_cast<int32_t>(scene))) return ScriptRefuse("stage %u cannot be shown", scene);
        StageState.WorldMap = 0;
    } else if (!ChangeBackground(scene)) {
        // In a story scene the failure ends the program: the player is told
        // why. (A stage's missing pictures say so themselves.)
        if (task && task->Routine == DispatchScriptCommand)
            MessageBoxf(true, MB_STOP, WINDOW_TITLE, SJ("背景のロードに失敗。\nscene : %u"), scene);
        return ScriptRefuse("background %u cannot be shown", scene);
    }
    // Skipping to the next scene ends here, after the scene has been shown; a refusal above leaves
    // the mode unchanged.
    if (ScriptMode == SCRIPT_MODE_TO_SCENE) ScriptMode = SCRIPT_MODE_RUN;
    return 1;
}

// Swaps the picture at once, without a transition and without recording the number in the save
// header.
int32_t ScomBg(CTask*) {
    const uint32_t scene = ScriptOperands().U32();
    if (scene < FIRST_BACKGROUND) return 1;
    if (!ChangeBackground(scene)) return ScriptRefuse("background %u cannot be shown", scene);
    return 1;
}

namespace {

// Shared by both slide commands. Direction 0 picks the first code and any other value the second.
int32_t Slide(CTask* task, int fromAboveOrLeft, int otherwise) {
    ByteReader operands = ScriptOperands();
    const int16_t direction = operands.I16();
    const int16_t speed = operands.I16();
    const uint32_t scene = operands.U32();
    if (scene < FIRST_BACKGROUND) return 1;
    CloseMessageWindow();
    // The picture being left is copied to screen 1 before LoadBackground puts the new one in
    // screen 0. Loading first would leave the slide with no old picture to move out.
    ScratchScreens[0].Draw(ScratchScreens[1], 0, 0, nullptr);
    if (!LoadBackground(static_cast<int32_t>(scene))) return ScriptRefuse("background %u cannot be shown", scene);
    if (!StartSlide(nullptr, direction == 0 ? fromAboveOrLeft : otherwise, speed * SLIDE_MS_PER_SPEED,
                    &ScratchScreens[1], &ScratchScreens[0], CurrentDrawRoutine()))
        return 0;
    WaitForTransition(task);
    // The scene number and the world map flag change only once the slide has started, so the
    // failure returns above leave both alone.
    SaveHeader.CurrentScene = scene;
    StageState.WorldMap = 0;
    return 1;
}

}  // namespace

// The two slide commands differ only in the codes given to StartSlide: 1 for direction 0 and 0
// otherwise here, 3 and 2 in ScomBgSlide2.
int32_t ScomBgSlide(CTask* task) { return Slide(task, 1, 0); }
int32_t ScomBgSlide2(CTask* task) { return Slide(task, 3, 2); }

int32_t ScomBgTrans3(CTask* task) {
    ByteReader operands = ScriptOperands();
    // This operand has no effect, but it must be read to bring the reader to the scene number
    // behind it.
    operands.U32();
    const uint32_t scene = operands.U32();
    CloseMessageWindow();
    if (scene < FIRST_BACKGROUND) return 1;
    if (!LoadBackground(static_cast<int32_t>(scene))) return ScriptRefuse("background %u cannot be shown", scene);
    // The fade starts from the screen surface itself, so the old picture needs no copy as it does
    // in Slide.
    if (!StartCrossFade(nullptr, FADE_MS, &ScreenSurface, &ScratchScreens[0], nullptr, CurrentDrawRoutine()))
        return 0;
    WaitForTransition(task);
    SaveHeader.CurrentScene = scene;
    StageState.WorldMap = 0;
    return 1;
}

int32_t ScomWorldMap(CTask*) {
    ByteReader operands = ScriptOperands();
    int16_t icons[3];
    for (int16_t& icon : icons) icon = operands.I16();
    if (SceneSkipped()) return 1;
    SaveHeader.CurrentScene = WORLD_MAP_SCENE;
    StageState.WorldMap = 1;
    for (int i = 0; i < 3; ++i) StageState.WorldMapIcons[i] = icons[i];
    const int loaded = LoadBackground(static_cast<int32_t>(WORLD_MAP_SCENE));
    // The icons are painted onto the loaded map in screen 0, so this must follow the load, which
    // would cover them. The numbers also stay in StageState.
    if (loaded) DrawConditionIcons(ScratchScreens[0], icons[0], icons[1], icons[2]);
    if (ScriptMode == SCRIPT_MODE_TO_SCENE) ScriptMode = SCRIPT_MODE_RUN;
    return loaded ? 1 : ScriptRefuse("the world map cannot be shown");
}

int32_t ScomWinPic(CTask*) {
    const int16_t n = ScriptOperands().I16();
    // The sign is extended before the value is stored as unsigned, so -1 is kept as 0xFFFFFFFF and
    // turns back into -1 when cast to int32_t.
    StageState.WindowPictureNumber = static_cast<uint32_t>(static_cast<int32_t>(n));
    if (!ShowMessagePicture(n)) return ScriptRefuse("window picture %d cannot be shown", n);
    // Set only after the picture is shown. ScomWinPicOff releases the picture under this flag, so
    // repeating that command does nothing.
    StageState.WindowPictureOn = 1;
    return 1;
}

int32_t ScomWinPicOff(CTask*) {
    if (StageState.WindowPictureOn) {
        ReleaseMessagePicture();
        StageState.WindowPictureOn = 0;
    }
    return 1;
}

int32_t ScomBgAnim(CTask*) {
    const int16_t n = ScriptOperands().I16();
    StageState.BgAnimNumber = static_cast<uint32_t>(static_cast<int32_t>(n));
    if (!StartBgAnimation(n)) return ScriptRefuse("background animation %d cannot be started", n);
    // Works with ScomBgAnimStop as the window picture's flag does: set after a successful start,
    // and tested there before stopping.
    StageState.BgAnimOn = 1;
    return 1;
}

int32_t ScomBgAnimStop(CTask*) {
    if (StageState.BgAnimOn) {
        StopBgAnimation();
        StageState.BgAnimOn = 0;
    }
    return 1;
}

// ------------------------------------------------------------ fades and waits

int32_t ScomShow(CTask* task) {
    // The mode returns to RUN even if the screen is not covered and there is nothing to fade in.
    ScriptMode = SCRIPT_MODE_RUN;
    CloseMessageWindow();
    if (!ScreenCovered) return 1;
    // On battle stages the picture to fade in is the battle drawn afresh.
    CDDS7* picture = &ScratchScreens[0];
    if (SaveHeader.CurrentScene < FIRST_BACKGROUND) {
        DrawBattleLayers();
        picture = &ScreenSurface;
    }
    if (!FadeBlack(FADE_IN, FADE_MS, picture, CurrentDrawRoutine())) return 0;
    return WaitForTransition(task);
}

int32_t ScomFadeOut(CTask*) {
    // The task keeps its routine here, so unlike ScomReset this command does not itself wait for
    // the fade. The music stops only if the fade could be started.
    ScriptMode = SCRIPT_MODE_FADED;
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, nullptr)) return 0;
    StopBgm();
    return 1;
}

int32_t ScomReset(CTask* task) {
    // The mode stays at TO_SCENE until a command sets another; ScomScene and ScomWorldMap put it
    // back to RUN once they have done their work.
    ScriptMode = SCRIPT_MODE_TO_SCENE;
    ClearScriptActors();
    CloseMessageWindow();
    // The battle map starts again empty: no stage, no tables, the camera at
    // its corner.
    if (BattleMap != nullptr) {
        // The stage is freed first because the assignment below overwrites the members that refer
        // to it.
        BattleMap->FreeStage();
        *BattleMap = CBack();
    }
    // From here on the header no longer names the scene being left.
    SaveHeader.CurrentScene = NEUTRAL_SCENE;
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, nullptr)) return 0;
    return WaitForTransition(task);
}

int32_t ScomFadeOutW(CTask* task) {
    // A covered screen needs no second fade-out, and ScomFadeInW likewise does nothing on an
    // uncovered one. In both cases the message window stays as it is.
    if (ScreenCovered) return 1;
    CloseMessageWindow();
    if (!FadeWhite(FADE_OUT, WHITE_FADE_MS, &ScreenSurface, nullptr)) return 0;
    return WaitForTransition(task);
}

int32_t ScomFadeInW(CTask* task) {
    if (!ScreenCovered) return 1;
    CloseMessageWindow();
    if (!FadeWhite(FADE_IN, WHITE_FADE_MS, &ScratchScreens[0], CurrentDrawRoutine())) return 0;
    return WaitForTransition(task);
}

int32_t ScomWait(CTask* task) {
    // The operand is unsigned 16-bit, so one command waits at most 65535 ms, a little over a
    // minute.
    const uint16_t ms = ScriptOperands().U16();
    ScriptMode = SCRIPT_MODE_WAIT;
    task->Timer = ms;
    task->Next = SceneRoutine;
    task->Routine = ScriptWaitRoutine;
    return 1;
}

// ------------------------------------------------------------ text

int32_t ScomMsg(CTask* task) {
    ByteReader operands = ScriptOperands();
    const int32_t voice = operands.I32();
    const uint8_t style = operands.U8();
    const uint8_t faceSet = operands.U8();
    const uint8_t faceNumber = operands.U8();
    const std::string text = ReadScriptText(operands);
    // A skipped page opens no window and leaves the task's routine alone, so the script can go
    // straight on. This command also leaves ResumePosition unchanged, unlike the two below.
    if (Skipping()) return 1;
    return ShowPage(task, voice, style, faceSet, faceNumber, 0, 0, text);
}

int32_t ScomMsgEx(CTask* task) {
    ByteReader operands = ScriptOperands();
    const int32_t voice = operands.I32();
    const uint8_t style = operands.U8();
    const uint8_t faceSet = operands.U8();
    const uint8_t faceNumber = operands.U8();
    const uint8_t bustupSet = operands.U8();
    const uint8_t bustupNumber = operands.U8();
    const std::string text = ReadScriptText(operands);
    // Set before the skip test, so a skipped page moves the resume point too. ScomMsgVar sets it
    // only for a page it goes on to show.
    StageState.ResumePosition = ScriptCommandPosition();
    if (Skipping()) return 1;
    return ShowPage(task, voice, style, faceSet, faceNumber, bustupSet, bustupNumber, text);
}

int32_t ScomMsgVar(CTask* task) {
    ByteReader operands = ScriptOperands();
    const int32_t voice = operands.I32();
    const uint8_t style = operands.U8();
    const uint8_t faceVariable = operands.U8();
    const uint8_t faceNumber = operands.U8();
    const uint8_t bustupVariable = operands.U8();
    const uint8_t bustupNumber = operands.U8();
    const std::string text = ReadScriptText(operands);
    if (Skipping()) return 1;
    // The face and bust-up operands name variables here, not sets. If variable 10 holds member id
    // 3, the set is that member's current character type. Without a valid member the face falls
    // back to NO_PICTURE_SET and the bust-up to 0, the value ScomMsg passes.
    uint8_t faceSet = NO_PICTURE_SET, bustupSet = 0;
    if (!MemberSet(faceVariable, faceSet)) faceSet = NO_PICTURE_SET;
    if (!MemberSet(bustupVariable, bustupSet)) bustupSet = 0;
    StageState.ResumePosition = ScriptCommandPosition();
    return ShowPage(task, voice, style, faceSet, faceNumber, bustupSet, bustupNumber, text);
}

int32_t ScomChoice(CTask* task) {
    ByteReader operands = ScriptOperands();
    const int16_t faceSet = operands.I16();
    const int16_t faceNumber = operands.I16();
    // Despite its name, this byte is handed on as OpenChoice's first argument.
    const uint8_t unused = operands.U8();
    const std::string text = ReadScriptText(operands);
    StageState.ResumePosition = ScriptCommandPosition();
    // The face operands are 16-bit words cut to their low byte, so 258 would arrive as 2. There is
    // no skip test: once the dispatcher calls this handler, the choice opens in any mode.
    OpenChoice(unused, static_cast<uint8_t>(faceSet), static_cast<uint8_t>(faceNumber), 0, 0, text.c_str());
    task->Routine = ChoiceRoutine;
    task->Next = nullptr;
    return 1;
}

// ------------------------------------------------------------ music and sound

int32_t ScomBgm(CTask*) {
    const uint16_t n = ScriptOperands().U16();
    // The request is noted in one byte, even when nothing starts. Number 0 starts no music, and
    // the piece already playing is not restarted.
    StageState.RequestedBgm = static_cast<uint8_t>(n);
    if (n >= 1 && n != CurrentBgmNumber) SetBgm(n, 1);
    return 1;
}

int32_t ScomBgmStop(CTask*) {
    StopBgm();
    return 1;
}

int32_t ScomSe(CTask*) {
    const int16_t n = ScriptOperands().I16();
    if (!CtrlHeld()) PlayScenarioSE(n);
    return 1;
}

int32_t WaitScenarioSeTask(CTask* task) {
    if (ScenarioSeStream.ThreadRunning()) {
        // Ctrl, the space bar or a left click cuts the sound short. Otherwise the routine stays in
        // place and tests again on its next run.
        if (!CtrlHeld() && !KeyPressed(DIK_SPACE) && !LeftClicked()) return 1;
        StopAndJoin(ScenarioSeStream);
    }
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}

int32_t ScomSeWait(CTask* task) {
    task->CursorX = MouseX;
    task->CursorY = MouseY;
    task->Routine = WaitScenarioSeTask;
    task->Next = nullptr;
    // The first test is made at once, so with no sound playing the task is back on SceneRoutine
    // before this handler returns. ScomSeWait2 leaves that test to the task's next run.
    return WaitScenarioSeTask(task);
}

int32_t ScomSeWait2(CTask* task) {
    task->CursorX = MouseX;
    task->CursorY = MouseY;
    task->Routine = WaitScenarioSeTask;
    task->Next = nullptr;
    return 1;
}

int32_t ScomSeStop(CTask*) {
    StopAndJoin(ScenarioSeStream);
    return 1;
}

int32_t WaitBattleSeTask(CTask* task) {
    CSoundVoices& set = BattleSeVoices[BATTLE_SE_WAIT_SET];
    // One playing voice is enough to keep waiting, and no key cuts this wait short. A set whose
    // voice array is null counts as silent, whatever its Count says.
    for (uint32_t i = 0; i < set.Count && set.Voices; ++i)
        if (set.Voices[i].Status() & plat::SOUND_STATUS_PLAYING) return 1;
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}

int32_t ScomBtlSeWait(CTask* task) {
    task->Routine = WaitBattleSeTask;
    task->Next = nullptr;
    return 1;
}

int32_t ScomSysSe(CTask*) {
    const uint8_t n = ScriptOperands().U8();
    if (Skipping() || n == 0) return 1;
    PlaySE(n);
    return 1;
}

// ------------------------------------------------------------ camera, sparkles and actors

int32_t ScomCamera(CTask*) {
    ByteReader operands = ScriptOperands();
    const int x = operands.U16(), y = operands.U16();
    const uint8_t speed = operands.U8();
    CloseMessageWindow();
    if (BattleMap == nullptr) return 1;
    CBack& map = *BattleMap;
    // Both coordinates must reach 100 for a jump; if one is smaller, the camera glides and both
    // are taken as plain cell numbers. Operands 110 and 105 jump to cell (10, 5).
    if (x >= CAMERA_JUMP && y >= CAMERA_JUMP) {
        // Cell (x - 100, y - 100) at screen (300, 200), kept inside the map.
        const int left = std::max(0, std::min(CELL_WIDTH * (x - CAMERA_JUMP) - 300, map.Width - VIEW_WIDTH));
        // The upper limit is applied first and zero last. On a map smaller than the view the limit
        // is negative, and this order still leaves the camera at 0.
        const int top = std::max(0, std::min(CELL_HEIGHT * (y - CAMERA_JUMP) - 200, map.Height - VIEW_HEIGHT));
        map.CameraX = SaveHeader.CameraX = left;
        map.CameraY = SaveHeader.CameraY = top;
        map.DrawTo(ScratchScreens[0]);
        return 1;
    }
    // The glide setting is stored even while skipping, but the scroll itself is not started then.
    map.GlideSelector = speed;
    if (!Skipping()) SetScrollTarget(CELL_WIDTH * x - 300, CELL_HEIGHT * y - 200);
    return 1;
}

int32_t ScomSparkle(CTask*) {
    const uint16_t count = ScriptOperands().U16();
    if (Skipping() || BattleEffects == nullptr) return 1;
    for (int i = 0; i < count; ++i) {
        // The row is drawn before the column. Swapping the two lines would place the sparkles
        // elsewhere for the same random sequence.
        const int y = BattleRand() % VIEW_HEIGHT;
        const int x = BattleRand() % VIEW_WIDTH;
        BattleEffects->Add(x, y, 0, SPARKLE_POPUP);
    }
    return 1;
}

namespace {

// The actor commands that name their actor by a variable: only a member id
// above 0 gives one.
bool ActorOfVariable(int16_t v, int& type) {
    // Gives false in three cases: a bad variable number and a member outside the roster are
    // logged, while an id of 0 or below is passed over silently. The result of ScriptRefuse is
    // dropped, so callers skip the actor and still report success.
    if (v < 0 || v >= SCRIPT_VARIABLES) {
        ScriptRefuse("variable number %d is outside 0 to %d", v, SCRIPT_VARIABLES - 1);
        return false;
    }
    const int16_t member = StageState.Variables[v];
    if (member <= 0) return false;
    type = RosterCharacter(member);
    if (type < 0) {
        ScriptRefuse("member %d is not in the roster", member);
        return false;
    }
    return true;
}

// Tested before ActorOfVariable in the commands below, so no refusal is logged while skipping or
// where there are no script actors.
bool ActorsHere() { return !Skipping() && ScriptActors != nullptr; }

}  // namespace

int32_t ScomActor(CTask*) {
    ByteReader operands = ScriptOperands();
    // The operands are read into separate variables because initialisers in one declaration run
    // from left to right. Reads written as call arguments would have no fixed order and could mix
    // up the fields.
    const int x = operands.U16(), y = operands.U16(), actor = operands.U8(), direction = operands.U8();
    if (ActorsHere()) ScriptActors->Add(x, y, actor, direction);
    return 1;
}

int32_t ScomActorWalk(CTask*) {
    ByteReader operands = ScriptOperands();
    const int x = operands.U16(), y = operands.U16(), actor = operands.U8();
    const int x2 = operands.U16(), y2 = operands.U16(), p = operands.U8();
    if (ActorsHere()) ScriptActors->Move(x, y, actor, x2, y2, p);
    return 1;
}

int32_t ScomActorPose(CTask*) {
    ByteReader operands = ScriptOperands();
    const int x = operands.U16(), y = operands.U16(), actor = operands.U8(), action = operands.U8(),
              p = operands.U8();
    if (ActorsHere()) ScriptActors->SetAnimation(x, y, actor, action, p);
    return 1;
}

int32_t ScomActorVar(CTask*) {
    ByteReader operands = ScriptOperands();
    // The variable-based actor commands read coordinates as signed words, so 0xFFFF is -1 here and
    // 65535 in ScomActor.
    const int x = operands.I16(), y = operands.I16();
    const int16_t v = operands.I16();
    const int direction = operands.U8();
    int type = 0;
    if (ActorsHere() && ActorOfVariable(v, type)) ScriptActors->Add(x, y, type, direction);
    return 1;
}

int32_t ScomActorWalkVar(CTask*) {
    ByteReader operands = ScriptOperands();
    const int x = operands.I16(), y = operands.I16();
    const int16_t v = operands.I16();
    const int x2 = operands.I16(), y2 = operands.I16(), p = operands.U8();
    int type = 0;
    if (ActorsHere() && ActorOfVariable(v, type)) ScriptActors->Move(x, y, type, x2, y2, p);
    return 1;
}

int32_t ScomActorPoseVar(CTask*) {
    ByteReader operands = ScriptOperands();
    const int x = operands.I16(), y = operands.I16();
    const int16_t v = operands.I16();
    const int action = operands.U8();
    // A byte between the action and the last operand is dropped; without this read, p would take
    // its value.
    operands.U8();
    const int p = operands.U8();
    int type = 0;
    if (ActorsHere() && ActorOfVariable(v, type)) ScriptActors->SetAnimation(x, y, type, action, p);
    return 1;
}

int32_t ScomWaitActors(CTask* task) {
    // No waiting happens in this handler: it sets the mode and hands the task back to
    // SceneRoutine.
    ScriptMode = SCRIPT_MODE_WAITACTORS;
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}
