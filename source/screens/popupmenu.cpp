/*
 * Draws and runs a desktop-style popup menu inside the game's own picture, and carries out the
 * system menu's commands. OpenPopupMenu copies the screen, renders the labels, lays out the rows
 * from their widths and parks the scene's task slots in the one Menu object. RunPopupMenu then
 * reads mouse and keys while DrawPopupMenu repaints the menu over the copy. A choice or a
 * dismissal goes through Close, which gives the slots back before it calls the choice routine; a
 * shut-down goes through ExitPopupMenu instead.
 */
#include "screens/popupmenu.h"

#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelformat.h"
#include "graphics/pixelroutines.h"
#include "graphics/transition.h"
#include "save/saveloadscreen.h"
#include "screens/screen.h"
#include "screens/settingsoverlay.h"
#include "screens/title.h"
#include "script/message.h"
#include "script/scenarioexits.h"
#include "shell/sjis.h"
#include "shell/window.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t TITLE_FADE_MS = 1200;

// Menu 101's first popup.
struct ResourceItem {
    int32_t Command;
    const char* Label;  // UTF-8 here, Shift-JIS in the menu
};
// The order matters: SOUND_ITEM_POSITIONS counts into this table from 0, so an item added or moved
// above the sound items means changing those positions too.
constexpr ResourceItem SYSTEM_MENU[] = {
    {COMMAND_CANCEL, "キャンセル(&C)"},
    {0, ""},
    {COMMAND_SAVE, "セーブ(&S)..."},
    {COMMAND_LOAD, "ロード(&L)..."},
    {0, ""},
    {COMMAND_BGM, "ＢＧＭ(&1)"},
    {COMMAND_SE, "効果音(&2)"},
    {COMMAND_VOICE, "音声(&3)"},
    {0, ""},
    {COMMAND_SETTINGS, "環境設定(&E)"},
    {COMMAND_HIDE_MESSAGE, "メッセージを消す(&M)"},
    {COMMAND_SCREEN_SWITCH, "画面切り替え(&D)"},
    {0, ""},
    {COMMAND_MESSAGE_FADE, "メッセージをフェードさせる(&F)"},
    {0, ""},
    {COMMAND_TITLE, "タイトルに戻る(&T)"},
};
constexpr const char* REPLAY_TITLE_LABEL = "回想選択に戻る(&R)";
// The three sound items and the separator after them, removed from the end.
constexpr int SOUND_ITEM_POSITIONS[] = {8, 7, 6, 5};

// A desktop menu's colours, 0x00BBGGRR.
constexpr uint32_t FACE = 0xC8D0D4;
constexpr uint32_t LIGHT = 0xFFFFFF;
constexpr uint32_t SHADOW = 0x808080;
constexpr uint32_t DARK_SHADOW = 0x404040;
constexpr uint32_t TEXT = 0x000000;
constexpr uint32_t HIGHLIGHT = 0x6A240A;
constexpr uint32_t HIGHLIGHT_TEXT = 0xFFFFFF;

constexpr int FONT_HEIGHT = 12;
constexpr int BORDER = 3;
constexpr int CHECK_COLUMN = 18;  // the check mark's column before the labels
constexpr int RIGHT_MARGIN = 24;
constexpr int MIN_WIDTH = 100;

std::unique_ptr<CPopupMenu> Menu;

// Keys that choose an item by its access letter.
struct AccessKey {
    char Letter;
    uint8_t Code;
};
constexpr AccessKey ACCESS_KEYS[] = {
    {'C', 0x2E}, {'S', 0x1F}, {'L', 0x26}, {'E', 0x12}, {'M', 0x32}, {'D', 0x20}, {'F', 0x21},
    {'T', 0x14}, {'R', 0x13}, {'1', 0x02}, {'2', 0x03}, {'3', 0x04},
};

// The letter after the label's single "&" (upper case), or 0.
char AccessLetter(const std::string& label) {
    // Going byte by byte works in Shift-JIS, because the second byte of a character is 0x40 or
    // higher and cannot be mistaken for "&" (0x26). The bound i + 1 leaves a lone "&" at the end
    // without a letter.
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != '&') continue;
        if (label[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = label[i + 1];
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return 0;
}

// The label as shown ("&&" is one "&"), and where the access letter starts
// in it (npos for none).
std::string ShownLabel(const std::string& label, size_t* letterAt) {
    std::string shown;
    *letterAt = std::string::npos;
    for (size_t i = 0; i < label.size(); ++i) {
        // The marker is dropped and the character after it copied: "A(&S)" becomes "A(S)" with
        // letterAt 2. For "&&" the same step keeps one "&" and records nothing.
        if (label[i] == '&' && i + 1 < label.size()) {
            if (label[i + 1] != '&' && *letterAt == std::string::npos) *letterAt = shown.size();
            ++i;
        }
        shown += label[i];
    }
    return shown;
}

void Fill(const plat::Rect& r, uint32_t bgr) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    ScreenSurface.Cls(ConvertColour(bgr), &r);
}

