// Timers driven by the test core's tick count through the hub's timer manager: start, firing
// only past the interval, pausing, trigger mode, Reset, hasElapsed, the tick count's wrap, and
// a timer deleted by its own handler.
#include "foundation/ZvTimer.h"

#include "foundation/ZvTimerManager.h"

#include "Support/CallHandler.h"
#include "Support/FrameDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zivuvuri;

namespace {

using Counter = zvtest::EventCounter; // a timer's firings

class TimerTest : public ::testing::Test {
protected:
    // The tick counts and, for each, whether the timer fired at it.
    std::vector<bool> run(Timer& timer, const std::vector<unsigned int>& ticks) {
        Counter counter;
        timer.addEventListener(&counter, Timer::EVENT_TRIGGER);
        std::vector<bool> fired;
        for (unsigned int t : ticks) {
            const int before = counter.count;
            driver.core.setTicks(t);
            driver.frame();
            fired.push_back(counter.count > before);
        }
        timer.removeEventListener(&counter, Timer::EVENT_TRIGGER);
        return fired;
    }
    zvtest::FrameDriver driver;
};

TEST_F(TimerTest, FiresOnlyWhenMoreThanItsIntervalHasPassed) {
    Timer timer(true, 1000);
    // 5000 starts it; 1000 ms is not more than 1000; 6001 fires and restarts the measure there.
    EXPECT_EQ(run(timer, {5000, 5500, 6000, 6001, 7001, 7002}),
              (std::vector<bool>{false, false, false, true, false, true}));
    EXPECT_EQ(timer.getTicks(), 7002);
    EXPECT_DOUBLE_EQ(timer.getElapsedf(), 1.001);
}

TEST_F(TimerTest, MeasuresAcrossTheTickCountWrap) {
    Timer timer(true, 1000);
    const unsigned int start = 0xFFFFFE00u; // 512 ms before the wrap
    EXPECT_EQ(run(timer, {start, start + 600u, start + 1000u, start + 1001u, start + 2002u}),
              (std::vector<bool>{false, false, false, true, true}));
    EXPECT_DOUBLE_EQ(timer.getElapsedf(), 1.001);
    EXPECT_EQ(static_cast<unsigned int>(timer.getTicks()), start + 2002u); // past the wrap: 1490

    // Firing at the very instant the count wraps to 0 is a firing like any other.
    Timer atZero(true, 1000);
    const unsigned int before = 0u - 1001u;
    EXPECT_EQ(run(atZero, {before, 0u, 1000u, 1001u}),
              (std::vector<bool>{false, true, false, true}));
}

TEST_F(TimerTest, PausedTimeIsNotCounted) {
    Timer timer(true, 100);
    std::vector<bool> fired = run(timer, {1000, 1050});
    timer.Pause(true);
    EXPECT_TRUE(timer.isPaused());
    std::vector<bool> paused = run(timer, {1200, 1500});
    timer.Pause(false); // measures from the latest tick count, 1500
    std::vector<bool> resumed = run(timer, {1550, 1600, 1601});
    EXPECT_EQ(fired, (std::vector<bool>{false, false}));
    EXPECT_EQ(paused, (std::vector<bool>{false, false}));
    EXPECT_EQ(resumed, (std::vector<bool>{false, false, true}));
}

TEST_F(TimerTest, WithoutTriggerModeOnlyHasElapsedReports) {
    Timer timer(false, 100);
    EXPECT_EQ(run(timer, {1000, 1200}), (std::vector<bool>{false, false}));
    EXPECT_DOUBLE_EQ(timer.getElapsedf(), 0.2);
    EXPECT_TRUE(timer.hasElapsed()); // and restarts at 1200
    EXPECT_FALSE(timer.hasElapsed());
    run(timer, {1300});
    EXPECT_FALSE(timer.hasElapsed()); // 100 is not more than 100
    run(timer, {1301});
    EXPECT_TRUE(timer.hasElapsed());
}

TEST_F(TimerTest, ResetStartsOverAndTheIntervalCanChange) {
    Timer timer(true, 100);
    EXPECT_EQ(run(timer, {1000, 1101}), (std::vector<bool>{false, true}));
    timer.Reset();
    EXPECT_EQ(timer.getTicks(), 0);
    EXPECT_EQ(timer.getElapsedf(), 0);
    timer.setTimerInterval(10);
    // 5000 only starts it again.
    EXPECT_EQ(run(timer, {5000, 5010, 5011}), (std::vector<bool>{false, false, true}));
}

TEST_F(TimerTest, TheManagerReadsTheTicksOnceAndReachesTimersAddedDuringThePass) {
    Counter first;
    Timer a(true, 0);
    a.addEventListener(&first, 0);
    Timer* added = nullptr;
    first.onEvent = [&] {
        if (!added) added = new Timer(true, 0);
    };
    driver.frame();       // starts a
    driver.frameAfter(5); // a fires and creates a timer, which this same pass starts
    ASSERT_NE(added, nullptr);
    Counter second;
    added->addEventListener(&second, 0);
    driver.frameAfter(5);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(first.lastCode, 0);
    delete added;
}

TEST_F(TimerTest, ATimerDeletedByItsOwnHandlerLeavesTheOthersRunning) {
    Timer* doomed = new Timer(true, 0);
    Timer survivor(true, 0);
    Counter killer, watcher;
    killer.onEvent = [&] { delete doomed; };
    doomed->addEventListener(&killer, 0);
    survivor.addEventListener(&watcher, 0);
    driver.frame();
    driver.frameAfter(5); // doomed fires, deletes itself
    driver.frameAfter(5);
    driver.frameAfter(5);
    EXPECT_EQ(killer.count, 1);
    EXPECT_GE(watcher.count, 2);
}

TEST_F(TimerTest, NothingHappensWhileTheHubHasNoCore) {
    Timer timer(true, 0);
    CoreServices::getInstance()->setCore(nullptr);
    Counter counter;
    timer.addEventListener(&counter, 0);
    for (int i = 0; i < 3; ++i) driver.frameAfter(10);
    EXPECT_EQ(counter.count, 0);
    CoreServices::getInstance()->setCore(&driver.core);
}

} // namespace
