// The command interface over the small battle of the rules' tests: a 32-bit
// screen, the interface's sheets loaded from archives whose every pixel
// names its own place in the picture (so a screen pixel tells which part of
// which sheet was drawn there), and frames of scripted input.
#pragma once

#include <initializer_list>

#include "battle_fixture.h"

// The source pixel a screen pixel was copied from, or none.
struct SourcePixel {
    int x = -1, y = -1;
    bool operator==(const SourcePixel&) const = default;
};

class CommandTest : public BattleTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame as the scene runs it: this frame's input becomes the
    // previous frame's, the new input is taken, the interface updates (its
    // result becomes BattleRequest) and then draws onto a cleared screen.
    void Frame();
    // Input for the next frame; it stays until changed.
    void Point(int x, int y);
    void Left(bool down) { left_ = down; }
    void Right(bool down) { right_ = down; }
    void Key(uint8_t code, bool down);
    void ReleaseAll();
    // A fresh click, then the button up again, as two frames.
    void ClickAt(int x, int y);
    void RightClick();

    static SourcePixel SourceAt(int x, int y);
    // Whether the screen pixel comes from the given pixel of the sheet the
    // test reads it from (sheets are told apart by where they are drawn).
    static bool Shows(int x, int y, int sx, int sy) { return SourceAt(x, y) == SourcePixel{sx, sy}; }
    // How often sound effect n has been played (since ClearSounds).
    int Played(int n) const;
    void ClearSounds() { services.sounds.clear(); }

    uint32_t frameMs = 16;

private:
    int x_ = 320, y_ = 240;
    bool left_ = false, right_ = false;
    uint8_t keys_[256] = {};
};
