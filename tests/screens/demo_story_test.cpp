// The demo data set's story as a new player first sees it: the text window
// over the first background.
#include "screens/screens_fixture.h"

#include "graphics/drawsurfaces.h"
#include "screens/title.h"
#include "script/message.h"

#include <array>
#include <utility>

namespace {

using DemoStoryTest = ScreensTest;

uint32_t BackgroundPixel(int x, int y) {
    uint8_t* bits = nullptr;
    int pitch = 0;
    if (!ScratchScreens[0].Lock(&bits, &pitch, nullptr)) return 0xDEADBEEF;
    const uint8_t* p = bits + size_t(y) * size_t(pitch) + size_t(x) * 4;
    const uint32_t v = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    ScratchScreens[0].Unlock();
    return v;
}

class DemoTextWindowTest : public DemoStoryTest {
protected:
    // Button k's 93 by 12 cell on the screen, pixel by pixel.
    std::array<uint32_t, 93 * 12> ButtonCell(int k) {
        std::array<uint32_t, 93 * 12> cell{};
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 93; ++x) cell[size_t(y * 93 + x)] = PresentedPixel(10 + 95 * k + x, 467 + y);
        return cell;
    }
};

TEST_F(DemoTextWindowTest, ThePageSitsOnABluePanelOverTheWholeWindowArea) {
    ReachFirstPage();
    // Points of the window's area that neither the text, the name plate nor
    // the face cover: the scene shows through a blue panel there.
    for (auto [x, y] : {std::pair{12, 452}, {300, 450}, {380, 335}, {200, 428}, {390, 460}, {600, 322}}) {
        const uint32_t shown = PresentedPixel(x, y), scene = BackgroundPixel(x, y);
        EXPECT_NE(shown, scene) << "(" << x << ", " << y << ") shows the bare background";
        EXPECT_GT(shown & 0xFF, shown >> 16) << "(" << x << ", " << y << ") blue over red";
    }
}

TEST_F(DemoTextWindowTest, TheButtonsAreLabelledAndLightUnderTheMouse) {
    ReachFirstPage();
    const auto normal = std::array{ButtonCell(0), ButtonCell(1), ButtonCell(2)};
    for (int k = 0; k < 3; ++k) {
        int light = 0;
        for (uint32_t p : normal[size_t(k)]) light += ((p >> 16) > 0xC0 && ((p >> 8) & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0);
        EXPECT_GT(light, 10) << "button " << k << " has a light label";
        EXPECT_NE(normal[size_t(k)], normal[size_t((k + 1) % 3)]) << "buttons " << k << " and " << (k + 1) % 3;
    }
    for (int k = 0; k < 3; ++k) {
        MoveMouse(10 + 95 * k + 46, 473);
        Frame();
        EXPECT_NE(ButtonCell(k), normal[size_t(k)]) << "button " << k << " hovered";
    }
}

}  // namespace
