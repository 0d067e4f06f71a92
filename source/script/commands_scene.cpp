// Commands that stage the story scenes: backgrounds and their transitions,
// fades and waits, text pages and choices, music and sound. Commands that
// start a transition leave SceneTask in WaitTransitionTask with SceneRoutine
// next, so that the script resumes once the picture has settled.
//
// The battle stage's own branches (stage maps, the camera, sparkles, script
// actors) come with the battle stage; until then those commands only
// consume their operands.
#include "script/commands_scene.h"

#include "battle/notices.h"
#include "game/tables.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "script/background.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/message.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "sound/players.h"

#include <string>

namespace {

constexpr uint32_t FIRST_BACKGROUND = 1000;
constexpr uint32_t WORLD_MAP_SCENE = 400301;
constexpr uint32_t NEUTRAL_SCENE = 400501;
constexpr int32_t SLIDE_MS_PER_SPEED = 4800;
constexpr int32_t FADE_MS = 1200;
constexpr int32_t WHITE_FADE_MS = 1700;
constexpr int32_t BUSTUP_FADE_MS = 500;
constexpr int BATTLE_SE_WAIT_SET = 64;

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }
bool Skipping() { return ScriptMode >= SCRIPT_MODE_TO_BATTLEEND; }
// Modes of 30 and above skip scene changes, except mode 32 which waits for
// exactly the next one.
bool SceneSkipped() { return Skipping() && ScriptMode != SCRIPT_MODE_TO_SCENE; }

// The draw routine to keep under a new transition: the one a running
// transition would hand back, else the one DrawTask runs.
TaskRoutine CurrentDrawRoutine() { return TransitionActive ? SavedDrawTask.Next : DrawTask.Routine; }

int32_t WaitForTransition(CTask* task) {
    task->Routine = WaitTransitionTask;
    task->Next = SceneRoutine;
    return 1;
}

void StopAndJoin(COggStream& player) {
    if (player.ThreadRunning()) {
        player.Stop();
        player.WaitThread();
    }
}

// A page: the window opens, the bust-up change cross-fades, then the voice.
int32_t ShowPage(CTask* task, int32_t voice, uint8_t style, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                 uint8_t bustupNumber, const std::string& text) {
    const int picture = OpenMessage(voice, style, faceSet, faceNumber, bustupSet, bustupNumber, text.c_str(), nullptr);
    if (picture < 0) return ScriptRefuse("the text window or one of its pictures cannot be made");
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
    if (variable != 9 && (variable < VAR_PARTY || variable >= VAR_PARTY + PARTY_SIZE)) return false;
    const int16_t id = StageState.Variables[variable];
    if (id < 1 || id > MEMBER_COUNT) return false;
    const int type = MemberCharType(id - 1);
    if (type < 0) return false;
    set = static_cast<uint8_t>(type);
    return true;
}

int ChangeBackground(uint32_t scene) {
    if (!LoadBackground(static_cast<int32_t>(scene))) return 0;
    StageState.WorldMap = 0;
    return 1;
}

}  // namespace

int32_t ScriptWaitRoutine(CTask* task) {
    const int64_t left = static_cast<int64_t>(static_cast<int32_t>(task->Timer)) - FrameClock.RawMs;
    task->Timer = static_cast<uint32_t>(left < INT32_MIN ? INT32_MIN : left);
    if (static_cast<int32_t>(task->Timer) < 1 && !BattleNoticeShowing()) {
        task->Routine = task->Next;
        task->Next = nullptr;
    }
    UpdateScene();
    return 1;
}

// ------------------------------------------------------------ scenes

int32_t ScomScene(CTask*) {
    const uint32_t scene = ScriptOperands().U32();
    if (SceneSkipped()) return 1;
    if (scene < FIRST_BACKGROUND) return 1;  // stage maps come with the battle stage
    SaveHeader.CurrentScene = scene;
    if (!ChangeBackground(scene)) return ScriptRefuse("background %u cannot be shown", scene);
    if (ScriptMode == SCRIPT_MODE_TO_SCENE) ScriptMode = SCRIPT_MODE_RUN;
    return 1;
}

