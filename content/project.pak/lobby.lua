-- The lobby: key 1 or a click on the square door opens the gallery, key 2 or a click on the
-- round door the garden, 3 the typing room, 4 the stage, C the saved level. A door chimes as
-- it opens.
local function saved()
    local level = Project.project_bridge_saved_level(bridge)
    if level == "" then
        debugPrint("lobby: no saved level")
        return nil
    end
    return level
end

lobby = Zivuvuri.room.new("lobby", {[Zivuvuri.KEY_1] = "gallery", [Zivuvuri.KEY_2] = "garden",
                                    [Zivuvuri.KEY_3] = "terminal", [Zivuvuri.KEY_4] = "stage",
                                    [Zivuvuri.KEY_C] = saved})

-- The doors as lobby.svg places them, in drawing units.
local gallery_door = {left = 150, top = 340, right = 230, bottom = 480}
local garden_door = {x = 650, y = 400, rx = 50, ry = 80}

function lobby:enter()
    Zivuvuri.room.enter(self)
    Zivuvuri.listen(self.handler, Zivuvuri.MOUSE_DOWN)
end

function lobby:onEvent(event)
    if Zivuvuri.eventCode(event) ~= Zivuvuri.MOUSE_DOWN then return Zivuvuri.room.onEvent(self, event) end
    local x, y = Zivuvuri.mousePosition(event)
    local u, v = x / drawing_scale(), y / drawing_scale()
    local g, r = gallery_door, garden_door
    if u >= g.left and u < g.right and v >= g.top and v < g.bottom then
        self.wanted = defaults.rooms.gallery
    elseif ((u - r.x) / r.rx) ^ 2 + ((v - r.y) / r.ry) ^ 2 <= 1 then
        self.wanted = defaults.rooms.garden
    end
end

-- The chime starts as the room asked for loads, and plays on into it.
function lobby:update()
    if self.wanted then play_sound("media/sounds/door.wav") end
    Zivuvuri.room.update(self)
end
