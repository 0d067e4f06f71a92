/*
 * Loads event backgrounds and shows them through DrawTask. A still picture lies in
 * ScratchScreens[0], copied out by DrawBackground, while an animation owns its frames in a
 * CBgAnimation held by DrawTask.Object. LoadBgAnimation and StopBgAnimation also copy a frame into
 * ScratchScreens[0], so that the still path can take over the picture. An Exit equal to
 * ReleaseBgAnimation marks DrawTask's Object as an animation. Music starts in two steps, with
 * BgmTask setting the volume after a silent start.
 */
#include "script/background.h"

#include "graphics/resident.h"

#include "graphics/archive.h"
#include "graphics/drawsurfaces.h"
#include "graphics/pixelformat.h"
#include "graphics/resourcekeys.h"
#include "graphics/transition.h"
#include "game/saveheader.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "shell/diagnostics.h"
#include "shell/sjis.h"
#include "shell/systemdata.h"
#include "sound/players.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

constexpr uint32_t NO_KEY = 0xFFFFFFFFu;
constexpr int32_t FIRST_SEEN_PICTURE = 1000;

// Frames of each animation, in the order their pictures lie in the BGAni
// archives; each loop lasts about a second.
constexpr uint32_t BGANI_FRAMES[BGANI_ROWS] = {15, 15, 15, 13, 9,  14, 12, 10, 12, 12, 10, 9,  15, 9, 8, 12,
                                               11, 11, 12, 10, 11, 7,  11, 8,  12, 15, 13, 11, 9,  11, 15};

// Lays the rows end to end and rounds the frame time to the nearest millisecond: 7 frames give
// (1000 + 3) / 7 = 143, a loop of 1001 ms. Row 4 starts at 15 + 15 + 15 + 13 = 58.
constexpr std::array<BgAnimationRow, BGANI_ROWS> MakeBgAniTable() {
    std::array<BgAnimationRow, BGANI_ROWS> rows{};
    uint32_t position = 0;
    for (int i = 0; i < BGANI_ROWS; ++i) {
        const uint32_t frames = BGANI_FRAMES[i];
        rows[i] = {frames, (1000 + frames / 2) / frames, position};
        position += frames;
    }
    return rows;
}
// These checks stop the build when a changed frame count shifts the later rows off their pictures.
static_assert(MakeBgAniTable()[4].FirstPosition == 58 && MakeBgAniTable()[30].FirstPosition == 342);
static_assert(MakeBgAniTable()[30].FirstPosition + BGANI_FRAMES[30] == 357, "every BGAni picture, no gaps");
static_assert(MakeBgAniTable()[0].MsPerFrame == 67 && MakeBgAniTable()[21].MsPerFrame == 143);

// Object is untyped and DrawTask serves other screens too, so the routine is tested before the
// cast.
CBgAnimation* RunningAnimation() {
    return DrawTask.Routine == BgAnimationFrame ? static_cast<CBgAnimation*>(DrawTask.Object) : nullptr;
}

}  // namespace

const std::array<BgAnimationRow, BGANI_ROWS> BGANI_TABLE = MakeBgAniTable();

int mcrLoadMask(const char* file, int32_t index, CDDS7& target, int recreate, int systemMemory) {
    AifEntry entry;
    if (!ReadLoadableEntry(file, index, entry)) return 0;
    if (recreate) {
        // From here on the target's old picture is gone, even if creating or decoding the new one
        // fails.
        target.ReleaseSurface();
        if (!target.CreateSurface(entry.Width, entry.Height,
                                  systemMemory ? SURFACE_SYSTEM_MEMORY : SURFACE_VIDEO_MEMORY, NO_KEY))
            return 0;
    }
    if (!target.Surface) return 0;
    uint8_t* locked = nullptr;
    const int decoded = DecodeInto(file, index, target, nullptr, &locked);
    // The line names the pixels by the low 32 bits of their address.
    const auto address = static_cast<unsigned>(reinterpret_cast<uintptr_t>(locked) & 0xFFFFFFFFu);
    if (decoded != 1) {
        DebugPrintf("\tLoadImage(FAILED) : %d / %8X / [%s]\n", index, address, file);
        return 0;
    }
    DebugPrintf("\tLoadImage : %d / %8X / [%s]\n", index, address, file);
    return 1;
}

int LoadBackground(int32_t number) {
    // This and CurrentScene are set before the lookup, so they hold even for a number without a
    // picture.
    SceneRoutine = DispatchScriptCommand;
    SaveHeader.CurrentScene = static_cast<uint32_t>(number);
    const int32_t position = BinarySearchKey(BACKGRD_KEYS, number);
    if (position < 0) return 0;
    char path[64];
    std::snprintf(path, sizeof path, ".\\HD\\Backgrd%02d.aif", position / ENTRIES_PER_ARCHIVE);
    // With recreate at 0 the scratch screen keeps its surface and size, and the last argument has
    // no effect.
    if (!mcrLoadMask(path, position % ENTRIES_PER_ARCHIVE, ScratchScreens[0], 0, 1)) return 0;
    // Reached after a successful load, so a picture that could not be read is not marked as seen.
    // Picture 1000 sets flag 0.
    if (number >= FIRST_SEEN_PICTURE && number < FIRST_SEEN_PICTURE + static_cast<int32_t>(SEEN_PICTURE_COUNT))
        SystemData.SeenPictureFlags[number - FIRST_SEEN_PICTURE] = 1;
    DrawTask.Routine = DrawBackground;
    DrawTask.Next = nullptr;
    return 1;
}

