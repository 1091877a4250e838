// zvtest::FrameDriver: a test core plus the per-frame timer and tween updates the services
// hub runs, for tests of timers, tweens and whatever animates with them (particles, skeletal
// animation). Header-only; needs zivuvuri_core.
#pragma once

#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTweenManager.h"
#include "render/ZvCoreServices.h"

#include "Support/TestCore.h"

namespace zvtest {

class FrameDriver {
public:
    explicit FrameDriver(unsigned int startTicks = 10000000u) : core(640, 480, startTicks) {}

    // One frame at the current tick count: timers first, then tweens, as the hub does.
    void frame() {
        Zivuvuri::CoreServices* services = Zivuvuri::CoreServices::getInstance();
        services->getTimerManager()->Update();
        services->getTweenManager()->Update();
    }
    // Advances the clock by ms (wrapping like the real count), then runs one frame.
    void frameAfter(unsigned int ms) {
        core.advanceTicks(ms);
        frame();
    }

    TestCore core;
};

} // namespace zvtest
