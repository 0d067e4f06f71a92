// The system popup menu: save, load, settings, hiding the text window, the
// screen mode, the message fade and the way back to the title. The program
// draws it itself, as a desktop popup menu, over a still copy of the screen
// at the window's corner; it takes the mouse (pointing, a click on an item,
// a click elsewhere dismisses) and the keyboard (arrows, Enter, Escape and
// the underlined access letters). While it shows, the screen below stands
// still: the menu holds the scene slot, draws in DrawTask and empties
// WindowTask, and gives everything back the frame it closes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/mask.h"
#include "graphics/surface.h"
#include "shell/input.h"
#include "shell/tasks.h"

// Commands of the menu resource.
enum : int32_t {
    COMMAND_SETTINGS = 40001,
    COMMAND_CANCEL = 40002,
    COMMAND_BGM = 40003,
    COMMAND_SE = 40004,
    COMMAND_VOICE = 40005,
    COMMAND_MESSAGE_FADE = 40006,
    COMMAND_LOAD = 40007,
    COMMAND_SAVE = 40008,
    COMMAND_TITLE = 40009,
    COMMAND_HIDE_MESSAGE = 40010,
    COMMAND_SCREEN_SWITCH = 40011,
};

struct PopupMenuItem {
    int32_t Command = 0;  // 0: a separator
    std::string Label;    // Shift-JIS; "&" stands before the access letter
    bool Grey = false;
    bool Checked = false;
};

// The system menu as the resource holds it, sound items included.
std::vector<PopupMenuItem> SystemMenuResource();
// The menu as it is offered now: the screen switch grey under forced full
// screen, save and load grey during a scene replay whose last item leads
// back to the replay selection, the three sound items and their separator
// gone, the message fade checked while it is on.
std::vector<PopupMenuItem> PrepareSystemMenu();

// Where the menu lies: its frame and one rectangle per item (right and
// bottom exclusive), from its top-left corner.
constexpr int POPUP_MENU_X = 8;
constexpr int POPUP_MENU_Y = 8;
constexpr int POPUP_ITEM_HEIGHT = 19;
constexpr int POPUP_SEPARATOR_HEIGHT = 9;
struct PopupLayout {
    plat::Rect Frame{};
    std::vector<plat::Rect> Rows;
};

// Runs in the frame the menu closes, with every slot given back and the
// screen as it was: the command chosen, or 0 when the menu was dismissed.
using PopupChoiceRoutine = int32_t (*)(CTask* task, int32_t command);

struct CPopupMenu {
    CDDS7 Snapshot;  // what the screen showed when the menu opened
    std::vector<PopupMenuItem> Items;
    std::vector<CAlphaMask> Labels;  // each label without its "&"
    std::vector<plat::Rect> Underlines;  // under each access letter, in the label's cell
    PopupLayout Layout;
    int32_t Selected = -1;  // the highlighted item, -1 none
    int32_t LastMouseX = -1, LastMouseY = -1;
    PopupChoiceRoutine Chosen = nullptr;
    // What the menu took over, given back when it closes.
    void* SceneObject = nullptr;
    ExitRoutine SceneExit = nullptr;
    TaskRoutine DrawRoutine = nullptr;
    TaskRoutine DrawNext = nullptr;
    void* DrawObject = nullptr;
    ExitRoutine DrawExit = nullptr;
    TaskRoutine WindowRoutine = nullptr;
    TaskRoutine WindowNext = nullptr;
};

// The item under a point, -1 for none (separators are items too).
int HitTestPopup(const PopupLayout& layout, int32_t x, int32_t y);

// Opens the menu over what shows in the task's slot; `chosen` runs when it
// closes. 1 (a menu that cannot be made counts as dismissed at once).
int32_t OpenPopupMenu(CTask* task, std::vector<PopupMenuItem> items, PopupChoiceRoutine chosen);
// The menu while it shows, once a frame; and its drawing.
int32_t RunPopupMenu(CTask* task);
int32_t DrawPopupMenu(CTask* task);
// The slot's exit while the menu is open (the shut-down): the menu goes and
// what it held runs its own exits.
void ExitPopupMenu(CTask* task);
// The open menu, or null.
CPopupMenu* OpenMenu();

// The right click's routine in the text window and the town menu: the
// system menu, then back to PopupReturnRoutine.
int32_t SystemMenuTask(CTask* task);
int32_t SystemMenuCommand(CTask* task, int32_t command);
