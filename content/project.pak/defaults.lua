-- What the rooms share: their file lists and the drawings' height. Runs at start-up, after
-- the room modules and before the game's globals (surface_height and the others) and any room
-- exist: values only.
defaults = {
    rooms = {
        -- The lobby's file list, as media/init.txt gives it for the first room.
        lobby = "media/rooms/lobby\nmedia/rooms/lobby.xml\nmedia/rooms/lobby.svg",
        gallery = "media/rooms/gallery.svg",
        garden = "media/rooms/garden,media/rooms/garden.svg",
        terminal = "media/rooms/terminal.svg",
        stage = "media/rooms/stage,media/rooms/stage.svg",
    },
    -- Every room is drawn 600 units high: one unit is surface_height / 600 pixels.
    drawing_height = 600,
}
