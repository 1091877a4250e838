// The particle and particle emitter rows through the real interpreter (headless: recorded
// mesh draws, the hub's clock driven by the test): the entity rows on both emitters at the
// object's own address while their emitter part lies elsewhere, the virtual rows running the
// object's override, the trigger event reaching Lua listeners past one that raises, vectors
// copied into the constructors, the optional meshes, fields by value and by address, and what
// the delete rows take along. The group runs under ASan and LeakSanitizer.
#include "foundation/ZvEvent.h"
#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvTimerManager.h"
#include "foundation/ZvTweenManager.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "scenes/ZvParticle.h"
#include "scenes/ZvParticleEmitter.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "scenes/ZvSceneMesh.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenEntity.h"

#include "Bindings/HubRowFixture.h"
#include "Bindings/SceneRowSupport.h"
#include "Support/LogCapture.h"
#include "Support/LuaSupport.h"
#include "Support/MeshRecordingRenderer.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::argumentError;
using zvtest::asBase;

namespace {

// The vectors the emitter constructors take: up, zero; failing() is defined.
class ParticleRows : public zvtest::HubRowFixture<zvtest::MeshRecordingRenderer> {
protected:
    void SetUp() override {
        HubRowFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(run(zvtest::caseChecker), "");
        ASSERT_EQ(run("up = V.Vector3(0, 1, 0); zero = V.Vector3(0, 0, 0)"), "");
    }
    void TearDown() override {
        EXPECT_EQ(run("V.delete_Vector3(up); V.delete_Vector3(zero)"), "");
        HubRowFixture::TearDown();
    }

    std::string failures(const std::string& cases) { return zvtest::failingCases(lua, cases); }
    void frameAfter(unsigned int ms) {
        core.advanceTicks(ms);
        CoreServices::getInstance()->getTimerManager()->Update();
        CoreServices::getInstance()->getTweenManager()->Update();
    }

    zvtest::LogCapture logged; // the materials' and the listeners' lines
};

// Front-ends whose virtual members note their calls (and do nothing else).
template <typename Front, typename Surface, typename SourceMesh> class NotedEmitter : public Front {
public:
    NotedEmitter(std::vector<std::string>* log, Surface* surface)
        : Front("none", surface, 0, 0, 1, 0, Vector3(), Vector3(), Vector3(), Vector3(), nullptr,
                static_cast<SourceMesh*>(nullptr)),
          log(log) {}
    void Update() override { log->push_back("update"); }
    void addParticleBody(Entity* body) override { log->push_back(body ? "add" : "add null"); }
    Matrix4 getBaseMatrix() override {
        log->push_back("base");
        Matrix4 m;
        m.setPosition(7, 8, 9);
        return m;
    }
    void dispatchTriggerCompleteEvent() override { log->push_back("dispatch"); }
    std::vector<std::string>* log;
};

// The two front-ends as the tests make and see them.
struct Front {
    const char* name; // the class, and so the prefix of its rows
    const char* surfaceClass;
    const char* surface;     // Lua: makes `surface`, the scene or screen the bodies go to
    const char* remove;      // Lua: deletes `surface`
    const char* sourceClass; // the class the source-mesh slot takes
    void* (*emitterPart)(void*);
    Entity* (*entity)(void*);
    EventDispatcher* (*dispatcher)(void*);
    unsigned int (*bodiesOn)(void*); // the surface's count of entities
};
template <typename T> void* emitterPartOf(void* p) {
    return static_cast<ParticleEmitter*>(static_cast<T*>(p));
}
template <typename T> EventDispatcher* dispatcherOf(void* p) { return static_cast<T*>(p); }

const Front fronts[] = {
    {"SceneParticleEmitter", "Scene", "surface = V.Scene()", "V.delete_Scene(surface)", "SceneMesh",
     emitterPartOf<SceneParticleEmitter>, asBase<Entity, SceneParticleEmitter>,
     dispatcherOf<SceneParticleEmitter>,
     [](void* s) { return static_cast<unsigned int>(static_cast<Scene*>(s)->getNumEntities()); }},
    {"ScreenParticleEmitter", "Screen", "surface = V.Screen()", "V.delete_Screen(surface)",
     "ScreenMesh", emitterPartOf<ScreenParticleEmitter>, asBase<Entity, ScreenParticleEmitter>,
     dispatcherOf<ScreenParticleEmitter>,
     [](void* s) { return static_cast<unsigned int>(static_cast<Screen*>(s)->children.size()); }},
};

std::string make(const Front& f, int count, const std::string& extra = "") {
    return std::string("e = V.") + f.name + "('none', surface, 0, 0, 2, " + std::to_string(count) +
           ", up, zero, zero, zero" + extra + ")";
}

} // namespace

