// A scene file from the mounted content, loaded with Scene::loadScene into a scene of its own
// (no renderer) over a hub kept for the whole run, then deleted with everything it made.
#include "FuzzSupport.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"

#include "Support/TestCore.h"

#include <cstdlib>
#include <vector>

namespace {

// The scene keeps its custom entities apart from its children and leaves them to its owner,
// as the game's scenes do. Each one takes itself off the scene's list as it goes, so the list
// is copied whole before the first is deleted.
class FuzzScene : public Zivuvuri::Scene {
public:
    FuzzScene() : Scene(true) { ownsChildren = true; }
    ~FuzzScene() override {
        const std::vector<Zivuvuri::SceneEntity*> going = customEntities;
        for (Zivuvuri::SceneEntity* entity : going) delete entity;
    }
};

} // namespace

void zvfuzz::prepareTarget() {
    // No audio device: opening one would cost more than the parse.
    setenv("ALSOFT_DRIVERS", "none", 1);
    new zvtest::TestCore(); // lives for the run: the scene's materials are asked of its hub
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zvfuzz::writeInput("input.scene", data, size);
    FuzzScene scene;
    scene.loadScene(zvfuzz::vfsPath("input.scene"));
    return 0;
}
