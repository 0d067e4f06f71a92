#include "battle/notices.h"

#include "battle/lists.h"
#include "battle/party.h"
#include "battle/services.h"
#include "battle/state.h"
#include "game/stagestate.h"

namespace {

constexpr int MAX_COUNT = 99;

// A stage reward's item: a consumable into the battle's counts, anything
// else to the first member in the party whose character takes it into a
// free carried slot; otherwise it is lost.
void GrantRewardItem(int id) {
    if (id < 0 || id >= MONEY_ITEM) return;
    if (id < CONSUMABLE_COUNT) {
        if (PcList != nullptr && PcList->ItemCounts[id] < MAX_COUNT) ++PcList->ItemCounts[id];
        return;
    }
    for (int member = 1; member <= PARTY_MEMBERS; ++member) {
        if (StageState.MemberStates[member - 1] != MEMBER_IN_PARTY) continue;
        if (CPartyStatus::ChangeEquipment(member - 1, id, 0, CPartyStatus::ADD) != 0) return;
    }
}

}  // namespace

void ShowBattleNotice(int kind, int a, int b, int c, int d) {
    switch (kind) {
        case NOTICE_REWARD_ITEMS:
            GrantRewardItem(a);
            GrantRewardItem(b);
            GrantRewardItem(c);
            AddPartyMoney(d);
            Services().Notice(kind, d);
            break;
        case NOTICE_ITEM_FOUND:
        case NOTICE_MONEY:
        case NOTICE_REWARD_MONEY:
            Services().Notice(kind, d);
            break;
        case NOTICE_NO_REWARD:
            Services().Notice(kind, 0);
            break;
        default:
            break;
    }
}
