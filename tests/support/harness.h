// Test harness over the headless backend: a fresh program state per test,
// a data folder of the test's own, and frames run on the virtual clock.
#pragma once

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// The folder of this test process under the system's temporary folder
// (TMPDIR): "palisan-test-<pid>". It is removed when a test ends, failed or
// not, and when the process exits.
std::string TestRoot();
// A folder below TestRoot(), emptied, that becomes the current folder.
std::string FreshFolder(const std::string& name);
// Removes TestRoot() with everything in it.
void RemoveTestRoot();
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
