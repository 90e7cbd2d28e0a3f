#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor.h"
#include "screen/console.h"
#include "screen/device.h"
#include "screen/key.h"
#include "screen/scripted_device.h"

namespace tarvo::testing {

// Hands out one key per wait and keeps rows 23 and 24 as they stood at each wait.
class RowRecorder : public Device {
 public:
  explicit RowRecorder(std::vector<Key> keys = {}) : keys_(keys.begin(), keys.end()) {}
  void present(const Console& con) override {
    waits.push_back({rowText(con, 23, 2, 79), rowText(con, 24, 2, 79)});
  }
  void fetchKeys(std::deque<Key>& queue, bool wait) override {
    if (!wait) return;
    if (keys_.empty()) throw ScriptEnded{};
    queue.push_back(keys_.front());
    keys_.pop_front();
  }
  void beep() override { ++beeps; }
  std::size_t keysLeft() const { return keys_.size(); }

  std::vector<std::pair<std::string, std::string>> waits;
  int beeps = 0;

 private:
  std::deque<Key> keys_;
};

// Keys that type text and end it with Enter.
inline std::vector<Key> typed(const std::string& text) {
  std::vector<Key> ks(text.begin(), text.end());
  ks.push_back(keys::Enter);
  return ks;
}

inline std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline std::string rightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs the test in a fresh folder holding a copy of the fixtures.
class InFixtureFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvo_load_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    ASSERT_EQ(std::system(("cp -r '" TARVO_FIXTURES "/.' '" + dir + "'").c_str()), 0);
    ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldDir), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string dir;
  char oldDir[4096];
};

}  // namespace tarvo::testing