void DrawMask(const CAlphaMask& mask, int x, int y, uint32_t bgr) {
    if (!mask.Bits || !MaskFillBlit) return;
    MaskFillBlit(&mask, 0, 0, static_cast<int>(mask.Width), static_cast<int>(mask.Height), &ScreenSurface, x, y, bgr,
                 255);
}

// A raised frame: light above and left, shadows below and right.
void RaisedFrame(const plat::Rect& f) {
    // Each fill leaves a one-pixel edge of the one before it visible on two sides. The two rings
    // this makes fit in BORDER, 3, with one pixel of face to spare before the rows.
    Fill(f, DARK_SHADOW);
    Fill({f.left, f.top, f.right - 1, f.bottom - 1}, FACE);
    Fill({f.left + 1, f.top + 1, f.right - 1, f.bottom - 1}, SHADOW);
    Fill({f.left + 1, f.top + 1, f.right - 2, f.bottom - 2}, LIGHT);
    Fill({f.left + 2, f.top + 2, f.right - 2, f.bottom - 2}, FACE);
}

// A tick in the check column, 7 by 7 pixels.
void CheckMark(int x, int y, uint32_t bgr) {
    static constexpr int RISE[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i) Fill({x + i, y + RISE[i], x + i + 1, y + RISE[i] + 3}, bgr);
}

// Grey items count as selectable, so the highlight can rest on them; Enabled is the test for
// choosing one. Both take the -1 of HitTestPopup and answer false.
bool Selectable(const CPopupMenu& m, int index) {
    return index >= 0 && index < static_cast<int>(m.Items.size()) && m.Items[index].Command != 0;
}

bool Enabled(const CPopupMenu& m, int index) { return Selectable(m, index) && !m.Items[index].Grey; }

PopupLayout LayOut(const std::vector<PopupMenuItem>& items, const std::vector<CAlphaMask>& labels) {
    int textWidth = 0;
    for (const CAlphaMask& mask : labels) textWidth = std::max(textWidth, static_cast<int>(mask.Width));
    // The fixed parts add up to 48 pixels (3 + 3 + 18 + 24), so labels up to 52 wide get the
    // minimum of 100 and a 120-pixel label gives 168.
    const int width = std::max(MIN_WIDTH, BORDER * 2 + CHECK_COLUMN + textWidth + RIGHT_MARGIN);
    PopupLayout layout;
    int y = POPUP_MENU_Y + BORDER;
    for (const PopupMenuItem& item : items) {
        const int h = item.Command ? POPUP_ITEM_HEIGHT : POPUP_SEPARATOR_HEIGHT;
        layout.Rows.push_back({POPUP_MENU_X + BORDER, y, POPUP_MENU_X + width - BORDER, y + h});
        y += h;
    }
    layout.Frame = {POPUP_MENU_X, POPUP_MENU_Y, POPUP_MENU_X + width, y + BORDER};
    return layout;
}

// The labels in the menu's font, with the place of each underline.
void RenderLabels(CPopupMenu& m) {
    CGlyphFont font;
    const bool bound = font.Create(FONT_HEIGHT, SJ("ＭＳ ゴシック"), 400) && font.BindDC(1);
    // Both lists get an entry per item even when the font fails, because DrawPopupMenu indexes
    // them by item.
    m.Labels = std::vector<CAlphaMask>(m.Items.size());
    m.Underlines.assign(m.Items.size(), plat::Rect{0, 0, 0, 0});
    for (size_t i = 0; i < m.Items.size() && bound; ++i) {
        if (!m.Items[i].Command) continue;
        size_t letterAt = std::string::npos;
        const std::string shown = ShownLabel(m.Items[i].Label, &letterAt);
        RenderTextMask(font, shown.c_str(), m.Labels[i]);
        if (letterAt == std::string::npos) continue;
        TextSize before, through;
        // The underline runs from the width of the text before the letter to the width including
        // it. SjisCharLength keeps a two-byte letter whole in the second measurement.
        font.Measure(&before, shown.substr(0, letterAt).c_str());
        const size_t n = SjisCharLength(shown.c_str(), letterAt, shown.size());
        font.Measure(&through, shown.substr(0, letterAt + n).c_str());
        const int row = std::max<int>(static_cast<int>(m.Labels[i].Height), FONT_HEIGHT);
        m.Underlines[i] = {before.Width, row, through.Width, row + 1};
    }
    if (bound) font.ReleaseDC();
}

