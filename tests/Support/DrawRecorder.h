// zvtest::DrawRecorder: a TextureRenderer (CPU-only textures) that keeps, for every
// drawArrays, the primitive code, the render mode, the bound texture and a copy of each array
// pushed for it, and writes the line, colour, texture, projection, matrix, render-target and
// material calls into a log, so tests of 2D drawing can read what reached the renderer.
// Header-only; needs zivuvuri_core.
#pragma once

#include "screens/ZvEntity.h"

#include "Support/CallLine.h"
#include "Support/TextureRenderer.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zvtest {

class DrawRecorder : public TextureRenderer {
public:
    struct Draw {
        int type;                               // drawArrays argument
        int renderMode;                         // renderMode at the draw
        Zivuvuri::Texture* texture;             // currentTexture at the draw (null: untextured)
        std::vector<std::vector<float>> arrays; // pushed arrays' floats, by array type 0 to 4
        std::vector<int> pushOrder;             // array types in push order
        bool has(int arrayType) const { return !arrays[arrayType].empty(); }
    };

    DrawRecorder(int width = 640, int height = 480) : TextureRenderer(width, height) {}

    void setTexture(Zivuvuri::Texture* texture) override {
        log.push_back(texture ? "setTexture" : "setTexture(null)");
        TextureRenderer::setTexture(texture);
    }
    void setLineSize(Number size) override { note("setLineSize", {size}); }
    void setLineSmooth(bool flag) override { note("setLineSmooth", {flag ? 1.0 : 0.0}); }
    void setVertexColor(Number r, Number g, Number b, Number a) override {
        note("setVertexColor", {r, g, b, a});
    }
    void drawArrays(int drawType) override {
        Draw d{drawType, renderMode, currentTexture, std::vector<std::vector<float>>(5), {}};
        // Every array is copied for as many vertices as the last vertex array pushed holds.
        int vertices = 0;
        for (Zivuvuri::RenderDataArray* p : pushed)
            if (p->arrayType == 0) vertices = p->count;
        for (Zivuvuri::RenderDataArray* a : pushed) {
            if (a->arrayType < 0 || a->arrayType > 4) continue;
            d.arrays[a->arrayType].assign(a->arrayPtr, a->arrayPtr + vertices * a->size);
            d.pushOrder.push_back(a->arrayType);
        }
        draws.push_back(d);
        note("drawArrays", {double(drawType)});
        TextureRenderer::drawArrays(drawType);
    }
    // Draws the entity as a screen would, through this renderer: matrices, then the pass.
    void drawEntity(Zivuvuri::Entity& e) {
        e.setRenderer(this);
        e.updateEntityMatrix();
        e.transformAndRender();
    }
    void setOrthoMode(Number x, Number y) override {
        note("setOrthoMode", {x, y});
        TextureRenderer::setOrthoMode(x, y);
    }

    void loadIdentity() override {
        log.push_back("loadIdentity");
        TextureRenderer::loadIdentity();
    }
    void translate2D(Number x, Number y) override {
        note("translate2D", {x, y});
        TextureRenderer::translate2D(x, y);
    }
    void multModelviewMatrix(const Matrix4& m) override {
        log.push_back("multModelviewMatrix");
        TextureRenderer::multModelviewMatrix(m);
    }
    void bindFrameBufferTexture(Zivuvuri::Texture* texture) override {
        log.push_back(texture ? "bindFrameBufferTexture" : "bindFrameBufferTexture(null)");
        boundTargets.push_back(texture);
    }
    void unbindFramebuffers() override { log.push_back("unbindFramebuffers"); }
    void applyMaterial(Zivuvuri::Material* material, Zivuvuri::ShaderBinding* binding,
                       unsigned int pass) override {
        note("applyMaterial", {double(pass)});
        appliedBindings.push_back(binding);
        (void)material;
    }
    void clearShader() override { log.push_back("clearShader"); }
    void drawScreenQuad(Number w, Number h) override { note("drawScreenQuad", {w, h}); }

    std::vector<Zivuvuri::Texture*> boundTargets;          // bindFrameBufferTexture calls
    std::vector<Zivuvuri::ShaderBinding*> appliedBindings; // applyMaterial calls
    std::vector<Draw> draws;
    std::vector<std::string> log;

private:
    void note(const char* name, std::initializer_list<double> args) {
        log.push_back(callLine(name, args));
    }
};

} // namespace zvtest
