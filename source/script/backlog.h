// The message history.
#pragma once

void ResetBacklog();  // empty, capacity 50
void FreeBacklog();
