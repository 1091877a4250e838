// Core construction and its few portable operations.
#include "ZvCore.h"

#include "ZvCoreInput.h"
#include "ZvCoreServices.h"
#include "ZvLogger.h"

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
    // From here the hub hands out this core, although the rest of this constructor and that of a
    // derived class have yet to run.
    services->setCore(this);

    // Only a full-screen request of 0 by 0 takes the desktop's size. The parameters hide the
    // members of the same name, so this-> is what makes the size land in the core.
    if (fullScreen && xRes == 0 && yRes == 0) CoreServices::getScreenInfo(&this->xRes, &this->yRes, nullptr);

    // The division drops the remainder, so a rate above 1000 gives an interval of 0, the same
    // value an uncapped core keeps.
    if (frameRate > 0) {
        refreshInterval = 1000 / frameRate; // whole milliseconds: 16 at 60 frames per second
    } else {
        Logger::log("Core: frame rate %d is not above 0, frames are not capped\n", frameRate);
    }
}

Core::~Core() {
    std::fputs("Shutting down core", stdout);
    std::fflush(stdout);
    // Unlinked before the deletions below, so code that asks the hub for its core during them gets
    // null instead of a half-destroyed object. A different core registered since then is left in
    // place.
    if (services && services->getCore() == this) services->setCore(nullptr);
    delete input;
    delete services;
}

void Core::enableMouse(bool enable) {
    mouseEnabled = enable;
}

void Core::setVideoModeIndex(int index, bool fullScreen, bool vSync, int aaLevel,
                             int anisotropyLevel) {
    std::vector<Rectangle> modes = getVideoModes();
    // Both bounds: a negative index from a script must not read before the list.
    if (index < 0 || static_cast<size_t>(index) >= modes.size()) return;
    setVideoMode(static_cast<int>(modes[index].w), static_cast<int>(modes[index].h), fullScreen,
                 vSync, aaLevel, anisotropyLevel);
}

} // namespace Zivuvuri
