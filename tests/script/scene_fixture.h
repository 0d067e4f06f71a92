// Story scenes run through the real frame loop: the program started on
// builder-made data (resident images, backgrounds, faces, bust-ups), a script
// assembled into the interpreter's slot, frames of 16 ms, and the presented
// frames probed.
#pragma once

#include "app/frame.h"
#include "builders/archive_builder.h"
#include "builders/soundpack_builder.h"
#include "graphics/drawsurfaces.h"
#include "graphics/transition.h"
#include "platform/headless/headless_audio.h"
#include "script/backlog.h"
#include "script/background.h"
#include "script/commands.h"
#include "script/commands_scene.h"
#include "script/message.h"
#include "script_fixture.h"
#include "shell/input.h"
#include "shell/sjis.h"
#include "app/startup.h"
#include "shell/systemdata.h"
#include "shell/window.h"
#include "sound/players.h"
#include "support/surface_pixel.h"

#include <algorithm>
#include <string>
#include <vector>

// Colours of the test pictures (0xRRGGBBAA).
constexpr uint32_t BG_1000 = 0x202040FF;
constexpr uint32_t BG_1001 = 0x406020FF;
constexpr uint32_t FACE_COLOUR = 0x30A0A0FF;
constexpr uint32_t BUSTUP_COLOUR = 0xA03030FF;
// Background 1002 is larger than the screen; 1003 has no picture.
constexpr int OVERSIZE_W = 700, OVERSIZE_H = 500;

class SceneTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        WriteBackgrounds();
        WritePictures();
        ASSERT_EQ(StartUp(), 1);
        AppActive = 1;
        UpdateKeyboardAcquire();
        VoiceEnabled = 1;
        ScreenCovered = 0;
        SceneTask.Routine = nullptr;
        SceneTask.Next = nullptr;
        SceneRoutine = DispatchScriptCommand;
        ScriptMode = SCRIPT_MODE_RUN;
        RunFrame();  // settles the frame clock
    }
    void TearDown() override {
        for (uint8_t key : {DIK_LCONTROL, DIK_RCONTROL}) headless::SetKey(key, false);
        if (MainWindowAlive()) CloseMainWindow();
        ScriptTest::TearDown();
    }

    static void WriteBackgrounds() {
        using namespace builders;
        // Backgrounds 1 to 37 and 50 fill entries 0 to 37; 1000 is entry 38.
        ArchiveBuilder first;
        for (int i = 0; i < 38; ++i) first.Add(RawEntry(Picture(4, 4, 0x101010FF)));
        first.Add(PngEntry(Picture(640, 480, BG_1000), {PngColour::Rgb}));
        first.Add(PngEntry(Picture(640, 480, BG_1001), {PngColour::Rgb}));
        first.Add(PngEntry(PatternPicture(OVERSIZE_W, OVERSIZE_H), {PngColour::Rgb}));
        ASSERT_TRUE(first.Write(".\\HD\\Backgrd00.aif"));
        // 1162 is position 200: archive 3, entry 8.
        ArchiveBuilder fourth;
        for (int i = 0; i < 9; ++i) fourth.Add(RawEntry(Picture(4, 4, 0x303030FF)));
        ASSERT_TRUE(fourth.Write(".\\HD\\Backgrd03.aif"));
    }

    static void WritePictures() {
        using namespace builders;
        // Face set 2 pictures 1 to 4 are face keys 201 to 204: entries 5 to 8.
        ArchiveBuilder faces;
        for (int i = 0; i < 5; ++i) faces.Add(RawEntry(Picture(4, 4, 0x000000FF)));
        for (int i = 0; i < 4; ++i) faces.Add(PngEntry(Picture(235, 235, FACE_COLOUR)));
        ASSERT_TRUE(faces.Write(".\\HD\\Face00.aif"));
        // Bust-up set 2 pictures 1 to 4: entries 0 to 3, each opaque.
        ArchiveBuilder bustups;
        for (int i = 0; i < 4; ++i) bustups.Add(PngEntry(Picture(200, 300, BUSTUP_COLOUR - (uint32_t(i) << 8))));
        ASSERT_TRUE(bustups.Write(".\\HD\\BUstup00.aif"));
    }

    // Loads the script into the scene slot; it starts with the next frame.
    void Play(const std::string& source) {
        Load(source);
        SceneTask.Routine = DispatchScriptCommand;
        SceneTask.Next = nullptr;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) RunFrame();
    }
    // Runs frames until `done` holds; false after `limit` frames.
    template <class Done>
    static bool RunUntil(Done done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            RunFrame();
        }
        return done();
    }
    // A press for one frame; a button still down from the frame before is
    // let go for a frame first, so that every click is a fresh one.
    static void Click(int x, int y, bool right = false) {
        if (MouseLeft || MouseRight) RunFrame();
        MouseX = x;
        MouseY = y;
        headless::SetMouseButtons(right ? plat::MOUSE_RIGHT : plat::MOUSE_LEFT);
        RunFrame();
        headless::SetMouseButtons(0);
    }
    static void HoldCtrl(bool down) { headless::SetKey(DIK_LCONTROL, down); }

    // The code offsets of each command's operands: a page's read-flag position.
    static std::vector<uint32_t> OperandOffsets(const std::string& source) {
        script_asm::Script s = script_asm::AssembleOrThrow(source);
        std::vector<uint32_t> offsets;
        for (size_t pos = 0; pos + 2 <= s.Code.size();) {
            const uint16_t code = static_cast<uint16_t>(s.Code[pos] | s.Code[pos + 1] << 8);
            const ScriptCommand* command = FindScriptCommand(code);
            if (!command) break;
            offsets.push_back(static_cast<uint32_t>(pos + 2));
            pos += 2 + MeasureOperands(*command, s.Code, pos + 2).Size;
        }
        return offsets;
    }
    static bool IsRead(uint32_t position) {
        ReadFlags.Select(-1, position);
        return ReadFlags.IsRead() != 0;
    }

    // A 20-pixel text cell of the bottom window's first line (without a name
    // plate) in the last presented frame: how much brighter than in the
    // baseline frame its brightest pixel got, and whether text shows there
    // at full opacity (white glyph cores).
    void TakeBaseline() { baseline_ = headless::LastFrame(); }
    int CellLift(int cell) const {
        int lift = 0;
        ForCell(cell, [&](const uint8_t* now, const uint8_t* before) {
            lift = std::max(lift, Brightness(now) - Brightness(before));
        });
        return lift;
    }
    bool CellFull(int cell) const {
        bool white = false;
        ForCell(cell, [&](const uint8_t* now, const uint8_t*) {
            white = white || (now[0] == 255 && now[1] == 255 && now[2] == 255);
        });
        return white;
    }
    template <class Visit>
    void ForCell(int cell, Visit visit) const {
        const headless::Frame& frame = headless::LastFrame();
        const int x0 = 10 + 20 * cell, y0 = 341;
        for (int y = y0; y < y0 + 22; ++y)
            for (int x = x0; x < x0 + 20; ++x) {
                const size_t at = size_t(y) * size_t(frame.pitch) + size_t(x) * 4;
                visit(&frame.pixels[at], &baseline_.pixels[at]);
            }
    }
    static int Brightness(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }
    // Channels within `tolerance` of each other (alpha blends round).
    static bool Near(uint32_t a, uint32_t b, int tolerance = 4) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
            if (d > tolerance || d < -tolerance) return false;
        }
        return true;
    }
    static uint32_t FramePixel(int x, int y) {
        const headless::Frame& frame = headless::LastFrame();
        const uint8_t* p = &frame.pixels[size_t(y) * size_t(frame.pitch) + size_t(x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    static constexpr uint32_t Rgb(uint32_t rgba) { return rgba >> 8; }

    headless::Frame baseline_;
};
