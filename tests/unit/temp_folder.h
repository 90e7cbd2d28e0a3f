#pragma once
// A fresh working folder per test, and the file helpers the tests read and write it with.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarvo::testing {

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Whether the name stands in its folder, as a link that leads nowhere too.
inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The names in the folder, sorted.
inline std::vector<std::string> folderNames(const std::string& folder = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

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

// The bytes of a file of tests/fixtures.
inline std::string fixtureBytes(const std::string& name) {
  return readBytes(TARVO_FIXTURES "/" + name);
}

// Copies a file of tests/fixtures into the working folder under its own name.
inline void copyFixture(const std::string& name) { writeBytes(name, fixtureBytes(name)); }

// Each test runs in a fresh folder of its own, the working folder while it runs, removed
// afterwards even where a test took the write permission away. A fixture made with
// WithFixtures finds a copy of every file of tests/fixtures there.
class TempFolder : public ::testing::Test {
 protected:
  enum Contents { Empty, WithFixtures };
  explicit TempFolder(Contents contents = Empty) : contents_(contents) {}

  void SetUp() override {
    char pattern[] = "/tmp/tarvo_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    oldCwd = std::filesystem::current_path();
    dir = pattern;
    std::filesystem::current_path(dir);
    if (contents_ == WithFixtures) {
      ASSERT_EQ(std::system(("cp -r '" TARVO_FIXTURES "/.' '" + dir + "'").c_str()), 0);
    }
  }
  void TearDown() override {
    if (dir.empty()) return;
    std::filesystem::current_path(oldCwd);
    std::system(("chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
  }

  std::string dir;
  std::filesystem::path oldCwd;

 private:
  Contents contents_;
};

}  // namespace tarvo::testing
