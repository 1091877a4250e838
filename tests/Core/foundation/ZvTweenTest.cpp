// Tweens stepped by their timers through the hub's managers on the test core's tick count:
// the step timing, all 25 ease codes against hand-worked values, speed, repeat, completion
// once (one tween per frame), deletion inside the completion handler, the tick count's wrap,
// and the quaternion and path tweens.
#include "foundation/ZvTween.h"

#include "foundation/ZvBezierCurve.h"
#include "foundation/ZvTweenManager.h"

#include "Support/CallHandler.h"
#include "Support/FrameDriver.h"
#include "Support/MathSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;

namespace {

using Completion = zvtest::EventCounter; // a tween's completion events

// Reaches the protected step state to evaluate an ease at a chosen time.
class ProbeTween : public Tween {
public:
    using Tween::Tween;
    Number at(Number t) {
        elapsedTime = t;
        return interpolateTween();
    }
    Number getDuration() const { return duration; }
};

class TweenTest : public ::testing::Test {
protected:
    zvtest::FrameDriver driver;
};

TEST_F(TweenTest, EachStepWritesTheValueForTheTimeBeforeIt) {
    Number value = -1;
    Tween tween(&value, Tween::EASE_NONE, 0, 10, 1.0, false);
    Completion done;
    tween.addEventListener(&done, Tween::EVENT_TWEEN_COMPLETE);
    EXPECT_EQ(value, 0); // written at construction

    std::vector<Number> values;
    driver.frame(); // the private timer only starts
    EXPECT_EQ(value, 0);
    for (int i = 0; i < 70; ++i) {
        driver.frameAfter(16);
        values.push_back(value);
    }
    EXPECT_DOUBLE_EQ(values[0], 0);      // first step: t = 0
    EXPECT_DOUBLE_EQ(values[1], 0.16);   // t = 0.016
    EXPECT_NEAR(values[62], 9.92, 1e-9); // t = 0.992, the last step before the time runs out
    EXPECT_EQ(values[63], 10);           // the step after elapsedTime reached 1.008
    EXPECT_EQ(values[69], 10);           // a finished tween keeps writing its end value
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(done.lastCode, 0);
}

TEST_F(TweenTest, EaseCodesMatchTheirCurves) {
    // Start 2, end 6 (change 4), 2 s; values at t = 0, 0.5, 1, 1.5 and 1.9 s, worked out from
    // the closed forms (the exponential ones with their single-precision roundings).
    struct Row {
        int code;
        double v[5];
    };
    const Row rows[] = {
        {0, {2, 3, 4, 5, 5.8}},
        {1, {2, 2.25, 3, 4.25, 5.61}},
        {2, {2, 3.75, 5, 5.75, 5.99}},
        {3, {2, 2.5, 4, 5.5, 5.98}},
        {4, {2, 2.0625, 2.5, 3.6875, 5.4295}},
        {5, {2, 4.3125, 5.5, 5.9375, 5.9995}},
        {6, {2, 2.25, 4, 5.75, 5.998}},
        {7, {2, 2.015625, 2.25, 3.265625, 5.258025}},
        {8, {2, 4.734375, 5.75, 5.984375, 5.999975}},
        {9, {2, 2.125, 4, 5.875, 5.9998}},
        {10, {2, 2.00390625, 2.125, 2.94921875, 5.09512375}},
        {11, {2, 5.05078125, 5.875, 5.99609375, 5.99999875}},
        {12, {2, 2.0625, 4, 5.9375, 5.99998}},
        {13, {2, 2.30448186926798, 3.17157287271544, 4.46926626556484, 5.68616361028904}},
        {14, {2, 3.53073372780209, 4.82842712220782, 5.69551812798452, 5.98766933439737}},
        {15, {2, 2.58578643635772, 3.99999999641021, 5.41421355856554, 5.9753766801233}},
        {16, {2.00390625, 2.0220970865339, 2.125, 2.70710676908493, 4.82842707633972}},
        {17, {2, 5.29289323091507, 5.875, 5.9779029134661, 5.99447572836652}},
        {18, {2.001953125, 2.0625, 4, 5.9375, 5.99609375}},
        {19, {2, 2.12701665379258, 2.53589838486225, 3.35424868893541, 4.75100040032032}},
        {20, {2, 4.64575131106459, 5.46410161513775, 5.87298334620742, 5.99499687108764}},
        {21, {2, 2.26794919243112, 4, 5.73205080756888, 5.98997487421324}},
        {22, {2, 3.890625, 5.0625, 5.890625, 5.938125}},
        {23, {2, 3.890625, 5.0625, 5.890625, 5.938125}},
        {24, {2, 3.890625, 5.0625, 5.890625, 5.938125}},
        // Codes outside 0 ... 24 are linear.
        {25, {2, 3, 4, 5, 5.8}},
        {30, {2, 3, 4, 5, 5.8}},
        {-1, {2, 3, 4, 5, 5.8}},
    };
    const double times[5] = {0, 0.5, 1, 1.5, 1.9};
    Number target = 0;
    for (const Row& row : rows) {
        ProbeTween tween(&target, row.code, 2, 6, 2, false);
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(tween.at(times[i]), row.v[i], 1e-9)
                << "code " << row.code << " at " << times[i];
    }
    ProbeTween expo(&target, Tween::EASE_INEXPO, 0, 1, 1, false);
    EXPECT_EQ(expo.at(0), 1.0 / 1024); // no special case at the start
}

TEST_F(TweenTest, SpeedScalesTheDurationAndZeroEndsAtTheNextStep) {
    Number value = 0;
    ProbeTween tween(&value, Tween::EASE_NONE, 0, 8, 2, false);
    tween.setSpeed(2);
    EXPECT_DOUBLE_EQ(tween.getDuration(), 1);
    EXPECT_DOUBLE_EQ(tween.at(0.25), 2);
    tween.setSpeed(0.5);
    EXPECT_DOUBLE_EQ(tween.getDuration(), 4);
    tween.at(0);

    tween.setSpeed(0);
    EXPECT_EQ(tween.getDuration(), 0);
    driver.frame();
    EXPECT_FALSE(tween.isComplete());
    driver.frameAfter(16);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(value, 8);
    tween.setSpeed(-3);
    EXPECT_EQ(tween.getDuration(), 0);
}

TEST_F(TweenTest, ARepeatingTweenStartsOverAndNeverCompletes) {
    Number value = 0;
    Tween tween(&value, Tween::EASE_NONE, 0, 1, 0.1, true);
    Completion done;
    tween.addEventListener(&done, 0);
    driver.frame();
    Number highest = 0;
    int restarts = 0;
    Number previous = 0;
    for (int i = 0; i < 100; ++i) {
        driver.frameAfter(16);
        EXPECT_FALSE(tween.isComplete());
        if (value < previous) ++restarts;
        highest = std::max(highest, value);
        previous = value;
    }
    EXPECT_EQ(done.count, 0);
    EXPECT_GE(restarts, 10);
    EXPECT_LT(highest, 1); // the end value is never written
}

TEST_F(TweenTest, TweensCompletingTogetherReportInConsecutiveFrames) {
    Number a = 0, b = 0;
    Tween first(&a, 0, 0, 1, 0.01, false);
    Tween second(&b, 0, 0, 1, 0.01, false);
    Completion doneA, doneB;
    first.addEventListener(&doneA, 0);
    second.addEventListener(&doneB, 0);
    driver.frame();
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 5; ++i) {
        driver.frameAfter(16);
        seen.push_back({doneA.count, doneB.count});
    }
    // Step 1 writes the start; step 2 ends both; the manager reports one per frame.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 1}, {1, 1}, {1, 1}}));
}

