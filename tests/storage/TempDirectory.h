#pragma once
#include <gtest/gtest.h>

#include <memory>

#include <string>
#include <vector>

#include "support/TempDirectory.h"

namespace vrt {

// Runs each test in a fresh empty directory of its own, removed afterwards.
class TempDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { directory = std::make_unique<TempDirectory>(); }
    void TearDown() override { directory.reset(); }

private:
    std::unique_ptr<TempDirectory> directory;
};

void WriteBytes(const std::string& name, const std::string& bytes);
std::string ReadBytes(const std::string& name);
// The names in the current directory, sorted, without "." and "..".
std::vector<std::string> DirectoryNames();

}  // namespace vrt
