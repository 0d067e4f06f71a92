// Movement ranges and routes on small maps.
#include <gtest/gtest.h>

#include <queue>
#include <random>
#include <string>
#include <vector>

#include "battle/Back.h"
#include "battle/actors.h"
#include "battle/state.h"

namespace {

// A map from rows of terrain digits; 'A'..'C' stand for 20..22 (a player
// character on a cell of cost 0..2), '#' for 0. Route codes print as
// '0' + code (':' is 10).
CBack MakeMap(const std::vector<std::string>& rows) {
    CBack map;
    map.ResizeCells(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int r = 0; r < map.Rows; ++r) {
        for (int c = 0; c < map.Columns; ++c) {
            const char ch = rows[r][c];
            const int value = ch == '#' ? 0 : (ch >= 'A' && ch <= 'C') ? 20 + (ch - 'A') : ch - '0';
            map.TerrainTable.Set(c, r, static_cast<uint8_t>(value));
        }
    }
    return map;
}

CBack OpenMap(int columns, int rows) { return MakeMap(std::vector<std::string>(rows, std::string(columns, '1'))); }

std::vector<std::string> Codes(const CBack& map) {
    std::vector<std::string> out;
    for (int r = 0; r < map.Rows; ++r) {
        std::string line;
        for (int c = 0; c < map.Columns; ++c) line += static_cast<char>('0' + map.RouteTable.Get(c, r));
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> Used(const CBack& map) {
    std::vector<std::string> out;
    for (int r = 0; r < map.Rows; ++r) {
        std::string line;
        for (int c = 0; c < map.Columns; ++c) {
            line += map.RouteTable.Get(c, r) != 0 ? static_cast<char>('0' + map.UsedPointsTable.Get(c, r)) : '.';
        }
        out.push_back(line);
    }
    return out;
}

TEST(MovementRanges, EqualWaysKeepTheOneFoundFirstInUpDownLeftRightOrder) {
    CBack map = OpenMap(3, 3);
    map.ShowStepRange(1, 1, 2);
    // The corners are two steps away both ways; the first way found (up or
    // down first, then sideways) is kept.
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"314", "354", "324"}));
    EXPECT_EQ(Used(map), (std::vector<std::string>{"212", "101", "212"}));
}

TEST(MovementRanges, ACheaperWayFoundLaterReplacesTheOldBranchAndRefillsIt) {
    // Depth first, the fill reaches the right-hand cells over the top row and
    // the costly cell; the cheaper ways found afterwards wipe that branch and
    // reach its cells again.
    CBack map = MakeMap({"1111", "1511"});
    map.ShowMoveRange(0, 1, 10);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"1444", "5424"}));
    EXPECT_EQ(Used(map), (std::vector<std::string>{"1234", "0545"}));
}

TEST(MovementRanges, ClearBranchWipesOnlyWhatWasReachedThroughTheCell) {
    CBack map = OpenMap(4, 1);
    // 5 4 4 3: cells 1 and 2 were reached through cell 1; cell 3 came from the
    // right of the map.
    map.RouteTable.Set(0, 0, 5);
    map.RouteTable.Set(1, 0, 4);
    map.RouteTable.Set(2, 0, 4);
    map.RouteTable.Set(3, 0, 3);
    map.ClearBranch(1, 0);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5403"}));
}

TEST(MovementRanges, OccupiedCellsStopTheTerrainFillButNotThePassableFill) {
    CBack map = MakeMap({"1A11"});
    map.ShowMoveRange(0, 0, 5);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5000"}));
    map.RouteTable.Clear();
    map.ShowPassRange(0, 0, 5);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5444"}));
}

TEST(MovementRanges, ACellCostingMoreThanWhatIsLeftIsNotEntered) {
    CBack map = MakeMap({"1919"});
    map.ShowMoveRange(0, 0, 9);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5400"}));  // 8 left at the 9
    map.RouteTable.Clear();
    map.ShowMoveRange(0, 0, 10);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5440"}));
}

TEST(MovementRanges, ATerrainByteOf128OrMoreIsNeverANegativeCost) {
    CBack map = OpenMap(4, 1);
    map.TerrainTable.Set(1, 0, 200);
    map.ShowMoveRange(0, 0, 3);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"5000"}));
}

