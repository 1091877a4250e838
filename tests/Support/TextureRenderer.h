// zvtest::TextureRenderer: a NullRenderer that makes textures, render targets and cubemaps as
// CPU-only objects (no graphics context needed) and records what it was asked for, for tests
// of the material manager and of anything that builds textures through it. Textures it made
// and that nobody deleted are deleted with it: destroy the renderer after the services hub
// (declare it first), so resources the hub's resource manager deletes are gone by then.
// Header-only; needs zivuvuri_core.
#pragma once

#include "render/ZvCubemap.h"
#include "render/ZvTexture.h"

#include "Support/NullRenderer.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zvtest {

// A texture with a CPU copy only; it takes itself off its renderer's list when deleted.
class FakeTexture : public Zivuvuri::Texture {
public:
    FakeTexture(std::shared_ptr<std::vector<FakeTexture*>> live, unsigned int width,
                unsigned int height, char* data, bool clamp, bool mipmaps, int type)
        : Texture(width, height, data, clamp, mipmaps, type), live(std::move(live)) {
        this->live->push_back(this);
    }
    ~FakeTexture() override {
        live->erase(std::remove(live->begin(), live->end(), this), live->end());
    }
    void setTextureData(char*) override {}
    void recreateFromImageData() override { recreations++; }

    bool getClamp() const { return clamp; }
    bool getMipmaps() const { return createMipmaps; }
    int recreations = 0;

private:
    std::shared_ptr<std::vector<FakeTexture*>> live;
};

// A cubemap that remembers its six faces (+X, -X, +Y, -Y, +Z, -Z).
class FakeCubemap : public Zivuvuri::Cubemap {
public:
    FakeCubemap(Zivuvuri::Texture* const f[6])
        : Cubemap(f[0], f[1], f[2], f[3], f[4], f[5]), faces(f, f + 6) {}
    std::vector<Zivuvuri::Texture*> faces; // borrowed
};

class TextureRenderer : public NullRenderer {
public:
    struct TargetCall {
        int width;
        int height;
        bool floatingPoint;
    };

    TextureRenderer(int width = 640, int height = 480) { Resize(width, height); }
    ~TextureRenderer() override {
        while (!live->empty()) delete live->back();
    }

    Zivuvuri::Texture* createTexture(unsigned int width, unsigned int height, char* data,
                                     bool clamp, bool mipmaps, int type) override {
        return new FakeTexture(live, width, height, data, clamp, mipmaps, type);
    }
    void destroyTexture(Zivuvuri::Texture* texture) override {
        destroyed.push_back(texture);
        delete texture;
    }
    void createRenderTextures(Zivuvuri::Texture** color, Zivuvuri::Texture** depth, int width,
                              int height, bool floatingPoint) override {
        targets.push_back({width, height, floatingPoint});
        if (color) *color = new FakeTexture(live, width, height, nullptr, true, true, 1);
        if (depth) *depth = new FakeTexture(live, width, height, nullptr, true, true, 1);
    }
    Zivuvuri::Texture* createFramebufferTexture(unsigned int width, unsigned int height) override {
        return new FakeTexture(live, width, height, nullptr, true, true, 1);
    }
    Zivuvuri::Cubemap* createCubemap(Zivuvuri::Texture* t0, Zivuvuri::Texture* t1,
                                     Zivuvuri::Texture* t2, Zivuvuri::Texture* t3,
                                     Zivuvuri::Texture* t4, Zivuvuri::Texture* t5) override {
        Zivuvuri::Texture* faces[6] = {t0, t1, t2, t3, t4, t5};
        return new FakeCubemap(faces);
    }

    // Textures made here and still alive, in order made.
    const std::vector<FakeTexture*>& liveTextures() const { return *live; }

    std::vector<TargetCall> targets;           // createRenderTextures calls
    std::vector<Zivuvuri::Texture*> destroyed; // what destroyTexture deleted (dangling)

private:
    std::shared_ptr<std::vector<FakeTexture*>> live = std::make_shared<std::vector<FakeTexture*>>();
};

} // namespace zvtest
