// The settings file "info.ini".
#pragma once

void ReadSettings();
int SaveSettings();
