// zvtest::LoggedEntity and zvtest::LoggedScene: a scene entity and a scene that write what
// happens to them into a RecordingRenderer's log, for order tests of scenes, cameras and the
// scene manager.
//   LoggedEntity: "update <name>" for its Update and "draw <name>" in place of its whole render
//   pass (it keeps the modelview and the shader switch it was drawn under), counts its
//   deletions, and answers the mouse hit test with `hit`.
//   LoggedScene: "update <name>" for its Update and "render <name> <camera>" for its Render,
//   the camera being "null", "own" (its default camera) or "other"; with `drawToo` it also
//   draws as the base Scene does.
// Header-only; needs zivuvuri_core.
#pragma once

#include "foundation/ZvMatrix4.h"
#include "render/ZvRenderer.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"

#include "Support/RecordingRenderer.h"

#include <functional>
#include <string>
#include <utility>

namespace zvtest {

class LoggedEntity : public Zivuvuri::SceneEntity {
public:
    LoggedEntity(RecordingRenderer* log, std::string name, int* deletions = nullptr)
        : logTo(log), name(std::move(name)), deletions(deletions) {}
    ~LoggedEntity() override {
        if (deletions) ++*deletions;
        if (onDelete) onDelete();
    }

    void Update() override { logTo->log.push_back("update " + name); }
    void transformAndRender() override {
        logTo->log.push_back("draw " + name);
        drawnUnder = logTo->getModelviewMatrix();
        shadersWhenDrawn = logTo->shadersEnabled;
    }
    bool testMouseCollision(Zivuvuri::Number, Zivuvuri::Number) override { return hit; }

    RecordingRenderer* logTo; // borrowed
    std::string name;
    int* deletions; // borrowed; counts this entity's deletion when set
    std::function<void()> onDelete;
    bool hit = false;
    Zivuvuri::Matrix4 drawnUnder; // the modelview of the last draw
    bool shadersWhenDrawn = true;
};

class LoggedScene : public Zivuvuri::Scene {
public:
    LoggedScene(RecordingRenderer* log, std::string name, bool virtualScene = false,
                int* deletions = nullptr)
        : Scene(virtualScene), logTo(log), name(std::move(name)), deletions(deletions) {}
    ~LoggedScene() override {
        if (deletions) ++*deletions;
    }
    void Update() override {
        logTo->log.push_back("update " + name);
        if (onUpdate) onUpdate();
    }
    void Render(Zivuvuri::Camera* camera) override {
        const char* which = !camera ? "null" : camera == getDefaultCamera() ? "own" : "other";
        logTo->log.push_back("render " + name + " " + which);
        if (drawToo) Scene::Render(camera);
    }

    RecordingRenderer* logTo; // borrowed
    std::string name;
    int* deletions; // borrowed; counts this scene's deletion when set
    std::function<void()> onUpdate;
    bool drawToo = false;
};

} // namespace zvtest
