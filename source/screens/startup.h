// The first screen: the start-up logo.
#pragma once

#include "shell/tasks.h"

int32_t StartupLogoTask(CTask* task);
