#pragma once
// The one driver of the unit tests: a fresh editor on a device that hands out keys and keeps
// what the dialogue rows showed each time the program waited for one.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/open_map.h"
#include "direction_of.h"
#include "editor/editor.h"
#include "editor/exit_screen.h"
#include "model/map_invariants.h"
#include "screen/device.h"
#include "screen/key.h"
#include "screen/scripted_device.h"
#include "temp_folder.h"

namespace tarvo::testing {

// A row of the screen inside the frame, from column 2, without the blanks at its end.
inline std::string dialogueRow(const Console& con, int row) {
  return rightTrimmed(rowText(con, row, 2, 79));
}

// What the program showed when it waited for a key.
struct Seen {
  std::string prompt;   // row 23
  std::string message;  // row 24
  int cursorRow = 0;
  int cursorColumn = 0;
};

// How the device hands its keys over.
enum class Pace {
  OnePerWait,  // one key each time the program waits, none when it only looks
  AllAtOnce,   // every key as soon as the program looks, as if typed ahead
};

// Hands out keys, notes rows 23 and 24 and the cursor at every wait (the whole screen too when
// asked), counts frames and beeps.
class RecordingDevice : public Device {
 public:
  explicit RecordingDevice(std::vector<Key> given = {}, Pace p = Pace::OnePerWait)
      : keys(given.begin(), given.end()), pace(p) {}

  void present(const Console& con) override {
    ++frames;
    seen.push_back({dialogueRow(con, 23), dialogueRow(con, 24), cursorRow(con), cursorColumn(con)});
    if (keepScreens) screens.push_back(saveScreen(con));
  }
  void fetchKeys(KeyQueue& queue, bool wait) override {
    if (keys.empty()) {
      if (wait) throw ScriptEnded{};
      return;
    }
    if (pace == Pace::OnePerWait) {
      if (!wait) return;
      queue.push_back(keys.front());
      keys.pop_front();
      return;
    }
    for (Key key : keys) queue.push_back(key);
    keys.clear();
  }
  void beep() override { ++beeps; }
  TerminalSize size() const override { return terminal; }

  std::deque<Key> keys;  // not yet handed out
  TerminalSize terminal;
  Pace pace;
  std::vector<Seen> seen;
  bool keepScreens = false;          // for views that take the whole screen
  std::vector<ScreenImage> screens;  // one for each entry of seen, while keepScreens is set
  int frames = 0;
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

// The characters of the text as keys, then Enter.
inline std::vector<Key> typed(const std::string& text) {
  std::vector<Key> ks(text.begin(), text.end());
  ks.push_back(keys::Enter);
  return ks;
}

inline std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// What rows 23 and 24 show when the program waits for the first of the step's keys.
struct Step {
  std::string prompt, message;
  std::vector<Key> keys;
};

// Keeps no recovery file and no lock: a test sees the map's folder as the commands leave it.
class KeptNowhere final : public FileKeeping {
 public:
  RecoveryKept keepRecoveryFile(RecoveryKeeper&, const MapModel&, int) override { return {}; }
  LockAttempt acquireMapLock(MapLock&, const std::string&) override { return {}; }
};
inline FileKeeping& keptNowhere() {
  static KeptNowhere nowhere;
  return nowhere;
}

// A link of a room as its direction letter and the room it leads to.
using Link = std::pair<char, int>;

class TestEditor {
  // Both on the heap: the editor is large, and a moved TestEditor keeps the device it drives.
  std::unique_ptr<Editor> editor_ = std::make_unique<Editor>();
  std::unique_ptr<RecordingDevice> device_;

 public:
  explicit TestEditor(std::vector<Key> keys = {}, Pace pace = Pace::OnePerWait)
      : device_(std::make_unique<RecordingDevice>(std::move(keys), pace)) {
    ed.console.device = device_.get();
    ed.fileKeeping = &keptNowhere();
  }
  TestEditor(TestEditor&&) = default;

  Editor& ed = *editor_;
  RecordingDevice& device = *device_;

  Console& con() { return ed.console; }
  const Console& con() const { return ed.console; }

  // --- Building the map straight into the room table.

