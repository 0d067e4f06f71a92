// The battle scene: its objects' life, its frame, the camera operations the
// units call, the condition texts and the battle's statics.
#include "battle/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "battle/Back.h"
#include "battle/Mouse.h"
#include "battle/actors.h"
#include "battle/drawlist.h"
#include "battle/lists.h"
#include "battle/magic.h"
#include "battle/number.h"
#include "battle/outcome.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/tables.h"
#include "graphics/display.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "game/stagestate.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "sound/players.h"

CAlphaMask ConditionTextMasks[CONDITION_SLOT_COUNT];
CloseUpZoom CloseUp;

namespace {

// The scene objects, owned in one place; the globals point into it.
struct BattleScene {
    std::unique_ptr<CBack> map;
    std::unique_ptr<CMouse> ui;
    std::unique_ptr<CNumber> effects;
    std::unique_ptr<CPcList> pcs;
    std::unique_ptr<CEnemyList> enemies;
    std::unique_ptr<CNpcList> allies;
    std::unique_ptr<CMagic> spell;
    std::unique_ptr<CPartyStatus> partyStatus;
    std::unique_ptr<CScriptActors> actors;
};
BattleScene Scene;

// What the battle rules show goes to the scene's popups and sound effects.
class SceneServices : public BattleServices {
public:
    void Popup(double x, double y, int value, int type) override {
        if (BattleEffects != nullptr) BattleEffects->Add(x, y, value, type);
    }
    void PlaySe(int number) override { PlaySE(number); }
};
SceneServices SceneServiceSet;

SceneStepObserver Observer = nullptr;
void Note(SceneStep step) {
    if (Observer != nullptr) Observer(step);
}

template <class T>
T* Make(std::unique_ptr<T>& owner) {
    owner.reset(new (std::nothrow) T);
    return owner.get();
}

template <class T, class G>
void Free(std::unique_ptr<T>& owner, G*& global) {
    owner.reset();
    global = nullptr;
}

// Glide speeds of the script camera's selector, px per ms.
double GlideSpeedOf(uint8_t selector) {
    switch (selector) {
        case 1: return 0.15;
        case 2: return 0.45;
        case 3: return 0.8;
        default: return 0.75;
    }
}

bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }

// The camera's writes of BattleRequest leave a decided battle (and every
// system request above it) alone.
void SetCameraRequest(uint8_t value) {
    if (BattleRequest < REQUEST_DECIDED) BattleRequest = value;
}

void SetDrawingSurface(uint32_t setting) {
    DrawingSurfaceSetting = setting;
    ApplyDrawingSurfaceSetting();
}

// One surface wrapped for the pixel routines, without owning it.
class Wrapped {
public:
    explicit Wrapped(MemSurface* surface) { dds_.Attach(surface); }
    ~Wrapped() { dds_.Detach(); }
    CDDS7* operator->() { return &dds_; }
    CDDS7* get() { return &dds_; }

private:
    CDDS7 dds_;
};

// `rect` of `source` through the running spell's colour filter into the
// map's snapshot, from its corner.
void FilterIntoSnapshot(MemSurface* source, const plat::Rect& rect) {
    if (BattleMap == nullptr || !BattleMap->SnapshotSurface || ColourFilterBlit == nullptr) return;
    MemSurface* snapshot = BattleMap->SnapshotSurface->Surface;
    if (source == nullptr || snapshot == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return;
    const int mode = SpellEffect != nullptr ? SpellEffect->FilterMode : 0;
    Wrapped from(source), into(snapshot);
    ColourFilterBlit(mode, &rect, from.get(), into.get());
}

constexpr int ZOOM_STEPS = 8;
constexpr int32_t ZOOM_WIDTHS[ZOOM_STEPS] = {600, 560, 520, 480, 440, 400, 360, 320};
constexpr int32_t ZOOM_HEIGHTS[ZOOM_STEPS] = {450, 420, 390, 360, 330, 300, 270, 240};
constexpr double CENTRING_END = 15.0;  // zoom timer at 0.008 per ms: 1875 ms
constexpr double CENTRING_RATE = 0.008;

// The zoom rectangle of `step` at the zoom position, stretched over the whole
// canvas. The drawing surface is then usually the canvas itself; a blit
// within one surface reads from a copy, so the stretch never reads what it
// has already written.
void StretchZoom(int step) {
    MemSurface* source = ScreenSurface.Surface;
    MemSurface* canvas = CanvasSurface.Surface;
    if (source == nullptr || canvas == nullptr) return;
    step = std::clamp(step, 0, ZOOM_STEPS - 1);
    const plat::Rect rect{CloseUp.X, CloseUp.Y, CloseUp.X + ZOOM_WIDTHS[step], CloseUp.Y + ZOOM_HEIGHTS[step]};
    canvas->Blt(&ScreenRect, source, &rect, BLIT_WAIT);
}

// Back to the setting the close-up found.
void RestoreDrawingSurface() {
    const uint32_t saved = CloseUp.SavedSetting;
    CDDS7& matching = saved != 0 ? BackSurface : CanvasSurface;
    if (saved != DrawingSurfaceSetting && ScreenSurface.Surface != matching.Surface) SetDrawingSurface(saved);
    else DrawingSurfaceSetting = saved;
}

void FormatCondition(int slot, char* text, size_t size) {
    const ConditionSlot& c = StageState.Conditions[slot];
    char formatted[512];
    switch (c.Type) {
        case CONDITION_ALL_ENEMIES: std::snprintf(formatted, sizeof formatted, "%s", SJ("敵全滅")); break;
        case CONDITION_DEFEAT_CHARACTER:
            std::snprintf(formatted, sizeof formatted, SJ("%sを倒す"), CharTypeName(c.Param));
            break;
        case CONDITION_SURVIVE_TURNS: std::snprintf(formatted, sizeof formatted, SJ("%d ターン耐久"), c.Param); break;
        case CONDITION_REACH_AREA: std::snprintf(formatted, sizeof formatted, "%s", SJ("指定位置まで移動")); break;
        case CONDITION_ALL_DOWN: std::snprintf(formatted, sizeof formatted, "%s", SJ("全員戦闘不能")); break;
        case CONDITION_CHARACTER_DOWN:
            std::snprintf(formatted, sizeof formatted, SJ("%sの戦闘不能"), CharTypeName(c.Param));
            break;
        default: return;
    }
    // A long name is cut between characters, never inside one.
    SjisCopy(text, size, formatted);
}

}  // namespace

