// Scene: a 3D world. An ordered list of scene entities (the update and draw order) that it
// updates and draws through a camera, the lights it hands to the renderer first, fog and
// colour settings, and the static-geometry and custom-entity lists of scene files. A scene
// that is not virtual is registered with the scene manager for its whole life; a virtual one
// is drawn only into render textures. Owns its default camera while ownsCamera is set and the
// entities of its entity list while ownsChildren is set; never lights, static geometry or
// custom entities on their own account. An entity of any list that is deleted first leaves
// every list as it goes. Draws only through the services hub's renderer.
#pragma once

#include "foundation/ZvColor.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvSlotList.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"
#include "scenes/ZvSceneEntity.h"

#include <memory>
#include <vector>

class OSFILE;

namespace Zivuvuri {

class Camera;
class Renderer;
class SceneLight;
class SceneManager;
class SceneMesh;

class Scene : public EventDispatcher {
public:
    // Not virtual: registered with the scene manager; black ambient light.
    Scene();
    // A virtual scene is not registered. The ambient light stays the Color default, white.
    // Both constructors make the default camera (parent scene: this) the active camera
    // before registering.
    explicit Scene(bool virtualScene);
    // Logs "Cleaning scene...\n"; with ownsChildren deletes every entity of the entity list
    // once, however often it was added (an entity may take others out of the scene as it
    // goes); clears its alive flag; leaves the scene manager (every scene asks, virtual or
    // not); deletes the default camera with ownsCamera (unless the entity list or a script
    // already took it).
    ~Scene() override;
    // Whoever borrows bytes of a deleted scene (a tween its colours) lets go of them
    // first (ZvBorrowedBytes.h).
    static void operator delete(void* p, std::size_t bytes) { freeBorrowedBytes(p, bytes); }

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // True until the scene has deleted its entities on its way out, for whoever keeps a
    // scene it does not own and may outlive it (cameras, render textures, lights, particle
    // emitters).
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    // --- Scene file ---

    // Reads a scene file (mounted archives first, then the disk) into this scene, adding to
    // what it holds: the clear and ambient colours, the lightmap flag, static meshes with
    // their materials, custom entities (found by type, never drawn) and the default camera's
    // placement and properties. A file that does not open logs "Error opening scene file";
    // a damaged one (cut short, a count or length past its end, a bad mesh record) logs
    // "Error reading scene file <name>: <reason>" and changes nothing.
    void loadScene(const String& fileName);
    // Writes the colours, the lightmap flag, the static meshes and the custom entities
    // through a replacement of the file, so a save that fails (logged, with "Error opening
    // scene file for writing") keeps the old file. A mesh without a material saves no name.
    void saveScene(const String& fileName);
    // A u32 byte count, then the bytes, cut at the first zero byte (read whole however long);
    // empty when the file ends first.
    static String readString(OSFILE* file);
    // The byte count as a u32, then the bytes.
    static void writeString(const String& text, OSFILE* file);
    // The entity's position (3 doubles) and rotation (4 doubles, w first): the first 56 bytes
    // of a scene file's object record.
    static void writeEntityMatrix(SceneEntity* entity, OSFILE* file);

    // --- Entities and lights ---

    // Gives the entity and its subtree the hub's renderer and appends it: no duplicate test,
    // so one added twice is updated and drawn twice. Null is ignored.
    void addEntity(SceneEntity* entity);
    // Takes the first occurrence out of the entity list, deleting nothing and leaving the
    // other lists alone; an absent entity changes nothing. (An entity deleted while listed
    // takes every occurrence out of every list itself.)
    virtual void removeEntity(SceneEntity* entity);
    // Appends the light to the light list, gives it the hub's renderer and appends it to the
    // entity list (so it is updated and placed with the others). Null is ignored.
    void addLight(SceneLight* light);
    // removeEntity(light), then the first occurrence leaves the light list; nothing deleted.
    void removeLight(SceneLight* light);

    int getNumEntities() const { return static_cast<int>(entities.size()); }
    int getNumLights() const { return static_cast<int>(lights.size()); }
    int getNumStaticGeometry() const { return static_cast<int>(staticGeometry.size()); }
    // The element at `index`, null outside 0 ... count - 1 (scripts pass any index).
    SceneEntity* getEntity(int index) const;
    SceneLight* getLight(int index) const;
    SceneMesh* getStaticGeometry(int index) const;
    // The first light, wherever `position` is; null without lights.
    SceneLight* getNearestLight(Vector3 position) const;
    // The first custom entity whose custEntityType is `type`, byte for byte, or null; and
    // every such entity in list order.
    SceneEntity* getCustomEntityByType(const String& type) const;
    std::vector<SceneEntity*> getCustomEntitiesByType(const String& type) const;
    // The first entity in draw order whose testMouseCollision(x, y) says yes, or null.
    SceneEntity* getEntityAtScreenPosition(Number x, Number y) const;

    // --- Cameras and switches ---

