#include "shell/systemdata.h"

int LoadSystemDataAtStartup() { return 1; }
void WriteSystemDataAtShutdown() {}
