// The quest selection the scenario opens over its background: a board lists
// up to three candidate stages with an icon and a title, a card with the
// quest's description, client, reward and sortie size grows out of the entry
// under the mouse, and a click on an open entry answers variable 0 with its
// position from 1. Stages already done or closed show grey and cannot be
// chosen.
#pragma once

#include <cstdint>

#include "graphics/mask.h"
#include "graphics/surface.h"
#include "graphics/timedlerp.h"
#include "screens/screen.h"
#include "shell/input.h"
#include "shell/tasks.h"

constexpr int QUEST_ENTRIES = 3;
extern const HitRect QUEST_ROW_RECTS[QUEST_ENTRIES];
constexpr int QUEST_CARD_X = 220, QUEST_CARD_Y = 252;
constexpr int QUEST_CARD_W = 400, QUEST_CARD_H = 136;
constexpr int32_t QUEST_CARD_GROWTH_MS = 200;

struct CQuestSelect {
    CDDS7 Snapshot;  // first: the scene's background without the text window
    CDDS7 Panel;     // the board, with the header, titles and icons drawn in
    CDDS7 Cards[QUEST_ENTRIES], RewardBoxes[QUEST_ENTRIES], SizeBoxes[QUEST_ENTRIES];
    CAlphaMask Titles[QUEST_ENTRIES];
    int32_t Count = 0;  // candidates before the first empty one
    int32_t Stages[QUEST_ENTRIES] = {};
    int32_t Chosen = -1;
    int32_t Hovered = -1;
    CTimedLerp Growth;  // the card's size, 0 to 255
    HeldDrawSlot Below;
};

// The candidates of the scenario state up to the first 0.
int QuestCandidateCount();
// A done or closed stage cannot be chosen.
bool QuestOpen(int stage);

// Null when the snapshot or an image cannot be made.
CQuestSelect* BuildQuestSelect();

int32_t EnterQuestSelect(CTask* task);
int32_t RunQuestSelect(CTask* task);
int32_t LeaveQuestSelect(CTask* task);
int32_t DrawQuestSelect(CTask* task);
void ExitQuestSelect(CTask* task);
