/*
 * Sets up single ally turns on the small battle of BattleTest: Place adds the ally, StartTurn lets
 * it decide, and Frame or RunUntil carry its action forward. Replaced spell rows and queued draws
 * sit at file level, because the functions that serve them capture nothing.
 */
#include "ally_fixture.h"

#include "battle/battle_random.h"
#include "battle/magic.h"
#include "battle/scene.h"
#include "battle/unitsprites.h"
#include "shell/systemdata.h"
#include "shell/tasks.h"

namespace {

std::map<int, SpellRow> Overrides;
std::deque<int> FirstDraws;

const SpellRow& OverriddenRow(int id) {
    auto it = Overrides.find(id);
    return it != Overrides.end() ? it->second : Spell(id);
}

}  // namespace

void AllyTest::SetUp() {
    BattleTest::SetUp();
    WriteCharacterSheets();
    WriteMagicPictures();
    SystemData.Difficulty = 60;
    ui.Turn = 1;
    BattlePhase = PHASE_ALLY;
    UnitAnimating = 0;
    FreezeViewRequest = 0;
    CloseUpState = CLOSE_UP_NONE;
    LastFrameMs = 16;
}

void AllyTest::TearDown() {
    while (MagicEffect* node = magic.Nodes.First()) magic.FreeEffect(node);
    while (CUnit* a = allies.Allies.First()) allies.RemoveNpc(a);
    // Detached first, so no lookup reaches OverriddenRow once its rows are gone.
    SetSpellRowSource(nullptr);
    Overrides.clear();
    UnitAnimating = 0;
    CloseUpState = CLOSE_UP_NONE;
    LastFrameMs = 0;
    BattleTest::TearDown();
}

CUnit* AllyTest::Place(const AllySetup& s) {
    const int32_t parameters[NPC_PARAMETERS] = {1,    s.hp, s.mp, s.sp,     s.ap,     s.dp,     s.kp,     0,
                                                s.qp, 0,    s.a,  s.b,      s.tactic, s.spell1, s.spell2};
    ScriptedDraws::Script({0});
    CUnit* a = allies.AddNpc(s.column, s.row, s.type, s.facing, parameters);
    // With nobody placed, the scripted 0 may still be waiting and would answer a later roll.
    if (a == nullptr) ScriptedDraws::Discard();
    return a;
}

void AllyTest::Frame(uint32_t ms) {
    LastFrameMs = ms;
    UpdateScene();
}

bool AllyTest::RunUntil(const std::function<bool()>& done, int frames, uint32_t ms) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Frame(ms);
    }
    // Checked again after the last frame, so with frames = 1 a condition met by that frame counts.
    return done();
}

void AllyTest::StartTurn(CUnit& ally, int start) {
    // Think receives no unit, so Current must name the ally beforehand.
    allies.Current = &ally;
    ally.NpcActed = 1;
    allies.Think(start);
}

void AllyTest::DrawZeros() {
    SetBattleRandomSource([] { return 0; });
}

void AllyTest::DrawThenZeros(std::initializer_list<int> values) {
    // Replaces leftovers from an earlier call; {3, 1} then gives 3, 1, 0, 0 and so on.
    FirstDraws.assign(values.begin(), values.end());
    SetBattleRandomSource([] {
        if (FirstDraws.empty()) return 0;
        const int value = FirstDraws.front();
        FirstDraws.pop_front();
        return value;
    });
}

void AllyTest::OverrideSpell(int id, const SpellRow& row) {
    Overrides[id] = row;
    SetSpellRowSource(OverriddenRow);
}
