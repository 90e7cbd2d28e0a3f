#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "command_run.h"
#include "editor/editor.h"
#include "screen/scripted_device.h"

namespace tarvo {

using testing::dialogueRow;
using testing::PacedDevice;

// What rows 23 and 24 show when the program waits for the first of the step's keys.
struct Step {
  std::string prompt, message;
  std::vector<Key> keys;
};

// The characters of the text as keys, then Enter.
inline std::vector<Key> typed(const std::string& text) {
  std::vector<Key> ks(text.begin(), text.end());
  ks.push_back(keys::Enter);
  return ks;
}

// A fresh editor with a map built straight into the room table.
struct SmallMap {
  PacedDevice device;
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

  void key(Key k) { device.keys.push_back(k); }
  // Each character of the text as one key, then Enter.
  void line(const std::string& text) {
    for (Key k : typed(text)) key(k);
  }

  // Runs the command on the keys of the steps and checks the rows seen when each step's first
  // key was waited for; every key has to be taken, and no more asked for.
  template <typename Command>
  void run(Command command, const std::vector<Step>& steps) {
    std::vector<std::size_t> firstKey;
    for (const Step& s : steps) {
      firstKey.push_back(device.keys.size());
      for (Key k : s.keys) key(k);
    }
    std::size_t before = device.seen.size();
    try {
      command(ed);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the command wanted more keys";
    }
    EXPECT_TRUE(device.keys.empty()) << device.keys.size() << " keys left over";
    for (std::size_t i = 0; i < steps.size(); ++i) {
      std::size_t at = before + firstKey[i];
      if (at >= device.seen.size()) {
        ADD_FAILURE() << "step " << i << " was never reached";
        break;
      }
      EXPECT_EQ(device.seen[at].prompt, steps[i].prompt) << "prompt row at step " << i;
      EXPECT_EQ(device.seen[at].message, steps[i].message) << "message row at step " << i;
    }
  }

  int link(int r, char letter) const { return ed.rooms.links[r][directionIndex(letter)]; }
  const std::string& exits(int r) const { return ed.rooms.exits[r]; }
  std::string prompt() const { return dialogueRow(ed.console, 23); }
  std::string message() const { return dialogueRow(ed.console, 24); }
};

}  // namespace tarvo
