// project_bridge: the game's own operations for scripts, reached through the "Project"
// library. It keeps no state: its members ignore the object they are called on.
#pragma once

class project_bridge {
public:
    // Asks the window to close (the game's Quit): the loop ends after a later frame.
    void Quit();
};
