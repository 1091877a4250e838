// zvtest::FrameRecordingRenderer: a RecordingRenderer that also writes the calls of a frame
// into its log ("BeginRender", "setPerspectiveMode", "viewport(640,480)", "clearScreen",
// "bindFrameBufferTexture", "unbindFramebuffers", "EndRender", "Resize(w,h)",
// "initOSSpecific"), for tests of the frame order of the core, the services hub and the scene
// manager. Header-only; needs zivuvuri_core.
#pragma once

#include "Support/RecordingRenderer.h"

namespace zvtest {

class FrameRecordingRenderer : public RecordingRenderer {
public:
    void BeginRender() override {
        note("BeginRender");
        RecordingRenderer::BeginRender();
    }
    void EndRender() override { note("EndRender"); }
    void clearScreen() override { note("clearScreen"); }
    void setPerspectiveMode() override {
        note("setPerspectiveMode");
        RecordingRenderer::setPerspectiveMode();
    }
    // Every viewport change (setViewportSize, setFOV) ends here, with the size it took.
    void resetViewport() override {
        note("viewport", {getViewportWidth(), getViewportHeight()});
        RecordingRenderer::resetViewport();
    }
    void bindFrameBufferTexture(Zivuvuri::Texture*) override { note("bindFrameBufferTexture"); }
    void unbindFramebuffers() override { note("unbindFramebuffers"); }
    void Resize(int width, int height) override {
        note("Resize", {double(width), double(height)});
        RecordingRenderer::Resize(width, height);
    }
    void initOSSpecific() override { note("initOSSpecific"); }
};

} // namespace zvtest
