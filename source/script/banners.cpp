/*
 * Two presentations run here as chains of task routines: each SceneTask step installs the next,
 * while DrawTask paints from the same object. The stage banner goes from OpenStageBanner through
 * an optional fade to the zoom, the hold and CloseStageBanner, then by another fade to
 * SceneRoutine. The objectives banner goes from EnterObjectivesBanner through RunObjectivesBanner
 * and WaitObjectivesBanner to SceneRoutine. SceneTask's Exit routine deletes the object, so
 * DrawTask must stop using it before it draws again. The scene routines advance the lerps; the
 * draw routines only read them.
 */
#include "script/banners.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <span>

#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "graphics/transition.h"
#include "script/background.h"
#include "script/interpreter.h"
#include "shell/diagnostics.h"
#include "shell/input.h"
#include "sound/players.h"

// The strips are not in stage order, so a row needs both its position (stage minus 1) and its own
// StripRow. Stage 1 uses strip 17, cut from y 510 to 540 of the strip picture.
const std::array<StageBannerRow, STAGE_BANNER_STAGES> STAGE_BANNER_TABLE = {{
    {17, 286, 372, 209, 429}, {26, 463, 264, 209, 429}, {0, 424, 358, 209, 429}, {1, 115, 221, 209, 429},  // 1-4
    {2, 400, 209, 209, 429}, {3, 285, 351, 209, 429}, {4, 242, 130, 209, 429}, {5, 513, 306, 209, 429},  // 5-8
    {6, 234, 278, 209, 429}, {7, 375, 155, 209, 429}, {9, 369, 377, 209, 429}, {10, 143, 168, 209, 429},  // 9-12
    {11, 408, 234, 209, 429}, {12, 246, 333, 209, 429}, {13, 298, 119, 209, 429}, {14, 474, 354, 209, 429},  // 13-16
    {15, 231, 252, 209, 429}, {16, 409, 178, 209, 429}, {18, 312, 380, 209, 429}, {19, 191, 127, 209, 429},  // 17-20
    {20, 406, 259, 209, 429}, {21, 218, 306, 209, 429}, {22, 355, 124, 209, 429}, {23, 418, 387, 209, 429},  // 21-24
    {24, 239, 229, 209, 429}, {25, 430, 209, 209, 429}, {27, 258, 367, 209, 429}, {28, 253, 102, 209, 429},  // 25-28
    {29, 393, 280, 209, 429}, {30, 203, 274, 209, 429}, {31, 404, 144, 209, 429}, {32, 352, 402, 209, 429},  // 29-32
    {33, 255, 210, 209, 429}, {34, 437, 242, 209, 429}, {35, 214, 341, 209, 429}, {36, 320, 96, 209, 429},  // 33-36
    {8, 118, 318, 209, 429},  // 37
}};

namespace {

constexpr const char* GMB01 = ".\\HD\\GMB01.aif";
constexpr int32_t FADE_MS = 1200;
constexpr int32_t SLIDE_MS = 300;
constexpr int32_t DEFEAT_DELAY_MS = 700;
constexpr int HOLD_SOUND = 1;
constexpr int OBJECTIVES_SOUND = 64;
constexpr int TURN_ICON = 2;
constexpr int DIGIT_WIDTH = 14;

bool Proceed() { return LeftClicked() || KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER); }
bool CtrlHeld() { return KeyDown(DIK_LCONTROL) || KeyDown(DIK_RCONTROL); }

// `source` of `from` onto `to` at (x, y); keyed when asked and the source
// has a key. A rectangle outside either surface draws nothing.
void Put(MemSurface* to, MemSurface* from, const plat::Rect& source, int x, int y, bool keyed) {
    // An empty source is a normal case: a label that starts to slide has v at 640, which makes its
    // frame piece 640 - 640 = 0 pixels wide.
    if (to == nullptr || from == nullptr || source.right <= source.left || source.bottom <= source.top) return;
    const plat::Rect dest{x, y, x + source.right - source.left, y + source.bottom - source.top};
    to->Blt(&dest, from, &source, BLIT_WAIT | (keyed ? uint32_t{BLIT_KEY_SOURCE} : 0u));
}

// One GMB01 picture through a temporary surface onto `target`.
void PutPicture(CDDS7& target, int32_t entry, const plat::Rect& source, int x, int y, bool keyFromCorner) {
    CDDS7 picture;
    if (!mcrLoadMask(GMB01, entry, picture, 1, 1) || picture.Surface == nullptr) return;
    if (keyFromCorner && picture.Width > 0 && picture.Height > 0)
        picture.SetColorKeyFromPixel(static_cast<int>(picture.Width) - 1, static_cast<int>(picture.Height) - 1);
    Put(target.Surface, picture.Surface, source, x, y, keyFromCorner);
}