void SetSceneStepObserver(SceneStepObserver observer) { Observer = observer; }

void CreateBattleScene() {
    // A scene still standing would leak; the callers free it first anyway.
    DestroyBattleScene();
    CreateDrawList();
    FreezeViewRequest = 0;
    BattleMap = Make(Scene.map);
    BattleUi = Make(Scene.ui);
    if (BattleUi != nullptr) BattleUi->LoadPictures();
    BattleEffects = Make(Scene.effects);
    PcList = Make(Scene.pcs);
    EnemyList = Make(Scene.enemies);
    NpcList = Make(Scene.allies);
    SpellEffect = Make(Scene.spell);
    PartyStatus = Make(Scene.partyStatus);
    ScriptActors = Make(Scene.actors);
    BattlePhase = PHASE_START;
    if (BattleMap != nullptr) BattleMap->GlideSelector = 0;
    CloseUpState = CLOSE_UP_NONE;
    if (!BattleServicesInstalled()) SetBattleServices(&SceneServiceSet);
}

void DestroyBattleScene() {
    // The units still on the map belong to the scene's lists (enemies on the
    // heap, characters and allies in the node pool): they go with it,
    // whichever way the battle is left (the shut-down, the title, a new
    // game). Lists that are not the scene's own are left to their owner.
    if (PcList == Scene.pcs.get() && NpcList == Scene.allies.get() && EnemyList == Scene.enemies.get() &&
        ScriptActors == Scene.actors.get())
        ClearAllUnits();
    Free(Scene.map, BattleMap);
    Free(Scene.ui, BattleUi);
    Free(Scene.effects, BattleEffects);
    Free(Scene.pcs, PcList);
    Free(Scene.enemies, EnemyList);
    Free(Scene.allies, NpcList);
    Free(Scene.spell, SpellEffect);
    Free(Scene.partyStatus, PartyStatus);
    Free(Scene.actors, ScriptActors);
    FreeDrawList();
    if (&Services() == &SceneServiceSet) SetBattleServices(nullptr);
}

namespace {

// Removes the first node until none is left; a remove that leaves its node
// in place ends the walk instead of spinning.
template <class Ring, class Remove>
void RemoveAll(Ring& ring, Remove remove) {
    while (auto* node = ring.First()) {
        remove(node);
        if (ring.First() == node) break;
    }
}

}  // namespace

void ClearScriptActors() {
    if (ScriptActors != nullptr) RemoveAll(ScriptActors->Actors, [](CScriptActor* a) { ScriptActors->Remove(a); });
}

void ClearAllUnits() {
    ClearScriptActors();
    if (PcList != nullptr) RemoveAll(PcList->Units, [](CUnit* u) { PcList->RemoveUnit(u); });
    if (NpcList != nullptr) RemoveAll(NpcList->Allies, [](CUnit* u) { NpcList->RemoveNpc(u); });
    if (EnemyList != nullptr) RemoveAll(EnemyList->Enemies, [](CEnemy* e) { RemoveEnemy(e); });
}

