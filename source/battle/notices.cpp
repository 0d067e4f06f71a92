// The battle notices: what they grant and how they show.
#include "battle/notices.h"

#include <algorithm>

#include "battle/Mouse.h"
#include "battle/lists.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/members.h"
#include "game/stagestate.h"
#include "graphics/glyphfont.h"
#include "graphics/resident.h"
#include "shell/tasks.h"

int32_t NoticeValue = 0;
int32_t RewardItems[3] = {-1, -1, -1};
int32_t RewardIndex = -1;

namespace {

constexpr int MAX_COUNT = 99;
constexpr int NOTICE_X = 208, NOTICE_Y = 160;
constexpr int NOTICE_DIGITS = 6;

bool OnTheMap(int partyIndex) {
    const int type = MemberCharType(partyIndex);
    return type >= 0 && PcList != nullptr && PcList->FindByType(type) != nullptr;
}

// A stage reward's item: a consumable into the battle's counts, anything
// else to the first member in the party whose character takes it into a
// free carried slot. When every character on the map is full, it goes to
// the carried list kept for the first member in the party who is not on the
// map (who went down), so that the reward is not thrown away; the victory's
// write-back touches only the characters on the map.
void GrantRewardItem(int id) {
    if (id < 0 || id >= MONEY_ITEM) return;
    if (id < CONSUMABLE_COUNT) {
        if (PcList != nullptr && PcList->ItemCounts[id] < MAX_COUNT) ++PcList->ItemCounts[id];
        return;
    }
    for (int member = 1; member <= PARTY_MEMBERS; ++member) {
        if (StageState.MemberState(member) != MEMBER_IN_PARTY) continue;
        if (CPartyStatus::ChangeEquipment(PartyIndexOf(member), id, 0, CPartyStatus::ADD) != 0) return;
    }
    for (int member = 1; member <= PARTY_MEMBERS; ++member) {
        if (StageState.MemberState(member) != MEMBER_IN_PARTY || OnTheMap(PartyIndexOf(member))) continue;
        if (AddEquipEntry(EquipmentSlots[PartyIndexOf(member)], id) != 0) return;
    }
}

void GrantReward(int a, int b, int c, int d) {
    RewardItems[0] = a;
    RewardItems[1] = b;
    RewardItems[2] = c;
    // A negative entry is no item (it ends the list).
    for (int id : RewardItems) GrantRewardItem(id);
    AddPartyMoney(d);
    NoticeValue = d;
    RewardIndex = -1;
    for (int i = 0; i < 3 && RewardItems[i] >= 0; ++i) RewardIndex = i;
}

}  // namespace

void CMouse::ShowNotice(int kind, int a, int b, int c, int d) {
    NoticeTimer = 0;
    HoveredUnit = nullptr;
    HoveredEnemy = nullptr;
    RangeAlly = nullptr;
    RangeEnemy = nullptr;
    switch (kind) {
        case NOTICE_ITEM_FOUND:
        case NOTICE_MONEY:
        case NOTICE_REWARD_MONEY:
            NoticeKind = static_cast<uint8_t>(kind);
            NoticeValue = d;
            break;
        case NOTICE_NO_REWARD: NoticeKind = NOTICE_NO_REWARD; break;
        case NOTICE_REWARD_ITEMS:
            GrantReward(a, b, c, d);
            NoticeKind = NOTICE_REWARD_ITEMS;
            break;
        default: break;
    }
}

void CMouse::DrawNotice() {
    if (NoticeKind != NOTICE_ITEM_FOUND && NoticeKind != NOTICE_MONEY) return;
    NoticeTimer += static_cast<int32_t>(LastFrameMs);
    if (NoticeKind == NOTICE_ITEM_FOUND) DrawNoticePanel(NoticeValue, NOTICE_X, NOTICE_Y);
    else DrawNoticeNumber(NOTICE_X, NOTICE_Y);
    if (NoticeTimer > NOTICE_MS) NoticeKind = 0;
}

void CMouse::DrawNoticePanel(int item, int x, int y) {
    BltAt(MsgBoxSheet, {0, 71, 224, 141}, x, y);
    DrawTextGDI(x + 87, y + 40, ItemName(item), 0);
}

void CMouse::DrawNoticeNumber(int x, int y) {
    if (NoticeValue <= 0) return;
    BltAt(MsgBoxSheet, {0, 141, 224, 187}, x, y);
    int value = NoticeValue;
    for (int place = 0; place < NOTICE_DIGITS && (place == 0 || value > 0); ++place, value /= 10) {
        const int d = value % 10;
        BltAt(MsgBoxSheet, {119 + 10 * d, 187, 129 + 10 * d, 199}, x + 68 - 10 * place, y + 17);
    }
}

void ShowBattleNotice(int kind, int a, int b, int c, int d) {
    if (BattleUi != nullptr) {
        BattleUi->ShowNotice(kind, a, b, c, d);
    } else if (kind == NOTICE_REWARD_ITEMS) {
        GrantReward(a, b, c, d);
    }
    if (kind == NOTICE_REWARD_ITEMS || kind == NOTICE_ITEM_FOUND || kind == NOTICE_MONEY || kind == NOTICE_REWARD_MONEY)
        Services().Notice(kind, d);
    else if (kind == NOTICE_NO_REWARD)
        Services().Notice(kind, 0);
}

bool BattleNoticeShowing() { return BattleUi != nullptr && BattleUi->NoticeKind != 0; }