// Label rows start four heights down, below the 100 pixel rows that hold DrawObjectivesBanner's
// frame pieces: icon 0 is at y 100, icon 2 at y 150.
void PutLabelRow(CDDS7& label, int icon) {
    const int top = (std::clamp(icon, 0, 255) + 4) * OBJECTIVE_LABEL_HEIGHT;
    Put(label.Surface, AllConditionSheet.Surface, plat::Rect{0, top, OBJECTIVE_LABEL_WIDTH, top + OBJECTIVE_LABEL_HEIGHT}, 0,
        0, false);
}

void PutFramePiece(int top, int bottom, int width, int x, int y) {
    Put(ScreenSurface.Surface, AllConditionSheet.Surface, plat::Rect{0, top, width, bottom}, x, y, true);
}

int Capped() { return static_cast<int>(FrameClock.Ms); }

}  // namespace

// ------------------------------------------------------------ stage banner

void DrawConditionIcons(CDDS7& picture, int a, int b, int c) {
    if (a != 0) PutPicture(picture, a == 1 ? 21 : 22, plat::Rect{0, 0, 69, 69}, 115, 378, true);
    if (b != 0) PutPicture(picture, 23, plat::Rect{0, 0, 120, 90}, 284, 323, false);
    if (c != 0) PutPicture(picture, c == 1 ? 24 : 25, plat::Rect{0, 0, 104, 112}, 88, 216, false);
}

CStageBanner* CreateStageBanner(int a, int b, int c) {
    auto* banner = new (std::nothrow) CStageBanner;
    if (banner == nullptr) return nullptr;
    char world[64];
    std::snprintf(world, sizeof world, ".\\HD\\Backgrd%02d.aif", BANNER_WORLD_ARCHIVE);
    // The world picture is the only one whose failure to load ends the creation; the others are
    // passed over.
    if (!mcrLoadMask(world, BANNER_WORLD_ENTRY, banner->Picture, 1, 1) || banner->Picture.Surface == nullptr) {
        DebugPrintf("CreateStageBanner( the world picture cannot be loaded )\n");
        delete banner;
        return nullptr;
    }
    // Everything is painted into the world picture, so the zoom uncovers it all together. The
    // order matters: icon a reaches x 184 and y 447 and overlaps the frame's corner at (175, 414),
    // and the strip at (209, 429) lies inside the frame.
    DrawConditionIcons(banner->Picture, a, b, c);
    if (LoadSpriteImage(".\\HD\\Script00.aif", BANNER_PIN_ENTRY, banner->Pin, 1, 1) && banner->Pin.Surface)
        banner->Pin.SetColorKeyFromPixel(0, 0);
    PutPicture(banner->Picture, BANNER_FRAME_ENTRY, plat::Rect{0, 0, 350, 66}, 175, 414, false);
    const int stage = StageState.CurrentStage;
    // A stage outside 1 to 37 keeps Row null: the banner then shows neither a name strip nor a
    // pin.
    if (stage >= 1 && stage <= STAGE_BANNER_STAGES) {
        banner->Row = &STAGE_BANNER_TABLE[static_cast<size_t>(stage - 1)];
        const int top = static_cast<int>(banner->Row->StripRow) * 30;
        PutPicture(banner->Picture, BANNER_STRIP_ENTRY, plat::Rect{0, top, 230, top + 30},
                   static_cast<int>(banner->Row->StripX), static_cast<int>(banner->Row->StripY), false);
    }
    // Nothing advances this lerp until StageBannerZoomWait runs, so a fade before it takes no time
    // off the zoom.
    banner->Lerp.Start(BANNER_ZOOM_MS, 0, 255);
    return banner;
}

int32_t OpenStageBanner(CTask* task) {
    // The three icon bytes stand at Param[0] in the code; a position that
    // does not leave room for them shows no icons.
    const std::span<const uint8_t> code = ScriptContext.Code();
    // A negative parameter becomes a huge unsigned value and fails the test below. Comparing it
    // with the size first keeps the subtraction from wrapping; in 10 bytes of code, 7 is the last
    // position that fits.
    const uint32_t at = static_cast<uint32_t>(task->Param[0]);
    int icons[3] = {0, 0, 0};
    if (at <= code.size() && code.size() - at >= 3)
        for (int i = 0; i < 3; ++i) icons[i] = code[at + static_cast<size_t>(i)];
    CStageBanner* banner = CreateStageBanner(icons[0], icons[1], icons[2]);
    if (banner == nullptr) return 0;
    task->Object = banner;
    task->Exit = ExitStageBanner;
    DrawTask.Object = banner;
    DrawTask.Routine = DrawStageBannerZoom;
    DrawTask.Next = nullptr;
    if (ScreenCovered) {
        task->Routine = StageBannerZoomWait;
        task->Next = nullptr;
        return 1;
    }
    // The zoom draws again once the screen has gone black; a fade with no
    // routine to follow would leave it unseen until the hold.
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, DrawStageBannerZoom)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = StageBannerZoomWait;
    return 1;
}

