// The scenario script interpreter.
#pragma once

void FreeScript();
