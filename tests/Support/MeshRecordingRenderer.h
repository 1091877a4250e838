// zvtest::MeshRecordingRenderer: a SceneRecordingRenderer for tests of scene meshes,
// primitives, labels, lines and lights that also logs how meshes are drawn: "push(k)" for
// every render array handed over (k its RenderDataArray type), "createVertexBufferForMesh"
// (which links a CPU-only VertexBuffer to the mesh, unless `noBuffers`) and
// "drawVertexBuffer(colours)". Each drawArrays keeps the modelview and the position floats it
// drew with in `draws`. Makes image textures as CPU-only textures, deleted with it (destroy it
// after the services hub). Header-only; needs zivuvuri_core.
#pragma once

#include "render/ZvMesh.h"

#include "Support/SceneRecordingRenderer.h"

#include <memory>
#include <vector>

namespace zvtest {

class MeshRecordingRenderer : public SceneRecordingRenderer {
public:
    struct Draw {
        int type;
        Matrix4 modelview;
        std::vector<float> positions; // 3 floats a vertex, as pushed
    };

    using SceneRecordingRenderer::SceneRecordingRenderer;
    ~MeshRecordingRenderer() override {
        while (!live->empty()) delete live->back();
    }

    Zivuvuri::Texture* createTexture(unsigned int width, unsigned int height, char* data,
                                     bool clamp, bool mipmaps, int type) override {
        return new FakeTexture(live, width, height, data, clamp, mipmaps, type);
    }

    void pushRenderDataArray(Zivuvuri::RenderDataArray* array) override {
        note("push", {double(array->arrayType)});
        if (array->arrayType == Zivuvuri::RenderDataArray::VERTEX_DATA_ARRAY)
            positions.assign(array->arrayPtr, array->arrayPtr + array->count * array->size);
        SceneRecordingRenderer::pushRenderDataArray(array);
    }
    void drawArrays(int type) override {
        draws.push_back({type, modelview, positions});
        positions.clear();
        SceneRecordingRenderer::drawArrays(type);
    }
    void createVertexBufferForMesh(Zivuvuri::Mesh* mesh) override {
        note("createVertexBufferForMesh");
        if (!noBuffers) mesh->setVertexBuffer(new Zivuvuri::VertexBuffer());
    }
    void drawVertexBuffer(Zivuvuri::VertexBuffer*, bool colours) override {
        note("drawVertexBuffer", {double(colours)});
    }

    bool noBuffers = false;  // a driver without buffer objects: nothing is linked
    std::vector<Draw> draws; // every drawArrays, in order

private:
    std::vector<float> positions;
    std::shared_ptr<std::vector<FakeTexture*>> live = std::make_shared<std::vector<FakeTexture*>>();
};

} // namespace zvtest