// Opens a window from the centre without scaling: source and destination share one corner, so an
// uncovered pixel is already in its final place. w counts 256ths of a pixel and h eighths. v = 1
// gives 2 x 1 pixels at (319, 240), v = 255 gives 637 x 478 at (2, 1); DrawStageBannerMap then
// fills in the rim.
int32_t DrawStageBannerZoom(CTask* task) {
    auto* banner = static_cast<CStageBanner*>(task->Object);
    if (banner == nullptr || banner->Picture.Surface == nullptr) return 1;
    const int v = banner->Lerp.Integer();
    const int w = 640 * v, h = 15 * v;
    if (w < 256 || h < 8) return 1;
    const int left = 320 - w / 512, top = 240 - h / 16;
    const plat::Rect source{left, top, left + w / 256, top + h / 8};
    Put(ScreenSurface.Surface, banner->Picture.Surface, source, left, top, false);
    return 1;
}

int32_t StageBannerZoomWait(CTask* task) {
    auto* banner = static_cast<CStageBanner*>(task->Object);
    if (banner == nullptr) return 0;
    banner->Lerp.Advance(static_cast<uint32_t>(Capped()));
    if (banner->Lerp.Running() && !Proceed()) return 1;
    ScreenCovered = 0;
    // The same lerp now times the blinking: 20 steps in 6000 ms are 300 ms each, and
    // DrawStageBannerMap picks the cell by the lowest bit, so step 7 shows cell 10.
    banner->Lerp.Start(BANNER_HOLD_MS, 0, 20);
    task->Routine = StageBannerHold;
    task->Next = nullptr;
    DrawTask.Routine = DrawStageBannerMap;
    DrawTask.Next = nullptr;
    return 1;
}

int32_t DrawStageBannerMap(CTask* task) {
    auto* banner = static_cast<CStageBanner*>(task->Object);
    if (banner == nullptr) return 1;
    banner->Picture.Draw(ScreenSurface, 0, 0, nullptr);
    if (banner->Row != nullptr) {
        const int cell = BANNER_PIN_CELLS[banner->Lerp.Integer() & 1];
        banner->Pin.DrawCell(BLIT_PLAIN, static_cast<int>(banner->Row->FocusX), static_cast<int>(banner->Row->FocusY),
                             cell);
    }
    return 1;
}

int32_t StageBannerHold(CTask* task) {
    auto* banner = static_cast<CStageBanner*>(task->Object);
    if (banner == nullptr) return 0;
    // The set starts again only once it has ended, so the sound repeats.
    PlaySE(HOLD_SOUND);
    banner->Lerp.Advance(static_cast<uint32_t>(Capped()));
    if (banner->Lerp.Running() && !Proceed()) return 1;
    task->Routine = CloseStageBanner;
    task->Next = nullptr;
    return 1;
}

int32_t CloseStageBanner(CTask* task) {
    // Exit deletes the object that DrawTask.Object also points to, so DrawTask is cleared and
    // given DrawBackground before this routine returns.
    if (task->Exit != nullptr) task->Exit(task);
    task->Exit = nullptr;
    DrawTask.Object = nullptr;
    DrawTask.Routine = DrawBackground;
    DrawTask.Next = nullptr;
    if (!FadeBlack(FADE_OUT, FADE_MS, &ScreenSurface, DrawBackground)) return 0;
    task->Routine = WaitTransitionTask;
    task->Next = SceneRoutine;
    return 1;
}

void ExitStageBanner(CTask* task) {
    delete static_cast<CStageBanner*>(task->Object);
    task->Object = nullptr;
    task->Exit = nullptr;
}

// ------------------------------------------------------------ objectives banner