TEST_F(ParticleRows, ParticleRowsReadAndWriteTheRecordAndRestartIt) {
    ASSERT_EQ(run("p = V.Particle(0, true, null, null, null)"), "");
    auto* p = held<Particle>("p");
    std::unique_ptr<Entity> screenBody(p->liveBody());
    ASSERT_NE(dynamic_cast<ScreenEntity*>(p->liveBody()), nullptr);
    lua.setPointer("vel", &p->velVector);
    EXPECT_EQ(failures(R"({
        {'life', function() return V.Particle_get_life(p) end, 0},
        {'lifespan', function() return V.Particle_get_lifespan(p) end, 0},
        {'brightness', function() return V.Particle_get_brightnessDeviation(p) end, 1},
        {'noise drawn', function() local x = V.Particle_get_perlinPosX(p); return x >= 0 and x <= 1 end, true},
        {'velocity in place', function() return rawequal(V.Particle_get_velVector(p), vel) end, true},
        {'direction in place', function() return V.Particle_get_dirVector(p) ~= V.Particle_get_deviation(p) end, true},
        {'write through the address', function()
            V.Vector3_set_y(V.Particle_get_velVector(p), 4); return V.Vector3_get_y(vel) end, 4},
        {'set life', function() V.Particle_set_life(p, 2.5); return V.Particle_get_life(p) end, 2.5},
        {'lifespan from a numeric string', function() V.Particle_set_lifespan(p, '2'); return V.Particle_get_lifespan(p) end, 2},
        {'brightness from a table', function() V.Particle_set_brightnessDeviation(p, {}); return V.Particle_get_brightnessDeviation(p) end, 0},
        {'noise set', function()
            V.Particle_set_perlinPosX(p, 0.1); V.Particle_set_perlinPosY(p, 0.2); V.Particle_set_perlinPosZ(p, 0.3)
            return V.Particle_get_perlinPosX(p) + V.Particle_get_perlinPosY(p) + V.Particle_get_perlinPosZ(p) end, 0.6},
        {'restart keeps the overshoot', function() V.Particle_Reset(p, true); return V.Particle_get_life(p) end, 0.5},
        {'new noise', function() return V.Particle_get_perlinPosX(p) ~= 0.1 end, true},
        {'restart from zero', function() V.Particle_set_life(p, 2.5); V.Particle_Reset(p, false); return V.Particle_get_life(p) end, 0},
    })"),
              "");
    EXPECT_TRUE(argumentError(run("V.Particle_Reset(p, 1)"), 2));

    // New bodies: the record forgets the old one, which stays its maker's to delete.
    Mesh triangles(Mesh::MESH_TRIANGLES);
    lua.setPointer("mesh", &triangles);
    ASSERT_EQ(run("V.Particle_createSceneParticle(p, 1, null, mesh)"), "");
    std::unique_ptr<Entity> meshBody(p->liveBody());
    auto* sceneBody = dynamic_cast<SceneMesh*>(p->liveBody());
    ASSERT_NE(sceneBody, nullptr);
    EXPECT_EQ(sceneBody->getMesh(), &triangles);
    ASSERT_EQ(run("V.Particle_createSceneParticle(p, 0, null, mesh)"), "");
    std::unique_ptr<Entity> quadBody(p->liveBody());
    ASSERT_NE(dynamic_cast<SceneMesh*>(p->liveBody()), nullptr);
    EXPECT_EQ(static_cast<SceneMesh*>(p->liveBody())->getMesh(), Particle::billboardMesh);
    EXPECT_TRUE(p->liveBody()->billboardMode);
    ASSERT_EQ(run("V.Particle_createScreenParticle(p, 1, null, mesh)"), "");
    std::unique_ptr<Entity> rectangle(p->liveBody());
    EXPECT_NE(dynamic_cast<ScreenEntity*>(p->liveBody()), nullptr);
    // delete_Particle frees the record alone (no virtual destructor); null is ignored, nil refused.
    EXPECT_EQ(run("V.delete_Particle(p); V.delete_Particle(null)"), "");
    EXPECT_TRUE(argumentError(run("V.delete_Particle(nil)"), 1));
}

