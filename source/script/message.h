// The text window: one page of story text at a time in a frame at the top or
// the bottom of the screen, with an optional face, name plate and bust-up,
// up to four lines revealed character by character (100 ms a character, each
// fading in over 400 ms), the auto, skip and history buttons, or instead a
// list of choices. The window object lives in WindowTask, which draws it;
// the page's input and timing run as SceneTask routines, and a page ends by
// putting SceneRoutine back so that the script goes on.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/alphasurface.h"
#include "graphics/glyphfont.h"
#include "graphics/mask.h"
#include "graphics/timedlerp.h"
#include "game/messageflags.h"
#include "shell/tasks.h"

constexpr int MESSAGE_LINES = 4;
constexpr int MESSAGE_LINE_BYTES = 1024;
constexpr uint8_t NO_PICTURE_SET = 255;

// MessageFlags bits.
enum : uint32_t { MESSAGE_AUTO = 1, MESSAGE_SKIP = 2, MESSAGE_HISTORY = 4 };

// The opacity of one character: 0 to 255 over 400 ms.
struct MessageCharFade : CTimedLerp {
    void Begin() { Start(400, 0, 255); }
};

struct CMessageWindow {
    int32_t Style = 0;  // 1 top, any other positive value bottom; negative while hidden
    uint32_t ButtonsShown = 0;
    CAlphaDDS7 Face, Bustup, Picture;
    uint32_t FaceShown = 0;
    uint8_t FaceSet = NO_PICTURE_SET, FaceNumber = NO_PICTURE_SET;
    uint32_t BustupShown = 0;
    uint8_t BustupSet = NO_PICTURE_SET, BustupNumber = NO_PICTURE_SET;
    int32_t LineCount = 0;
    int32_t CharsPerLine[MESSAGE_LINES] = {};
    CTimedLerp Reveal;
    std::vector<MessageCharFade> Fades[MESSAGE_LINES];
    CAlphaMask LineMasks[MESSAGE_LINES];
    CAlphaMask NameMask;
    uint32_t Choice = 0;
    int32_t Hovered = -1;
    CAlphaMask HoverBar;

    CMessageWindow() = default;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    bool Bottom() const { return Style != 1 && Style != -1; }
    int32_t TotalChars() const;
};

// Filled by SplitMessageText.
extern char MessageLines[MESSAGE_LINES][MESSAGE_LINE_BYTES];

// Splits a page at its "#" and "^" line ends into MessageLines and returns
// the number of line ends (at most four lines are kept). Double-byte
// characters are copied whole; a lead byte without its trail byte is
// dropped; text after the last line end is copied but not counted.
int SplitMessageText(const char* text);

// Prepares a page and installs the window in WindowTask. -1 when the window
// or a picture cannot be made, 0 no picture change, 1 a bust-up was added,
// 2 a bust-up was changed or removed. Without a name override the page goes
// into the history. `voiceId` becomes 0 when the page is not to be heard
// (Ctrl, or skip mode on a page already read).
int OpenMessage(int32_t& voiceId, int32_t style, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                uint8_t bustupNumber, const char* text, const char* nameOverride);
int OpenChoice(uint8_t unused, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet, uint8_t bustupNumber,
               const char* text);
int PrepareMessageWindow(CMessageWindow*& window, uint8_t faceSet, uint8_t faceNumber, uint8_t bustupSet,
                         uint8_t bustupNumber, const char* text, const char* nameOverride);

// The window WindowTask holds, or null.
CMessageWindow* MessageWindow();

// Hide (show 0) or show (1) the window. Hiding with a record saves its
// routine in Next and puts HiddenWindowRoutine in its place.
void ShowMessageWindow(CTask* task, int show, uint32_t bustupFlag);
int32_t HiddenWindowRoutine(CTask* task);
void CloseMessageWindow();
void ReleaseMessageWindow(CTask* task);
int ShowMessagePicture(int32_t n);
void ReleaseMessagePicture();
// For pages outside the script (the shops' greetings): 1 once nothing fades.
int UpdateMessageAnimations();

// The page routines of SceneTask.
int32_t PlayVoiceTask(CTask* task);
int32_t MessageRoutine(CTask* task);
int32_t MessageWaitRoutine(CTask* task);
int32_t ChoiceRoutine(CTask* task);
int HitChoiceRow(int32_t count);
// WindowTask's routine.
int32_t DrawMessageWindow(CTask* task);

// Measures `text` in `font`, makes the mask at its size and renders it; an
// empty text leaves the mask freed. 1/0.
int RenderTextMask(CGlyphFont& font, const char* text, CAlphaMask& mask);

// Content tables: the face and bust-up pictures of each set (a, b of the
// numbered loaders, by set and number - 1) and the window pictures' GMB
// picture numbers. False when the set or number has no row.
bool FaceSetEntry(uint8_t set, uint8_t number, uint16_t& a, uint16_t& b);
bool BustupSetEntry(uint8_t set, uint8_t number, uint16_t& a, uint16_t& b);
bool WindowPictureEntry(int32_t n, int32_t& gmbNumber);

// Layout of the bottom window that tests and the choice hit test share.
constexpr int CHOICE_ORIGIN_X = 10;
constexpr int CHOICE_ORIGIN_Y = 341;
constexpr int CHOICE_ROW_STEP = 40;
constexpr int MESSAGE_CELL_WIDTH = 20;
constexpr int MESSAGE_LINE_STEP = 22;
constexpr int32_t AUTO_ADVANCE_MS = 1500;