void MoveSelection(CPopupMenu& m, int step) {
    const int count = static_cast<int>(m.Items.size());
    if (count == 0) return;
    int at = m.Selected;
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the left side of % from going negative: up from item 0 of 12 gives (0
        // - 1 + 12) % 12 = 11.
        at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
        if (Selectable(m, at)) {
            m.Selected = at;
            return;
        }
    }
}

// Gives every slot back and the screen as it showed, then the choice.
int32_t Close(CTask* task, int32_t command) {
    // Taken out of Menu first, so that the choice routine may open another popup, which
    // OpenPopupMenu refuses while Menu is set.
    std::unique_ptr<CPopupMenu> m = std::move(Menu);
    if (m->Snapshot.Surface) m->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    // The task's Routine and Next are not put back: the choice routine has to set them, as
    // SystemMenuCommand does.
    task->Object = m->SceneObject;
    task->Exit = m->SceneExit;
    DrawTask.Routine = m->DrawRoutine;
    DrawTask.Next = m->DrawNext;
    DrawTask.Object = m->DrawObject;
    DrawTask.Exit = m->DrawExit;
    WindowTask.Routine = m->WindowRoutine;
    WindowTask.Next = m->WindowNext;
    // The click or key that closed the menu is not taken again below it.
    std::memcpy(KeyStatePrev, KeyState, sizeof KeyState);
    MouseLeftPrev = MouseLeft;
    MouseRightPrev = MouseRight;
    // Copied out because reset destroys the object that holds it.
    const PopupChoiceRoutine chosen = m->Chosen;
    m.reset();
    return chosen ? chosen(task, command) : 1;
}

}  // namespace

std::vector<PopupMenuItem> SystemMenuResource() {
    std::vector<PopupMenuItem> items;
    for (const ResourceItem& r : SYSTEM_MENU) items.push_back({r.Command, SJ(r.Label), false, false});
    return items;
}

std::vector<PopupMenuItem> PrepareSystemMenu() {
    std::vector<PopupMenuItem> items = SystemMenuResource();
    // The pointer leads into items and holds only until the next erase, so an item is looked up
    // afresh after others are removed.
    auto find = [&](int32_t command) -> PopupMenuItem* {
        for (PopupMenuItem& item : items)
            if (item.Command == command) return &item;
        return nullptr;
    };
    if (ForcedFullScreen)
        if (PopupMenuItem* item = find(COMMAND_SCREEN_SWITCH)) item->Grey = true;
    if (InReplay()) {
        for (int32_t command : {COMMAND_SAVE, COMMAND_LOAD})
            if (PopupMenuItem* item = find(command)) item->Grey = true;
        if (PopupMenuItem* item = find(COMMAND_TITLE)) item->Label = SJ(REPLAY_TITLE_LABEL);
    }
    // Going from the highest position down keeps the lower ones right: erasing 8 does not move 7,
    // 6 or 5. The table's 16 items become 12.
    for (int position : SOUND_ITEM_POSITIONS)
        if (position < static_cast<int>(items.size())) items.erase(items.begin() + position);
    if (MessageFade)
        if (PopupMenuItem* item = find(COMMAND_MESSAGE_FADE)) item->Checked = true;
    return items;
}

int HitTestPopup(const PopupLayout& layout, int32_t x, int32_t y) {
    for (size_t i = 0; i < layout.Rows.size(); ++i) {
        const plat::Rect& r = layout.Rows[i];
        // At a shared edge only the lower row answers: y 30 hits the second row, not the first.
        // The frame's border belongs to no row and gives -1.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int>(i);
    }
    return -1;
}

CPopupMenu* OpenMenu() { return Menu.get(); }

