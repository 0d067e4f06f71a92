#include "shell/readflags.h"

int LoadReadFlagsAtStartup() { return 1; }
void WriteReadFlagsAtShutdown() {}
