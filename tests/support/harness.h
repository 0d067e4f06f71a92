// Test harness over the headless backend: a fresh program state per test,
// a data folder of the test's own, and frames run on the virtual clock.
#pragma once

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// A folder under the build tree, emptied, that becomes the current folder.
std::string FreshFolder(const std::string& name);
// Where a failing test writes its pictures.
std::string OutputPath(const std::string& fileName);

}  // namespace testing_support

// Resets the headless machine and the shell's globals; runs in a folder of
// its own named after the test.
class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string folder_;
};
