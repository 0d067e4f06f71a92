// Pictures of failing tests: a surface or a presented frame written as a PNG
// under the test output folder.
#pragma once

#include <string>

#include "graphics/surface.h"
#include "platform/headless/headless.h"

namespace testing_support {

// Writes the picture as `fileName` in the test output folder; the path, or
// an empty string when nothing could be written. Surfaces are read in the
// display's pixel format.
std::string DumpSurfacePng(const std::string& fileName, CDDS7& surface);
std::string DumpFramePng(const std::string& fileName, const headless::Frame& frame);

}  // namespace testing_support
