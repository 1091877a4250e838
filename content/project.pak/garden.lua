-- The garden: seen through the "dusk" screen filter; reaching it is saved as level priority
-- 2. Escape returns to the lobby.
garden = Zivuvuri.room.new("garden", {[Zivuvuri.KEY_ESCAPE] = "lobby"})

function garden:enter()
    Zivuvuri.room.enter(self)
    Vuzaruve.Screen_setScreenShader(Project.project_bridge_room_screen(bridge), "dusk")
    Project.project_bridge_set_saved_level(bridge, 2)
end
