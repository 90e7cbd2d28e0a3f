#pragma once
// A map written byte for byte, the editor started on it, and the map read back after a save.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness.h"
#include "map_text.h"

namespace tarvo::e2e {

struct EditingSession {
  TempDir dir;
  PtySession s;

  // Starts the editor on TEST.MAP, made of these rooms.
  void open(int count, const std::map<int, MapRoom>& rooms) {
    dir.write("TEST.MAP", mapText("Test", count, rooms));
    s.start({"TEST"}, dir.path());
    ASSERT_TRUE(s.waitForText(2, "Current Room [Room 1]")) << s.dump();
  }
  void go(int room) {
    s.sendKey("g");
    ASSERT_TRUE(s.waitForText(23, "Enter Room Number:")) << s.dump();
    type(std::to_string(room));
    ASSERT_TRUE(s.waitForText(2, "Current Room [Room " + std::to_string(room) + "]")) << s.dump();
    ASSERT_TRUE(dialogueClear()) << s.dump();
  }
  void type(const std::string& text) {
    for (char c : text) s.send(std::string(1, c));
    s.sendKey("Enter");
  }
  // Waits until the row shows exactly this text from column 2 on.
  bool shows(int row, const std::string& text) {
    return s.waitFor([&] { return support::rightTrimmed(s.rowText(row, 2, 79)) == text; });
  }
  // Sends one key (a name for keyBytes) and waits for the row to read the text.
  bool after(const std::string& key, int row, const std::string& text) {
    s.sendKey(key);
    return shows(row, text);
  }
  // Types a line and waits for the row to read the text.
  bool afterLine(const std::string& line, int row, const std::string& text) {
    type(line);
    return shows(row, text);
  }
  bool dialogueClear() { return shows(23, "") && shows(24, ""); }
  // Saves under the map's own name and reads the rooms back from the file.
  std::vector<MapRoom> saved() {
    s.sendKey("s");
    EXPECT_TRUE(s.waitForText(23, "Enter name of Map")) << s.dump();
    s.sendKey("Enter");
    EXPECT_TRUE(s.waitForText(24, "Save Finished.")) << s.dump();
    s.sendKey("x");
    EXPECT_TRUE(dialogueClear()) << s.dump();
    return mapRooms(dir.read("TEST.MAP"));
  }
};

}  // namespace tarvo::e2e
