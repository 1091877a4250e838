-- The gallery: reaching it is saved as level priority 1. Escape returns to the lobby.
gallery = Zivuvuri.room.new("gallery", {[Zivuvuri.KEY_ESCAPE] = "lobby"})

function gallery:enter()
    Zivuvuri.room.enter(self)
    Project.project_bridge_set_saved_level(bridge, 1)
end