void UpdateScene() {
    if (BattleMap != nullptr) {
        BattleMap->GlideSpeed = GlideSpeedOf(BattleMap->GlideSelector) * (CtrlHeld() ? 3.0 : 1.0);
        BattleMap->ScrollSpeed = SaveHeader.MapScrollSpeed;
    }
    Note(SceneStep::MouseUpdate);
    if (BattleUi != nullptr) BattleRequest = BattleUi->Update();
    Note(SceneStep::Scroll);
    if (BattleMap != nullptr) BattleMap->UpdateScroll(BattleRequest);
    // The units stand still while the camera glides to where they act.
    if (BattleRequest != REQUEST_GLIDE) {
        Note(SceneStep::PcUpdate);
        if (PcList != nullptr) PcList->Update();
        Note(SceneStep::NpcUpdate);
        if (NpcList != nullptr) NpcList->Update();
        Note(SceneStep::EnemyUpdate);
        if (EnemyList != nullptr) EnemyList->Update();
    }
    if (ForcedVictoryRequest) {
        Note(SceneStep::ForcedVictory);
        ForcedVictoryRequest = 0;
        CheckBattleOutcome(1);
        // A defeat decided earlier in the frame stands; a skipped battle is
        // otherwise won and handed over at once.
        if (BattleResult != RESULT_DEFEAT) {
            BattleResult = RESULT_VICTORY;
            HandOverWait = 0;
        }
    }
    Note(SceneStep::ActorsUpdate);
    if (ScriptActors != nullptr) ScriptActors->Update();
    Note(SceneStep::MagicUpdate);
    if (SpellEffect != nullptr) SpellEffect->Update();
    Note(SceneStep::NumberUpdate);
    if (BattleEffects != nullptr) BattleEffects->Update();
    UnitAnimating = 0;
}

int32_t DrawStageScene(CTask*) {
    if (ScreenCovered) {
        ScreenSurface.Cls(CoverColour, nullptr);
        return 1;
    }
    if (BattleMap != nullptr) BattleMap->Draw();
    if (PcList != nullptr) PcList->Draw();
    if (NpcList != nullptr) NpcList->Draw();
    if (EnemyList != nullptr) EnemyList->Draw();
    if (ScriptActors != nullptr) ScriptActors->Draw();
    if (SpellEffect != nullptr) SpellEffect->Draw();
    FlushDrawList();
    if (FreezeViewRequest) FreezeEffectView();
    if (BattleEffects != nullptr) BattleEffects->Draw();
    if (BattleUi != nullptr) BattleUi->Draw();
    if (CloseUpState != CLOSE_UP_NONE) UpdateCloseUpZoom();
    return 1;
}

void SetScrollTarget(int x, int y) {
    if (BattleMap == nullptr) return;
    CBack& map = *BattleMap;
    // Upper limit first, then 0: on a map smaller than the view the target
    // is its corner.
    map.ScrollTargetX = std::max(0, std::min(x, map.Width - VIEW_WIDTH));
    map.ScrollTargetY = std::max(0, std::min(y, map.Height - VIEW_HEIGHT));
    SetCameraRequest(BattleRequest == REQUEST_WAIT ? REQUEST_WAIT_THEN_GLIDE : REQUEST_GLIDE);
    map.FrozenView = 0;
}

void SetCameraWait(int ms) {
    if (BattleMap == nullptr) return;
    BattleMap->WaitCounter = ms;
    BattleMap->FrozenView = 0;
    if (BattleRequest < REQUEST_QUAKE) BattleRequest = REQUEST_WAIT;
}

void CenterOn(int x, int y) {
    if (BattleMap == nullptr) return;
    const CBack& map = *BattleMap;
    SetScrollTarget(x - VIEW_WIDTH / 2, y - VIEW_HEIGHT / 2);
    // Near a map edge the close-up stays anchored to that edge; in between
    // it closes in on the centre.
    CloseUp.Dx = x + 210 > map.Width ? 40 : x >= 210 ? 20 : 0;
    CloseUp.Dy = y + 170 > map.Height ? 30 : y >= 170 ? 15 : 0;
    CloseUp.X = CloseUp.Y = 0;
    CloseUp.Step = 0;
    CloseUp.Timer = 0.0;
    CloseUpState = CLOSE_UP_CENTRING;
    CloseUp.SavedSetting = DrawingSurfaceSetting;
    if (DrawingSurfaceSetting == 0 && ScreenSurface.Surface != BackSurface.Surface) SetDrawingSurface(1);
}

