// The already-read message flags "SkipByte.bin".
#pragma once

int LoadReadFlagsAtStartup();     // read, or create; 0 when both fail
void WriteReadFlagsAtShutdown();  // only when they were read or created
