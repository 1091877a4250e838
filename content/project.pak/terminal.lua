-- The typing room: a character display the player types into, drawn over the whole window.
-- The room's screen, drawn over the display, holds only the help label in the bottom margin
-- and the cursor bar, which the display leaves to its scripts. PageDown and PageUp scroll the
-- grid; F1, which makes the display save its grid, plays a blip; Escape returns to the lobby.
terminal = Zivuvuri.room.new("terminal", {[Zivuvuri.KEY_ESCAPE] = "lobby"})

terminal.title = "Quillmere terminal"

-- The grid's scale factor and margins in window pixels, as the display works them out from
-- the surface: 40 x 24 cells of 7 x 8 pixels, each pixel a whole f x f square, centred.
local function grid_geometry()
    local f = math.min(math.floor(surface_width / 280), math.floor(surface_height / 192))
    return f, math.floor((surface_width - 280 * f) / 2), math.floor((surface_height - 192 * f) / 2)
end

function terminal:enter()
    Zivuvuri.room.enter(self)
    -- One display at a time: only the newest is drawn; an older one would live on unseen.
    local older = Project.type_automaton_singleton()
    if older then Project.automaton_die(older) end
    local display = Project.freetype_automaton()
    Project.type_automaton_insert(display)
    Project.type_automaton_set_centered(display, 0, 0, 40, self.title, true, true)
    Project.freetype_automaton_set_y(display, 2)
    self.display = display

    -- The cursor bar: the bottom pixel row of the cursor's cell, centred on its position so
    -- that odd sizes still cover whole pixels.
    local f = grid_geometry()
    self.screen = Project.project_bridge_room_screen(bridge)
    self.bar = Vuzaruve.ScreenShape(1, 7 * f, f)
    Vuzaruve.ScreenEntity_setPositionMode(self.bar, 1)
    Vuzaruve.Screen_addChild(self.screen, self.bar)
    self:place_bar()
end

-- Shows the bar under the cursor while the display's cursor flag (F4) is set.
function terminal:place_bar()
    local display = self.display
    local on = Project.freetype_automaton_get_cursor(display)
    Vuzaruve.Entity_set_visible(self.bar, on)
    if not on then return end
    local f, xo, yo = grid_geometry()
    local x, y = Project.freetype_automaton_get_x(display), Project.freetype_automaton_get_y(display)
    Vuzaruve.ScreenEntity_setPosition(self.bar, xo + 7 * f * x + 3.5 * f, yo + 8 * f * y + 7.5 * f)
end

function terminal:onEvent(event)
    if Zivuvuri.eventCode(event) == Zivuvuri.KEY_DOWN then
        local key = Zivuvuri.keyCode(event)
        if key == Zivuvuri.KEY_PAGEDOWN then
            Project.type_automaton_scroll(self.display)
        elseif key == Zivuvuri.KEY_PAGEUP then
            Project.type_automaton_rscroll(self.display)
        elseif key == Zivuvuri.KEY_F1 then
            play_sound("media/sounds/saved.ogg")
        end
    end
    Zivuvuri.room.onEvent(self, event)
end

-- The bar first: loading the lobby kills this room, its screen and the bar with it.
function terminal:update()
    self:place_bar()
    Zivuvuri.room.update(self)
end

-- The display and the bar go with the room (its screen, deleted next, keeps its entities).
function terminal:leave()
    Project.automaton_die(self.display)
    Vuzaruve.Screen_removeChild(self.screen, self.bar)
    Vuzaruve.delete_ScreenShape(self.bar)
    self.display, self.screen, self.bar = nil, nil, nil
    Zivuvuri.room.leave(self)
end
