// Timers driven by the test core's tick count through the hub's timer manager: start, firing
// only past the interval, pausing, trigger mode, Reset, hasElapsed, the tick count's wrap, a
// timer deleted by its own handler, and the order of a pass whose timers are deleted during it
// or before it.
#include "foundation/ZvTimer.h"

#include "foundation/ZvTimerManager.h"

#include "Support/CallHandler.h"
#include "Support/FrameDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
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

// Timers named by letters, in the hub's list in that order, each noting its letter in `heard`
// when it fires; interval 0, so each fires at every pass after the one that started it.
class LetterTimers {
public:
    explicit LetterTimers(const std::string& letters) {
        for (char letter : letters) {
            timers[letter] = std::make_unique<Timer>(true, 0);
            handlers.push_back(std::make_unique<zvtest::CallHandler>([this, letter] {
                heard += letter;
                auto act = acts.find(letter);
                if (act == acts.end()) return;
                std::function<void()> f = act->second;
                acts.erase(act); // once
                f();
            }));
            timers[letter]->addEventListener(handlers.back().get(), Timer::EVENT_TRIGGER);
        }
    }
    void drop(const std::string& letters) {
        for (char letter : letters) timers.erase(letter);
    }
    std::string pass(zvtest::FrameDriver& driver) {
        heard.clear();
        driver.frameAfter(5);
        return heard;
    }

    std::map<char, std::function<void()>> acts; // run once, inside that letter's firing
    std::string heard;

private:
    std::vector<std::unique_ptr<zvtest::CallHandler>> handlers; // outlive the timers
    std::map<char, std::unique_ptr<Timer>> timers;
};

// A timer deleted at or before the place the pass has reached makes the next one wait for the
// following frame, as if the list closed up behind it; one deleted further on is simply not
// reached; a pass run inside a handler moves the outer pass's next timer the same way.
TEST_F(TimerTest, TimersDeletedDuringAPassMoveTheNextOneToTheFollowingFrame) {
    struct Case {
        const char* label;
        std::map<char, std::string> drops; // the letters each letter's firing deletes
        bool innerPassAtB;                 // B's firing runs a pass of the manager
        const char* during;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"C deletes itself", {{'C', "C"}}, false, "ABCE", "ABDE"},
        {"C deletes one before it", {{'C', "A"}}, false, "ABCE", "BCDE"},
        {"C deletes one after it", {{'C', "D"}}, false, "ABCE", "ABCE"},
        {"B deletes one before it and one after it", {{'B', "AC"}}, false, "ABE", "BDE"},
        {"B deletes itself and the two after it", {{'B', "BCD"}}, false, "AB", "AE"},
        // The inner pass fires C, which deletes the two before it: D and E move past that
        // pass, and the outer one, back at B, steps over C and D and reaches E.
        {"C deletes the two before it in a pass run by B", {{'C', "AB"}}, true, "ABCE", "CDE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LetterTimers letters("ABCDE");
        driver.frame(); // starts them
        for (const auto& [letter, doomed] : c.drops)
            letters.acts[letter] = [&letters, doomed = doomed] { letters.drop(doomed); };
        if (c.innerPassAtB) letters.acts['B'] = [this] { driver.frame(); };
        EXPECT_EQ(letters.pass(driver), c.during);
        EXPECT_EQ(letters.pass(driver), c.after);
    }
}

// Most of the list deleted between passes, then one of the rest: the others keep their order.
TEST_F(TimerTest, TimersDeletedBetweenPassesLeaveTheRestInOrder) {
    LetterTimers letters("ABCDEFGH");
    driver.frame();
    letters.drop("ABDFH");
    EXPECT_EQ(letters.pass(driver), "CEG");
    letters.drop("E");
    EXPECT_EQ(letters.pass(driver), "CG");
    Timer late(true, 0);
    Counter lateCounter;
    late.addEventListener(&lateCounter, 0);
    letters.drop("C");
    driver.frameAfter(5); // starts the late one
    EXPECT_EQ(letters.pass(driver), "G");
    EXPECT_EQ(lateCounter.count, 1);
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
