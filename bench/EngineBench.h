// What the engine's drawing benchmarks share: the process set up for timing (OpenAL Soft's
// null device, no vertical sync, the engine's and the driver's lines kept out of the
// output), a shown window with a GL context, the services hub over a test core, and the
// OpenGL renderer the hub hands out, resized and started, with freed memory kept for reuse as
// the game keeps it; plus the sprite textures, managed by the material manager under
// "sprite-<tint>.png". Header-only; needs a display (Xvfb).
#pragma once

#include "DisplayCheck.h"
#include "FrameTiming.h"
#include "FreedMemory.h"
#include "QuietOutput.h"
#include "SpritePixels.h"
#include "render/ZvCoreServices.h"
#include "render/ZvGLRenderer.h"
#include "render/ZvImage.h"
#include "render/ZvMaterialManager.h"
#include "render/ZvTexture.h"

#include "Support/GLTestContext.h"
#include "Support/TestCore.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zvbench {

class EngineBench {
public:
    EngineBench(int width, int height)
        : environment(),
          gl(width, height),
          core(std::make_unique<zvtest::TestCore>(width, height)) {
        if (!gl.ok()) return;
        Zivuvuri::CoreServices::getInstance()->setRenderer(&renderer);
        renderer.Resize(width, height);
        renderer.initOSSpecific();
        // Once the driver has started: the figures are the frames', and what they free is kept
        // for reuse as the game keeps it.
        keepFreedMemory();
        renderer.setTextureFilteringMode(Zivuvuri::Renderer::TEX_FILTERING_NEAREST);
        renderer.setClearColor(0, 0, 0);
    }
    ~EngineBench() {
        Zivuvuri::CoreServices::getInstance()->setRenderer(nullptr);
        core.reset();
    }
    EngineBench(const EngineBench&) = delete;
    EngineBench& operator=(const EngineBench&) = delete;

    // False, with the reason on stderr headed by `program`, when there is no window on a
    // display to draw in.
    bool ok(const char* program) const {
        if (gl.ok()) return drawsOnDisplay(program, quiet.err);
        std::fprintf(quiet.err, "%s: no GL context: run it under xvfb-run\n", program);
        return false;
    }
    std::FILE* out() const { return quiet.out; }
    // "batched" or "unbatched", as the renderer draws (ZV_GL_BATCHING).
    const char* path() const { return renderer.isBatching() ? "batched" : "unbatched"; }

    // The sprite of that tint as a managed texture named "sprite-<tint>.png", made once.
    Zivuvuri::Texture* spriteTexture(int tint) {
        const std::string name = "sprite-" + std::to_string(tint) + ".png";
        Zivuvuri::MaterialManager* materials =
            Zivuvuri::CoreServices::getInstance()->getMaterialManager();
        if (Zivuvuri::Texture* made = materials->getTextureByResourcePath(name.c_str()))
            return made;
        Zivuvuri::Image image(SpriteSize, SpriteSize, Zivuvuri::Image::IMAGE_RGBA);
        const std::vector<unsigned char> pixels = spritePixels(tint);
        std::memcpy(image.getPixels(), pixels.data(), pixels.size());
        Zivuvuri::Texture* texture = materials->createTextureFromImage(&image, true, false);
        texture->setResourcePath(name.c_str());
        return texture;
    }

private:
    // Set before anything opens a sound device or a GL context.
    struct Environment {
        Environment() {
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("vblank_mode", "0", 0);
        }
    };
    Environment environment;
    QuietOutput quiet;

public:
    zvtest::GLTestContext gl;
    std::unique_ptr<zvtest::TestCore> core;
    Zivuvuri::OpenGLRenderer renderer;
};

} // namespace zvbench