// Each emitter is an entity at its own address (the entity rows serve it) and hands out its
// emitter part, at another address, through getEmitter; a null emitter gives nil.
TEST_F(ParticleRows, EntityRowsServeEmittersWhoseEmitterPartLiesElsewhere) {
    for (const Front& f : fronts) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(run(f.surface), "");
        ASSERT_EQ(run(make(f, 3)), "");
        void* e = lua.pointer("e");
        lua.setPointer("part", f.emitterPart(e));
        EXPECT_EQ(static_cast<void*>(f.entity(e)), e);
        const std::string row = std::string("V.") + f.name;
        EXPECT_EQ(eval(row + "_getEmitter(e) == part"), "true");
        EXPECT_EQ(eval("rawequal(" + row + "_getEmitter(e), e)"), "false");
        EXPECT_EQ(eval(row + "_getEmitter(null)"), "nil");
        EXPECT_TRUE(argumentError(run(row + "_getEmitter(nil)"), 1));
        ASSERT_EQ(run("V.Entity_setPosition(e, 3, 4, 5); V.Entity_setColor(e, 0.5, 0.25, 1, 1)"),
                  "");
        EXPECT_EQ(f.entity(e)->getPosition().z, 5);
        EXPECT_EQ(f.entity(e)->color.g, 0.25);
        ASSERT_EQ(run("m = " + row + "_getBaseMatrix(e); q = V.Matrix4_getPosition(m)"), "");
        EXPECT_EQ(eval("V.Vector3_get_x(q) .. ',' .. V.Vector3_get_y(q)"), "3,4");
        EXPECT_EQ(run("V.delete_Vector3(q); V.delete_Matrix4(m)"), "");
        EXPECT_EQ(run(std::string("V.delete_") + f.name + "(e); " + f.remove), "");
    }
    // The scene-entity and screen-entity rows reach the emitters too.
    ASSERT_EQ(run("surface = V.Scene(); " + make(fronts[0], 1) +
                  "; V.SceneEntity_set_castShadows(e, false)"),
              "");
    EXPECT_FALSE(held<SceneParticleEmitter>("e")->castShadows);
    ASSERT_EQ(run("V.delete_SceneParticleEmitter(e); V.delete_Scene(surface)"), "");
    ASSERT_EQ(run("surface = V.Screen(); " + make(fronts[1], 1) +
                  "; V.ScreenEntity_setPosition(e, 30, 40)"),
              "");
    EXPECT_EQ(held<ScreenParticleEmitter>("e")->getPosition().y, 40);
    EXPECT_EQ(run("V.delete_ScreenParticleEmitter(e); V.delete_Screen(surface)"), "");
}