void UpdateCloseUpZoom() {
    switch (CloseUpState) {
        case CLOSE_UP_CENTRING:
            CloseUp.Timer += LastFrameMs * CENTRING_RATE;
            if (CloseUp.Timer >= CENTRING_END) {
                CloseUp.Timer = CENTRING_END;
                CloseUpState = CLOSE_UP_ZOOM_IN;
                if (ScreenSurface.Surface != CanvasSurface.Surface) SetDrawingSurface(0);
            }
            break;
        case CLOSE_UP_ZOOM_IN:
            CloseUp.X += CloseUp.Dx;
            CloseUp.Y += CloseUp.Dy;
            StretchZoom(CloseUp.Step);
            if (CloseUp.Step < ZOOM_STEPS - 1) ++CloseUp.Step;
            else CloseUpState = CLOSE_UP_HOLD;
            break;
        case CLOSE_UP_HOLD: StretchZoom(ZOOM_STEPS - 1); break;
        case CLOSE_UP_ZOOM_OUT:
            StretchZoom(CloseUp.Step);
            CloseUp.X -= CloseUp.Dx;
            CloseUp.Y -= CloseUp.Dy;
            if (CloseUp.Step > 0) {
                --CloseUp.Step;
            } else {
                CloseUpState = CLOSE_UP_END;
                RestoreDrawingSurface();
            }
            break;
        case CLOSE_UP_END: CloseUpState = CLOSE_UP_NONE; break;
        default: CloseUpState = CLOSE_UP_NONE; break;
    }
}

void StartEffectQuake() {
    SetCameraRequest(REQUEST_QUAKE);
    if (BattleMap == nullptr) return;
    CBack& map = *BattleMap;
    constexpr int MARGIN = 10;
    const int cameraX = static_cast<int>(std::clamp(std::trunc(map.CameraX), 0.0, double(std::max(map.Width, 0))));
    const int cameraY = static_cast<int>(std::clamp(std::trunc(map.CameraY), 0.0, double(std::max(map.Height, 0))));
    map.QuakeOffsetX = MARGIN;
    map.QuakeOffsetY = MARGIN;
    plat::Rect rect{cameraX - MARGIN, cameraY - MARGIN, 0, 0};
    if (rect.left < 0) {
        rect.left = 0;
        map.QuakeOffsetX = cameraX;
    }
    if (rect.top < 0) {
        rect.top = 0;
        map.QuakeOffsetY = cameraY;
    }
    // Within the picture, however small the map and wherever the camera.
    rect.right = std::min(rect.left + SNAPSHOT_WIDTH, map.Width);
    rect.bottom = std::min(rect.top + SNAPSHOT_HEIGHT, map.Height);
    if (map.MapPicture) FilterIntoSnapshot(map.MapPicture->Surface, rect);
}

void FreezeEffectView() {
    if (BattleRequest == REQUEST_GLIDE) return;
    SetCameraRequest(REQUEST_FROZEN);
    FreezeViewRequest = 0;
    if (BattleMap == nullptr) return;
    BattleMap->QuakeOffsetX = 0;
    BattleMap->QuakeOffsetY = 0;
    FilterIntoSnapshot(ScreenSurface.Surface, ScreenRect);
}

void FormatConditionText(int slot) {
    if (slot < 0 || slot >= CONDITION_SLOT_COUNT) return;
    FormatCondition(slot, ConditionTexts[slot], sizeof ConditionTexts[slot]);
}

void DrawConditionTexts() {
    char texts[CONDITION_SLOT_COUNT][512] = {};
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) FormatCondition(slot, texts[slot], sizeof texts[slot]);
    if (!GlyphFont17.BindDC(1)) return;
    for (int slot = 0; slot < CONDITION_SLOT_COUNT; ++slot) {
        if (texts[slot][0] == '\0') continue;
        TextSize size;
        GlyphFont17.Measure(&size, texts[slot]);
        CAlphaMask& mask = ConditionTextMasks[slot];
        mask.Create(static_cast<uint32_t>(std::max(size.Width, 0)), static_cast<uint32_t>(std::max(size.Height, 0)), 0);
        if (mask.Bits) GlyphFont17.Render(mask.Bits, size, static_cast<int32_t>(mask.Pitch()), texts[slot]);
    }
    GlyphFont17.ReleaseDC();
}

void ResetBattleStatics() {
    ResetFrameTime();
    UnitAnimating = 0;
    BattleResult = RESULT_UNDECIDED;
    VictoryResult = VICTORY_FIRST;
    // A skip asked for in a battle that ended first would win the next one.
    ForcedVictoryRequest = 0;
    HandOverWait = 0;
    QuakeClock = 0;
    SpellStepClock = 0;
    SpellStepTime = 0;
    SpellStepTotal = 0;
    BlinkCounter = 0;
    PulseStep = -0.1;
    ResetCommandPanelStatics();
}

// The name lives in the system data, so a renamed hero is seen everywhere
// at once.
void BindHeroName() { BindCharTypeZeroName(SystemData.HeroName); }
