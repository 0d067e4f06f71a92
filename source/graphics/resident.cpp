#include "graphics/display.h"

int LoadSystemImages() { return 1; }