// The constructors copy their vectors and take the two meshes only as light userdata; the
// bodies go to the scene or screen and leave it with the emitter, through any delete row.
TEST_F(ParticleRows, ConstructorsCopyTheirVectorsAndDeleteRowsTakeTheBodiesAlong) {
    Mesh quads(Mesh::MESH_QUADS);
    lua.setPointer("mesh", &quads);
    const struct {
        const char* extra;
        bool meshTaken;
    } meshes[] = {{"", false},
                  {", mesh", true},
                  {", 5, source", false},
                  {", mesh, null", true},
                  {", mesh, source", true}};
    for (const Front& f : fronts) {
        for (const auto& m : meshes) {
            SCOPED_TRACE(std::string(f.name) + m.extra);
            ASSERT_EQ(run(std::string(f.surface) + "; source = V." + f.sourceClass + "('')"), "");
            void* surface = lua.pointer("surface");
            const unsigned int before = f.bodiesOn(surface);
            ASSERT_EQ(run(make(f, 4, m.extra) + "; V.Vector3_set_y(up, 9)"), "");
            auto* part = static_cast<ParticleEmitter*>(f.emitterPart(lua.pointer("e")));
            EXPECT_EQ(part->dirVector.y, 1);
            EXPECT_EQ(part->lifespan, 2);
            EXPECT_EQ(part->getNumParticles(), 4u);
            EXPECT_EQ(part->bodyMesh.get(), m.meshTaken ? &quads : nullptr);
            EXPECT_EQ(f.bodiesOn(surface), before + 4);
            ASSERT_EQ(run("V.delete_Entity(e); V.Vector3_set_y(up, 1)"), "");
            EXPECT_EQ(f.bodiesOn(surface), before);
            ASSERT_EQ(run(std::string(f.remove) + "; V.delete_" + f.sourceClass + "(source)"), "");
        }
    }
    // The surface may go first, taking the bodies along: the emitter's delete row then leaves
    // them alone (ASan would report a second delete).
    for (const Front& f : fronts) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(run(std::string(f.surface) + "; " + make(f, 2) + "; V." + f.surfaceClass +
                      "_set_ownsChildren(surface, true); " + f.remove),
                  "");
        EXPECT_EQ(run(std::string("V.delete_") + f.name + "(e)"), "");
    }
    ASSERT_EQ(run("surface = V.Scene()"), "");
    EXPECT_TRUE(argumentError(
        run("V.SceneParticleEmitter('none', surface, 0, 0, 2, 4, up, zero, zero)"), 10));
    EXPECT_TRUE(argumentError(
        run("V.SceneParticleEmitter('none', surface, 0, 0, '2', 4, up, zero, zero, zero)"), 5));
    EXPECT_EQ(run("V.delete_Scene(surface)"), "");
}

// The scene front-end's own rows: respawning every body at the emitter, a frame's step, and a
// body added by the script going into the scene.
TEST_F(ParticleRows, SceneEmitterRowsRespawnStepAndAddBodies) {
    ASSERT_EQ(
        run("surface = V.Scene(); " + make(fronts[0], 5) + "; V.Entity_setPosition(e, 3, 4, 5)"),
        "");
    auto* emitter = held<SceneParticleEmitter>("e");
    frameAfter(0);
    ASSERT_EQ(run("V.SceneParticleEmitter_respawnSceneParticles(e)"), "");
    for (unsigned i = 0; i < 5; i++) {
        EXPECT_EQ(emitter->getParticle(i)->liveBody()->getPosition().x, 3) << i;
        EXPECT_EQ(emitter->getParticle(i)->liveBody()->getPosition().y, 4) << i;
    }
    EXPECT_EQ(held<Scene>("surface")->getNumEntities(), 5);
    frameAfter(500);
    ASSERT_EQ(run("V.SceneParticleEmitter_Update(e)"), "");
    for (unsigned i = 0; i < 5; i++) {
        const Particle* p = emitter->getParticle(i);
        // Risen half a unit, or restarted at the emitter when its life ran out.
        EXPECT_TRUE(p->liveBody()->getPosition().y == 4 ||
                    std::abs(p->liveBody()->getPosition().y - 4.5) < 1e-9)
            << i << ": " << p->liveBody()->getPosition().y;
    }
    ASSERT_EQ(run("extra = V.SceneEntity(); V.SceneParticleEmitter_addParticleBody(e, extra)"), "");
    EXPECT_EQ(eval("V.Scene_getEntity(surface, 5) == extra"), "true");
    EXPECT_EQ(run("V.Scene_removeEntity(surface, extra); V.delete_SceneEntity(extra); "
                  "V.delete_SceneParticleEmitter(e); V.delete_Scene(surface)"),
              "");
}