int32_t ScomBg(CTask*) {
    const uint32_t scene = ScriptOperands().U32();
    if (scene < FIRST_BACKGROUND) return 1;
    if (!ChangeBackground(scene)) return ScriptRefuse("background %u cannot be shown", scene);
    return 1;
}

namespace {

int32_t Slide(CTask* task, int fromAboveOrLeft, int otherwise) {
    ByteReader operands = ScriptOperands();
    const int16_t direction = operands.I16();
    const int16_t speed = operands.I16();
    const uint32_t scene = operands.U32();
    if (scene < FIRST_BACKGROUND) return 1;
    CloseMessageWindow();
    ScratchScreens[0].Draw(ScratchScreens[1], 0, 0, nullptr);
    if (!LoadBackground(static_cast<int32_t>(scene))) return ScriptRefuse("background %u cannot be shown", scene);
    if (!StartSlide(nullptr, direction == 0 ? fromAboveOrLeft : otherwise, speed * SLIDE_MS_PER_SPEED,
                    &ScratchScreens[1], &ScratchScreens[0], CurrentDrawRoutine()))
        return 0;
    WaitForTransition(task);
    SaveHeader.CurrentScene = scene;
    StageState.WorldMap = 0;
    return 1;
}

}  // namespace

int32_t ScomBgSlide(CTask* task) { return Slide(task, 1, 0); }
int32_t ScomBgSlide2(CTask* task) { return Slide(task, 3, 2); }

int32_t ScomBgTrans3(CTask* task) {
    ByteReader operands = ScriptOperands();
    operands.U32();
    const uint32_t scene = operands.U32();
    CloseMessageWindow();
    if (scene < FIRST_BACKGROUND) return 1;
    if (!LoadBackground(static_cast<int32_t>(scene))) return ScriptRefuse("background %u cannot be shown", scene);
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
    if (ScriptMode == SCRIPT_MODE_TO_SCENE) ScriptMode = SCRIPT_MODE_RUN;
    return loaded ? 1 : ScriptRefuse("the world map cannot be shown");
}

int32_t ScomWinPic(CTask*) {
    const int16_t n = ScriptOperands().I16();
    StageState.WindowPictureNumber = static_cast<uint32_t>(static_cast<int32_t>(n));
    if (!ShowMessagePicture(n)) return ScriptRefuse("window picture %d cannot be shown", n);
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
    ScriptMode = SCRIPT_MODE_RUN;
    CloseMessageWindow();
    // On battle stages the layers are drawn afresh first; that comes with
    // the battle stage.
    if (!ScreenCovered || SaveHeader.CurrentScene < FIRST_BACKGROUND) return 1;
    if (!FadeBlack(FADE_IN, FADE_MS, &ScratchScreens[0], CurrentDrawRoutine())) return 0;
    return WaitForTransition(task);
}

int32_t ScomFadeOut(CTask*) {
    ScriptMode = SCRIPT_MODE_FADED;
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, nullptr)) return 0;
    StopBgm();
    return 1;
}

int32_t ScomReset(CTask* task) {
    ScriptMode = SCRIPT_MODE_TO_SCENE;
    CloseMessageWindow();
    SaveHeader.CurrentScene = NEUTRAL_SCENE;
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, nullptr)) return 0;
    return WaitForTransition(task);
}

int32_t ScomFadeOutW(CTask* task) {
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
    const uint8_t unused = operands.U8();
    const std::string text = ReadScriptText(operands);
    StageState.ResumePosition = ScriptCommandPosition();
    OpenChoice(unused, static_cast<uint8_t>(faceSet), static_cast<uint8_t>(faceNumber), 0, 0, text.c_str());
    task->Routine = ChoiceRoutine;
    task->Next = nullptr;
    return 1;
}

// ------------------------------------------------------------ music and sound

int32_t ScomBgm(CTask*) {
    const uint16_t n = ScriptOperands().U16();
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
