// The system data file "Palisan.SDF".
#pragma once

int LoadSystemDataAtStartup();     // read, or create with defaults; 0 when both fail
void WriteSystemDataAtShutdown();  // only when it was read or created