// The rows of the emitters' virtual members run the object's own override.
TEST_F(ParticleRows, VirtualRowsRunTheObjectsOverride) {
    std::vector<std::string> log;
    Scene scene(true);
    Screen screen;
    NotedEmitter<SceneParticleEmitter, Scene, SceneMesh> inScene(&log, &scene);
    NotedEmitter<ScreenParticleEmitter, Screen, ScreenMesh> onScreen(&log, &screen);
    lua.setPointer("inScene", static_cast<SceneParticleEmitter*>(&inScene));
    lua.setPointer("onScreen", static_cast<ScreenParticleEmitter*>(&onScreen));
    for (const char* e : {"inScene", "onScreen"}) {
        const std::string row = std::string("V.") +
                                (e == std::string("inScene") ? "Scene" : "Screen") +
                                "ParticleEmitter_";
        SCOPED_TRACE(row);
        log.clear();
        ASSERT_EQ(
            run(row + "Update(" + e + "); " + row + "addParticleBody(" + e + ", null); " + row +
                "dispatchTriggerCompleteEvent(" + e + "); m = " + row + "getBaseMatrix(" + e + ")"),
            "");
        EXPECT_EQ(log, (std::vector<std::string>{"update", "add null", "dispatch", "base"}));
        EXPECT_EQ(static_cast<Matrix4*>(lua.pointer("m"))->m[13], 8);
        EXPECT_EQ(run("V.delete_Matrix4(m)"), "");
    }
}

// dispatchTriggerCompleteEvent hands a new event of code 0 to every listener of the emitter,
// also past a Lua listener that raises: the error is reported, the row returns, the stack is
// as it was. (A script cannot register on an entity's dispatcher part, which lies after its
// Entity part, so the listeners are added here.)
TEST_F(ParticleRows, TriggerCompleteEventsReachEveryLuaListenerPastOneThatRaises) {
    ASSERT_EQ(run(zvtest::codeListeners), "");
    ASSERT_EQ(run(R"(
        bad = listener('bad', true); good = listener('good')
    )"),
              "");
    for (const Front& f : fronts) {
        SCOPED_TRACE(f.name);
        ASSERT_EQ(run(std::string(f.surface) + "; " + make(f, 1)), "");
        EventDispatcher* dispatcher = f.dispatcher(lua.pointer("e"));
        dispatcher->addEventListener(held<EventHandler>("bad"), 0);
        dispatcher->addEventListener(held<EventHandler>("good"), 0);
        logged.take();
        const int top = lua_gettop(lua.L);
        ASSERT_EQ(
            run(std::string("heard = {}; V.") + f.name + "_dispatchTriggerCompleteEvent(e); V." +
                f.name + "_dispatchTriggerCompleteEvent(e)"),
            "");
        EXPECT_EQ(eval("table.concat(heard, ' ')"), "bad:0 good:0 bad:0 good:0");
        EXPECT_EQ(lua_gettop(lua.L), top);
        const std::string log = logged.take();
        EXPECT_NE(log.find("LUA ERROR in event listener: "), std::string::npos) << log;
        EXPECT_NE(log.find("bad fails\n"), std::string::npos) << log;
        dispatcher->removeAllHandlers();
        EXPECT_EQ(run(std::string("V.delete_Entity(e); ") + f.remove), "");
    }
    EXPECT_EQ(run("V.delete_EventHandler(bad); V.delete_EventHandler(good)"), "");
}
