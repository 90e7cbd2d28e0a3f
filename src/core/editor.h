#pragma once
#include <cstdint>
#include <string>

#include "screen/console.h"
#include "storage/room_table.h"

namespace tarvo {

inline constexpr const char* VersionText = "1.10, 02/03/93.";

// Foreground colours of the main screen: entry 0 the current room, 1-6 the directions.
inline constexpr int ColourTable[7] = {15, 2, 14, 12, 3, 6, 9};

struct EditorState {
  std::int16_t currentRoom = 0;
  std::int16_t roomCount = 0;
  std::string mapName;
  std::string mapTitle;
  bool changedFlag = false;
  bool newMapFlag = false;
  bool quitFlag = false;
  std::string answer;
};

// The error trap: set by a failing file operation, tested by its caller.
struct FailureState {
  bool errorFlag = false;
  std::int16_t errorNumber = 0;
};

// Test seam for the file layer: when above 0, the n-th write from now fails with
// errorNumber. Never set by the program itself.
struct FileFaults {
  int failWriteAt = 0;
  int errorNumber = 61;
};

// Everything one run of the editor holds; main makes one, every test a fresh one.
struct Editor {
  Console console;
  RoomTable rooms;
  EditorState state;
  FailureState failure;
  // The last key read by the direction key reader: its character (empty for an
  // extended key) and the direction it gives ("" when none).
  std::string commandKey;
  std::string directionLetter;
  // The error log sits in the working folder, beside the maps.
  std::string errorLogName = "TARVO.LOG";
  FileFaults faults;
};

}  // namespace tarvo
