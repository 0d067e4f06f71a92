/*
 * Checks the 604-byte saved form of CStageState, what its reset clears or keeps, and how the party
 * list is edited. Each test builds its own records, so the tests share no state. The layout test
 * reads the written bytes through U16At and U32At, not through Read, so a mistake made alike in
 * Read and Write still shows. The party list is a window on the variables from VAR_PARTY on, which
 * is why tests fill it through one and look at it through the other.
 */
#include "game/stagestate.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Low byte first. The top byte is widened to unsigned before its shift, since a byte promotes to
// int and 0xDE << 24 would not fit there; the lower three do fit.
uint32_t U32At(const std::array<uint8_t, 604>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16At(const std::array<uint8_t, 604>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Offsets written out by hand, so that a wrong constant cannot hide.
TEST(StageStateRecord, FieldsLieAtTheirOffsets) {
    // Setting the first and last element of an array pins both its start and its element size:
    // variable 0 lies at 16 and variable 199 at 16 + 2 * 199 = 414.
    CStageState s;
    s.Conditions[0] = {1, 0x11};
    s.Conditions[3] = {6, 0x66};
    s.Area[0] = 0xA0;
    s.Area[3] = 0xA3;
    s.ConditionIcons[0] = 0xC0;
    s.ConditionIcons[3] = 0xC3;
    s.Variables[0] = -2;
    s.Variables[199] = 0x1234;
    s.CurrentStage = 0x0BCD;
    // Stage flags count from 1: flag 1 is byte 418 and flag 37 is 418 + 36 = 454.
    s.SetStageFlag(1, 0x51);
    s.SetStageFlag(37, 0x57);
    s.RequestedBgm = 0x42;
    s.ResumeTurn = 0x01020304;
    s.WorldMap = 1;
    s.WorldMapIcons[0] = -3;
    s.WorldMapIcons[2] = 0x777;
    s.ResumePosition = 0x0A0B0C0D;
    s.SavedMode = 23;
    s.BattleRequest = 9;
    s.QuestKind = 2;
    s.QuestCandidates[0] = 5;
    s.QuestCandidates[2] = 7;
    s.VictoryCounters[0] = 0x31;
    s.VictoryCounters[10] = 0x3B;
    // Members count from 1 as well, so member 11 is at 498 + 10 = 508.
    s.SetMemberState(1, 2);
    s.SetMemberState(11, 1);
    s.PartyCount = 3;
    s.NightWalkPicture = 0xDEADBEEF;
    s.NightWalkCounter = 2;
    s.NightWalkSet = -4;
    s.NightWalkAfter = 1234;
    s.NightWalkFlag = 1;
    s.NightWalkScripts[0][0] = 0xE0;
    // Three rows of 16 bytes: the last one is at 532 + 2 * 16 + 15 = 579.
    s.NightWalkScripts[2][15] = 0xEF;
    s.HubView = 1;
    s.HubMode = 3;
    s.BgAnimOn = 1;
    s.BgAnimNumber = 0x99;
    s.WindowPictureOn = 1;
    s.WindowPictureNumber = 0x88;

    std::array<uint8_t, 604> b{};
    // Filled with 0xFF so that a byte Write skips cannot pass for one it wrote as zero.
    b.fill(0xFF);
    s.Write(b);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0x11);
    EXPECT_EQ(b[6], 6);
    EXPECT_EQ(b[7], 0x66);
    EXPECT_EQ(b[8], 0xA0);
    EXPECT_EQ(b[11], 0xA3);
    EXPECT_EQ(b[12], 0xC0);
    EXPECT_EQ(b[15], 0xC3);
    // -2 as a 16-bit two's complement value.
    EXPECT_EQ(U16At(b, 16), 0xFFFE);
    EXPECT_EQ(U16At(b, 414), 0x1234);
    EXPECT_EQ(U16At(b, 416), 0x0BCD);
    EXPECT_EQ(b[418], 0x51);
    EXPECT_EQ(b[454], 0x57);
    EXPECT_EQ(b[455], 0x42);
    EXPECT_EQ(U32At(b, 456), 0x01020304u);
    EXPECT_EQ(U32At(b, 460), 1u);
    EXPECT_EQ(U16At(b, 464), 0xFFFD);
    EXPECT_EQ(U16At(b, 468), 0x777);
    EXPECT_EQ(U16At(b, 470), 0);  // not used, written as zero
    EXPECT_EQ(U32At(b, 472), 0x0A0B0C0Du);
    EXPECT_EQ(U32At(b, 476), 23u);
    EXPECT_EQ(b[480], 9);
    EXPECT_EQ(b[481], 0);  // not used, written as zero
    EXPECT_EQ(b[483], 2);  // the quest kind
    EXPECT_EQ(b[484], 5);
    EXPECT_EQ(b[486], 7);
    EXPECT_EQ(b[487], 0x31);
    EXPECT_EQ(b[497], 0x3B);
    EXPECT_EQ(b[498], 2);
    EXPECT_EQ(b[508], 1);
    EXPECT_EQ(U32At(b, 512), 3u);
    EXPECT_EQ(U32At(b, 516), 0xDEADBEEFu);
    EXPECT_EQ(U16At(b, 520), 2);
    EXPECT_EQ(U16At(b, 522), 0xFFFC);
    EXPECT_EQ(U16At(b, 524), 1234);
    EXPECT_EQ(U32At(b, 528), 1u);
    EXPECT_EQ(b[532], 0xE0);
    EXPECT_EQ(b[579], 0xEF);
    EXPECT_EQ(U32At(b, 580), 1u);
    EXPECT_EQ(U32At(b, 584), 3u);
    EXPECT_EQ(U32At(b, 588), 1u);
    EXPECT_EQ(U32At(b, 592), 0x99u);
    EXPECT_EQ(U32At(b, 596), 1u);
    EXPECT_EQ(U32At(b, 600), 0x88u);

    // A field that Read missed would keep its default and come out differently here, because the
    // values set above are nearly all distinctive.
    CStageState back;
    back.Read(b);
    std::array<uint8_t, 604> again{};
    back.Write(again);
    EXPECT_EQ(again, b);
}

TEST(StageStateRecord, ResetClearsProgressAndKeepsWhatItMust) {
    CStageState s;
    // Each flag holds its own stage number, so a flag that is kept, cleared or replaced can be
    // told apart.
    for (int stage = 1; stage <= 6; ++stage) s.SetStageFlag(stage, static_cast<uint8_t>(stage));
    s.Variables[12] = 4;
    s.PartyCount = 2;
    s.SetMemberState(3, 2);
    s.CurrentStage = 9;
    s.ResumeTurn = 5;
    s.SavedMode = 23;
    s.NightWalkCounter = 2;
    s.HubView = 1;
    s.BgAnimOn = 1;
    s.BgAnimNumber = 4;

    // Copied before either reset, so both variants start from the same progress.
    CStageState kept = s;
    kept.Reset(1);
    // With argument 1, stage 2 loses its flag and the other five come out as 4, whatever they held
    // before.
    const uint8_t expectedKept[6] = {4, 0, 4, 4, 4, 4};  // flags 1 to 6
    for (int stage = 1; stage <= 6; ++stage) EXPECT_EQ(kept.StageFlag(stage), expectedKept[stage - 1]) << stage;
    EXPECT_EQ(kept.HubView, 1u);

    s.Reset(0);
    for (int stage = 1; stage <= 6; ++stage) EXPECT_EQ(s.StageFlag(stage), 0) << stage;
    EXPECT_EQ(s.HubView, 0u);
    // What both variants share. Variables, party count and the animation switch are cleared, while
    // the animation number, current stage, resume turn, saved mode and night walk counter survive.
    // Member 1 is in the party afterwards although it was never set.
    for (const CStageState* r : {&s, &kept}) {
        EXPECT_EQ(r->Variables[12], 0);
        EXPECT_EQ(r->PartyCount, 0u);
        EXPECT_EQ(r->MemberState(1), MEMBER_IN_PARTY);
        EXPECT_EQ(r->MemberState(3), MEMBER_ABSENT);
        EXPECT_EQ(r->BgAnimOn, 0u);
        EXPECT_EQ(r->BgAnimNumber, 4u);
        EXPECT_EQ(r->CurrentStage, 9);
        EXPECT_EQ(r->ResumeTurn, 5u);
        EXPECT_EQ(r->SavedMode, 23u);
        EXPECT_EQ(r->NightWalkCounter, 2);
    }
}

TEST(StageStateRecord, RemoveMemberKeepsTheListPacked) {
    struct Case {
        const char* name;
        std::array<int16_t, 5> list;
        uint32_t count;
        uint8_t id;
        std::array<int16_t, 5> after;
        uint32_t countAfter;
    };
    // Removal moves the later ids down one place and puts 0 in the last. 0x107 is found as id 7 by
    // its low byte. In the last case the id is still taken out, but the unsigned count must not
    // wrap below 0.
    const Case cases[] = {
        {"second of four", {1, 2, 3, 4, 0}, 4, 2, {1, 3, 4, 0, 0}, 3},
        {"last of five", {1, 2, 3, 4, 5}, 5, 5, {1, 2, 3, 4, 0}, 4},
        {"first of five", {1, 2, 3, 4, 5}, 5, 1, {2, 3, 4, 5, 0}, 4},
        {"not in the list", {1, 2, 3, 0, 0}, 3, 9, {1, 2, 3, 0, 0}, 3},
        {"compared by the low byte", {1, 0x107, 3, 0, 0}, 3, 7, {1, 3, 0, 0, 0}, 2},
        {"a count that is already 0 stays 0", {6, 0, 0, 0, 0}, 0, 6, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStageState s;
        // Copied in directly, not through AddMember, so that a case can hold a list and a count
        // that disagree.
        std::memcpy(s.PartyList(), c.list.data(), sizeof c.list);
        s.PartyCount = c.count;
        s.RemoveMember(c.id);
        std::array<int16_t, 5> after{};
        std::memcpy(after.data(), s.PartyList(), sizeof after);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(s.PartyCount, c.countAfter);
    }
}

TEST(StageStateRecord, SetPartyStopsAtTheFirstEmptyId) {
    CStageState s;
    s.SetMemberState(2, MEMBER_IN_PARTY);
    s.SetMemberState(4, MEMBER_AVAILABLE);
    s.Variables[VAR_PARTY] = 2;
    s.Variables[VAR_PARTY + 4] = 9;
    s.PartyCount = 1;
    // The 0 ends the list, so id 5 is never looked at and stays absent. The old party member 2
    // drops to available, and the stale 9 in the last slot is wiped.
    s.SetParty(3, 0, 5);
    EXPECT_EQ(s.PartyCount, 1u);
    const int16_t* list = s.PartyList();
    EXPECT_EQ(list[0], 3);
    for (int i = 1; i < PARTY_SIZE; ++i) EXPECT_EQ(list[i], 0);
    EXPECT_EQ(s.MemberState(3), MEMBER_IN_PARTY);
    EXPECT_EQ(s.MemberState(5), MEMBER_ABSENT);
    EXPECT_EQ(s.MemberState(2), MEMBER_AVAILABLE);
    EXPECT_EQ(s.MemberState(4), MEMBER_AVAILABLE);
}

TEST(StageStateRecord, AddMemberNeverWritesPastTheList) {
    CStageState s;
    // Ids 6 and 7 find the list full. The count stays at 5, the last slot still holds 5, and the
    // route variable has not been written over.
    for (int16_t id = 1; id <= 7; ++id) s.AddMember(id);
    EXPECT_EQ(s.PartyCount, 5u);
    EXPECT_EQ(s.Variables[VAR_PARTY + 4], 5);
    EXPECT_EQ(s.Variables[VAR_ROUTE], 0);
    // A count out of range, as a damaged save could bring, is refused too.
    s.PartyCount = 4000;
    // Used as an index, 4000 would land far outside the 200 variables. The call leaves the count
    // as it found it and does not repair it.
    s.AddMember(1);
    EXPECT_EQ(s.PartyCount, 4000u);
}

}  // namespace
