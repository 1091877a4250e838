-- The game's script bridge, which every Project member takes first, and helpers the rooms
-- call once the game runs.
bridge = Project.project_bridge()

-- The size of one drawing unit in pixels.
function drawing_scale()
    return surface_height / defaults.drawing_height
end

-- The game's sounds (media/sounds/), each loaded the first time it plays and kept for the
-- whole run: a sound played as its room is left, such as the lobby's door, goes on into the
-- next room, which a sound deleted with its room would cut short.
local sounds = {}

function play_sound(path)
    local sound = sounds[path]
    if not sound then
        sound = Vuzaruve.Sound(path)
        sounds[path] = sound
    end
    Vuzaruve.Sound_Play(sound, false)
end
