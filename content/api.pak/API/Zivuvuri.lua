-- Zivuvuri: small helpers over the engine library "Vuzaruve" for the game's scripts: the
-- core's input, listener objects, and what an input event holds.
Zivuvuri = {}

-- Event codes of the core's input.
Zivuvuri.MOUSE_DOWN = 0
Zivuvuri.KEY_DOWN = 13
Zivuvuri.KEY_UP = 14

-- Key codes.
Zivuvuri.KEY_ESCAPE = 27
Zivuvuri.KEY_1 = 49
Zivuvuri.KEY_2 = 50
Zivuvuri.KEY_3 = 51
Zivuvuri.KEY_4 = 52
Zivuvuri.KEY_C = 99
Zivuvuri.KEY_PAGEUP = 280
Zivuvuri.KEY_PAGEDOWN = 281
Zivuvuri.KEY_F1 = 282
Zivuvuri.KEY_F4 = 285

-- The core's input, the dispatcher of every key and mouse event.
function Zivuvuri.input()
    local services = Vuzaruve.CoreServices_getInstance()
    return Vuzaruve.Core_getInput(Vuzaruve.CoreServices_getCore(services))
end

-- A listener that hands every event it receives to fn(event). The event is valid during
-- the call only. A listener error is reported in the debug log and the game goes on.
function Zivuvuri.handler(fn)
    return Vuzaruve.EventHandler({__handleEvent = function(self, event) fn(event) end})
end

-- Registers the listener with the core's input for one event code.
function Zivuvuri.listen(handler, code)
    Vuzaruve.EventDispatcher_addEventListener(Zivuvuri.input(), handler, code)
end

function Zivuvuri.eventCode(event)
    return Vuzaruve.Event_getEventCode(event)
end

-- The key code of a key event.
function Zivuvuri.keyCode(event)
    return Vuzaruve.InputEvent_keyCode(Vuzaruve.CoreInput_createEvent(Zivuvuri.input(), event))
end

-- The mouse position of a mouse event, in window pixels: x, y.
function Zivuvuri.mousePosition(event)
    local input = Vuzaruve.CoreInput_createEvent(Zivuvuri.input(), event)
    local position = Vuzaruve.InputEvent_getMousePosition(input)
    local x, y = Vuzaruve.Vector2_get_x(position), Vuzaruve.Vector2_get_y(position)
    Vuzaruve.delete_Vector2(position)
    return x, y
end

-- Zivuvuri.room: the scripts of a room, one instance per room module. Entering writes
-- "<name> enter" to the debug log and listens to the core's input: a room's death removes
-- every listener of the input, so each room registers again when it enters. `keys` maps a
-- key code to the name of a room in defaults.rooms, or to a function giving a file list (or
-- nil for none); it is read when a key comes, since the room modules load before defaults.
-- Listeners only note the room asked for: update loads it on the next tick, because a room
-- loaded inside the dispatch of a press would hand that same press to the new room's
-- listeners, which the dispatcher walks by position.
Zivuvuri.room = class()

function Zivuvuri.room:init(name, keys)
    self.name = name
    self.keys = keys
    self.handler = Zivuvuri.handler(function(event) self:onEvent(event) end)
end

function Zivuvuri.room:enter()
    debugPrint(self.name .. " enter")
    self.wanted = nil
    Zivuvuri.listen(self.handler, Zivuvuri.KEY_DOWN)
end

function Zivuvuri.room:onEvent(event)
    if Zivuvuri.eventCode(event) ~= Zivuvuri.KEY_DOWN then return end
    local to = self.keys[Zivuvuri.keyCode(event)]
    if type(to) == "function" then
        to = to()
    elseif to then
        to = defaults.rooms[to]
    end
    if to then self.wanted = to end
end

-- Loads the room asked for, if any.
function Zivuvuri.room:update()
    local to = self.wanted
    if not to then return end
    self.wanted = nil
    Project.project_bridge_load_room(bridge, to)
end

function Zivuvuri.room:leave()
    debugPrint(self.name .. " leave")
end