// Most of the list deleted before the reports, one more after the rest have closed up, and one
// made since: the others still report in the order they were made, one per frame.
TEST_F(TweenTest, TweensLeftAfterDeletionsReportInTheOrderTheyWereMade) {
    std::vector<Number> values(8, 0);
    std::vector<std::unique_ptr<Tween>> tweens;
    std::vector<std::unique_ptr<zvtest::CallHandler>> handlers;
    std::string heard;
    auto make = [&](int i) {
        tweens.push_back(std::make_unique<Tween>(&values[i], 0, 0, 1, 0.01, false));
        handlers.push_back(std::make_unique<zvtest::CallHandler>(
            [&heard, i] { heard += static_cast<char>('0' + i); }));
        tweens.back()->addEventListener(handlers.back().get(), Tween::EVENT_TWEEN_COMPLETE);
    };
    for (int i = 0; i < 6; ++i) make(i);
    for (int i : {0, 2, 4, 1}) tweens[i].reset();
    make(6);
    tweens[3].reset();
    driver.frame();
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        driver.frameAfter(16);
        seen.push_back(heard);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"", "5", "56", "56"}));
}

TEST_F(TweenTest, ResetAfterCompletionRunsAgainWithoutASecondEvent) {
    Number value = 0;
    Tween tween(&value, 0, 0, 1, 0.01, false);
    Completion done;
    tween.addEventListener(&done, 0);
    driver.frame();
    for (int i = 0; i < 3; ++i) driver.frameAfter(16);
    ASSERT_EQ(done.count, 1);
    tween.Reset();
    EXPECT_FALSE(tween.isComplete());
    driver.frameAfter(16);
    EXPECT_EQ(value, 0); // running again from the start
    for (int i = 0; i < 5; ++i) driver.frameAfter(16);
    EXPECT_TRUE(tween.isComplete());
    EXPECT_EQ(done.count, 1);
}

