/*
 * Checks the arithmetic and lifetime of the GameConstants record: prices by pointer, machine slots
 * by type, merge conditions and money limits. The StateTest cases write counters, pointers or cash
 * straight into the live record and compare what its queries answer. Those queries read the level
 * named by selectedLevel, so that field must be set before Level() is used. The fixture's Engine
 * gives each test a fresh record, while the money functions at the end need no engine.
 */
#include <gtest/gtest.h>

#include "game/state/game_constants.h"
#include "platform/engine/engine.h"
#include "platform/engine/wall_clock.h"

namespace {

struct StateTest : ::testing::Test {
    engine::Engine run;  // the record and the flags belong to a run
    // Looked up on each call instead of being kept, so it follows SetInstance and a change of run.
    GameConstants& g() { return GameConstants::Instance(); }
    void Counters(std::vector<int32_t> c) { g().Level().machineCounters = std::move(c); }
};

}  // namespace

TEST_F(StateTest, NewRecordAnswersTheStartingPrices) {
    EXPECT_EQ(g().GetMachineCount(), 0);
    EXPECT_EQ(g().GetAddMachineCash(), 0);
    EXPECT_EQ(g().GetInvestmentCash(), 50);
    EXPECT_EQ(g().GetMergeMachinePrice(), 0);
    // The first merge price is 0, so an empty purse already covers it. Having the amount is
    // separate from having machines to merge, which the next check refuses.
    EXPECT_TRUE(g().HaveMergeAmount());
    EXPECT_FALSE(g().CanMergeMachines(6));
    EXPECT_EQ(g().GetNextLevelPrice(), 500000);
    // With no machines the last slot lies before the first, -1 against 0, which makes an empty
    // range.
    EXPECT_EQ(g().GetLastMachineIndex(0), -1);
    EXPECT_EQ(g().GetFirstMachineIndex(0), 0);
    EXPECT_EQ(g().levelData.size(), 4u);
    EXPECT_EQ(g().shopBoxCount, (std::vector<int32_t>{4, 2, 5, 0}));
    EXPECT_EQ(g().sSweet_rAds, (std::vector<int32_t>{2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g().Level().investment_cash.size(), 27u);
    EXPECT_EQ(g().Level().addmachine_cash.size(), 22u);
    EXPECT_TRUE(engine::WallClock::ParseDate(g().nextDate)) << g().nextDate;
}

TEST_F(StateTest, InstanceIsOneRecordPerRun) {
    GameConstants* first = &GameConstants::Instance();
    first->totalCash = 77;
    EXPECT_EQ(&GameConstants::Instance(), first);
    // Each flag is set to the opposite of its starting value, so a flag carried over into the next
    // run would show up below.
    GameConstants::canShowAds = false;
    GameConstants::canShowAppOpenAd = true;
    GameConstants::sendAdmobeRevData = false;
    GameConstants::canShowInterStitials = true;
    {
        engine::Engine next;  // a new run starts as a fresh process does
        EXPECT_NE(&GameConstants::Instance(), first);
        EXPECT_EQ(GameConstants::Instance().totalCash, 0);
        EXPECT_TRUE(GameConstants::canShowAds);
        EXPECT_FALSE(GameConstants::canShowAppOpenAd);
        EXPECT_TRUE(GameConstants::sendAdmobeRevData);
        EXPECT_FALSE(GameConstants::canShowInterStitials);
    }
    // The first run's record and flags were never touched.
    EXPECT_EQ(&GameConstants::Instance(), first);
    EXPECT_EQ(first->totalCash, 77);
    EXPECT_FALSE(GameConstants::canShowAds);
    EXPECT_TRUE(GameConstants::canShowInterStitials);
}

TEST_F(StateTest, SetInstanceMakesTheGivenRecordLive) {
    auto record = std::make_unique<GameConstants>();
    record->totalCash = 1234;
    record->selectedLevel = 2;
    // Ownership moves into the run and the local pointer is empty afterwards, so the checks must
    // go through g().
    GameConstants::SetInstance(std::move(record));
    EXPECT_EQ(g().totalCash, 1234);
    EXPECT_EQ(g().selectedLevel, 2);
}

TEST_F(StateTest, SlotQueriesFollowDescendingTypeOrder) {
    // Higher types stand first: the single type 2 takes slot 0, the three of type 1 take slots 1
    // to 3 and the two of type 0 take slots 4 and 5. Type 3 has no machines and nothing above it,
    // so its range is empty at the front.
    Counters({2, 3, 1, 0, 0, 0, 0});
    EXPECT_EQ(g().GetMachineCount(), 6);
    struct Case {
        int type, first, last;
    };
    for (Case c : {Case{2, 0, 0}, Case{1, 1, 3}, Case{0, 4, 5}, Case{3, 0, -1}}) {
        EXPECT_EQ(g().GetFirstMachineIndex(c.type), c.first) << "type " << c.type;
        EXPECT_EQ(g().GetLastMachineIndex(c.type), c.last) << "type " << c.type;
    }
    // Type -1 sorts after every real type, so its empty range starts at the machine count, 6, and
    // ends at 5.
    EXPECT_EQ(g().GetFirstMachineIndex(-1), 6);
    EXPECT_EQ(g().GetLastMachineIndex(-1), 5);
}

TEST_F(StateTest, MergeNeedsThreeOfATypeBelowTheHighest) {
    struct Case {
        std::vector<int32_t> counters;
        bool canMerge;
    };
    // The argument 6 is the index of the highest type, which cannot merge even with three
    // machines. Fourteen machines in pairs do not merge either, since the three must be alike.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 3}, false},
        {{3, 0, 0, 0, 0, 0, 0}, true},
        {{2, 2, 2, 2, 2, 2, 2}, false},
        {{0, 0, 0, 0, 0, 3, 0}, true},
    };
    for (const auto& c : cases) {
        Counters(c.counters);
        EXPECT_EQ(g().CanMergeMachines(6), c.canMerge) << ::testing::PrintToString(c.counters);
    }
}

TEST_F(StateTest, PriceTablesContinueBeyondTheirLastEntry) {
    struct Case {
        int32_t pointer, price;
    };
    // Pointer 26 is the last of the 27 entries. Beyond it each step adds 500000, so 27 gives
    // 3500000 + 500000 = 4000000.
    for (Case c : {Case{1, 50}, Case{25, 3000000}, Case{26, 3500000}, Case{27, 4000000},
                   Case{28, 4500000}}) {
        g().Level().investment_pointer = c.pointer;
        EXPECT_EQ(g().GetInvestmentCash(), c.price) << "investment pointer " << c.pointer;
        g().Level().mergeMachine_pointer = c.pointer;
        EXPECT_EQ(g().GetMergeMachinePrice(), c.price) << "merge pointer " << c.pointer;
    }
    // Changing the last entry shows that the continuation builds on the table: pointer 27 now
    // gives 1000 + 500000.
    g().Level().mergeMachine_cash.back() = 1000;
    g().Level().mergeMachine_pointer = 26;
    EXPECT_EQ(g().GetMergeMachinePrice(), 1000);
    g().Level().mergeMachine_pointer = 27;
    EXPECT_EQ(g().GetMergeMachinePrice(), 501000);
}

TEST_F(StateTest, MergeAmountComparesCashWithTheMergePrice) {
    g().Level().mergeMachine_pointer = 3;  // 300
    g().totalCash = 299;
    EXPECT_FALSE(g().HaveMergeAmount());
    g().totalCash = 300;
    EXPECT_TRUE(g().HaveMergeAmount());
}

TEST_F(StateTest, LevelsKeepSeparateCountersPointersAndTables) {
    g().selectedLevel = 1;
    g().Level().addmachineCash_pointer = 4;
    g().Level().machineCounters[0] = 4;
    g().Level().investment_cash[1] = 9;
    g().Level().cashPerSecond = 3.0f;
    EXPECT_EQ(g().GetAddMachineCash(), 20);
    EXPECT_EQ(g().GetNextLevelPrice(), 5000000);
    g().selectedLevel = 0;
    EXPECT_EQ(g().GetAddMachineCash(), 0);
    EXPECT_EQ(g().GetMachineCount(), 0);
    EXPECT_EQ(g().GetInvestmentCash(), 50);
    EXPECT_EQ(g().Level().cashPerSecond, 0.0f);
    // Level 1's entry was set to 9 above. Level 2 still holds 50, so the levels do not share one
    // table.
    EXPECT_EQ(g().levelData[2].investment_cash[1], 50);
}

TEST_F(StateTest, PricesPastThe32BitRangeStayAtTheTop) {
    // A wrapped price would turn negative and so free: it stays at the top.
    g().Level().addmachineCash_pointer = 429496730;  // 5 x that passes 2^31
    // 5 x 429496730 is 2147483650, just 3 above the largest 32-bit value.
    EXPECT_EQ(g().GetAddMachineCash(), 2147483647);
    // 4974 steps past the last entry would give 3500000 + 4974 x 500000 = 2490500000, which is
    // over the limit.
    g().Level().investment_pointer = 5000;  // a long late game of investing
    EXPECT_EQ(g().GetInvestmentCash(), 2147483647);
}

TEST(MoneyTest, AdditionsStopAtTheLimitsInsteadOfWrapping) {
    struct Case {
        int32_t amount;
        int64_t add;
        int32_t expected;
    };
    // The second sum would be 2147484000, 353 too high. The lowest value is written as a
    // subtraction because 2147483648 does not fit a 32-bit int literal.
    const Case cases[] = {{5, 7, 12},
                          {2147483000, 1000, 2147483647},
                          {2147483647, 2147483647, 2147483647},
                          {-2147483000, -1000, -2147483647 - 1},
                          {100, -30, 70}};
    for (const auto& c : cases)
        EXPECT_EQ(AddMoney(c.amount, c.add), c.expected) << c.amount << " + " << c.add;
    EXPECT_EQ(MoneyFromValue(150.9f), 150);
    // The limit has to be applied before the conversion, because casting an out-of-range float to
    // an integer is undefined in C++.
    EXPECT_EQ(MoneyFromValue(3.0e10f), 2147483647);
    EXPECT_EQ(MoneyFromValue(-3.0e10f), -2147483647 - 1);
}