int32_t OpenPopupMenu(CTask* task, std::vector<PopupMenuItem> items, PopupChoiceRoutine chosen) {
    auto m = std::make_unique<CPopupMenu>();
    // Both cases are met before a slot is touched, so the choice routine gets the task as it came
    // in, with 0 for a dismissal.
    if (Menu || !m->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu))
        return chosen ? chosen(task, 0) : 1;
    ScreenSurface.Draw(m->Snapshot, 0, 0, nullptr);
    m->Items = std::move(items);
    RenderLabels(*m);
    m->Layout = LayOut(m->Items, m->Labels);
    m->Chosen = chosen;
    // Starting from the present position keeps RunPopupMenu from taking its first frame for a
    // mouse movement.
    m->LastMouseX = task->CursorX;
    m->LastMouseY = task->CursorY;
    m->Selected = HitTestPopup(m->Layout, task->CursorX, task->CursorY);
    if (!Selectable(*m, m->Selected)) m->Selected = -1;

    m->SceneObject = task->Object;
    m->SceneExit = task->Exit;
    m->DrawRoutine = DrawTask.Routine;
    m->DrawNext = DrawTask.Next;
    m->DrawObject = DrawTask.Object;
    m->DrawExit = DrawTask.Exit;
    m->WindowRoutine = WindowTask.Routine;
    m->WindowNext = WindowTask.Next;
    Menu = std::move(m);
    task->Object = Menu.get();
    task->Exit = ExitPopupMenu;
    task->Routine = RunPopupMenu;
    task->Next = nullptr;
    DrawTask.Object = Menu.get();
    // The draw slot gets no exit of its own: ExitPopupMenu in the task's slot answers for both and
    // runs the held draw exit itself.
    DrawTask.Exit = nullptr;
    DrawTask.Routine = DrawPopupMenu;
    DrawTask.Next = nullptr;
    WindowTask.Routine = nullptr;
    WindowTask.Next = nullptr;
    return 1;
}

int32_t RunPopupMenu(CTask* task) {
    if (!Menu) return 1;
    // Close destroys what m refers to, so each call to it below is returned at once and m is not
    // used afterwards.
    CPopupMenu& m = *Menu;
    const int32_t x = task->CursorX, y = task->CursorY;
    const int under = HitTestPopup(m.Layout, x, y);
    // Only a real movement lets the mouse set the highlight. A pointer at rest would otherwise
    // undo the arrow keys' choice in the next frame.
    if (x != m.LastMouseX || y != m.LastMouseY) {
        m.Selected = Selectable(m, under) ? under : -1;
        m.LastMouseX = x;
        m.LastMouseY = y;
    }
    const bool inside = x >= m.Layout.Frame.left && x < m.Layout.Frame.right && y >= m.Layout.Frame.top &&
                        y < m.Layout.Frame.bottom;
    // A left click goes by the item under the pointer, not by the highlight. On a grey item, a
    // separator or the border it chooses nothing, and outside the frame it dismisses.
    if (LeftClicked()) {
        if (Enabled(m, under)) return Close(task, m.Items[under].Command);
        if (!inside) return Close(task, 0);
    }
    if (RightClicked() && !inside) return Close(task, 0);
    if (KeyPressed(DIK_ESCAPE)) return Close(task, 0);
    if (KeyPressed(DIK_DOWN)) MoveSelection(m, 1);
    if (KeyPressed(DIK_UP)) MoveSelection(m, -1);
    if ((KeyPressed(DIK_RETURN) || KeyPressed(DIK_NUMPADENTER)) && Enabled(m, m.Selected))
        return Close(task, m.Items[m.Selected].Command);
    for (const AccessKey& key : ACCESS_KEYS) {
        if (!KeyPressed(key.Code)) continue;
        for (size_t i = 0; i < m.Items.size(); ++i)
            if (Enabled(m, static_cast<int>(i)) && AccessLetter(m.Items[i].Label) == key.Letter)
                return Close(task, m.Items[i].Command);
    }
    return 1;
}

