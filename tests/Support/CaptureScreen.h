// CaptureScreen: a screen made last, so drawn last, that reads the whole frame back when asked
// (set `wanted`; the next frame's pass leaves the picture in `shot`). Header-only.
#pragma once

#include "render/ZvCoreServices.h"
#include "render/ZvImage.h"
#include "render/ZvRenderer.h"
#include "screens/ZvScreen.h"

#include <memory>

namespace zvtest {

class CaptureScreen : public Zivuvuri::Screen {
public:
    void Render() override {
        if (!wanted) return;
        shot.reset(Zivuvuri::CoreServices::getInstance()->getRenderer()->renderScreenToImage());
        wanted = false;
    }
    bool wanted = false;
    std::unique_ptr<Zivuvuri::Image> shot;
};

} // namespace zvtest
