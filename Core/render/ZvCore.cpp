// Core construction and its few portable operations.
#include "render/ZvCore.h"

#include "foundation/ZvLogger.h"
#include "input/ZvCoreInput.h"
#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"

#include <cstdio>

namespace Zivuvuri {

Core::Core(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel,
           int frameRate)
    : fullScreen(fullScreen),
      aaLevel(aaLevel),
      userPointer(nullptr),
      refreshInterval(0),
      numVideoModes(0),
      running(true),
      fps(0),
      frameTicks(0),
      lastFrameTicks(0),
      lastFPSTicks(0),
      elapsed(0),
      mouseEnabled(true),
      lastSleepFrameTicks(0),
      xRes(xRes),
      yRes(yRes),
      frameCount(0),
      input(nullptr),
      renderer(nullptr),
      services(nullptr) {
    services = CoreServices::getInstance();
    input = new CoreInput();
    services->setCore(this);

    if (fullScreen && xRes == 0 && yRes == 0)
        CoreServices::getScreenInfo(&this->xRes, &this->yRes, nullptr);

    if (frameRate > 0) {
        refreshInterval = 1000 / frameRate; // whole milliseconds: 16 at 60 frames per second
    } else {
        Logger::log("Core: frame rate %d is not above 0, frames are not capped\n", frameRate);
    }
}

Core::~Core() {
    std::fputs("Shutting down core", stdout);
    std::fflush(stdout);
    if (services && services->getCore() == this) services->setCore(nullptr);
    delete input;
    delete services;
    // After the hub: its resources and managers may still reach the renderer as they go.
    delete renderer;
}

void Core::updateCore() {
    frameCount++;
    frameTicks = getTicks();
    // Unsigned 32-bit arithmetic: a wrap of the tick count between two frames is harmless.
    elapsed = frameTicks - lastFrameTicks;
    if (elapsed > 1000) elapsed = 1000;
    services->Update(static_cast<int>(elapsed));
    if (frameTicks - lastFPSTicks > 999) {
        fps = frameCount;
        frameCount = 0;
        lastFPSTicks = frameTicks;
    }
    lastFrameTicks = frameTicks;
}

void Core::doSleep() {
    const unsigned int now = getTicks();
    const unsigned int used = now - lastSleepFrameTicks;
    if (refreshInterval > 0 && used <= static_cast<unsigned int>(refreshInterval))
        platformSleep(refreshInterval - static_cast<int>(used));
    // Taken before the sleep on purpose: a frame that follows a full sleep measures about a
    // whole share and sleeps little or nothing, so frames alternate between the two.
    lastSleepFrameTicks = now;
}

void Core::enableMouse(bool enable) { mouseEnabled = enable; }

void Core::setVideoModeIndex(int index, bool fullScreen, bool vSync, int aaLevel,
                             int anisotropyLevel) {
    std::vector<Rectangle> modes = getVideoModes();
    // Both bounds: a negative index from a script must not read before the list.
    if (index < 0 || static_cast<size_t>(index) >= modes.size()) return;
    setVideoMode(static_cast<int>(modes[index].w), static_cast<int>(modes[index].h), fullScreen,
                 vSync, aaLevel, anisotropyLevel);
}

} // namespace Zivuvuri
