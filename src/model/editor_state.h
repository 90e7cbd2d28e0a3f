#pragma once
#include <cstdint>
#include <string>

#include "model/room_table.h"

namespace tarvo {

inline constexpr const char* VersionText = "1.10, 02/03/93.";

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

// Test seam for the file layer: when above 0, the n-th write from now fails with
// errorNumber. Never set by the program itself.
struct FileFaults {
  int failWriteAt = 0;
  int errorNumber = 61;
};

// The error trap: set by a failing file operation, tested by its caller.
struct FailureState {
  bool errorFlag = false;
  std::int16_t errorNumber = 0;
  FileFaults faults;
};

// The map in memory with the state that goes with it: everything the storage layer reads
// and writes, and all a program without a screen needs to hold a map.
struct MapModel {
  RoomTable rooms;
  EditorState state;
  FailureState failure;
  // The error log sits in the working folder, beside the maps.
  std::string errorLogName = "TARVO.LOG";
};

}  // namespace tarvo
