// The screens' tests run the whole program over the headless backend on
// the demo data set: start-up, then frames on the virtual clock, with the
// mouse moved and clicked between frames.
#pragma once

#include "support/harness.h"

#include "shell/tasks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ScreensTest : public HeadlessTest {
protected:
    void SetUp() override;

    // Start-up up to the first frame.
    void Start();
    // A fresh machine for a further run in the same test (same folder).
    void Restart();
    // One turn of the loop; false once the program has ended.
    bool Frame();
    // Frames until `done` holds after one (or the program ends, or `limit`
    // frames ran): the number of frames run, -1 when `done` never held.
    int RunUntil(const std::function<bool()>& done, int limit = 2000);
    int RunUntilRoutine(TaskRoutine routine, int limit = 2000);
    void MoveMouse(int x, int y);
    // The button down for one frame at (x, y), then up for one frame.
    void Click(int x, int y);
    // From start-up through the logo and the link page to the title menu.
    void ReachTitle();
    // Once the new game's opening plays, a click skips it.
    void PassOpening();
    // A new game from the title, past the opening, to the story's first
    // page, complete and waiting, the mouse resting above the text window.
    void ReachFirstPage();
    void RightClick(int x, int y);
    // A key down for one frame, then up for one frame.
    void PressKey(uint8_t code);

    // The menu sounds played so far, one word each ("cursor", "decide",
    // "refuse"), in the order of the frames that played them.
    std::vector<std::string> Sounds();
    void ForgetSounds();

    // 0x00RRGGBB of a pixel of the last presented frame (32-bit desktop).
    uint32_t PresentedPixel(int x, int y);

private:
    void RecordSounds();
    uint32_t lastNext_[3] = {};
    std::vector<std::string> sounds_;
};