void ComposeTurnLimitLabel(int turns, CDDS7& label) {
    // The label has room for two digits, so 120 shows as 99 and 5 as 05.
    turns = std::clamp(turns, 0, 99);
    const int top = (TURN_ICON + 4) * OBJECTIVE_LABEL_HEIGHT;
    MemSurface* sheet = AllConditionSheet.Surface;
    // The row is copied without columns 27 to 54, the gap that two digits of 14 pixels fill at x
    // 27 and 41.
    Put(label.Surface, sheet, plat::Rect{0, top, 27, top + OBJECTIVE_LABEL_HEIGHT}, 0, 0, false);
    Put(label.Surface, sheet, plat::Rect{55, top, OBJECTIVE_LABEL_WIDTH, top + OBJECTIVE_LABEL_HEIGHT}, 55, 0, false);
    const int digits[2] = {turns / 10, turns % 10};
    for (int i = 0; i < 2; ++i) {
        // Digit 0 is at y 175 of the sheet, the others below it: for 12 turns the 1 is cut from y
        // 200 and the 2 from y 225, both at x 27.
        const int row = (digits[i] + 7) * OBJECTIVE_LABEL_HEIGHT;
        Put(label.Surface, sheet, plat::Rect{27, row, 27 + DIGIT_WIDTH, row + OBJECTIVE_LABEL_HEIGHT},
            27 + DIGIT_WIDTH * i, 0, false);
    }
}

CObjectivesBanner* BuildObjectivesBanner() {
    auto* banner = new (std::nothrow) CObjectivesBanner;
    if (banner == nullptr) return nullptr;
    bool made = banner->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, static_cast<uint32_t>(-1));
    for (CDDS7& label : banner->Labels)
        made = made && label.CreateSurface(OBJECTIVE_LABEL_WIDTH, OBJECTIVE_LABEL_HEIGHT, SURFACE_SYSTEM_MEMORY,
                                           static_cast<uint32_t>(-1));
    if (!made) {
        delete banner;
        return nullptr;
    }
    ScreenSurface.Draw(banner->Snapshot, 0, 0, nullptr);
    const ConditionSlot& first = StageState.Conditions[0];
    if (first.Type == CONDITION_SURVIVE_TURNS) ComposeTurnLimitLabel(first.Param, banner->Labels[0]);
    else PutLabelRow(banner->Labels[0], StageState.ConditionIcons[0]);
    PutLabelRow(banner->Labels[1], StageState.ConditionIcons[2]);
    // The key is read from the label's own top left pixel, so this has to follow the copying of
    // the rows.
    for (CDDS7& label : banner->Labels) label.SetColorKeyFromPixel(0, 0);
    banner->States[0] = LABEL_SLIDING;
    banner->Lerps[0].Start(SLIDE_MS, 640, OBJECTIVE_LABEL_X);
    banner->States[1] = LABEL_WAITING;
    // Only the 700 ms count here, as a waiting label is not drawn. The victory label takes 300 ms
    // to slide and 300 to unfold, so it stands complete before the defeat label starts.
    banner->Lerps[1].Start(DEFEAT_DELAY_MS, 0, 255);
    // Saved here because EnterObjectivesBanner replaces DrawTask.Routine right after this call.
    banner->RestoreDraw = DrawTask.Routine;
    return banner;
}

int32_t EnterObjectivesBanner(CTask* task) {
    StopBgm();
    PlaySE(OBJECTIVES_SOUND);
    CObjectivesBanner* banner = BuildObjectivesBanner();
    if (banner == nullptr) return 0;
    task->Object = banner;
    task->Exit = ExitObjectivesBanner;
    task->Routine = RunObjectivesBanner;
    task->Next = nullptr;
    DrawTask.Object = banner;
    DrawTask.Routine = DrawObjectivesBanner;
    DrawTask.Next = nullptr;
    return 1;
}

// A finished lerp moves its label one state on and is started again for the next. Input is not
// read here, so the player cannot shorten the roughly 1300 ms until both labels stand.
int32_t RunObjectivesBanner(CTask* task) {
    auto* banner = static_cast<CObjectivesBanner*>(task->Object);
    if (banner == nullptr) return 0;
    bool shown = true;
    for (int i = 0; i < 2; ++i) {
        CTimedLerp& lerp = banner->Lerps[i];
        lerp.Advance(static_cast<uint32_t>(Capped()));
        if (!lerp.Running()) {
            switch (banner->States[i]) {
                case LABEL_WAITING:
                    banner->States[i] = LABEL_SLIDING;
                    lerp.Start(SLIDE_MS, 640, OBJECTIVE_LABEL_X);
                    break;
                case LABEL_SLIDING:
                    banner->States[i] = LABEL_UNFOLDING;
                    lerp.Start(SLIDE_MS, 0, OBJECTIVE_LABEL_HEIGHT);
                    break;
                // The lerp is not restarted, so the label counts as shown in this same call; a
                // restarted one keeps the test below false.
                case LABEL_UNFOLDING: banner->States[i] = LABEL_SHOWN; break;
                default: break;
            }
        }
        shown = shown && banner->States[i] == LABEL_SHOWN && !lerp.Running();
    }
    if (shown) {
        task->Routine = WaitObjectivesBanner;
        task->Next = nullptr;
    }
    return 1;
}

