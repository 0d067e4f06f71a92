// Commands that compute with the script variables, jump, switch scripts, set
// the interpreter mode and derive the story route. None of them waits.
#include "battle/Mouse.h"
#include "battle/state.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "game/stagestate.h"
#include "game/saveheader.h"

namespace {

// Does no range check: the number must be a known constant or have passed ValidVariable first.
int16_t& Var(int32_t n) { return StageState.Variables[n]; }

bool ValidVariable(int32_t n) {
    if (n >= 0 && n < SCRIPT_VARIABLES) return true;
    ScriptRefuse("variable number %d is outside 0 to %d", n, SCRIPT_VARIABLES - 1);
    return false;
}

// Results wrap to 16 bits (two's complement).
int16_t Wrap(int32_t value) { return static_cast<int16_t>(value); }

enum class Test { Eq, Ne, Ge, Lt };

bool Holds(Test test, int16_t a, int16_t b) {
    switch (test) {
    case Test::Eq: return a == b;
    case Test::Ne: return a != b;
    case Test::Ge: return a >= b;
    case Test::Lt: return a < b;
    }
    return false;
}

// Operands v, then k or w: the test's two sides. False when refused.
bool ReadComparison(ByteReader& operands, bool againstVariable, int16_t& lhs, int16_t& rhs) {
    int16_t v = operands.I16();
    int16_t kw = operands.I16();
    // A literal second operand may be any 16-bit value; it is checked as a variable number only
    // when it names one.
    if (!ValidVariable(v) || (againstVariable && !ValidVariable(kw))) return false;
    lhs = Var(v);
    rhs = againstVariable ? Var(kw) : kw;
    return true;
}

// Operands are v, k or w, then the label. A test that does not hold returns 1 and leaves Pc alone,
// and the label is looked up only when the jump is taken, so a bad label goes unreported until
// then.
int32_t ConditionalJump(Test test, bool againstVariable) {
    ByteReader operands = ScriptOperands();
    int16_t lhs = 0, rhs = 0;
    if (!ReadComparison(operands, againstVariable, lhs, rhs)) return 0;
    int16_t label = operands.I16();
    if (!Holds(test, lhs, rhs)) return 1;
    uint32_t target = 0;
    if (!ScriptContext.LabelTarget(label, target, ScriptCommandName())) return 0;
    ScriptContext.Pc = target;
    return 1;
}

// Works as ConditionalJump does, but the third operand is a script number for SwitchScript, whose
// result becomes the command's.
int32_t ConditionalSwitch(Test test, bool againstVariable) {
    ByteReader operands = ScriptOperands();
    int16_t lhs = 0, rhs = 0;
    if (!ReadComparison(operands, againstVariable, lhs, rhs)) return 0;
    int16_t script = operands.I16();
    if (!Holds(test, lhs, rhs)) return 1;
    return SwitchScript(script);
}

enum class Op { Set, Add, Sub, Mul, Div, And, Or };

// Computes variable[v] op operand and stores it in variable[v]. A refused operand or a zero
// divisor returns before the store, so the variable keeps its old value.
int32_t Arithmetic(Op op, bool againstVariable) {
    ByteReader operands = ScriptOperands();
    int16_t v = operands.I16();
    int16_t kw = operands.I16();
    if (!ValidVariable(v) || (againstVariable && !ValidVariable(kw))) return 0;
    // Widened to 32 bits so that no operation on two 16-bit values overflows before Wrap: 30000 +
    // 10000 is 40000 here and is stored as -25536.
    int32_t a = Var(v);
    int32_t b = againstVariable ? Var(kw) : kw;
    int32_t result = 0;
    switch (op) {
    case Op::Set: result = b; break;
    case Op::Add: result = a + b; break;
    case Op::Sub: result = a - b; break;
    case Op::Mul: result = a * b; break;
    case Op::Div:
        if (b == 0) return ScriptRefuse("division by zero");
        result = a / b;  // truncated toward zero; -32768 / -1 wraps back to -32768
        break;
    case Op::And: result = a & b; break;
    case Op::Or: result = a | b; break;
    }
    Var(v) = Wrap(result);
    return 1;
}

// The block is p[0] = n, then p[1] to p[n]; with k = variable[0] in 1..n the
// value is p[p[k + 1]] and goes into variable[p[1]]. For k = n the position
// word p[n + 1] is the word just after the block, so positions 0 to n + 1
// are the words the command may read.
int32_t Pick(Op op) {
    // With n = 5, k = 1, p[1] = 40, p[2] = 4 and p[4] = 100, the position word is p[2], so p[4] is
    // the value and variable 40 receives 100, or has it added or or-ed in.
    std::span<const uint8_t> code = ScriptContext.Code();
    // The operands start two bytes after the command's position, so the block's word 0 is n
    // itself.
    uint32_t block = ScriptCommandPosition() + 2;
    ByteReader operands = ScriptOperands();
    int16_t n = operands.I16();
    int16_t k = Var(VAR_RESULT);
    // A choice outside the block counts as done and changes nothing. A zero or negative n always
    // ends here, and below this line k + 1 is at least 2.
    if (k < 1 || k > n) return 1;
    auto word = [&](int32_t index, int16_t& out) {
        size_t at = block + 2 * size_t(index);
        // GetU16 checks no bounds, so the whole word must fit in the code before it is read.
        if (at + 2 > code.size()) return false;
        out = static_cast<int16_t>(GetU16(code, at));
        return true;
    };
    int16_t target = 0, position = 0, value = 0;
    // The result needs no test: p[1] lies before p[k + 1], so when the next read succeeds this one
    // did too.
    word(1, target);
    if (!word(k + 1, position)) return ScriptRefuse("position word %d lies past the code", k + 1);
    if (position < 0 || position > n + 1 || !word(position, value))
        return ScriptRefuse("position %d is outside the block of %d words", position, n);
    if (!ValidVariable(target)) return 0;
    switch (op) {
    case Op::Add: Var(target) = Wrap(Var(target) + value); break;
    case Op::Or: Var(target) = Wrap(Var(target) | value); break;
    default: Var(target) = value; break;
    }
    return 1;
}

// Copies variable[base + offset] into variable[v]; with indexByVariable the third operand names
// the variable that holds the offset.
int32_t IndexedLoad(bool indexByVariable) {
    ByteReader operands = ScriptOperands();
    int16_t v = operands.I16();
    int16_t base = operands.I16();
    int16_t offset = operands.I16();
    if (indexByVariable) {
        if (!ValidVariable(offset)) return 0;
        offset = Var(offset);
    }
    // Added in 32 bits so that an extreme sum is refused: -32768 twice gives -65536, which in 16
    // bits would wrap to the valid number 0.
    int32_t source = int32_t{base} + offset;
    if (!ValidVariable(v) || !ValidVariable(source)) return 0;
    Var(v) = Var(source);
    return 1;
}

// The index among `count` candidates whose bit is set in `mask` with the
// highest score; ties are collected in the mask. Scores below -1 never win.
int PickMaxScore(const int16_t* scores, int count, uint32_t& mask, int& bestIndex) {
    // With mask 11 (bits 0, 1 and 3) and scores 5, 9, 7, 9, index 1 takes the lead, index 2 is
    // skipped and index 3 ties, so the mask becomes 10 and the result is 2. A score of -1 can tie
    // with this starting value but does not set bestIndex, so the mask is what callers should rely
    // on.
    int best = -1;
    uint32_t ties = 0;
    int tieCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!(mask & (1u << i))) continue;
        if (scores[i] > best) {
            best = scores[i];
            bestIndex = i;
            ties = 1u << i;
            tieCount = 1;
        } else if (scores[i] == best) {
            ties |= 1u << i;
            ++tieCount;
        }
    }
    // When nothing reached -1 the mask stays as it was, so a second scoring still has its
    // candidates.
    if (tieCount >= 1) mask = ties;
    return tieCount;
}

