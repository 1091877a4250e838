// The game's drawing-surface size: the desktop's width and height in pixels, read once at
// start-up by the application. The SVG rooms scale their drawings to this height.
#pragma once

extern int surface_width;
extern int surface_height;
