-- The game's script bridge, which every Project member takes first, and helpers the rooms
-- call once the game runs.
bridge = Project.project_bridge()

-- The size of one drawing unit in pixels.
function drawing_scale()
    return surface_height / defaults.drawing_height
end
