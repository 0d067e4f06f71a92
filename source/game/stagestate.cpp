/*
 * Holds the scenario's progress and converts it to and from the 604-byte save block. The party is
 * spread over three places: the ids in script variables 10 to 14, PartyCount, and each member's
 * entry in MemberStates. SetParty updates all three, while AddMember and RemoveMember change only
 * the list and the count, leaving the state to the caller. Clearing the variables also empties the
 * party list and zeroes the replay marker, since both live in that array.
 */
#include "game/stagestate.h"

#include "shell/diagnostics.h"
#include "shell/fileio.h"
#include "shell/recordimage.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

CStageState StageState;

// Clears a chosen set of fields, not the whole record: CurrentStage, SavedMode, HubMode and the
// night walk fields keep their values.
void CStageState::Reset(int keep) {
    for (ConditionSlot& slot : Conditions) slot = {};
    std::memset(Area, 0, sizeof Area);
    std::memset(Variables, 0, sizeof Variables);
    RequestedBgm = 0;
    WorldMap = 0;
    ResumePosition = 0;
    std::memset(QuestCandidates, 0, sizeof QuestCandidates);
    std::memset(VictoryCounters, 0, sizeof VictoryCounters);
    std::memset(MemberStates, 0, sizeof MemberStates);
    PartyCount = 0;
    BgAnimOn = 0;
    WindowPictureOn = 0;
    // Must follow the clearing of MemberStates. It sets the state alone; the party list and
    // PartyCount stay empty.
    SetMemberState(1, MEMBER_IN_PARTY);
    // With keep 1, done becomes seen and closed is dropped: flags 3 (done and closed) turn into 4,
    // flags 2 into 0.
    for (uint8_t& flag : StageFlags)
        flag = keep == 1 && (flag & (STAGE_DONE | STAGE_SEEN)) ? STAGE_SEEN : 0;
    if (keep != 1) HubView = 0;
}

void CStageState::SetParty(uint8_t a, uint8_t b, uint8_t c) {
    // Runs first, so members of the old party fall back to available before the new ones are
    // marked.
    ResetMemberStates();
    for (int i = 0; i < PARTY_SIZE; ++i) PartyList()[i] = 0;
    PartyCount = 0;
    for (uint8_t id : {a, b, c}) {
        // SetParty(1, 0, 3) stops at the 0 and leaves only member 1 in the party.
        if (id == 0) break;
        SetMemberState(id, MEMBER_IN_PARTY);
        AddMember(id);
    }
}

void CStageState::AddMember(int16_t id) {
    // The count comes from save files too: never let it index past the list.
    if (PartyCount >= PARTY_SIZE) {
        DebugPrintf("\tCStageState::AddMember() - Party is full (count %u).\n", PartyCount);
        return;
    }
    // PartyCount doubles as the next free index, which is why the list has to stay packed.
    PartyList()[PartyCount++] = id;
}

void CStageState::RemoveMember(uint8_t id) {
    int16_t* list = PartyList();
    int found = -1;
    for (int i = 0; i < PARTY_SIZE; ++i) {
        if ((list[i] & 0xFF) == id) {
            found = i;
            break;
        }
    }
    if (found < 0) return;
    list[found] = 0;
    // The count is unsigned, so taking 1 from 0 would wrap to 4294967295.
    if (PartyCount > 0) --PartyCount;
    // Closes the gap: removing 4 from {1, 4, 7, 0, 0} first gives {1, 0, 7, 0, 0}, then {1, 7, 0,
    // 0, 0}. The next 0 ends the move.
    for (int i = found + 1; i < PARTY_SIZE && list[i] != 0; ++i) {
        list[i - 1] = list[i];
        list[i] = 0;
    }
}

void CStageState::ResetMemberStates() {
    for (uint8_t& state : MemberStates)
        if (state != MEMBER_ABSENT) state = MEMBER_AVAILABLE;
}

uint8_t CStageState::StageFlag(int stage) const {
    return stage >= 1 && stage <= STAGE_COUNT ? StageFlags[stage - 1] : 0;
}

void CStageState::SetStageFlag(int stage, uint8_t flags) {
    if (stage >= 1 && stage <= STAGE_COUNT) StageFlags[stage - 1] = flags;
}

uint8_t CStageState::MemberState(int id) const {
    return id >= 1 && id <= MEMBER_COUNT ? MemberStates[id - 1] : 0;
}

void CStageState::SetMemberState(int id, uint8_t state) {
    if (id >= 1 && id <= MEMBER_COUNT) MemberStates[id - 1] = state;
}

namespace {
// Two bytes a scenario in each night's row.
bool NightSlot(int night, int position) {
    using Rows = decltype(CStageState::NightWalkScripts);
    // The limits come from the array's own type: 3 rows, and 16 bytes / 2 = 8 positions.
    constexpr int nights = static_cast<int>(std::extent_v<Rows, 0>);
    constexpr int positions = static_cast<int>(std::extent_v<Rows, 1> / 2);
    return night >= 0 && night < nights && position >= 0 && position < positions;
}
}  // namespace

