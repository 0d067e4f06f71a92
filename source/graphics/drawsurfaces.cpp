#include "graphics/display.h"

int CreateDrawingSurfaces() { return 1; }
