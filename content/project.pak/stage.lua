-- The stage: the room's 3D scene, drawn under its screen (the title and the help label). A
-- block stands under a spot light that casts the block's shadow on the floor, a reed sways
-- on its skeleton, and a fountain of sparks rises beside it. Escape returns to the lobby.
--
-- Lengths are in world units (the block is 6 high), angles in degrees, colours from 0 to 1.
-- Change a number below and run the game again. The lit surfaces use the material
-- "stage_lit" (media/material/stage.*), which takes the scene's one spot light and its shadow
-- map; the reed comes from content/models/reed.txt.
stage = Zivuvuri.room.new("stage", {[Zivuvuri.KEY_ESCAPE] = "lobby"})

local V = Vuzaruve

-- Calls fn with a new Vector3 for each {x, y, z} given, for rows that take vectors by value,
-- and deletes them afterwards; returns what fn returned.
local function withVectors(list, fn)
    local vectors = {}
    for i, v in ipairs(list) do vectors[i] = V.Vector3(v[1], v[2], v[3]) end
    local result = fn(unpack(vectors))
    for _, v in ipairs(vectors) do V.delete_Vector3(v) end
    return result
end

-- An entity of the scene at a place, lit by the spot light, in a colour.
function stage:place(entity, x, y, z, r, g, b)
    V.Entity_setPosition(entity, x, y, z)
    V.Entity_setColor(entity, r, g, b, 1)
    V.SceneMesh_setMaterialByName(entity, "stage_lit")
    V.Scene_addEntity(self.scene, entity)
    return entity
end

function stage:enter()
    Zivuvuri.room.enter(self)
    local scene = Project.project_bridge_room_scene(bridge)
    self.scene = scene
    V.Color_setColor(V.Scene_get_ambientColor(scene), 0.16, 0.17, 0.22, 1)

    -- The camera, above the floor in front of the block, looking a little down.
    local camera = V.Scene_getDefaultCamera(scene)
    V.Entity_setPosition(camera, 0, 12, 38)
    V.Entity_setPitch(camera, -13)
    V.Camera_setFOV(camera, 45)

    -- The floor (a plane 120 by 50, wider than any screen shows) and the block on it, turned
    -- so that the camera sees a face the light falls on and one it does not.
    self.floor = self:place(V.ScenePrimitive(1, 120, 50), 0, 0, 0, 0.62, 0.62, 0.66)
    V.SceneEntity_set_castShadows(self.floor, false)
    self.block = self:place(V.ScenePrimitive(0, 6, 6, 6), -6, 3, 0, 0.9, 0.5, 0.28)
    V.Entity_setYaw(self.block, 30)

    -- The spot light, up to the left and a little in front, pointed down between the block
    -- and the reed: a cone 40 degrees from its axis, with a shadow map of 1024 x 1024 seeing
    -- all of the cone. The block's shadow falls to its right, where the camera sees it.
    local light = V.SceneLight(1, scene, 1, 1, 0, 0)
    V.Entity_setPosition(light, -22, 20, 6)
    withVectors({{-2, 0, -1}, {0, 1, 0}}, function(at, up) V.Entity_lookAt(light, at, up) end)
    V.SceneLight_setLightColor(light, 1, 0.95, 0.85)
    V.SceneLight_setSpotlightProperties(light, 40, 1)
    V.SceneLight_enableShadows(light, true, 1024)
    V.SceneLight_setShadowMapFOV(light, 90)
    V.Scene_addLight(scene, light)
    self.light = light

    -- The reed: its mesh, skinned by its skeleton, playing its animation "sway" in a loop.
    local reed = V.SceneMesh("media/models/reed.mesh")
    V.SceneMesh_loadSkeleton(reed, "media/models/reed.skeleton")
    local skeleton = V.SceneMesh_getSkeleton(reed)
    V.Skeleton_addAnimation(skeleton, "sway", "media/models/reed.anim")
    V.Skeleton_playAnimation(skeleton, "sway", false)
    self.reed = self:place(reed, 8, 0, -4, 0.45, 0.78, 0.32)

    -- The fountain: 48 sparks shot up at 10 units a second, give or take half the spread,
    -- falling back under a gravity of 7 and living 2.8 seconds each (about the time they take
    -- to land), born again in the foot's box around the fountain as they die. Placed first,
    -- then told to start there.
    local motion = {{0, 10, 0}, {0, 7, 0}, {2.5, 3, 2.5}, {0.6, 0, 0.6}}
    local sparks = withVectors(motion, function(direction, gravity, spread, foot)
        return V.SceneParticleEmitter("stage_spark", scene, 0, 0, 2.8, 48, direction, gravity, spread, foot)
    end)
    V.Entity_setPosition(sparks, 14, 0, 2)
    V.Scene_addEntity(scene, sparks)
    V.SceneParticleEmitter_respawnSceneParticles(sparks)
    self.sparks = sparks
end

-- What enter made goes before the room deletes its scene, the fountain (and its sparks)
-- first, each taken out of the scene before it is deleted.
function stage:leave()
    local scene = self.scene
    V.Scene_removeEntity(scene, self.sparks)
    V.delete_SceneParticleEmitter(self.sparks)
    V.Scene_removeEntity(scene, self.reed)
    V.delete_SceneMesh(self.reed) -- and the skeleton it loaded
    V.Scene_removeLight(scene, self.light)
    V.delete_SceneLight(self.light)
    for _, entity in ipairs({self.block, self.floor}) do
        V.Scene_removeEntity(scene, entity)
        V.delete_ScenePrimitive(entity)
    end
    self.scene, self.sparks, self.reed, self.light, self.block, self.floor = nil
    Zivuvuri.room.leave(self)
end
