// The unit and enemy records' file images.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "battle/enemy.h"
#include "support/field_list_check.h"
#include "battle/unit.h"
#include "shell/fileio.h"

namespace {

// The low 32-bit word lies at the offset and the high word four bytes later. The high half is
// widened to 64 bits before the shift, because shifting a 32-bit value by 32 would be undefined.
double F64At(std::span<const uint8_t> image, size_t offset) {
    return std::bit_cast<double>(GetU32(image, offset) | static_cast<uint64_t>(GetU32(image, offset + 4)) << 32);
}
// GetU32 yields an unsigned value, so the cast is what lets a stored 0xFFFFFFFF compare equal to
// -1, as the Bonus checks need.
int32_t I32At(std::span<const uint8_t> image, size_t offset) { return static_cast<int32_t>(GetU32(image, offset)); }

// Neighbouring numeric fields mostly get different values, so that a field written to the wrong
// offset shows up as a wrong number. The pointers are set to something other than null, otherwise
// the zero checks on their slots would prove nothing.
CUnit SampleUnit() {
    CUnit u;
    u.Next = u.Prev = &u;
    u.Sheet = reinterpret_cast<CSpriteSheet*>(&u);
    u.Name = u.ClassText = u.RaceText = u.SecondName = "x";
    u.Type = 23;
    u.Side = SIDE_ALLY;
    u.X = 1.5, u.Y = 2.25, u.Vx = -0.15, u.Vy = 0.45, u.Frame = 3.75, u.IdleSpeed = 0.006, u.Height = 40;
    u.State = 19, u.Facing = 4, u.StartFacing = 3, u.Status = 2;
    u.StatusPhase = 5.5, u.ActedPhase = 6.5;
    u.Column = 7, u.Row = 8, u.DestColumn = 9, u.DestRow = 10, u.MoveStartColumn = 11, u.MoveStartRow = 12;
    u.TacticA = 13, u.TacticB = 14, u.Acted = 1, u.ShakeIndex = 4, u.ShakeDirection = 3, u.ActionTimer = 1234;
    u.StatusEndTurn = 17;
    // Array elements carry their index in their value, so checking the first and last slot fixes
    // both the start and the spacing: spell 11 holds 41 and belongs at 180 + 11 * 4 = 224.
    for (int i = 0; i < UNIT_SPELL_SLOTS; ++i) u.Spells[i] = 30 + i;
    for (int i = 0; i < UNIT_ITEM_SLOTS; ++i) u.Items[i] = 100 + i;
    u.SpellCount = 11, u.ChosenItem = 6, u.Level = 42;
    u.Hp = 501, u.Mp = 502, u.Sp = 5, u.Ap = 503, u.Dp = 504, u.Kp = 505, u.Amp = 506, u.Qp = 507, u.Exp = 99;
    // Negative values, -1 to -5, show that the sign survives the image.
    for (int i = 0; i < BONUS_COUNT; ++i) u.Bonus[i] = -1 - i;
    u.MaxHp = 601, u.MaxMp = 602, u.NpcActed = 1, u.TacticType = 9, u.MovePointsUsed = 6, u.ActionCode = 100;
    // Each entry is an expiry followed by an amount, so entry 4 is {24, 74}.
    for (int i = 0; i < TIMED_COUNT; ++i) u.Timed[i] = {20 + i, 70 + i};
    return u;
}

// Facing is negative here to exercise a signed single byte, and the third spell breaks the 1, 2, 3
// pattern so that its slot can be told from a plain count.
CEnemy SampleEnemy() {
    CEnemy e;
    e.Next = e.Prev = &e;
    e.Type = 40, e.Placed = 1;
    e.X = 700.5, e.Y = 29, e.Vx = 0.15, e.Vy = -0.15, e.Frame = 2.5, e.IdleSpeed = 0.007, e.Height = 1.0;
    e.State = 17, e.Facing = -3, e.Status = 4, e.StatusPhase = 1.25;
    e.Column = 12, e.Row = 3, e.DestColumn = 13, e.DestRow = 4, e.TacticA = 5, e.TacticB = 6, e.Acted = 1;
    e.StepIndex = 7, e.ShakeDirection = 2, e.Timer = 800, e.StatusEndTurn = 9;
    for (int i = 0; i < ENEMY_SPELL_SLOTS; ++i) e.Spells[i] = i == 2 ? 61 : i + 1;
    e.SpellCount = 2, e.Level = 30;
    e.Hp = 901, e.Mp = 902, e.Sp = 6, e.Ap = 903, e.Dp = 904, e.Kp = 905, e.Amp = 906, e.Qp = 907;
    for (int i = 0; i < 5; ++i) e.Changes[i] = 10 * (i + 1);
    e.MaxHp = 1001, e.MaxMp = 1002, e.TacticType = 17, e.MovePointsUsed = 3, e.ActionCode = 2, e.RewardMoney = 5000;
    return e;
}

TEST(RecordFieldLists, EachFieldOwnsItsBytesAndItsMember) {
    ExpectFieldListRoundTrips<CUnit>(UNIT_FIELDS, UNIT_IMAGE_SIZE);
    ExpectFieldListRoundTrips<CEnemy>(ENEMY_FIELDS, ENEMY_IMAGE_SIZE);
}

TEST(UnitRecordImage, FieldsLieAtTheirOffsetsAndPointerSlotsAreZero) {
    const UnitImage image = EncodeUnit(SampleUnit());
    // Offset 12 is left out because bytes 12 and 13 hold Type and Side, not a pointer.
    for (size_t pointer : {0, 4, 8, 16, 20, 24, 28}) EXPECT_EQ(GetU32(image, pointer), 0u) << pointer;
    // Reserved bytes stay zero.
    for (size_t offset : {14, 15, 92, 95, 144, 159, 346, 347, 396, 399}) EXPECT_EQ(image[offset], 0) << offset;
    EXPECT_EQ(image[12], 23);
    EXPECT_EQ(image[13], 3);
    EXPECT_EQ(F64At(image, 32), 1.5);
    EXPECT_EQ(F64At(image, 56), 0.45);
    EXPECT_EQ(F64At(image, 80), 40.0);
    EXPECT_EQ(image[88], 19);
    EXPECT_EQ(image[89], 4);
    EXPECT_EQ(image[90], 3);
    EXPECT_EQ(image[91], 2);
    EXPECT_EQ(F64At(image, 104), 6.5);
    EXPECT_EQ(I32At(image, 112), 7);
    // Eight consecutive 32-bit fields run from Column at 112, so TacticB, the eighth, lies at 112
    // + 7 * 4 = 140.
    EXPECT_EQ(I32At(image, 140), 14);
    EXPECT_EQ(I32At(image, 160), 1);
    EXPECT_EQ(I32At(image, 176), 17);
    EXPECT_EQ(I32At(image, 180), 30);
    EXPECT_EQ(I32At(image, 224), 41);
    EXPECT_EQ(I32At(image, 228), 100);
    EXPECT_EQ(I32At(image, 264), 109);
    EXPECT_EQ(I32At(image, 268), 11);
    EXPECT_EQ(I32At(image, 276), 42);
    EXPECT_EQ(I32At(image, 308), 507);
    EXPECT_EQ(I32At(image, 312), 99);
    EXPECT_EQ(I32At(image, 316), -1);
    EXPECT_EQ(I32At(image, 332), -5);
    EXPECT_EQ(I32At(image, 340), 602);
    EXPECT_EQ(image[344], 1);
    EXPECT_EQ(image[345], 9);
    EXPECT_EQ(I32At(image, 352), 100);
    EXPECT_EQ(I32At(image, 356), 20);
    EXPECT_EQ(I32At(image, 360), 70);
    // Entries are eight bytes apart: the fifth expiry lies at 356 + 4 * 8 = 388, with its amount
    // four bytes on.
    EXPECT_EQ(I32At(image, 388), 24);
    EXPECT_EQ(I32At(image, 392), 74);
}

TEST(UnitRecordImage, RoundTripsAndIgnoresWhatThePointerSlotsHold) {
    UnitImage image = EncodeUnit(SampleUnit());
    // The slots are filled with a nonzero pattern so that a decoder that used them would not
    // return null.
    for (size_t pointer : {0, 4, 8, 16, 20, 24, 28}) PutU32(image, pointer, 0xDEADBEEF);
    const CUnit back = DecodeUnit(image);
    EXPECT_EQ(back.Next, nullptr);
    EXPECT_EQ(back.Prev, nullptr);
    EXPECT_EQ(back.Sheet, nullptr);
    EXPECT_EQ(back.Name, nullptr);
    EXPECT_EQ(back.SecondName, nullptr);
    const UnitImage again = EncodeUnit(back);
    // Comparing images instead of units leaves the pointers out, since the encoder writes zeros
    // for them whatever they hold.
    EXPECT_EQ(again, EncodeUnit(SampleUnit()));
    EXPECT_EQ(back.Timed[4].Amount, 74);
    EXPECT_EQ(back.Bonus[2], -3);
}

TEST(EnemyRecordImage, FieldsLieAtTheirOffsetsAndUnusedBytesAreZero) {
    const EnemyImage image = EncodeEnemy(SampleEnemy());
    EXPECT_EQ(GetU32(image, 0), 0u);
    EXPECT_EQ(GetU32(image, 4), 0u);
    for (size_t offset : {10, 15, 75, 79, 112, 127, 129, 131, 265, 267}) EXPECT_EQ(image[offset], 0) << offset;
    EXPECT_EQ(image[8], 40);
    EXPECT_EQ(image[9], 1);
    EXPECT_EQ(F64At(image, 16), 700.5);
    EXPECT_EQ(F64At(image, 64), 1.0);
    EXPECT_EQ(image[72], 17);
    // Image bytes are unsigned: -3 is stored as 253 and must be cast back before comparing.
    EXPECT_EQ(static_cast<int8_t>(image[73]), -3);
    EXPECT_EQ(image[74], 4);
    EXPECT_EQ(F64At(image, 80), 1.25);
    EXPECT_EQ(I32At(image, 88), 12);
    EXPECT_EQ(I32At(image, 108), 6);
    // Acted takes one byte in the enemy image, followed by unused bytes up to 131, whereas the
    // unit image reads it as a 32-bit value.
    EXPECT_EQ(image[128], 1);
    EXPECT_EQ(I32At(image, 132), 7);
    EXPECT_EQ(I32At(image, 144), 9);
    EXPECT_EQ(I32At(image, 148), 1);
    EXPECT_EQ(I32At(image, 156), 61);
    EXPECT_EQ(I32At(image, 196), 2);
    EXPECT_EQ(I32At(image, 200), 30);
    EXPECT_EQ(I32At(image, 232), 907);
    EXPECT_EQ(I32At(image, 236), 10);
    EXPECT_EQ(I32At(image, 252), 50);
    EXPECT_EQ(I32At(image, 260), 1002);
    EXPECT_EQ(image[264], 17);
    EXPECT_EQ(I32At(image, 268), 3);
    EXPECT_EQ(I32At(image, 272), 2);
    EXPECT_EQ(I32At(image, 276), 5000);
}

TEST(EnemyRecordImage, RoundTripsAndIgnoresGarbageInLinksAndUnusedBytes) {
    EnemyImage image = EncodeEnemy(SampleEnemy());
    PutU32(image, 0, 0x12345678);
    PutU32(image, 4, 0x9ABCDEF0);
    // These 16 bytes, 112 to 127, are the unused gap between TacticB and Acted. The garbage must
    // not come back when the decoded enemy is encoded again.
    std::memset(&image[112], 0xCC, 16);
    const CEnemy back = DecodeEnemy(image);
    EXPECT_EQ(back.Next, nullptr);
    EXPECT_EQ(back.Prev, nullptr);
    EXPECT_EQ(EncodeEnemy(back), EncodeEnemy(SampleEnemy()));
}

}  // namespace
