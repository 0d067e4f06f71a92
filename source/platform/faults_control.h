// The test side of deliberate failures (see faults.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plat {

void InjectFault(const std::string& name);
// Opens of a path ending in `pathSuffix` fail when their mode begins with
// `modePrefix` ("" for every mode; "w" for writes; "rename", "mkdir").
void InjectFileFault(const std::string& pathSuffix, const std::string& modePrefix);
void ClearFaults();  // also drops the program folder override and the step list

// From now on, every file step the hooks are asked about is kept in order as
// (path, mode): opens by their mode, "rename", "mkdir", "fsync", "fsyncdir".
void RecordFileSteps();
std::vector<std::pair<std::string, std::string>> RecordedFileSteps();

// Makes plat::ProgramFolder() report `folder` (ending in '/'): a test's data
// folder stands in for the executable's.
void OverrideProgramFolder(const std::string& folder);

}  // namespace plat