int32_t DrawBackground(CTask*) {
    if (ScreenCovered)
        ScreenSurface.Cls(CoverColour, nullptr);
    else
        ScratchScreens[0].Draw(ScreenSurface, 0, 0, nullptr);
    return 1;
}

// The clock runs up to the frame count, one past the last index: at the end of 15 frames it reads
// 15 and the clamp gives 14.
CDDS7* CBgAnimation::Current() const {
    if (Frames.empty()) return nullptr;
    int32_t frame = Clock.Integer();
    if (frame < 0) frame = 0;
    if (frame >= static_cast<int32_t>(Frames.size())) frame = static_cast<int32_t>(Frames.size()) - 1;
    return Frames[static_cast<size_t>(frame)].get();
}

// A frame that fails to load discards those read so far and leaves ScratchScreens[0] as it was,
// since the first frame is copied there after the loop.
std::unique_ptr<CBgAnimation> LoadBgAnimation(int32_t number) {
    if (number < 0 || number >= BGANI_ROWS) {
        DebugPrintf("\tLoadBgAnimation() : animation %d has no row.\n", number);
        return nullptr;
    }
    const BgAnimationRow& row = BGANI_TABLE[number];
    auto animation = std::make_unique<CBgAnimation>();
    animation->FrameCount = static_cast<int32_t>(row.Frames);
    animation->TotalMs = static_cast<int32_t>(row.Frames * row.MsPerFrame);
    animation->Clock.Start(animation->TotalMs, 0, animation->FrameCount);
    for (uint32_t f = 0; f < row.Frames; ++f) {
        const uint32_t position = row.FirstPosition + f;
        char path[64];
        std::snprintf(path, sizeof path, ".\\HD\\BGAni%02u.aif", position / ENTRIES_PER_ARCHIVE);
        auto frame = std::make_unique<CDDS7>();
        if (!mcrLoadMask(path, static_cast<int32_t>(position % ENTRIES_PER_ARCHIVE), *frame, 1, 1)) return nullptr;
        animation->Frames.push_back(std::move(frame));
    }
    if (CDDS7* first = animation->Current()) first->Draw(ScratchScreens[0], 0, 0, nullptr);
    return animation;
}

int StartBgAnimation(int32_t number) {
    SceneRoutine = DispatchScriptCommand;
    // Loaded before the running animation is touched, so a failure leaves that one in place.
    std::unique_ptr<CBgAnimation> animation = LoadBgAnimation(number);
    if (!animation) return 0;
    // An animation that still runs is released before the new one takes
    // its place.
    if (DrawTask.Exit == ReleaseBgAnimation) {
        // Exit is tested, not Routine, because LoadBackground changes the routine but leaves Exit
        // and Object alone.
        ReleaseBgAnimation(&DrawTask);
    }
    DrawTask.Object = animation.release();
    DrawTask.Exit = ReleaseBgAnimation;
    DrawTask.Routine = BgAnimationFrame;
    DrawTask.Next = nullptr;
    return 1;
}

// The clock stands still while the screen is covered, so the animation goes on from the frame it
// had reached.
int32_t BgAnimationFrame(CTask* task) {
    auto* animation = static_cast<CBgAnimation*>(task->Object);
    if (ScreenCovered) {
        ScreenSurface.Cls(CoverColour, nullptr);
        return 1;
    }
    if (!animation || task->Exit != ReleaseBgAnimation) return 1;
    animation->Clock.Advance(FrameClock.RawMs);
    // The new loop starts from 0; time that ran past the end of the old one is not carried over.
    if (!animation->Clock.Running()) animation->Clock.Start(animation->TotalMs, 0, animation->FrameCount);
    if (CDDS7* frame = animation->Current()) frame->Draw(ScreenSurface, 0, 0, nullptr);
    return 1;
}

void StopBgAnimation() {
    if (DrawTask.Routine != BgAnimationFrame) return;
    // The copy has to be made before the exit routine below frees the frames; DrawBackground then
    // shows it.
    if (CBgAnimation* animation = RunningAnimation(); animation && DrawTask.Exit == ReleaseBgAnimation)
        if (CDDS7* frame = animation->Current()) frame->Draw(ScratchScreens[0], 0, 0, nullptr);
    if (DrawTask.Exit) {
        ExitRoutine exit = DrawTask.Exit;
        exit(&DrawTask);
        DrawTask.Exit = nullptr;
    }
    DrawTask.Routine = DrawBackground;
    DrawTask.Next = nullptr;
}

void ReleaseBgAnimation(CTask* task) {
    delete static_cast<CBgAnimation*>(task->Object);
    task->Object = nullptr;
    task->Exit = nullptr;
}

void StopBgm() {
    StageState.RequestedBgm = 0;
    CurrentBgmNumber = 0;
    if (BgmStream.ThreadRunning()) BgmStream.Stop();
    BgmStream.WaitThread();
}

void SetBgm(int32_t number, uint32_t loop) {
    if (number <= 0) {
        StopBgm();
        return;
    }
    PlayBGM(number, VOLUME_OFF, loop);
    BgmTask.Routine = ApplyBgmVolume;
    BgmTask.Next = nullptr;
}

// Runs once, as it clears its own routine. The volume is read here, so a setting changed since
// SetBgm counts.
int32_t ApplyBgmVolume(CTask* task) {
    BgmStream.SetVolume(SystemData.BgmVolume);
    task->Routine = nullptr;
    task->Next = nullptr;
    return 1;
}
