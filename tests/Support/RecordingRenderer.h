// zvtest::RecordingRenderer: a NullRenderer that writes every state change the entity and
// screen drawing code makes into a log, one short line a call ("enableDepthWrite(0)",
// "translate2D(-5,-2)"), and keeps a real matrix stack so a test can read the modelview
// at any moment. Test fixtures may append their own lines to `log` to show where their
// Render/Update ran among the renderer calls. Header-only; needs zivuvuri_core.
#pragma once

#include "Support/CallLine.h"
#include "Support/NullRenderer.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zvtest {

class RecordingRenderer : public NullRenderer {
public:
    std::vector<std::string> log;
    std::vector<Matrix4> matrixStack;

    // "name(a,b,...)" with each number as %g.
    void note(const char* name, std::initializer_list<double> args = {}) {
        log.push_back(callLine(name, args));
    }

    void drawToColorBuffer(bool flag) override { note("drawToColorBuffer", {double(flag)}); }
    void clearBuffer(bool color, bool depth) override {
        note("clearBuffer", {double(color), double(depth)});
    }
    void setDepthFunction(int f) override { note("setDepthFunction", {double(f)}); }
    void pushMatrix() override {
        note("pushMatrix");
        matrixStack.push_back(modelview);
    }
    void popMatrix() override {
        note("popMatrix");
        if (!matrixStack.empty()) {
            modelview = matrixStack.back();
            matrixStack.pop_back();
        }
    }
    void multModelviewMatrix(const Matrix4& m) override {
        note("multModelviewMatrix");
        NullRenderer::multModelviewMatrix(m);
    }
    void setModelviewMatrix(Matrix4 m) override {
        note("setModelviewMatrix");
        NullRenderer::setModelviewMatrix(m);
    }
    void loadIdentity() override {
        note("loadIdentity");
        NullRenderer::loadIdentity();
    }
    void setVertexColor(Number r, Number g, Number b, Number a) override {
        note("setVertexColor", {r, g, b, a});
    }
    void enableDepthWrite(bool flag) override { note("enableDepthWrite", {double(flag)}); }
    void enableDepthTest(bool flag) override { note("enableDepthTest", {double(flag)}); }
    void enableAlphaTest(bool flag) override { note("enableAlphaTest", {double(flag)}); }
    void setBlendingMode(int mode) override { note("setBlendingMode", {double(mode)}); }
    void enableBackfaceCulling(bool flag) override {
        note("enableBackfaceCulling", {double(flag)});
    }
    void translate2D(Number x, Number y) override {
        note("translate2D", {x, y});
        NullRenderer::translate2D(x, y);
    }
    void setOrthoMode(Number x, Number y) override {
        note("setOrthoMode", {x, y});
        NullRenderer::setOrthoMode(x, y);
    }
    void setTexture(Zivuvuri::Texture* texture) override {
        note("setTexture");
        NullRenderer::setTexture(texture);
    }
    void drawArrays(int drawType) override {
        note("drawArrays", {double(drawType)});
        NullRenderer::drawArrays(drawType);
    }
};

} // namespace zvtest