TEST_F(TweenTest, PausingStopsTheSteps) {
    Number value = 0;
    Tween tween(&value, 0, 0, 1, 1, false);
    driver.frame();
    driver.frameAfter(100);
    driver.frameAfter(100);
    const Number before = value;
    tween.Pause(true);
    for (int i = 0; i < 5; ++i) driver.frameAfter(100);
    EXPECT_EQ(value, before);
    tween.Pause(false);
    driver.frameAfter(100);
    driver.frameAfter(100);
    EXPECT_GT(value, before);
}

TEST_F(TweenTest, ATweenMayBeDeletedInItsOwnCompletionHandler) {
    Number a = 0, b = 0;
    Tween* doomed = new Tween(&a, 0, 0, 1, 0.01, false);
    Tween* other = new Tween(&b, 0, 0, 1, 0.01, false);
    Completion killer, otherDone;
    killer.onEvent = [&] {
        delete doomed;
        delete other; // and another one the manager still lists
        other = nullptr;
    };
    doomed->addEventListener(&killer, 0);
    other->addEventListener(&otherDone, 0);
    driver.frame();
    for (int i = 0; i < 6; ++i) driver.frameAfter(16);
    EXPECT_EQ(killer.count, 1);
    EXPECT_EQ(otherDone.count, 0);
}

TEST_F(TweenTest, StepsStayEvenAcrossTheTickCountWrap) {
    // 256 ms before the wrap: the 16th step lands on tick count 0 exactly.
    driver.core.setTicks(0xFFFFFF00u);
    Number value = 0;
    Tween tween(&value, 0, 0, 1, 1, false);
    driver.frame();
    std::vector<Number> values;
    for (int i = 0; i < 40; ++i) {
        driver.frameAfter(16);
        values.push_back(value);
    }
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_NEAR(values[i] - values[i - 1], 0.016, 1e-9) << i;
}

TEST_F(TweenTest, ANullTargetIsLoggedAndNothingIsWritten) {
    zvtest::CapturedFd err(2);
    Tween tween(nullptr, 0, 0, 1, 0.05, false);
    const std::string log = err.text();
    EXPECT_NE(log.find("Tween"), std::string::npos);
    driver.frame();
    for (int i = 0; i < 6; ++i) driver.frameAfter(16);
    EXPECT_TRUE(tween.isComplete());
}

TEST_F(TweenTest, PathTweenFollowsTheCurveAndKeepsTheLastStepsPoint) {
    BezierCurve line;
    line.addControlPoint2d(0, 0);
    line.addControlPoint2d(10, 0);
    Vector3 point(-1, -1, -1);
    BezierPathTween tween(&point, &line, Tween::EASE_NONE, 0.1, false);
    driver.frame();
    driver.frameAfter(16);
    EXPECT_TRUE(zvtest::vecNear(point, line.getPointAt(0), 1e-9));
    driver.frameAfter(16);
    EXPECT_TRUE(zvtest::vecNear(point, line.getPointAt(0.16), 1e-9));
    for (int i = 0; i < 10; ++i) driver.frameAfter(16);
    EXPECT_TRUE(tween.isComplete());
    // The end step writes no point: the vector keeps the one for t = 0.096 s (progress 0.96).
    EXPECT_TRUE(zvtest::vecNear(point, line.getPointAt(0.96), 1e-9));
    EXPECT_LT(point.x, 10);

    BezierPathTween noCurve(&point, nullptr, 0, 0.1, false);
    BezierPathTween noTarget(nullptr, &line, 0, 0.1, false);
    for (int i = 0; i < 3; ++i) driver.frameAfter(16);
}

TEST_F(TweenTest, QuaternionTweenTurnsAlongItsCurve) {
    // Two keys, the identity and 90 degrees about z, in the y values of four curves.
    const Quaternion end = zvtest::axisAngle(0, 0, 1, 90);
    BezierCurve w, x, y, z;
    w.addControlPoint2d(0, 1);
    w.addControlPoint2d(1, end.w);
    x.addControlPoint2d(0, 0);
    x.addControlPoint2d(1, end.x);
    y.addControlPoint2d(0, 0);
    y.addControlPoint2d(1, end.y);
    z.addControlPoint2d(0, 0);
    z.addControlPoint2d(1, end.z);
    Quaternion rotation = zvtest::axisAngle(1, 0, 0, 45);
    QuaternionTween tween(&rotation, &w, &x, &y, &z, Tween::EASE_NONE, 0.1, false);
    driver.frame();
    driver.frameAfter(16);
    EXPECT_TRUE(zvtest::sameRotation(rotation, Quaternion(), 1e-6));
    for (int i = 0; i < 12; ++i) driver.frameAfter(16);
    EXPECT_TRUE(tween.isComplete());
    // Short of the end key, past the start.
    EXPECT_FALSE(zvtest::sameRotation(rotation, end, 1e-3));
    EXPECT_FALSE(zvtest::sameRotation(rotation, Quaternion(), 1e-3));
}

} // namespace
