// Everything the game asks of the world, on one page. Game code includes this
// header and nothing of SDL; sdl/ and headless/ are the two implementations.
// Texts handed across this seam are Shift-JIS, as everywhere in the game.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace plat {

// ---------------------------------------------------------------- lifetime
bool Initialise();  // the backend itself; false when no device layer at all
void Shutdown();

// A second start hands over to the first: true when another instance of the
// program with this title runs for this user on the display this one opens
// (it has been asked to restore and raise its window); otherwise this process
// becomes the instance others find. Called after Initialise.
bool RaiseExistingInstance(const char* title);

// ---------------------------------------------------------------- desktop
// Bits per pixel of the desktop (4-byte pixels count as 32), or -1 when the
// display cannot be asked.
int DesktopDepth();
void ScreenSize(int& width, int& height);
struct Rect {
    int32_t left, top, right, bottom;
};
Rect WorkArea();  // the usable desktop area

// ---------------------------------------------------------------- window
bool RegisterWindowClass(const char* title);
// One window with a 640x480 client area; windowed at (x, y) or full screen.
bool CreateMainWindow(const char* title, bool windowed, int x, int y);
void DestroyMainWindow();
bool MainWindowExists();
// Changes the mode of the existing window; false when the new mode cannot be
// shown (the window stays as it was).
bool SetWindowMode(bool windowed, int x, int y);
void GetWindowPosition(int& x, int& y);  // top-left corner of the outer window
bool IsMinimised();
void Minimise();
void SetTextInput(bool on);  // the input method, on only while typing a name

// ---------------------------------------------------------------- events
enum class EventKind {
    Close,          // the user closed the window (it is to be destroyed)
    Activate,       // the window became active
    Deactivate,
    MouseMove,      // a, b = client x, y (0..639, 0..479 after any scaling)
    MouseWheel,     // a = wheel delta, 120 per notch, positive away from the user
    Command,        // a = command id (40011: Alt+Enter)
    Maximise,       // the maximise button
    Minimised,
    Restored,
    Moved,
    DisplayChange,  // a = new desktop depth
    WheelTimer,     // the 50 ms tick
};
struct Event {
    EventKind kind;
    int32_t a = 0;
    int32_t b = 0;
};
constexpr int32_t COMMAND_TOGGLE_SCREEN = 40011;

bool PollEvent(Event& event);  // takes one waiting event
void WaitEvent();              // blocks until an event may wait

// While text input is on (SetTextInput), the backend also keeps, apart from
// the events above, what a one-line text box needs: committed text, the
// input method's composition (empty when it ends), the Backspace and Enter
// keys and left clicks at client x, y. Texts are Shift-JIS. Turning text
// input off drops what was not taken.
enum class TextEventKind { Commit, Composition, Backspace, Enter, Click };
struct TextEvent {
    TextEventKind kind = TextEventKind::Commit;
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
};
bool PollTextEvent(TextEvent& event);

// ---------------------------------------------------------------- time
uint32_t Ticks();  // milliseconds, wraps at 32 bits
void SleepMs(uint32_t ms);
uint32_t UnixTimeSeconds();

// ---------------------------------------------------------------- input
// 256 key bytes by DirectInput key code, bit 7 = down. False while the window
// has no keyboard focus (the caller keeps its last state).
bool ReadKeyboard(uint8_t keys[256]);
// 0 on success; otherwise which of the four keyboard set-up steps failed (1-4).
int OpenKeyboard();
void CloseKeyboard();
enum : uint32_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2 };
uint32_t MouseButtons();

// ---------------------------------------------------------------- display
// The picture is 640x480 in one of the drawing surfaces' formats.
enum class PixelLayout { Rgb565, Rgb555, Bgr24, Bgrx32 };
bool OpenDisplay(bool windowed, PixelLayout layout);
void CloseDisplay();
bool DisplayOpen();
bool Present(const uint8_t* pixels, int pitch);
// True once when the backend lost the display's picture memory (the drawing
// surfaces must be repaired).
bool TakeSurfaceLoss();

// ---------------------------------------------------------------- dialogs
enum : uint32_t {
    BOX_OK = 0,
    BOX_YESNO = 4,
    BOX_STOP = 16,
    BOX_QUESTION = 32,
    BOX_EXCLAMATION = 48,
    BOX_INFORMATION = 64,
};
enum : int { ANSWER_OK = 1, ANSWER_YES = 6, ANSWER_NO = 7 };
int ShowMessageBox(const char* text, const char* caption, uint32_t type, bool owned);
void DebugOutput(const char* text);

// Text conversion at the edges (CP932 <-> UTF-8); bytes that do not convert
// become '?'.
std::string SjisToUtf8(std::string_view sjis);
std::string Utf8ToSjis(std::string_view utf8);
bool OpenWebPage(const char* address);  // only http and https addresses

// ---------------------------------------------------------------- files
// The folder of the running executable (the real file), ending in '/'.
std::string ProgramFolder();
bool SetCurrentFolder(const std::string& folder);
// Maps a game path (".\HD\Spr00.aif", "SaveData\x.bin") onto this system:
// '\' becomes '/', relative paths stay relative to the current folder, and
// each component that has no exact match is looked up case-insensitively.
std::string MapPath(const char* gamePath);
// Opens a game path through MapPath (a missing file to be written keeps the
// case given). Tests can make an open fail.
FILE* OpenFile(const char* gamePath, const char* mode);
bool FileExists(const char* gamePath);
bool RemoveFile(const char* gamePath);
bool RenameFile(const char* from, const char* to);
bool MakeFolder(const char* gamePath);
// Flush what was written down to the disk: an open file's data (buffered
// output first) and a folder's entries (a file renamed into it). False when
// the system reports a failure; tests can make either fail ("fsync" on the
// file's path, "fsyncdir" on the folder's).
bool SyncFile(FILE* file, const char* gamePath);
bool SyncFolder(const char* gamePath);

}  // namespace plat

// The two larger parts of the seam, each on a page of its own.
#include "platform/audio.h"   // the sound device and its mixer
#include "platform/glyphs.h"  // glyph outlines
