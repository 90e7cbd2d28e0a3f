#pragma once
// A map written byte for byte, the editor started on it, and the map read back after a save.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace tarvo::e2e {

struct MapRoom {
  std::string description;
  std::string exits;           // as it stands in the file
  std::array<int, 6> links{};  // N, S, W, E, U, D
  bool operator==(const MapRoom&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const MapRoom& room) {
  out << '"' << room.description << "\",\"" << room.exits << '"';
  for (int link : room.links) out << ',' << link;
  return out;
}

inline std::string mapFile(const std::string& title, int count,
                           const std::map<int, MapRoom>& rooms) {
  std::string text = "\"" + title + "\"," + std::to_string(count) + "\r\n";
  for (int r = 1; r <= count; ++r) {
    MapRoom room;
    if (auto it = rooms.find(r); it != rooms.end()) room = it->second;
    text += "\"" + room.description + "\",\"" + room.exits + "\"";
    for (int link : room.links) text += "," + std::to_string(link);
    text += "\r\n";
  }
  return text;
}

// The room lines of a map file, room 1 first; a line that does not parse reads as an empty room.
inline std::vector<MapRoom> mapRooms(const std::string& text) {
  std::vector<MapRoom> rooms;
  std::size_t at = text.find("\r\n");
  while (at != std::string::npos && at + 2 < text.size()) {
    std::size_t end = text.find("\r\n", at + 2);
    std::string line = text.substr(at + 2, end == std::string::npos ? end : end - at - 2);
    at = end;
    MapRoom room;
    std::size_t q1 = line.find('"'), q2 = line.find('"', q1 + 1);
    std::size_t q3 = line.find('"', q2 + 1), q4 = line.find('"', q3 + 1);
    if (q4 == std::string::npos) {
      rooms.push_back(room);
      continue;
    }
    room.description = line.substr(q1 + 1, q2 - q1 - 1);
    room.exits = line.substr(q3 + 1, q4 - q3 - 1);
    std::size_t pos = q4 + 1;
    for (int& link : room.links) {
      if (pos >= line.size() || line[pos] != ',') break;
      std::size_t used = 0;
      link = std::stoi(line.substr(pos + 1), &used);
      pos += 1 + used;
    }
    rooms.push_back(room);
  }
  return rooms;
}

struct EditingSession {
  TempDir dir;
  PtySession s;

  // Starts the editor on TEST.MAP, made of these rooms.
  void open(int count, const std::map<int, MapRoom>& rooms) {
    dir.write("TEST.MAP", mapFile("Test", count, rooms));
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
    return s.waitFor([&] {
      std::string t = s.rowText(row, 2, 79);
      return t.substr(0, t.find_last_not_of(' ') + 1) == text;
    });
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