TEST(MovementRanges, FillsReachTheEdgesButNeverLeaveTheMap) {
    CBack map = OpenMap(2, 2);
    map.ShowStepRange(0, 0, 6);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"54", "24"}));
    map.RouteTable.Clear();
    map.ShowStepRange(1, 1, 6);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"31", "35"}));
    // An origin outside the map fills nothing.
    map.RouteTable.Clear();
    map.ShowStepRange(5, 0, 3);
    map.ShowMoveRange(-1, 0, 3);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"00", "00"}));
}

TEST(MovementRanges, TheOriginIsNeverReEntered) {
    CBack map = OpenMap(3, 1);
    map.ShowStepRange(1, 0, 8);
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"354"}));
}

TEST(MovementRanges, APassRangeOfNoStepsReachesSeventeen) {
    CBack map = OpenMap(20, 1);
    map.ShowPassRange(0, 0, 0);
    EXPECT_NE(map.RouteTable.Get(17, 0), 0);
    EXPECT_EQ(map.RouteTable.Get(18, 0), 0);
}

TEST(MovementRanges, AHugeBudgetIsBoundedAndUsedPointsStayPositive) {
    CBack map = OpenMap(30, 20);
    map.ShowStepRange(15, 10, 1 << 30);
    int reached = 0;
    for (int r = 0; r < map.Rows; ++r) {
        for (int c = 0; c < map.Columns; ++c) {
            if (map.RouteTable.Get(c, r) == 0) continue;
            ++reached;
            EXPECT_GE(map.UsedPointsTable.Get(c, r), 0);
        }
    }
    EXPECT_EQ(reached, 30 * 20);
}

TEST(MovementRanges, AttackRangesByCharacterType) {
    BattlePhase = PHASE_PLAYER;
    CBack map = OpenMap(7, 7);
    map.ShowAttackRange(3, 3, 6, 1);  // archers reach four steps whatever the range
    EXPECT_NE(map.RouteTable.Get(3, 0), 0);
    EXPECT_NE(map.RouteTable.Get(1, 1), 0);
    EXPECT_EQ(map.RouteTable.Get(3, 3), 0);
    EXPECT_EQ(map.RangeOverlay, 1u);

    map.RangeOverlay = 0;
    BattlePhase = PHASE_ENEMY;
    map.ShowAttackRange(3, 3, 7, 5);  // lancers: the cells in line at 1 and 2
    EXPECT_EQ(Codes(map), (std::vector<std::string>{"0000000", "000:000", "000:000", "0::0::0", "000:000",
                                                    "000:000", "0000000"}));
    EXPECT_EQ(map.RangeOverlay, 0u);

    map.ShowAttackRange(0, 0, 23, 1);  // everyone else: the range in steps
    EXPECT_EQ(Codes(map)[0].substr(0, 3), "040");
    EXPECT_EQ(Codes(map)[1].substr(0, 3), "200");
    BattlePhase = PHASE_PLAYER;
}

// Every reached cell costs exactly its cheapest way within the budget, every
// cell so reachable is reached, and each code points at a cell whose used
// points are those of the cell less its own cost.
TEST(MovementRanges, TerrainFillMatchesABudgetLimitedShortestPathSearch) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const int columns = 3 + static_cast<int>(random() % 10);
        const int rows = 3 + static_cast<int>(random() % 8);
        CBack map;
        map.ResizeCells(columns, rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int roll = static_cast<int>(random() % 12);
                map.TerrainTable.Set(c, r, static_cast<uint8_t>(roll < 9 ? 1 + roll % 4 : roll == 9 ? 0 : 20));
            }
        }
        const int oc = static_cast<int>(random() % columns);
        const int orow = static_cast<int>(random() % rows);
        const int budget = static_cast<int>(random() % 14);
        map.ShowMoveRange(oc, orow, budget);

        std::vector<int> best(columns * rows, 1 << 20);
        using Entry = std::pair<int, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        best[orow * columns + oc] = 0;
        open.push({0, orow * columns + oc});
        while (!open.empty()) {
            const auto [d, cell] = open.top();
            open.pop();
            if (d != best[cell]) continue;
            const int c = cell % columns, r = cell / columns;
            const int dcs[4] = {0, 0, -1, 1}, drs[4] = {-1, 1, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const int nc = c + dcs[k], nr = r + drs[k];
                if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) continue;
                const int t = map.TerrainTable.Get(nc, nr);
                if (t == 0 || t >= 10 || d + t > budget) continue;
                if (d + t < best[nr * columns + nc]) {
                    best[nr * columns + nc] = d + t;
                    open.push({d + t, nr * columns + nc});
                }
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int code = map.RouteTable.Get(c, r);
                const bool reachable = best[r * columns + c] <= budget;
                ASSERT_EQ(code != 0, reachable) << "round " << round << " cell " << c << "," << r;
                if (!reachable) continue;
                ASSERT_EQ(map.UsedPointsTable.Get(c, r), best[r * columns + c]) << "round " << round;
                if (code == ROUTE_ORIGIN) continue;
                const int pc = c + (code == ROUTE_LEFT ? 1 : code == ROUTE_RIGHT ? -1 : 0);
                const int pr = r + (code == ROUTE_UP ? 1 : code == ROUTE_DOWN ? -1 : 0);
                ASSERT_EQ(map.UsedPointsTable.Get(pc, pr) + map.TerrainTable.Get(c, r), map.UsedPointsTable.Get(c, r));
            }
        }
    }
}

