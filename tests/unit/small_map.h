#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/editor.h"
#include "screen/scripted_device.h"

namespace tarvo {

// The prompt row and message row (from column 2, trailing blanks dropped) and the cursor,
// as they stood when the program waited for a key.
struct Shot {
  std::string prompt, message;
  int row = 0, column = 0;
};

inline std::string rowFromColumn2(const Console& con, int row) {
  std::string t = rowText(con, row, 2, 79);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// Hands over one key per wait, so every wait is seen and recorded.
class StepDevice : public Device {
 public:
  void present(const Console& con) override {
    shots.push_back({rowFromColumn2(con, 23), rowFromColumn2(con, 24), cursorRow(con),
                     cursorColumn(con)});
  }
  void fetchKeys(std::deque<std::string>& queue, bool wait) override {
    if (!wait) return;
    if (keys.empty()) throw ScriptEnded{};
    queue.push_back(keys.front());
    keys.pop_front();
  }
  void beep() override { ++beeps; }

  std::deque<std::string> keys;
  std::vector<Shot> shots;
  int beeps = 0;
};

// What rows 23 and 24 show when the program waits for the first of the step's keys.
struct Step {
  std::string prompt, message;
  std::vector<std::string> keys;
};

// The characters of the text as keys, then Enter.
inline std::vector<std::string> typed(const std::string& text) {
  std::vector<std::string> ks;
  for (char c : text) ks.emplace_back(1, c);
  ks.push_back(keys::Enter);
  return ks;
}

// A fresh editor with a map built straight into the room table.
struct SmallMap {
  StepDevice device;
  Editor ed;

  explicit SmallMap(int roomCount = 30, int currentRoom = 1) {
    ed.console.device = &device;
    ed.state.roomCount = static_cast<std::int16_t>(roomCount);
    ed.state.currentRoom = static_cast<std::int16_t>(currentRoom);
    ed.state.mapName = "TEST.MAP";
  }

  // Links are given as (letter, target) in the order their letters stand in the exits string.
  void room(int r, const std::string& description,
            std::initializer_list<std::pair<char, int>> links = {}) {
    ed.rooms.description[r] = description;
    ed.rooms.exits[r].clear();
    for (int d = 1; d <= 6; ++d) ed.rooms.links[r][d] = 0;
    for (auto [letter, target] : links) {
      ed.rooms.exits[r] += letter;
      ed.rooms.links[r][directionIndex(letter)] = static_cast<std::int16_t>(target);
    }
  }

  void key(const std::string& k) { device.keys.push_back(k); }
  // Each character of the text as one key, then Enter.
  void line(const std::string& text) {
    for (char c : text) key(std::string(1, c));
    key(keys::Enter);
  }

  // Runs the command on the keys of the steps and checks the rows seen when each step's first
  // key was waited for; every key has to be taken, and no more asked for.
  template <typename Command>
  void run(Command command, const std::vector<Step>& steps) {
    std::vector<std::size_t> firstKey;
    for (const Step& s : steps) {
      firstKey.push_back(device.keys.size());
      for (const std::string& k : s.keys) key(k);
    }
    std::size_t before = device.shots.size();
    try {
      command(ed);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the command wanted more keys";
    }
    EXPECT_TRUE(device.keys.empty()) << device.keys.size() << " keys left over";
    for (std::size_t i = 0; i < steps.size(); ++i) {
      std::size_t at = before + firstKey[i];
      if (at >= device.shots.size()) {
        ADD_FAILURE() << "step " << i << " was never reached";
        break;
      }
      EXPECT_EQ(device.shots[at].prompt, steps[i].prompt) << "prompt row at step " << i;
      EXPECT_EQ(device.shots[at].message, steps[i].message) << "message row at step " << i;
    }
  }

  int link(int r, char letter) const { return ed.rooms.links[r][directionIndex(letter)]; }
  const std::string& exits(int r) const { return ed.rooms.exits[r]; }
  std::string prompt() const { return rowFromColumn2(ed.console, 23); }
  std::string message() const { return rowFromColumn2(ed.console, 24); }
};

}  // namespace tarvo
