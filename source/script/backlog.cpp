#include "script/backlog.h"

void ResetBacklog() {}
void FreeBacklog() {}
