#pragma once
// A fresh working folder per test, the worked two-room map, and a runner that notes the
// dialogue rows at every wait and catches the end of the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_run.h"
#include "commands/open_map.h"
#include "editor/exit_screen.h"

namespace tarvo::testing {

inline const std::string TinyMap =
    "\"Tiny Inn\",2\r\n"
    "\"Front desk, lobby\",\"N\",2,0,0,0,0,0\r\n"
    "\"Hallway\",\"S\",0,1,0,0,0,0\r\n";

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The names in the working folder, sorted.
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

// The messages of the log, oldest first; every line must be a whole record.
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

class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvo_save_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    run.ed.errorLogName = "TARVO.LOG";
  }
  void TearDown() override {
    std::filesystem::current_path(oldCwd);
    std::system(("chmod -R u+w '" + dir + "' 2>/dev/null; rm -rf '" + dir + "'").c_str());
  }

  // Loads TINY.MAP (written first) the way the [O] command does once the name is typed.
  void loadTiny() {
    writeBytes("TINY.MAP", TinyMap);
    run.ed.state.changedFlag = false;
    loadMap(run.ed, "TINY.MAP", false);
    ASSERT_EQ(run.ed.state.roomCount, 2);
  }

  // Runs body with these keys; true when it ended the program. Every key must be used.
  bool drive(const std::function<void()>& body, std::initializer_list<ScriptPart> parts) {
    run.dev.keys = script(parts);
    run.dev.seen.clear();
    bool ended = false;
    try {
      body();
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.status, 0);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "wanted more keys than given";
    }
    EXPECT_TRUE(run.dev.keys.empty()) << "keys left over";
    return ended;
  }

  // Whether some wait showed text on row 23 (prompt) or 24 (message).
  bool showed(int row, const std::string& text) const {
    for (const Seen& s : run.dev.seen) {
      if ((row == 23 ? s.prompt : s.message) == text) return true;
    }
    return false;
  }

  // Every row of the screen, trimmed at the end.
  std::vector<std::string> screenRows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) {
      std::string text = rowText(run.ed.console, r);
      rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  std::string dir;
  std::filesystem::path oldCwd;
  CommandRun run;
};

}  // namespace tarvo::testing