  // A map named TEST.MAP of roomCount rooms, with currentRoom current.
  void emptyMap(int roomCount, int currentRoom) {
    ed.state.roomCount = static_cast<std::int16_t>(roomCount);
    ed.state.currentRoom = static_cast<std::int16_t>(currentRoom);
    ed.state.mapName = "TEST.MAP";
  }
  // Links are given in the order their letters stand in the exits string.
  void room(int r, const std::string& description, const std::vector<Link>& links = {}) {
    ed.rooms.description[r] = description;
    ed.rooms.exits[r].clear();
    ed.rooms.links[r] = {};
    for (auto [letter, target] : links) {
      ed.rooms.exits[r] += letter;
      ed.rooms.links[r][directionOf(letter)] = static_cast<std::int16_t>(target);
    }
  }
  // Rooms 1..count described "Room 1", "Room 2" ... unless listed in empty; count rooms in all.
  void numberedRooms(int count, std::initializer_list<int> empty = {}) {
    ed.state.roomCount = static_cast<std::int16_t>(count);
    for (int r = 1; r <= count; ++r) room(r, "Room " + std::to_string(r));
    for (int r : empty) room(r, "");
  }
  // Copies the Tiny Inn into the working folder and loads it as [O] does once the name is typed.
  void loadTiny() {
    copyFixture("TINY.MAP");
    ed.state.changedFlag = false;
    loadMap(ed, "TINY.MAP", false);
    ASSERT_EQ(ed.state.roomCount, 2);
  }

  int link(int r, char letter) const { return ed.rooms.links[r][directionOf(letter)]; }
  const std::string& exits(int r) const { return ed.rooms.exits[r]; }

  // --- Keys, queued behind those already there.

  void key(Key k) { device.keys.push_back(k); }
  void keys(const std::vector<Key>& ks) {
    device.keys.insert(device.keys.end(), ks.begin(), ks.end());
  }
  // Each character of the text as one key.
  void type(const std::string& text) {
    for (char c : text) key(c);
  }
  // Each character of the text as one key, then Enter.
  void line(const std::string& text) { keys(typed(text)); }

  // --- Running.

  // Runs the command on the keys of the steps and checks the rows seen when each step's first
  // key was waited for; every key has to be taken, and no more asked for.
  void run(const std::function<void(Editor&)>& command, const std::vector<Step>& steps) {
    std::vector<std::size_t> firstKey;
    for (const Step& s : steps) {
      firstKey.push_back(device.keys.size());
      keys(s.keys);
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

  // Runs the command with these keys; it must finish, use every key and keep the invariants.
  void run(const std::function<void(Editor&)>& command, std::initializer_list<ScriptPart> parts) {
    device.keys = script(parts);
    try {
      command(ed);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the command wanted more keys than given";
    }
    EXPECT_TRUE(device.keys.empty() && ed.console.keyQueue.empty()) << "keys left over";
    EXPECT_EQ(invariantViolation(ed), "");
  }

  // The status a program end in drive must have.
  int endStatus = 0;
  // Runs body with these keys, the waits noted afresh; true when it ended the program. Every
  // key must be used.
  bool drive(const std::function<void()>& body, std::initializer_list<ScriptPart> parts) {
    device.keys = script(parts);
    device.seen.clear();
    bool ended = false;
    try {
      body();
    } catch (const ProgramEnd& end) {
      ended = true;
      EXPECT_EQ(end.status, endStatus);
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "wanted more keys than given";
    }
    EXPECT_TRUE(device.keys.empty()) << "keys left over";
    return ended;
  }

  // --- Looking at the screen.

  // The cells of a row from column first to last, as they are.
  std::string row(int r, int first = 1, int last = 80) const {
    return rowText(ed.console, r, first, last);
  }
  std::string prompt() const { return dialogueRow(ed.console, 23); }
  std::string message() const { return dialogueRow(ed.console, 24); }
  // The heading of the room view names the room it shows.
  std::string heading() const { return rightTrimmed(rowText(ed.console, 2, 34, 79)); }
  // Every row of the screen, trimmed at the end.
  std::vector<std::string> screenRows() const {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(rightTrimmed(rowText(ed.console, r)));
    return rows;
  }
  // Whether some wait showed text on row 23 (prompt) or 24 (message).
  bool showed(int row, const std::string& text) const {
    for (const Seen& s : device.seen) {
      if ((row == 23 ? s.prompt : s.message) == text) return true;
    }
    return false;
  }
};

}  // namespace tarvo::testing