int16_t CStageState::NightWalkScenario(int night, int position) const {
    if (!NightSlot(night, position)) return 0;
    const uint8_t* at = &NightWalkScripts[night][2 * position];
    // Bytes 0x2C, 0x01 give 44 + 256 = 300; the signed cast turns 0xFF, 0xFF back into -1.
    return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

void CStageState::SetNightWalkScenario(int night, int position, int16_t scenario) {
    if (!NightSlot(night, position)) return;
    uint8_t* at = &NightWalkScripts[night][2 * position];
    at[0] = static_cast<uint8_t>(static_cast<uint16_t>(scenario) & 0xFF);
    at[1] = static_cast<uint8_t>(static_cast<uint16_t>(scenario) >> 8);
}

namespace {
// Each condition slot is its type, then its parameter.
constexpr ImageField STAGE_STATE_FIELD_LIST[] = {
    IMAGE_FIELD_AS(CStageState, CStageState::OFF_CONDITIONS, Conditions, FieldKind::U8, 8),
    IMAGE_FIELD(CStageState, CStageState::OFF_AREA, Area),
    IMAGE_FIELD(CStageState, CStageState::OFF_CONDITION_ICONS, ConditionIcons),
    IMAGE_FIELD(CStageState, CStageState::OFF_VARIABLES, Variables),
    IMAGE_FIELD(CStageState, CStageState::OFF_CURRENT_STAGE, CurrentStage),
    IMAGE_FIELD(CStageState, CStageState::OFF_STAGE_FLAGS, StageFlags),
    IMAGE_FIELD(CStageState, CStageState::OFF_REQUESTED_BGM, RequestedBgm),
    IMAGE_FIELD(CStageState, CStageState::OFF_RESUME_TURN, ResumeTurn),
    IMAGE_FIELD(CStageState, CStageState::OFF_WORLD_MAP, WorldMap),
    IMAGE_FIELD(CStageState, CStageState::OFF_WORLD_MAP_ICONS, WorldMapIcons),
    IMAGE_FIELD(CStageState, CStageState::OFF_RESUME_POSITION, ResumePosition),
    IMAGE_FIELD(CStageState, CStageState::OFF_SAVED_MODE, SavedMode),
    IMAGE_FIELD(CStageState, CStageState::OFF_BATTLE_REQUEST, BattleRequest),
    IMAGE_FIELD(CStageState, CStageState::OFF_QUEST_KIND, QuestKind),
    IMAGE_FIELD(CStageState, CStageState::OFF_QUEST_CANDIDATES, QuestCandidates),
    IMAGE_FIELD(CStageState, CStageState::OFF_VICTORY_COUNTERS, VictoryCounters),
    IMAGE_FIELD(CStageState, CStageState::OFF_MEMBER_STATES, MemberStates),
    IMAGE_FIELD(CStageState, CStageState::OFF_PARTY_COUNT, PartyCount),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_PICTURE, NightWalkPicture),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_COUNTER, NightWalkCounter),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_SET, NightWalkSet),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_AFTER, NightWalkAfter),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_FLAG, NightWalkFlag),
    IMAGE_FIELD(CStageState, CStageState::OFF_NIGHT_SCRIPTS, NightWalkScripts),
    IMAGE_FIELD(CStageState, CStageState::OFF_HUB_VIEW, HubView),
    IMAGE_FIELD(CStageState, CStageState::OFF_HUB_MODE, HubMode),
    IMAGE_FIELD(CStageState, CStageState::OFF_BG_ANIM_ON, BgAnimOn),
    IMAGE_FIELD(CStageState, CStageState::OFF_BG_ANIM_NUMBER, BgAnimNumber),
    IMAGE_FIELD(CStageState, CStageState::OFF_WINDOW_PICTURE_ON, WindowPictureOn),
    IMAGE_FIELD(CStageState, CStageState::OFF_WINDOW_PICTURE_NUMBER, WindowPictureNumber),
};
// The last field starts at 600 and takes 4 bytes, filling the block to 604. Moving an offset would
// make existing save files load wrongly.
static_assert(FieldsFit(STAGE_STATE_FIELD_LIST, CStageState::SIZE));
}  // namespace

const std::span<const ImageField> STAGE_STATE_FIELDS = STAGE_STATE_FIELD_LIST;

void CStageState::Write(std::span<uint8_t, SIZE> out) const { WriteImage(STAGE_STATE_FIELDS, this, out); }

void CStageState::Read(std::span<const uint8_t, SIZE> in) { ReadImage(STAGE_STATE_FIELDS, this, in); }
