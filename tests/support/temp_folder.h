#pragma once
// A fresh working folder per test, and the error log the tests read in it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files.h"
#include "temp_dir.h"

namespace tarvo::testing {

// The shared helpers answer to testing:: here as the unit tests' own ones do.
using namespace support;

// One record of the error log; the fourth item is the message.
inline const std::regex LogLine(
    R"re("ZEMBO 1\.10, 02/03/93\.","\d\d-\d\d-\d{4}","\d\d:\d\d:\d\d","([^"]*)"\r\n)re");

// The messages of the error log, oldest first; every line must be a whole record.
inline std::vector<std::string> errorLogMessages(const std::string& path = "TARVO.LOG") {
  std::string log = readBytes(path);
  std::vector<std::string> messages;
  std::string rebuilt;
  for (std::sregex_iterator it(log.begin(), log.end(), LogLine), end; it != end; ++it) {
    messages.push_back((*it)[1]);
    rebuilt += it->str();
  }
  EXPECT_EQ(rebuilt, log) << "nothing in the log but records";
  return messages;
}

// Copies a file of tests/fixtures into the working folder under its own name.
inline void copyFixture(const std::string& name) { writeBytes(name, fixtureBytes(name)); }

// Each test runs in a fresh folder of its own, the working folder while it runs. A fixture
// made with WithFixtures finds a copy of every file of tests/fixtures there.
class TempFolder : public ::testing::Test {
 protected:
  enum Contents { Empty, WithFixtures };
  explicit TempFolder(Contents contents = Empty) : contents_(contents) {}

  void SetUp() override {
    folder_ = std::make_unique<TempDir>();
    oldCwd = std::filesystem::current_path();
    dir = folder_->path().string();
    std::filesystem::current_path(dir);
    if (contents_ == WithFixtures) folder_->copyAllFixtures();
  }
  void TearDown() override {
    if (!folder_) return;
    std::filesystem::current_path(oldCwd);
    folder_.reset();
  }

  std::string dir;
  std::filesystem::path oldCwd;

 private:
  Contents contents_;
  std::unique_ptr<TempDir> folder_;
};

}  // namespace tarvo::testing
