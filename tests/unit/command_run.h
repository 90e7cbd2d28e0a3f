#pragma once
// Drives one command on a fresh editor, one key per wait, and keeps what the two dialogue rows
// showed each time the command stopped for a key.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "model/map_invariants.h"
#include "screen/key.h"
#include "screen/scripted_device.h"

namespace tarvo::testing {

// A dialogue row from column 2, without the blanks at its end.
inline std::string dialogueRow(const Console& con, int row) {
  std::string text = rowText(con, row, 2, 79);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Seen {
  std::string prompt;   // row 23
  std::string message;  // row 24
  int cursorRow = 0;
  int cursorColumn = 0;
};

// Hands over one key each time the program waits, after noting rows 23 and 24.
class PacedDevice : public Device {
 public:
  void present(const Console& con) override {
    seen.push_back({dialogueRow(con, 23), dialogueRow(con, 24), cursorRow(con), cursorColumn(con)});
  }
  void fetchKeys(std::deque<Key>& queue, bool wait) override {
    if (!wait) return;
    if (keys.empty()) throw ScriptEnded{};
    queue.push_back(keys.front());
    keys.pop_front();
  }
  void beep() override { ++beeps; }

  std::deque<Key> keys;
  std::vector<Seen> seen;
  int beeps = 0;
};

// A part of a script: one key, or text whose characters are keys, so "12\r" types a line.
struct ScriptPart {
  ScriptPart(Key key) : keys{key} {}
  ScriptPart(const char* text) : keys(text, text + std::char_traits<char>::length(text)) {}
  ScriptPart(const std::string& text) : keys(text.begin(), text.end()) {}
  std::vector<Key> keys;
};

inline std::deque<Key> script(std::initializer_list<ScriptPart> parts) {
  std::deque<Key> out;
  for (const ScriptPart& part : parts) out.insert(out.end(), part.keys.begin(), part.keys.end());
  return out;
}

struct CommandRun {
  Editor ed;
  PacedDevice dev;

  CommandRun() { ed.console.device = &dev; }

  // Rooms 1..count described "Room 1", "Room 2" ... unless listed in empty.
  void describeRooms(int count, std::initializer_list<int> empty = {}) {
    ed.state.roomCount = static_cast<std::int16_t>(count);
    for (int r = 1; r <= count; ++r) ed.rooms.description[r] = "Room " + std::to_string(r);
    for (int r : empty) ed.rooms.description[r].clear();
  }
  void link(int from, int direction, int to) {
    ed.rooms.links[from][direction] = static_cast<std::int16_t>(to);
    rebuildExits(ed.rooms, from);
  }

  // Runs the command with these keys; it must finish, use every key and keep the invariants.
  void run(void (*command)(Editor&), std::initializer_list<ScriptPart> parts) {
    dev.keys = script(parts);
    try {
      command(ed);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the command wanted more keys than given";
    }
    EXPECT_TRUE(dev.keys.empty() && ed.console.keyQueue.empty()) << "keys left over";
    EXPECT_EQ(invariantViolation(ed), "");
  }

  std::string row(int r) const { return dialogueRow(ed.console, r); }
  // The heading of the room view names the room it shows.
  std::string heading() const {
    std::string text = rowText(ed.console, 2, 34, 79);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

}  // namespace tarvo::testing
