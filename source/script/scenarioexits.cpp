#include "script/scenarioexits.h"

ScenarioExits ScenarioExitRoutines;