int LowestBit(uint32_t mask) {
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i)) return i;
    return -1;
}

constexpr int FIRST_SCORED_ROUTE = 4;
constexpr int SCORED_ROUTES = 8;  // routes 4 to 11

// Variable 16 forces route 2, and failing that variable 17 forces route 3. Otherwise the enabled
// routes compete by first score, then by second score, and the lowest route number settles what is
// still tied.
int ChooseRoute() {
    if (Var(16) != 0) return 2;
    if (Var(17) != 0) return 3;
    int16_t first[SCORED_ROUTES], second[SCORED_ROUTES];
    uint32_t mask = 0;
    int candidates = 0;
    for (int i = 0; i < SCORED_ROUTES; ++i) {
        int r = FIRST_SCORED_ROUTE + i;
        // For routes 4 to 11 the enabling flags are variables 18 to 25, the first scores 28 to 35
        // and the second scores 38 to 45. Bit i of the mask stands for route 4 + i.
        first[i] = Var(24 + r);
        second[i] = Var(34 + r);
        if (Var(14 + r) != 0) {
            mask |= 1u << i;
            ++candidates;
        }
    }
    if (candidates == 0) return 0;
    // A single candidate, or a single best, is the lone bit left in the mask.
    int best = 0;
    // The first pass narrows the mask to its ties, so the second compares only those. If routes 5
    // and 8 both have 30 and their second scores are 2 and 7, bit 4 remains and the answer is
    // route 8.
    if (candidates > 1 && PickMaxScore(first, SCORED_ROUTES, mask, best) != 1)
        PickMaxScore(second, SCORED_ROUTES, mask, best);
    return FIRST_SCORED_ROUTE + LowestBit(mask);
}

}  // namespace

