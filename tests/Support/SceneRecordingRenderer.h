// zvtest::SceneRecordingRenderer: a FrameRecordingRenderer for tests of scenes, cameras and the
// scene manager. Besides the frame calls it logs what scenes and post-filters ask of the
// renderer ("setClearColor(r,g,b)", "setAmbientColor(r,g,b)", "enableFog(1)",
// "setFogProperties(mode,density,start,end)", "_setOrthoMode", "cullFrontFaces(1)",
// "enableLighting(1)", "applyMaterial(i)", "clearShader", "drawScreenQuad(w,h)",
// "createRenderTextures(w,h,fp)", "bindFrameBufferTexture <name>", "destroyTexture <name>"),
// keeps the projection the OpenGL renderer would have (gluPerspective from fov, the viewport's
// aspect, near 0.1f and far 100; the unit orthographic box while in ortho mode), and makes
// render textures as CPU-only textures named "t1", "t2", ... in order made (rename them with
// name()). Header-only; needs zivuvuri_core.
#pragma once

#include "Support/FrameRecordingRenderer.h"
#include "Support/Perspective.h"
#include "Support/TextureRenderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zvtest {

class SceneRecordingRenderer : public FrameRecordingRenderer {
public:
    // One applyMaterial call.
    struct Applied {
        Zivuvuri::Material* material;
        Zivuvuri::ShaderBinding* binding;
        unsigned int pass;
    };

    explicit SceneRecordingRenderer(int width = 640, int height = 480) {
        Resize(width, height);
        log.clear();
    }
    ~SceneRecordingRenderer() override {
        while (!live->empty()) delete live->back();
    }

    // The name a texture is logged under; "null" for null, "?" for one made elsewhere.
    std::string nameOf(Zivuvuri::Texture* texture) const {
        if (!texture) return "null";
        auto it = names.find(texture);
        return it == names.end() ? "?" : it->second;
    }
    void name(Zivuvuri::Texture* texture, const std::string& newName) { names[texture] = newName; }

    void Resize(int width, int height) override {
        FrameRecordingRenderer::Resize(width, height);
        projection = zvtest::perspective(fov, width, height);
    }
    void resetViewport() override {
        FrameRecordingRenderer::resetViewport();
        if (getViewportWidth() > 0 && getViewportHeight() > 0)
            projection = zvtest::perspective(fov, getViewportWidth(), getViewportHeight());
    }
    Matrix4 getProjectionMatrix() override { return orthoMode ? unitOrtho() : projection; }
    void _setOrthoMode() override {
        note("_setOrthoMode");
        FrameRecordingRenderer::_setOrthoMode();
    }

    void setClearColor(Number r, Number g, Number b) override {
        note("setClearColor", {r, g, b});
        FrameRecordingRenderer::setClearColor(r, g, b);
    }
    using Renderer::setClearColor;
    void setAmbientColor(Number r, Number g, Number b) override {
        note("setAmbientColor", {r, g, b});
        FrameRecordingRenderer::setAmbientColor(r, g, b);
    }
    void enableLighting(bool flag) override {
        note("enableLighting", {double(flag)});
        FrameRecordingRenderer::enableLighting(flag);
    }
    void enableFog(bool flag) override { note("enableFog", {double(flag)}); }
    void setFogProperties(int mode, Zivuvuri::Color color, Number density, Number start,
                          Number end) override {
        note("setFogProperties", {double(mode), density, start, end});
        fogColor = color;
    }
    void cullFrontFaces(bool flag) override {
        note("cullFrontFaces", {double(flag)});
        FrameRecordingRenderer::cullFrontFaces(flag);
    }
    void applyMaterial(Zivuvuri::Material* material, Zivuvuri::ShaderBinding* binding,
                       unsigned int pass) override {
        note("applyMaterial", {double(pass)});
        applied.push_back({material, binding, pass});
    }
    void clearShader() override { note("clearShader"); }
    void drawScreenQuad(Number width, Number height) override {
        note("drawScreenQuad", {width, height});
    }

    void createRenderTextures(Zivuvuri::Texture** color, Zivuvuri::Texture** depth, int width,
                              int height, bool floatingPoint) override {
        note("createRenderTextures", {double(width), double(height), double(floatingPoint)});
        if (color) *color = make(width, height);
        if (depth) *depth = make(width, height);
    }
    void destroyTexture(Zivuvuri::Texture* texture) override {
        log.push_back("destroyTexture " + nameOf(texture));
        destroyed.push_back(texture);
        delete texture;
    }
    void bindFrameBufferTexture(Zivuvuri::Texture* texture) override {
        log.push_back("bindFrameBufferTexture " + nameOf(texture));
    }

    Matrix4 projection;                        // the perspective projection of the viewport
    Zivuvuri::Color fogColor;                  // the last setFogProperties colour
    std::vector<Applied> applied;              // applyMaterial calls, in order
    std::vector<Zivuvuri::Texture*> destroyed; // what destroyTexture deleted (dangling)

private:
    Zivuvuri::Texture* make(int width, int height) {
        auto* texture = new FakeTexture(live, width, height, nullptr, true, false, 1);
        names[texture] = "t" + std::to_string(++made);
        return texture;
    }
    // glOrtho(-1, 1, -1, 1, 0.1f, 100), as the unit orthographic mode sets it.
    static Matrix4 unitOrtho() {
        const Number n = Number(0.1f), f = 100;
        Matrix4 o;
        o.m[10] = -2 / (f - n);
        o.m[14] = -(f + n) / (f - n);
        return o;
    }

    int made = 0;
    std::map<Zivuvuri::Texture*, std::string> names;
    std::shared_ptr<std::vector<FakeTexture*>> live = std::make_shared<std::vector<FakeTexture*>>();
};

} // namespace zvtest
