#include "game/stagestate.h"

#include "shell/diagnostics.h"
#include "shell/fileio.h"

#include <algorithm>
#include <cstring>

CStageState StageState;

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
    SetMemberState(1, MEMBER_IN_PARTY);
    for (uint8_t& flag : StageFlags)
        flag = keep == 1 && (flag & (STAGE_DONE | STAGE_SEEN)) ? STAGE_SEEN : 0;
    if (keep != 1) HubView = 0;
}

void CStageState::SetParty(uint8_t a, uint8_t b, uint8_t c) {
    ResetMemberStates();
    for (int i = 0; i < PARTY_SIZE; ++i) PartyList()[i] = 0;
    PartyCount = 0;
    for (uint8_t id : {a, b, c}) {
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
    if (PartyCount > 0) --PartyCount;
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

void CStageState::Write(std::span<uint8_t, SIZE> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    for (int i = 0; i < 4; ++i) {
        out[OFF_CONDITIONS + 2 * i] = Conditions[i].Type;
        out[OFF_CONDITIONS + 2 * i + 1] = Conditions[i].Param;
        out[OFF_AREA + i] = Area[i];
        out[OFF_CONDITION_ICONS + i] = ConditionIcons[i];
    }
    for (int i = 0; i < SCRIPT_VARIABLES; ++i)
        PutU16(out, OFF_VARIABLES + 2 * i, static_cast<uint16_t>(Variables[i]));
    PutU16(out, OFF_CURRENT_STAGE, CurrentStage);
    std::memcpy(&out[OFF_STAGE_FLAGS], StageFlags, sizeof StageFlags);
    out[OFF_REQUESTED_BGM] = RequestedBgm;
    PutU32(out, OFF_RESUME_TURN, ResumeTurn);
    PutU32(out, OFF_WORLD_MAP, WorldMap);
    for (int i = 0; i < 3; ++i)
        PutU16(out, OFF_WORLD_MAP_ICONS + 2 * i, static_cast<uint16_t>(WorldMapIcons[i]));
    PutU32(out, OFF_RESUME_POSITION, ResumePosition);
    PutU32(out, OFF_SAVED_MODE, SavedMode);
    out[OFF_BATTLE_REQUEST] = BattleRequest;
    std::memcpy(&out[OFF_QUEST_CANDIDATES], QuestCandidates, sizeof QuestCandidates);
    std::memcpy(&out[OFF_VICTORY_COUNTERS], VictoryCounters, sizeof VictoryCounters);
    std::memcpy(&out[OFF_MEMBER_STATES], MemberStates, sizeof MemberStates);
    PutU32(out, OFF_PARTY_COUNT, PartyCount);
    PutU32(out, OFF_NIGHT_PICTURE, NightWalkPicture);
    PutU16(out, OFF_NIGHT_COUNTER, NightWalkCounter);
    PutU16(out, OFF_NIGHT_SET, static_cast<uint16_t>(NightWalkSet));
    PutU16(out, OFF_NIGHT_AFTER, static_cast<uint16_t>(NightWalkAfter));
    PutU32(out, OFF_NIGHT_FLAG, NightWalkFlag);
    std::memcpy(&out[OFF_NIGHT_SCRIPTS], NightWalkScripts, sizeof NightWalkScripts);
    PutU32(out, OFF_HUB_VIEW, HubView);
    PutU32(out, OFF_HUB_MODE, HubMode);
    PutU32(out, OFF_BG_ANIM_ON, BgAnimOn);
    PutU32(out, OFF_BG_ANIM_NUMBER, BgAnimNumber);
    PutU32(out, OFF_WINDOW_PICTURE_ON, WindowPictureOn);
    PutU32(out, OFF_WINDOW_PICTURE_NUMBER, WindowPictureNumber);
}

void CStageState::Read(std::span<const uint8_t, SIZE> in) {
    for (int i = 0; i < 4; ++i) {
        Conditions[i].Type = in[OFF_CONDITIONS + 2 * i];
        Conditions[i].Param = in[OFF_CONDITIONS + 2 * i + 1];
        Area[i] = in[OFF_AREA + i];
        ConditionIcons[i] = in[OFF_CONDITION_ICONS + i];
    }
    for (int i = 0; i < SCRIPT_VARIABLES; ++i)
        Variables[i] = static_cast<int16_t>(GetU16(in, OFF_VARIABLES + 2 * i));
    CurrentStage = GetU16(in, OFF_CURRENT_STAGE);
    std::memcpy(StageFlags, &in[OFF_STAGE_FLAGS], sizeof StageFlags);
    RequestedBgm = in[OFF_REQUESTED_BGM];
    ResumeTurn = GetU32(in, OFF_RESUME_TURN);
    WorldMap = GetU32(in, OFF_WORLD_MAP);
    for (int i = 0; i < 3; ++i)
        WorldMapIcons[i] = static_cast<int16_t>(GetU16(in, OFF_WORLD_MAP_ICONS + 2 * i));
    ResumePosition = GetU32(in, OFF_RESUME_POSITION);
    SavedMode = GetU32(in, OFF_SAVED_MODE);
    BattleRequest = in[OFF_BATTLE_REQUEST];
    std::memcpy(QuestCandidates, &in[OFF_QUEST_CANDIDATES], sizeof QuestCandidates);
    std::memcpy(VictoryCounters, &in[OFF_VICTORY_COUNTERS], sizeof VictoryCounters);
    std::memcpy(MemberStates, &in[OFF_MEMBER_STATES], sizeof MemberStates);
    PartyCount = GetU32(in, OFF_PARTY_COUNT);
    NightWalkPicture = GetU32(in, OFF_NIGHT_PICTURE);
    NightWalkCounter = GetU16(in, OFF_NIGHT_COUNTER);
    NightWalkSet = static_cast<int16_t>(GetU16(in, OFF_NIGHT_SET));
    NightWalkAfter = static_cast<int16_t>(GetU16(in, OFF_NIGHT_AFTER));
    NightWalkFlag = GetU32(in, OFF_NIGHT_FLAG);
    std::memcpy(NightWalkScripts, &in[OFF_NIGHT_SCRIPTS], sizeof NightWalkScripts);
    HubView = GetU32(in, OFF_HUB_VIEW);
    HubMode = GetU32(in, OFF_HUB_MODE);
    BgAnimOn = GetU32(in, OFF_BG_ANIM_ON);
    BgAnimNumber = GetU32(in, OFF_BG_ANIM_NUMBER);
    WindowPictureOn = GetU32(in, OFF_WINDOW_PICTURE_ON);
    WindowPictureNumber = GetU32(in, OFF_WINDOW_PICTURE_NUMBER);
}