int32_t ScomMode20(CTask*) {
    ScriptMode = SCRIPT_MODE_20;
    return 1;
}

int32_t ScomMode22(CTask*) {
    ScriptMode = SCRIPT_MODE_RUN;
    // The turn is reset only when the battle interface exists; the mode changes either way.
    if (BattleUi) BattleUi->Turn = 0;
    return 1;
}

int32_t ScomGoto(CTask*) {
    ByteReader operands = ScriptOperands();
    uint32_t target = 0;
    if (!ScriptContext.LabelTarget(operands.I16(), target, ScriptCommandName())) return 0;
    ScriptContext.Pc = target;
    return 1;
}

// In these commands and the arithmetic ones, the V forms read the second operand as a variable
// number, the others as the value itself.
int32_t ScomIfEq(CTask*) { return ConditionalJump(Test::Eq, false); }
int32_t ScomIfEqV(CTask*) { return ConditionalJump(Test::Eq, true); }
int32_t ScomIfNe(CTask*) { return ConditionalJump(Test::Ne, false); }
int32_t ScomIfNeV(CTask*) { return ConditionalJump(Test::Ne, true); }
int32_t ScomIfGe(CTask*) { return ConditionalJump(Test::Ge, false); }
int32_t ScomIfGeV(CTask*) { return ConditionalJump(Test::Ge, true); }
int32_t ScomIfLt(CTask*) { return ConditionalJump(Test::Lt, false); }
int32_t ScomIfLtV(CTask*) { return ConditionalJump(Test::Lt, true); }

int32_t ScomSet(CTask*) { return Arithmetic(Op::Set, false); }
int32_t ScomSetV(CTask*) { return Arithmetic(Op::Set, true); }
int32_t ScomAdd(CTask*) { return Arithmetic(Op::Add, false); }
int32_t ScomAddV(CTask*) { return Arithmetic(Op::Add, true); }
int32_t ScomSubV(CTask*) { return Arithmetic(Op::Sub, true); }
int32_t ScomMul(CTask*) { return Arithmetic(Op::Mul, false); }
int32_t ScomMulV(CTask*) { return Arithmetic(Op::Mul, true); }
int32_t ScomDiv(CTask*) { return Arithmetic(Op::Div, false); }
int32_t ScomDivV(CTask*) { return Arithmetic(Op::Div, true); }
int32_t ScomAnd(CTask*) { return Arithmetic(Op::And, false); }
int32_t ScomAndV(CTask*) { return Arithmetic(Op::And, true); }
int32_t ScomOr(CTask*) { return Arithmetic(Op::Or, false); }

int32_t ScomPick(CTask*) { return Pick(Op::Set); }
int32_t ScomPickAdd(CTask*) { return Pick(Op::Add); }
int32_t ScomPickOr(CTask*) { return Pick(Op::Or); }

int32_t ScomJumpScript(CTask*) {
    ByteReader operands = ScriptOperands();
    return SwitchScript(operands.I16());
}

int32_t ScomIfEqScript(CTask*) { return ConditionalSwitch(Test::Eq, false); }
int32_t ScomIfNeScript(CTask*) { return ConditionalSwitch(Test::Ne, false); }
int32_t ScomIfGeScript(CTask*) { return ConditionalSwitch(Test::Ge, false); }
int32_t ScomIfLtScript(CTask*) { return ConditionalSwitch(Test::Lt, false); }
int32_t ScomIfEqVScript(CTask*) { return ConditionalSwitch(Test::Eq, true); }
int32_t ScomIfNeVScript(CTask*) { return ConditionalSwitch(Test::Ne, true); }
int32_t ScomIfGeVScript(CTask*) { return ConditionalSwitch(Test::Ge, true); }
int32_t ScomIfLtVScript(CTask*) { return ConditionalSwitch(Test::Lt, true); }

int32_t ScomLoad(CTask*) { return IndexedLoad(false); }
int32_t ScomLoadIdx(CTask*) { return IndexedLoad(true); }

int32_t ScomRoute(CTask*) {
    int16_t route = static_cast<int16_t>(ChooseRoute());
    // Stored twice: the result variable is also written by other commands, such as
    // ScomTestCleared, while the route variable keeps the choice.
    Var(VAR_ROUTE) = route;
    Var(VAR_RESULT) = route;
    return 1;
}

int32_t ScomTestCleared(CTask*) {
    Var(VAR_RESULT) = SaveHeader.StartOver != 0 ? 1 : 0;
    return 1;
}