    // Null once deleted (a script may delete it, or add it to an owning entity list).
    Camera* getDefaultCamera() const { return defaultCamera.get(); }
    // The camera Render uses when it is given none; borrowed, may be null. Once a camera
    // made active is deleted, the default camera again.
    Camera* getActiveCamera() const;
    void setActiveCamera(Camera* camera);
    // Changing it after construction neither registers nor unregisters the scene.
    void setVirtual(bool flag) { virtualScene = flag; }
    bool isVirtual() const { return virtualScene; }
    void setEnabled(bool flag) { enabled = flag; }
    bool isEnabled() const { return enabled; }
    // Straight to the renderer's enableLighting; Render does not apply it again.
    void enableLighting(bool flag);
    // Stored; applied by every Render.
    void enableFog(bool flag) { fogEnabled = flag; }
    // Fog mode (0 linear, 1 exponential, 2 squared exponential), colour, density and the
    // linear mode's start and end depths; stored, applied by every Render.
    void setFogProperties(int fogMode, Color color, Number density, Number startDepth,
                          Number endDepth);

    // --- Frame ---

    // Called by the scene manager before the scene draws; does nothing here.
    virtual void Update();
    // Draws the scene through `camera`, or the active camera when null; with neither, does
    // nothing. In order: every entity's updates and matrices, the camera's matrix, the clear
    // colour (only with useClearColor: it applies to the renderer's next clear), the ambient
    // colour, the frame's lights, the camera's view and frustum, the unit orthographic mode
    // for an ortho camera, fog (density 0 while off), every entity drawn unless its bounding
    // radius is positive and its own position (relative to its parent) with that radius lies
    // outside the frustum, and perspective again for an ortho camera.
    // As the renderer behaves: its orthographic switch loads the identity modelview, and
    // ending a material turns fog off for the entities drawn after it.
    virtual void Render(Camera* camera);
    // The depth of the shadow-casting entities through `camera` (null: nothing): front faces
    // culled, the camera's matrix, view and frustum, no texture and no shaders, the casters
    // culled as in Render, then shaders and back-face culling again. No updates, lights, fog,
    // clear colour or orthographic mode.
    virtual void RenderDepthOnly(Camera* camera);
    // A hook for derived scenes, called by the scene file's reader for meshes marked for
    // collision; nothing here.
    virtual void loadCollisionChild(SceneEntity* entity, bool autoCollide, int type);
    // Does nothing.
    void generateLightmaps(Number lightMapRes, Number lightMapQuality, int numRadPasses) {}

    // --- Fields scripts read and write by name ---

    Color clearColor{Number(0.13f), Number(0.13f), Number(0.13f), 1.0};
    bool useClearColor = false;
    Color ambientColor;        // Scene(): black; Scene(bool): white
    Color fogColor;            // white
    bool enabled = true;       // the scene manager draws only enabled scenes
    bool ownsChildren = false; // the destructor deletes the entity list's entities
    bool ownsCamera = true;    // the destructor deletes defaultCamera
    bool hasLightmaps = false;

protected:
    // Called by Render between clearing the renderer's lights and the camera's transform:
    // hands every enabled light of `lights` to the renderer in list order, with its world
    // position (its own position through its parent's world matrix) and the direction of its
    // local -z axis. An enabled spot light with shadows first renders its shadow map, and is
    // handed over with that map and its texture matrix (the light's view-projection, then
    // from -1..1 to 0..1); every other light with neither.
    void addLightsToRenderer(Renderer* renderer);
    // Draws the entity unless its positive bounding radius puts its own position outside
    // the camera's frustum (every entity Render draws, and the casters of RenderDepthOnly).
    // True when it was drawn: a culled entity ran nothing of its own.
    static bool drawCulled(Camera* camera, SceneEntity* entity);

    // Kept as scene entities, so that one deleted leaves them by its own address; each list
    // holds only the kind its name says, and is read back as that kind.
    using SideList = SlotList<SceneEntity, MemberListing<SceneEntity, &SceneEntity::sideListing>>;
    SideList lights;         // listed SceneLights; also in entities
    SideList staticGeometry; // listed SceneMeshes; also in entities
    SideList customEntities; // listed; never drawn
    // Appends the entity to one of the three lists and notes that this scene lists it, so that
    // it leaves the list when it is deleted first.
    void addToSideList(SideList& list, SceneEntity* entity);
    bool virtualScene;
    Watched<Camera> defaultCamera; // owned while ownsCamera; its parent scene is this
    Watched<Camera> activeCamera;  // borrowed; defaultCamera at construction
    using EntityList =
        SlotList<SceneEntity, MemberListing<SceneEntity, &SceneEntity::sceneListing>>;
    using EntityWalk = EntityList::Walk;
    EntityList entities; // listed (owned while ownsChildren); the draw order
    bool fogEnabled = false;
    int fogMode = 0;
    Number fogDensity = 0;
    Number fogStartDepth = 0;
    Number fogEndDepth = 0;

private:
    friend class SceneEntity;
    friend class SceneManager;
    // Every occurrence of `gone`, which is being destroyed, out of every list.
    void forgetEntity(const SceneEntity* gone);

    AliveFlag alive; // cleared once the scene has deleted its entities on its way out
    mutable SlotListing managerListing; // its place in the scene managers' lists
    WatchedList<SceneManager> managers; // the managers that listed it, which it leaves as it goes
};

} // namespace Zivuvuri
