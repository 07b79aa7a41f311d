/*
 * Checks that back and forward retrace the jumps, that a new jump drops the forward places, and
 * that the oldest place gives way at the size limit.
 */
#include "ide/JumpHistory.h"

#include <gtest/gtest.h>

namespace vexmar {
namespace {

TJumpPlace At(const char* file, int line) { return {file, line, 1}; }

TEST(JumpHistory, BackAndForwardRetraceTheJumps) {
    TJumpHistory h;
    EXPECT_FALSE(h.Back(At("a", 1)));
    h.Record(At("a", 10));  // a:10 -> b:3
    h.Record(At("b", 3));   // b:3 -> a:40
    EXPECT_EQ(h.Back(At("a", 40)), At("b", 3));
    EXPECT_EQ(h.Back(At("b", 3)), At("a", 10));
    EXPECT_FALSE(h.CanGoBack());
    // Each Back pushed the place it left onto the forward stack, so Forward now retraces b:3 and
    // then a:40.
    EXPECT_EQ(h.Forward(At("a", 10)), At("b", 3));
    EXPECT_EQ(h.Forward(At("b", 3)), At("a", 40));
    EXPECT_FALSE(h.Forward(At("a", 40)));
    EXPECT_EQ(h.Back(At("a", 40)), At("b", 3));
}

TEST(JumpHistory, ANewJumpDropsTheForwardPlaces) {
    TJumpHistory h;
    h.Record(At("a", 1));
    h.Record(At("a", 5));
    EXPECT_EQ(h.Back(At("a", 9)), At("a", 5));
    // The new jump clears the forward place a:9 that the Back above had pushed.
    h.Record(At("a", 5));
    EXPECT_FALSE(h.CanGoForward());
    EXPECT_EQ(h.Back(At("c", 1)), At("a", 5)) << "the same place twice in a row is kept once";
    EXPECT_EQ(h.Back(At("a", 5)), At("a", 1));
}

TEST(JumpHistory, TheOldestPlaceGivesWayAtTheLimit) {
    TJumpHistory h(2);
    // With limit 2, recording a:3 pushes out a:1 and leaves a:2 and a:3.
    for (int line : {1, 2, 3}) h.Record(At("a", line));
    EXPECT_EQ(h.Back(At("a", 9)), At("a", 3));
    EXPECT_EQ(h.Back(At("a", 3)), At("a", 2));
    EXPECT_FALSE(h.CanGoBack());
}

}  // namespace
}  // namespace vexmar
