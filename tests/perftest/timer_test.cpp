/*
 * Checks the millisecond clock behind timeGetTime. In virtual mode it returns a set value that
 * moves only through TimerAdvance or TimerSet, can also step by a fixed amount after each read,
 * and wraps modulo 2^32. In real mode it follows CLOCK_MONOTONIC. TearDown returns to the real
 * clock so virtual settings do not leak into later tests.
 */
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class TimerTest : public ::testing::Test {
protected:
    void TearDown() override { TimerUseReal(); }
};

TEST_F(TimerTest, VirtualClockMovesOnlyWhenTold)
{
    TimerUseVirtual(1000);
    EXPECT_EQ(timeGetTime(), 1000u);
    EXPECT_EQ(timeGetTime(), 1000u);
    TimerAdvance(33);
    EXPECT_EQ(timeGetTime(), 1033u);
    TimerSet(5);
    EXPECT_EQ(timeGetTime(), 5u);
}

TEST_F(TimerTest, VirtualClockWrapsAt2To32)
{
    TimerUseVirtual(0xFFFFFFF0u);
    TimerAdvance(0x20);
    // 0xFFFFFFF0 + 0x20 = 0x100000010, and only the low 32 bits, 0x10, remain.
    EXPECT_EQ(timeGetTime(), 0x10u);
}

TEST_F(TimerTest, StepPerReadAdvancesAfterEachRead)
{
    TimerUseVirtual(7);
    TimerStepPerRead(3);
    EXPECT_EQ(timeGetTime(), 7u);
    EXPECT_EQ(timeGetTime(), 10u);
    EXPECT_EQ(timeGetTime(), 13u);
    TimerStepPerRead(0);
    // The step of 3 was already applied after the read that returned 13, so stopping the step
    // freezes the clock at 16.
    EXPECT_EQ(timeGetTime(), 16u);
    EXPECT_EQ(timeGetTime(), 16u);
    // A new virtual clock starts without a step.
    TimerStepPerRead(5);
    TimerUseVirtual(100);
    EXPECT_EQ(timeGetTime(), 100u);
    EXPECT_EQ(timeGetTime(), 100u);
}

TEST_F(TimerTest, RealClockFollowsTheMonotonicClockInMilliseconds)
{
    TimerUseVirtual(1);
    TimerUseReal();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto expected = static_cast<std::uint32_t>(static_cast<unsigned long long>(ts.tv_sec) * 1000u +
                                                     static_cast<unsigned long long>(ts.tv_nsec) / 1000000u);
    const std::uint32_t got = timeGetTime();
    // Unsigned subtraction makes a reading before the expected time wrap to a huge value, so this
    // checks that got is between expected and 50 ms later.
    EXPECT_LE(got - expected, 50u) << "expected about " << expected << ", got " << got;
}

} // namespace
