/*
 * Lets the player pick one of up to three quests and leaves the pick in a stage variable.
 * BuildQuestSelect loads the pictures and draws the candidates' texts into them once, so
 * DrawQuestSelect only has to copy finished surfaces and masks. RunQuestSelect sets the hovered
 * row and the card's growth, which DrawQuestSelect reads from the same object. A click leads to
 * LeaveQuestSelect, which stores the row plus one in VAR_RESULT and returns to SceneRoutine. What
 * DrawTask held before waits in Below and is put back on the way out.
 */
#include "screens/questselect.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "game/quests.h"
#include "game/scriptmode.h"
#include "game/stagestate.h"
#include "graphics/drawsurfaces.h"
#include "graphics/glyphfont.h"
#include "graphics/pixelroutines.h"
#include "graphics/resident.h"
#include "screens/menudraw.h"
#include "script/background.h"
#include "script/message.h"
#include "shell/sjis.h"

const HitRect QUEST_ROW_RECTS[QUEST_ENTRIES] = {
    {368, 72, 616, 112},
    {368, 112, 616, 152},
    {368, 152, 616, 192},
};

namespace {

constexpr int32_t ARCHIVE = 0;
constexpr int32_t PANEL_ENTRY = 6, ICONS_ENTRY = 7, CARD_ENTRY = 8, REWARD_ENTRY = 9, SIZE_ENTRY = 10;
constexpr int PANEL_X = 291, PANEL_Y = 20, PANEL_W = 320, PANEL_H = 203;
constexpr int ROW_STEP = 40;
constexpr int ICON_W = 60, ICON_H = 36;
constexpr int REWARD_X = 244, REWARD_W = 191;
constexpr int SIZE_X = 482, SIZE_W = 130;
constexpr int BOX_Y = 412, BOX_H = 43;
constexpr int DESCRIPTION_LINES = 3;
constexpr int CLIENT_RIGHT = 370;
constexpr uint32_t MAIN_WINDOW_DC = 1;

// 0x00BBGGRR.
constexpr uint32_t BLACK = 0x000000, WHITE = 0xFFFFFF;
constexpr uint32_t GREY = 0x8C8C8C;
constexpr uint32_t HOVER_YELLOW = 0x32FFFF;
constexpr uint32_t CARD_LIGHT = 0xF0F0FF;  // light pink
constexpr uint32_t CARD_INK = 0x244080;    // dark brown

constexpr const char* KIND_TEXTS[4] = {"０", "１", "２", "３"};

CQuestSelect* Screen(CTask* task) { return static_cast<CQuestSelect*>(task->Object); }

int Load(CDDS7& target, int32_t entry) {
    char path[64];
    std::snprintf(path, sizeof path, GMB_ARCHIVE, ARCHIVE);
    return mcrLoadMask(path, entry, target, 1, 1);
}

// Three copies of one picture, each to draw its own entry's texts into.
int LoadCopies(CDDS7 (&copies)[QUEST_ENTRIES], int32_t entry) {
    // The copies have to be made before any text is drawn, or the first entry's text would show in
    // all three.
    if (!Load(copies[0], entry)) return 0;
    for (int k = 1; k < QUEST_ENTRIES; ++k) {
        if (!copies[k].CreateSurface(copies[0].Width, copies[0].Height, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return 0;
        copies[0].Draw(copies[k], 0, 0, nullptr);
    }
    return 1;
}

// A text rendered once and drawn twice: first at (x + 1, y + 1) in `under`,
// then at (x, y) in `over`. `rightAligned` makes x the right edge.
void DrawTextPair(CDDS7& dest, CGlyphFont& font, const char* text, int x, int y, uint32_t under, uint32_t over,
                  bool rightAligned = false) {
    CAlphaMask mask;
    if (!RenderTextMask(font, text, mask) || mask.Bits == nullptr) return;
    // The width is known only after rendering. A client name 80 pixels wide with x 369 starts at
    // 289, and its under copy ends at CLIENT_RIGHT, 370.
    if (rightAligned) x -= static_cast<int>(mask.Width);
    DrawMaskRecord(dest, mask, x + 1, y + 1, under, 255);
    DrawMaskRecord(dest, mask, x, y, over, 255);
}

void RenderHeaderAndTitles(CQuestSelect& s) {
    if (!GlyphFont24.BindDC(MAIN_WINDOW_DC)) return;
    const uint8_t kind = StageState.QuestKind;
    // Other kinds have no entry in KIND_TEXTS and leave the header blank.
    if (kind < 4) {
        CAlphaMask header;
        if (RenderTextMask(GlyphFont24, SJ(KIND_TEXTS[kind]), header)) DrawMaskRecord(s.Panel, header, 210, 20, WHITE, 255);
    }
    for (int k = 0; k < s.Count; ++k) {
        // The mask stays in Titles because DrawQuestSelect draws the hovered row's title from it
        // again.
        CAlphaMask& title = s.Titles[k];
        if (!RenderTextMask(GlyphFont24, SJ(Quest(s.Stages[k]).title), title)) continue;
        DrawMaskRecord(s.Panel, title, 102, 63 + ROW_STEP * k, GREY, 255);
        // A quest that is not open keeps only the grey copy; on an open one that copy serves as
        // the shadow, two pixels below and right of the white.
        if (QuestOpen(s.Stages[k])) DrawMaskRecord(s.Panel, title, 100, 61 + ROW_STEP * k, WHITE, 255);
    }
    GlyphFont24.ReleaseDC();
}

void DrawIcons(CQuestSelect& s, CDDS7& icons) {
    for (int k = 0; k < s.Count; ++k) {
        const int group = Quest(s.Stages[k]).group;
        if (group < 1 || group > 3) continue;  // no such stage: no icon
        // The columns are the groups 1 to 3, the upper row for open quests and the lower for the
        // rest: group 2, not open, takes the area from (60, 36) to (120, 72).
        const int column = group - 1, row = QuestOpen(s.Stages[k]) ? 0 : 1;
        DrawSurfaceAt(s.Panel, icons, {ICON_W * column, ICON_H * row, ICON_W * (column + 1), ICON_H * (row + 1)}, 24,
                      60 + ROW_STEP * k);
    }
}

void RenderCards(CQuestSelect& s) {
    if (GlyphFont18Bold.BindDC(MAIN_WINDOW_DC)) {
        for (int k = 0; k < s.Count; ++k) {
            // SplitMessageText leaves its lines in the shared MessageLines, so they are drawn
            // before the next quest is split. Lines after the third are dropped.
            const int lines = std::min(SplitMessageText(SJ(Quest(s.Stages[k]).description)), DESCRIPTION_LINES);
            for (int i = 0; i < lines; ++i)
                DrawTextPair(s.Cards[k], GlyphFont18Bold, MessageLines[i], 34, 23 + 24 * i, CARD_LIGHT, CARD_INK);
        }
        GlyphFont18Bold.ReleaseDC();
    }
    if (!GlyphFont20Bold.BindDC(MAIN_WINDOW_DC)) return;
    for (int k = 0; k < s.Count; ++k) {
        const QuestRow& quest = Quest(s.Stages[k]);
        DrawTextPair(s.Cards[k], GlyphFont20Bold, SJ(quest.client), CLIENT_RIGHT - 1, 96, CARD_LIGHT, CARD_INK, true);
        char number[16];
        // Padding to seven places puts three spaces before 1500. The 16 bytes hold any 32-bit
        // value with its sign.
        std::snprintf(number, sizeof number, "%7d", quest.reward);
        DrawTextPair(s.RewardBoxes[k], GlyphFont20Bold, number, 70, 13, BLACK, WHITE);
        std::snprintf(number, sizeof number, "%d", quest.sortieSize);
        DrawTextPair(s.SizeBoxes[k], GlyphFont20Bold, number, 73, 13, BLACK, WHITE);
    }
    GlyphFont20Bold.ReleaseDC();
}

}  // namespace

int QuestCandidateCount() {
    // The first 0 ends the list, so candidates 5, 0, 7 count as one.
    int count = 0;
    while (count < QUEST_ENTRIES && StageState.QuestCandidates[count] != 0) ++count;
    return count;
}

bool QuestOpen(int stage) { return (StageState.StageFlag(stage) & (STAGE_DONE | STAGE_CLOSED)) == 0; }

CQuestSelect* BuildQuestSelect() {
    auto s = std::make_unique<CQuestSelect>();
    if (!s->Snapshot.CreateSurface(640, 480, SURFACE_SYSTEM_MEMORY, 0xFFFFFFFFu)) return nullptr;
    ScratchScreens[0].Draw(s->Snapshot, 0, 0, nullptr);
    CDDS7 icons;
    // Every failure returns before HoldDrawSlot is called, and the unique_ptr frees what was
    // loaded so far.
    if (!Load(s->Panel, PANEL_ENTRY) || !Load(icons, ICONS_ENTRY) || !LoadCopies(s->Cards, CARD_ENTRY) ||
        !LoadCopies(s->RewardBoxes, REWARD_ENTRY) || !LoadCopies(s->SizeBoxes, SIZE_ENTRY))
        return nullptr;
    s->Count = QuestCandidateCount();
    for (int k = 0; k < QUEST_ENTRIES; ++k) s->Stages[k] = StageState.QuestCandidates[k];
    RenderHeaderAndTitles(*s);
    DrawIcons(*s, icons);
    RenderCards(*s);
    s->Below = HoldDrawSlot();
    s->Chosen = -1;
    s->Hovered = -1;
    return s.release();
}

int32_t EnterQuestSelect(CTask* task) {
    CloseMessageWindow();
    CQuestSelect* s = BuildQuestSelect();
    if (s == nullptr) return 0;
    // What the scene keeps in DrawTask (a background animation) waits in
    // the object; its exit must not run on this screen.
    DrawTask.Exit = nullptr;
    AdoptScreen(task, s, ExitQuestSelect);
    InstallScreenRoutines(task, RunQuestSelect, DrawQuestSelect);
    return 1;
}

int32_t RunQuestSelect(CTask* task) {
    CQuestSelect& s = *Screen(task);
    int hit = HitTestRects(QUEST_ROW_RECTS, s.Count, task->CursorX, task->CursorY);
    // A row that is not open counts as no row at all: no highlight, sound, card or choice.
    if (hit >= 0 && !QuestOpen(s.Stages[hit])) hit = -1;
    // Advanced before a new start, so a growth begun in this frame is drawn from 0 and not already
    // moved on by FrameClock.Ms.
    s.Growth.Advance(FrameClock.Ms);
    if (hit >= 0 && hit != s.Hovered) {
        PlayCursorSound();
        s.Growth.Start(QUEST_CARD_GROWTH_MS, 0, 255);
    }
    s.Hovered = hit;
    // The choice answers without the decide sound.
    if (LeftClicked() && hit >= 0) {
        s.Chosen = hit;
        task->Routine = LeaveQuestSelect;
        task->Next = nullptr;
    }
    return 1;
}

int32_t LeaveQuestSelect(CTask* task) {
    CQuestSelect& s = *Screen(task);
    StageState.Variables[VAR_RESULT] = static_cast<int16_t>(s.Chosen + 1);
    // Copied out first, because the exit deletes the object that holds it.
    const HeldDrawSlot below = s.Below;
    RunScreenExit(task);
    task->Routine = SceneRoutine;
    task->Next = nullptr;
    RestoreDrawSlot(below);
    return 1;
}

int32_t DrawQuestSelect(CTask* task) {
    CQuestSelect* s = Screen(task);
    if (s == nullptr) return 1;
    s->Snapshot.Draw(ScreenSurface, 0, 0, nullptr);
    const plat::Rect panel{0, 0, PANEL_W, PANEL_H};
    s->Panel.Draw(ScreenSurface, PANEL_X, PANEL_Y, &panel);
    const int h = s->Hovered;
    if (h < 0 || h >= QUEST_ENTRIES) return 1;
    const CAlphaMask& title = s->Titles[h];
    if (title.Bits != nullptr) {
        const int w = static_cast<int>(title.Width), th = static_cast<int>(title.Height);
        // The 391 and 81 are the panel's corner plus the white title's place in it (291 + 100, 20
        // + 61), so the yellow copy lands exactly on the white one. Shadow and edge come first, or
        // they would cover it.
        DrawMaskRecord(ScreenSurface, title, 393, 83 + ROW_STEP * h, BLACK, 255);
        if (MaskEdgeBlit) MaskEdgeBlit(&title, 0, 0, w, th, &ScreenSurface, 391, 81 + ROW_STEP * h, BLACK, 255);
        DrawMaskRecord(ScreenSurface, title, 391, 81 + ROW_STEP * h, HOVER_YELLOW, 255);
    }
    if (s->Growth.Running()) {
        const int v = s->Growth.Integer();
        // The card is uncovered from its top left corner, not scaled: at v 128 half of its width
        // and height show. At v 0 the area is empty and nothing is drawn; the full card comes once
        // the growth has ended.
        const int width = v * QUEST_CARD_W / 256, height = v * QUEST_CARD_H / 256;
        if (width >= 1 && height >= 1) {
            const plat::Rect area{0, 0, width, height};
            s->Cards[h].Draw(ScreenSurface, QUEST_CARD_X, QUEST_CARD_Y, &area);
        }
        return 1;
    }
    const plat::Rect card{0, 0, QUEST_CARD_W, QUEST_CARD_H};
    s->Cards[h].Draw(ScreenSurface, QUEST_CARD_X, QUEST_CARD_Y, &card);
    // The two boxes appear only together with the finished card.
    const plat::Rect reward{0, 0, REWARD_W, BOX_H}, size{0, 0, SIZE_W, BOX_H};
    s->RewardBoxes[h].Draw(ScreenSurface, REWARD_X, BOX_Y, &reward);
    s->SizeBoxes[h].Draw(ScreenSurface, SIZE_X, BOX_Y, &size);
    return 1;
}

void ExitQuestSelect(CTask* task) {
    CQuestSelect* s = Screen(task);
    // A second call finds Object already null and does nothing.
    if (s == nullptr) return;
    // Ended while it shows (the shut-down): the scene's draw slot comes back
    // whole, so that its own exit runs on its own object.
    if (DrawTask.Object == s) RestoreDrawSlot(s->Below);
    delete s;  // the surfaces and the masks go with it
    task->Object = nullptr;
    task->Exit = nullptr;
}
