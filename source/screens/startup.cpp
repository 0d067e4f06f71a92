#include "screens/startup.h"

int32_t StartupLogoTask(CTask*) { return 1; }
