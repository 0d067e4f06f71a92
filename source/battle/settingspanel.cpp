/*
 * Turns pointer positions over the settings panel into stored settings, and draws the panel from
 * those same settings. A hit test yields a control number; sliders go through the x conversions,
 * option buttons write fixed values. Neither path draws anything, so a change shows at the next
 * DrawSettingsPanel, which works the knob positions out afresh.
 */
#include "battle/settingspanel.h"

#include "game/saveheader.h"
#include "graphics/drawsurfaces.h"
#include "graphics/resident.h"
#include "shell/systemdata.h"
#include "sound/players.h"

// The overlay's own list once had the normal-scroll and system-memory buttons
// end at x 435 and 439 and the difficulty slider at (433, 202); the option
// cells end at 435 and the knobs are 15 rows high, so one table with the
// symmetric edges serves both windows.
const HitRect SETTINGS_CONTROLS[SETTING_CONTROL_COUNT] = {
    {305, 205, 432, 219},  // music volume
    {305, 224, 432, 238},  // sound-effect volume
    {289, 241, 352, 258},  // map scroll fast
    {373, 241, 436, 258},  // map scroll normal
    {289, 260, 352, 277},  // drawing surface in video memory
    {373, 260, 436, 277},  // drawing surface in system memory
    {305, 187, 432, 201},  // difficulty
};

namespace {

constexpr int SLIDER_LEFT = 305;
constexpr int SLIDER_SPAN = 127;
// Six columns left of SLIDER_LEFT, so the middle column of a 13-wide knob sits on the value:
// offset 127 puts the knob at 426 and its middle at 432.
constexpr int KNOB_LEFT = 299;
constexpr int32_t VOLUME_RANGE = 4000;
constexpr int32_t DIFFICULTY_MIN = 10;
constexpr int32_t DIFFICULTY_SPAN = 90;

// Cells in EnviSheet exclude their right and bottom edges, unlike the inclusive hit rectangles:
// Put takes FAST_ON as 63 by 17.
constexpr plat::Rect PANEL_CELL{1, 0, 268, 123};
constexpr int PANEL_X = 187, PANEL_Y = 169;
constexpr plat::Rect MUSIC_KNOB{211, 123, 224, 138};  // also the difficulty knob
constexpr plat::Rect SE_KNOB{224, 123, 237, 138};
constexpr plat::Rect FAST_ON{85, 123, 148, 140}, FAST_OFF{85, 140, 148, 157};
constexpr plat::Rect VIDEO_ON{148, 123, 211, 140}, VIDEO_OFF{148, 140, 211, 157};

void Put(const plat::Rect& cell, int x, int y, bool keyed) {
    MemSurface* screen = ScreenSurface.Surface;
    if (screen == nullptr || EnviSheet.Surface == nullptr) return;
    const plat::Rect at{x, y, x + (cell.right - cell.left), y + (cell.bottom - cell.top)};
    const uint32_t flags = keyed && EnviSheet.Keyed ? BLIT_WAIT | BLIT_KEY_SOURCE : uint32_t{BLIT_WAIT};
    screen->Blt(&at, EnviSheet.Surface, &cell, flags);
}

void SetDrawingSurface(uint32_t setting) {
    DrawingSurfaceSetting = setting;
    ApplyDrawingSurfaceSetting();
}

}  // namespace

int HitTestSettings(int x, int y) { return HitTestRects(SETTINGS_CONTROLS, SETTING_CONTROL_COUNT, x, y); }

bool IsSettingsSlider(int control) {
    return control == SETTING_MUSIC || control == SETTING_SE || control == SETTING_DIFFICULTY;
}

// Expects x no further right than 432, since only the low end is bounded. x 368 gives 4000 * 63 /
// 127 = 1984, less 4000 is -2016; x 305 or less gives VOLUME_OFF.
int32_t SliderToVolume(int x) {
    const int32_t volume = VOLUME_RANGE * (x - SLIDER_LEFT) / SLIDER_SPAN - VOLUME_RANGE;
    return volume <= -VOLUME_RANGE ? VOLUME_OFF : volume;
}

