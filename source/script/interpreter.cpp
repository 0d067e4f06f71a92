#include "script/interpreter.h"

void FreeScript() {}