TEST(Routes, TraceRecordsTheStepsFromTheTargetBackAndMarksThePassedCells) {
    CBack map = OpenMap(3, 3);
    map.ShowStepRange(1, 1, 2);
    ASSERT_EQ(map.TraceRoute(0, 0), 1);
    ASSERT_EQ(map.RouteLength, 2u);
    EXPECT_EQ(map.RouteBuffer[0], ROUTE_LEFT);  // the last step
    EXPECT_EQ(map.RouteBuffer[1], ROUTE_UP);    // the first step
    EXPECT_EQ(map.RouteTable.Get(1, 0), ROUTE_UP + ROUTE_MARKED);
    EXPECT_EQ(map.RouteTable.Get(1, 1), ROUTE_ORIGIN + ROUTE_MARKED);
    EXPECT_EQ(map.RouteTable.Get(0, 0), ROUTE_LEFT);  // the target itself keeps its code

    // A second trace without a fresh fill stops at the first marked cell.
    ASSERT_EQ(map.TraceRoute(2, 0), 1);
    EXPECT_EQ(map.RouteLength, 1u);
    EXPECT_EQ(map.RouteTable.Get(1, 0), ROUTE_UP + 2 * ROUTE_MARKED);
}

TEST(Routes, TracingTheOriginOrAnUnreachedCell) {
    CBack map = OpenMap(3, 1);
    map.RouteTable.Set(2, 0, 0);
    map.ShowStepRange(0, 0, 1);
    EXPECT_EQ(map.TraceRoute(2, 0), 0);
    EXPECT_EQ(map.TraceRoute(0, 0), 1);
    EXPECT_EQ(map.RouteLength, 0u);
    EXPECT_EQ(map.TraceRoute(9, 9), 0);
}

TEST(Routes, ARouteOfTheLargestBudgetIsTracedWholeBackToTheOrigin) {
    // A fill never spends more than its (clamped) budget, one point a step
    // at least: the longest route there is still reaches back to the unit.
    CBack map = OpenMap(MAX_FILL_BUDGET + 5, 1);
    map.ShowStepRange(0, 0, MAX_FILL_BUDGET + 4);
    ASSERT_EQ(map.TraceRoute(MAX_FILL_BUDGET, 0), 1);
    EXPECT_EQ(map.RouteLength, uint32_t(MAX_FILL_BUDGET));
    EXPECT_EQ(map.RouteBuffer[MAX_FILL_BUDGET - 1], ROUTE_RIGHT);  // the first step, from the origin
    EXPECT_EQ(map.RouteTable.Get(1, 0), ROUTE_RIGHT + ROUTE_MARKED);
    EXPECT_EQ(map.RouteTable.Get(0, 0), ROUTE_ORIGIN + ROUTE_MARKED);
}

TEST(Routes, CopyRouteHandsTheActorItsStepsAndTheFirstOne) {
    CBack map = OpenMap(4, 2);
    map.ShowStepRange(0, 0, 5);
    CScriptActor actor;
    actor.TargetColumn = 3;
    actor.TargetRow = 1;
    const int first = map.CopyRoute(actor);
    ASSERT_EQ(actor.StepIndex, 3);
    EXPECT_EQ(first, actor.Route[3]);
    EXPECT_EQ(first, ROUTE_DOWN);
    EXPECT_EQ(actor.Route[0], ROUTE_RIGHT);

    map.RouteTable.Clear();
    map.ShowStepRange(2, 1, 3);
    actor.TargetColumn = 2;
    actor.TargetRow = 1;
    EXPECT_EQ(map.CopyRoute(actor), 0);
    EXPECT_EQ(actor.StepIndex, -1);
}

}  // namespace