int32_t DrawPopupMenu(CTask*) {
    if (!Menu) return 1;
    CPopupMenu& m = *Menu;
    if (m.Snapshot.Surface) m.Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    RaisedFrame(m.Layout.Frame);
    for (size_t i = 0; i < m.Items.size(); ++i) {
        const plat::Rect& r = m.Layout.Rows[i];
        const PopupMenuItem& item = m.Items[i];
        if (!item.Command) {
            // A dark line above a light one looks like a groove: for a row from 30 to 39, mid is
            // 34, with the dark line at 33 and the light one at 34.
            const int mid = (r.top + r.bottom) / 2;
            Fill({r.left + 1, mid - 1, r.right - 1, mid}, SHADOW);
            Fill({r.left + 1, mid, r.right - 1, mid + 1}, LIGHT);
            continue;
        }
        const bool lit = static_cast<int>(i) == m.Selected;
        if (lit) Fill(r, HIGHLIGHT);
        const CAlphaMask& label = m.Labels[i];
        const int tx = r.left + CHECK_COLUMN;
        // Centres the label in the 19-pixel row. A mask lower than 12 counts as 12, which puts the
        // text (19 - 12) / 2 = 3 pixels below the row's top.
        const int ty = r.top + (POPUP_ITEM_HEIGHT - std::max<int>(static_cast<int>(label.Height), FONT_HEIGHT)) / 2;
        const plat::Rect& u = m.Underlines[i];
        auto drawLabel = [&](int dx, int dy, uint32_t colour) {
            DrawMask(label, tx + dx, ty + dy, colour);
            if (u.right > u.left) Fill({tx + dx + u.left, ty + dy + u.top, tx + dx + u.right, ty + dy + u.bottom}, colour);
            if (item.Checked) CheckMark(r.left + 6 + dx, r.top + (POPUP_ITEM_HEIGHT - 7) / 2 + dy, colour);
        };
        if (item.Grey) {
            // Greyed text is engraved: a light copy below and right.
            if (!lit) drawLabel(1, 1, LIGHT);
            drawLabel(0, 0, SHADOW);
        } else {
            drawLabel(0, 0, lit ? HIGHLIGHT_TEXT : TEXT);
        }
    }
    return 1;
}

void ExitPopupMenu(CTask* task) {
    std::unique_ptr<CPopupMenu> m = std::move(Menu);
    if (!m) return;
    // Each exit finds its own object in its slot again, and Exit is cleared before the call so
    // that it is not left to run twice. The choice routine is not called, and the popup itself
    // lives in m until both exits have run.
    task->Object = m->SceneObject;
    task->Exit = nullptr;
    if (m->SceneExit) m->SceneExit(task);
    DrawTask.Object = m->DrawObject;
    DrawTask.Exit = nullptr;
    if (m->DrawExit) m->DrawExit(&DrawTask);
    task->Object = nullptr;
    task->Exit = nullptr;
}

int32_t SystemMenuTask(CTask* task) {
    // Full screen needs no flip: the menu is drawn into the game's picture.
    return OpenPopupMenu(task, PrepareSystemMenu(), SystemMenuCommand);
}

int32_t SystemMenuCommand(CTask* task, int32_t command) {
    // The way on for every command unless a case below overwrites it. A dismissal (0) and
    // COMMAND_CANCEL do nothing more than this.
    task->Routine = PopupReturnRoutine;
    task->Next = nullptr;
    switch (command) {
        case COMMAND_SETTINGS:
            ShowMessageWindow(nullptr, 0, 0);
            task->Routine = EnterSettings;
            break;
        case COMMAND_MESSAGE_FADE: MessageFade = MessageFade ? 0 : 1; break;
        case COMMAND_LOAD:
            ShowMessageWindow(nullptr, 0, 0);
            return OpenLoadMenu(task);
        case COMMAND_SAVE:
            ShowMessageWindow(nullptr, 0, 0);
            return OpenSaveMenu(task);
        case COMMAND_TITLE: {
            // Both ways out of a replay clean up alike.
            const bool replay = InReplay();
            // The answer is kept in replay, so the target here and the clean-up below agree
            // whatever the calls between them do.
            const TaskRoutine target = replay ? ReplayReturnRoutine : EnterTitle;
            int started = 1;
            // A covered screen goes straight to the target without a fade. Otherwise
            // WaitTransitionTask takes the slot for the 1200 ms fade with the target waiting in
            // Next, and the result of starting the fade is returned.
            if (ScreenCovered) {
                task->Routine = target;
            } else {
                started = FadeBlack(FADE_OUT, TITLE_FADE_MS, &ScreenSurface, nullptr);
                task->Routine = WaitTransitionTask;
                task->Next = target;
            }
            CloseMessageWindow();
            if (replay) EndReplayCleanUp();
            return started;
        }
        case COMMAND_HIDE_MESSAGE: {
            const CMessageWindow* w = MessageWindow();
            ShowMessageWindow(task, 0, w ? w->BustupShown : 0);
            break;
        }
        case COMMAND_SCREEN_SWITCH: HandleWindowEvent({plat::EventKind::Command, COMMAND_SCREEN_SWITCH}); break;
        default: break;
    }
    return 1;
}