int32_t WaitObjectivesBanner(CTask* task) {
    auto* banner = static_cast<CObjectivesBanner*>(task->Object);
    if (!Proceed() && !CtrlHeld()) return 1;
    // RestoreDraw lives in the banner, so it is read before Exit deletes it.
    DrawTask.Routine = banner != nullptr ? banner->RestoreDraw : nullptr;
    DrawTask.Next = nullptr;
    if (task->Exit != nullptr) task->Exit(task);
    task->Exit = nullptr;
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    return 1;
}

void ExitObjectivesBanner(CTask* task) {
    auto* banner = static_cast<CObjectivesBanner*>(task->Object);
    if (DrawTask.Object == banner) DrawTask.Object = nullptr;
    delete banner;
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t DrawObjectivesBanner(CTask* task) {
    auto* banner = static_cast<CObjectivesBanner*>(task->Object);
    if (banner == nullptr) return 1;
    banner->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    struct Place {
        int frameTop, frameBottom, pieceBottom, frameY, labelY;
    };
    // Each frame is cut into an upper part of 40 pixels and a lower edge of 10, so the label can
    // open between them. The upper part ends where the label begins: 200 + 40 = 240, 300 + 40 =
    // 340.
    constexpr Place PLACES[2] = {{0, 40, 50, VICTORY_FRAME_Y, VICTORY_LABEL_Y},
                                 {50, 90, 100, DEFEAT_FRAME_Y, DEFEAT_LABEL_Y}};
    for (int i = 0; i < 2; ++i) {
        const int v = banner->Lerps[i].Integer();
        if (v == 0) continue;
        const Place& p = PLACES[i];
        const int x = OBJECTIVE_LABEL_X;
        switch (banner->States[i]) {
            // The piece is as wide as the room between x = v and the screen's edge: 140 pixels at
            // v = 500, the full 280 at 360. The label is still closed, so the lower edge sits at
            // labelY.
            case LABEL_SLIDING:
                // Sliding in from the right edge.
                PutFramePiece(p.frameTop, p.frameBottom, 640 - v, v, p.frameY);
                PutFramePiece(p.frameBottom, p.pieceBottom, 640 - v, v, p.labelY);
                break;
            // The first v rows of the label show and the lower edge moves down with them: at v =
            // 10 the victory edge stands at y 250.
            case LABEL_UNFOLDING:
                PutFramePiece(p.frameTop, p.frameBottom, OBJECTIVE_LABEL_WIDTH, x, p.frameY);
                Put(ScreenSurface.Surface, banner->Labels[i].Surface, plat::Rect{0, 0, OBJECTIVE_LABEL_WIDTH, v}, x,
                    p.labelY, true);
                PutFramePiece(p.frameBottom, p.pieceBottom, OBJECTIVE_LABEL_WIDTH, x, p.labelY + v);
                break;
            // The height is fixed here, but v must still be nonzero to pass the test above, so
            // this state relies on the finished lerp keeping its end value.
            case LABEL_SHOWN:
                PutFramePiece(p.frameTop, p.frameBottom, OBJECTIVE_LABEL_WIDTH, x, p.frameY);
                Put(ScreenSurface.Surface, banner->Labels[i].Surface,
                    plat::Rect{0, 0, OBJECTIVE_LABEL_WIDTH, OBJECTIVE_LABEL_HEIGHT}, x, p.labelY, true);
                PutFramePiece(p.frameBottom, p.pieceBottom, OBJECTIVE_LABEL_WIDTH, x,
                              p.labelY + OBJECTIVE_LABEL_HEIGHT);
                break;
            default: break;
        }
    }
    return 1;
}

// ------------------------------------------------------------ notice frame

void DrawLabelFrame(CDDS7& target, int kind) {
    // Kind 4 stands lower than the others. On the sheet the title labels follow the 85 pixel
    // frame, kind 1 at y 85 and kind 5 at y 185; the label is drawn second because it lies over
    // the frame.
    const int x = 170, y = kind == 4 ? 320 : 197;
    Put(target.Surface, WarningSheet.Surface, plat::Rect{0, 0, 300, 85}, x, y, true);
    const int top = 60 + 25 * kind;
    Put(target.Surface, WarningSheet.Surface, plat::Rect{0, top, 300, top + 25}, x, y + 25, true);
}
