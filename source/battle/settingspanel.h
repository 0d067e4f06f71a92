// The settings panel: seven controls over one picture of EnviSheet, shared by
// the battle's settings window and the settings overlay of the text window.
// Both windows hit-test the same rectangles, draw the same knobs and cells
// and change the settings through the same calls.
#pragma once

#include <cstdint>

#include "shell/input.h"

enum SettingsControl : int {
    SETTING_MUSIC = 0,
    SETTING_SE = 1,
    SETTING_FAST_SCROLL = 2,
    SETTING_NORMAL_SCROLL = 3,
    SETTING_VIDEO_MEMORY = 4,
    SETTING_SYSTEM_MEMORY = 5,
    SETTING_DIFFICULTY = 6,
    SETTING_CONTROL_COUNT = 7,
};

// Screen rectangles, edges inclusive, by SettingsControl. One table for both
// windows: each button spans the 64 columns from its left edge (the width of
// its option cell plus one), each slider the rows of its knob.
extern const HitRect SETTINGS_CONTROLS[SETTING_CONTROL_COUNT];

// The control under the point, or -1.
int HitTestSettings(int x, int y);
bool IsSettingsSlider(int control);

// Slider x to a volume in hundredths of a decibel: -10000 (off) at the left
// edge, -3969 to 0 elsewhere, 0 at x 432.
int32_t SliderToVolume(int x);
// Volume to the knob's offset from the slider's left end (0 to 127).
int32_t VolumeToSlider(int32_t volume);
// Slider x to the difficulty scale, 10 at the left edge to 100 at x 432.
int32_t SliderToDifficulty(int x);

// A held button over a slider: the setting follows the pointer's x. The
// music volume reaches the playing music at once.
void DragSettingsSlider(int control, int x);
// A click on one of the four option buttons.
void ClickSettingsOption(int control);

// The panel at (187, 169), the three knobs and the two option cells, as the
// settings stand now.
void DrawSettingsPanel();