int32_t VolumeToSlider(int32_t volume) {
    // VOLUME_OFF lies far below the slider's range and would otherwise put the knob left of the
    // panel's slider.
    if (volume < -(VOLUME_RANGE - 1)) return 0;
    // Both conversions round down, so a knob can rest one pixel left of the pointer: -2016 from x
    // 368 comes back as 62, not 63.
    return (volume + VOLUME_RANGE) * SLIDER_SPAN / VOLUME_RANGE;
}

int32_t SliderToDifficulty(int x) { return DIFFICULTY_SPAN * (x - SLIDER_LEFT) / SLIDER_SPAN + DIFFICULTY_MIN; }

void DragSettingsSlider(int control, int x) {
    switch (control) {
        case SETTING_MUSIC:
            SystemData.BgmVolume = SliderToVolume(x);
            BgmStream.SetVolume(SystemData.BgmVolume);
            break;
        case SETTING_SE: SystemData.SeVolume = SliderToVolume(x); break;
        case SETTING_DIFFICULTY: SystemData.Difficulty = SliderToDifficulty(x); break;
        default: break;
    }
}

void ClickSettingsOption(int control) {
    switch (control) {
        case SETTING_FAST_SCROLL:
            // The flag picks the cell the panel draws, while UpdateScene copies the speed to the
            // map every frame, so the two must change together.
            FastMapScroll = 1;
            SaveHeader.MapScrollSpeed = FAST_MAP_SCROLL_SPEED;
            break;
        case SETTING_NORMAL_SCROLL:
            FastMapScroll = 0;
            SaveHeader.MapScrollSpeed = NORMAL_MAP_SCROLL_SPEED;
            break;
        case SETTING_VIDEO_MEMORY: SetDrawingSurface(1); break;
        case SETTING_SYSTEM_MEMORY: SetDrawingSurface(0); break;
        default: break;
    }
}

void DrawSettingsPanel() {
    Put(PANEL_CELL, PANEL_X, PANEL_Y, true);
    // Inverse of SliderToDifficulty: difficulty 54 gives 44 * 127 / 90 = 62, so the knob's left
    // edge is at 361.
    const int difficultyKnob = KNOB_LEFT + (SystemData.Difficulty - DIFFICULTY_MIN) * SLIDER_SPAN / DIFFICULTY_SPAN;
    Put(MUSIC_KNOB, difficultyKnob, SETTINGS_CONTROLS[SETTING_DIFFICULTY].top, true);
    Put(MUSIC_KNOB, KNOB_LEFT + VolumeToSlider(SystemData.BgmVolume), SETTINGS_CONTROLS[SETTING_MUSIC].top, true);
    Put(SE_KNOB, KNOB_LEFT + VolumeToSlider(SystemData.SeVolume), SETTINGS_CONTROLS[SETTING_SE].top, true);
    if (FastMapScroll) Put(FAST_ON, SETTINGS_CONTROLS[SETTING_FAST_SCROLL].left, SETTINGS_CONTROLS[SETTING_FAST_SCROLL].top, false);
    else Put(FAST_OFF, SETTINGS_CONTROLS[SETTING_NORMAL_SCROLL].left, SETTINGS_CONTROLS[SETTING_NORMAL_SCROLL].top, false);
    if (DrawingSurfaceSetting)
        Put(VIDEO_ON, SETTINGS_CONTROLS[SETTING_VIDEO_MEMORY].left, SETTINGS_CONTROLS[SETTING_VIDEO_MEMORY].top, false);
    else
        Put(VIDEO_OFF, SETTINGS_CONTROLS[SETTING_SYSTEM_MEMORY].left, SETTINGS_CONTROLS[SETTING_SYSTEM_MEMORY].top,
            false);
}
