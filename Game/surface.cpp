// The drawing-surface size; 0 until the application reads the desktop's size.
#include "surface.h"

int surface_width = 0;
int surface_height = 0;
