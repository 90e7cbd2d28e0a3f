#include "commands/open_map.h"

#include <optional>

#include "commands/command_dialogue.h"
#include "commands/map_keeping.h"
#include "commands/save_map.h"
#include "editor/exit_screen.h"
#include "editor/main_screen.h"
#include "model/map_names.h"
#include "screen/prompt_rows.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "storage/recovery_file.h"
#include "text/number_entry.h"
#include "text/text.h"

namespace tarvo {

void readMapShowingProgress(Editor& ed, TextFile& file, const std::string& name) {
  Console& con = ed.console;
  MapReadProgress progress;
  progress.headerRead = [&](const EditorState& state) {
    showPrompt(con, "Reading in " + name + ", \"" + state.mapTitle + "\", " +
                        numberText(state.roomCount) + " Rooms.");
  };
  // Nothing is shown while the map is read, so only the last room started is written: the
  // row then holds what writing each in turn would leave there.
  int lastStarted = 0;
  progress.roomStarted = [&](int room) { lastStarted = room; };
  MapReadResult result = readMapFile(ed, file, name, progress);
  if (lastStarted > 0) {
    goMessageRow(con);
    setCursorColumn(con, 4);
    writeText(con, "Room ");
    writeNumber(con, lastStarted);
  }
  if (result.failedRoom == 0) return;
  const int r = result.failedRoom;
  showPrompt(con, "Error reading Line" + numberText(r) +
                      " from data file. Setting Maximum # of Rooms to" + numberText(r - 1) +
                      " from " + numberText(result.headerCount) + ".");
  tell(ed, TextPlace::MessageRow, "Press any key to continue:");
}

void createNewMap(Editor& ed, const std::string& name) {
  Console& con = ed.console;
  clearPromptRows(con);
  if (!askYesNo(ed, TextPlace::PromptRow,
                "Unable to open " + name + " for reading. Create a new motel? (y/N) ",
                Default::No)) {
    showExitScreen(ed);
  }

  clearPromptRows(con);
  goPromptRow(con);
  std::string title = readLine(
      con, "Title of the motel (not the filename), Enter to Abort):", false, LineKind::MapText);
  if (title.empty()) showExitScreen(ed);
  ed.state.mapTitle = title;

  clearPromptRows(con);
  goPromptRow(con);
  std::string size =
      readLine(con, "Enter Number of Rooms (default=30, will grow as needed):", false);
  int n = numberEntry(size, Rounding::Down);
  if (n < 0 || n > MaxRooms) {
    setCursorColumn(con, 2);
    writeLine(con, "Motel size must be between 1 and 300.");
    showExitScreen(ed);
  }

  ed.state.newMapFlag = true;
  ed.state.roomCount = static_cast<std::int16_t>(n == 0 ? DefaultRoomCount : n);
  clearRooms(ed.rooms, 1, ed.state.roomCount);
  ed.state.changedFlag = true;
}

void finishLoad(Editor& ed) {
  for (int r = 1; r <= ed.state.roomCount; ++r) rebuildExits(ed.rooms, r);
  clearRooms(ed.rooms, ed.state.roomCount + 1, MaxRooms);
  setColour(ed.console, NormalColour);
  ed.state.currentRoom = 1;
  // Another map: what was done to the last one cannot be undone on this one.
  startHistory(ed.history, ed);
  drawCommandMenu(ed);
  clearPromptRows(ed.console);
}

void loadMap(Editor& ed, const std::string& givenName, bool atStartup,
             const FolderListing* listing) {
  Console& con = ed.console;
  setColour(con, PromptColour);
  if (ed.state.changedFlag) saveFirstDialog(ed);

  std::string name = givenName;
  if (name.empty()) {
    clearPromptRows(con);
    showPrompt(con, "Enter Name of Map to load: ");
    name = readLine(con, "", true);
    if (name.empty()) {
      clearPromptRows(con);
      return;
    }
    name = withMapExtension(name);
  }

  // Start-up has taken the lock already; another map is asked about before it is read.
  MapLock next;
  MapOpening opening = MapOpening::Ours;
  if (!atStartup) opening = openingOf(ed, next, name);
  // A recovery file named as the map is read as the map it holds.
  TextFile file;
  bool journal = false;
  if (openMapOrRecoveryFile(ed.failure, file, resolveName(name), listing, journal)) {
    if (opening != MapOpening::Ours) {
      releaseMapLock(ed.lock);
      ed.lock = std::move(next);
      ed.readOnly = opening == MapOpening::ReadOnly;
    }
    // The last map's changes were saved or let go with the save-first question.
    dropRecovery(ed);
    readMapShowingProgress(ed, file, name);
    // The changes from here on are made to the map as its file holds it.
    if (journal) {
      setRecoveryBase(ed.recovery, "");
    } else {
      setRecoveryBase(ed.recovery, ed);
    }
  } else if (!atStartup) {
    releaseMapLock(next);
    clearPromptRows(con);
    tell(ed, TextPlace::PromptRow, "Unable to load " + name + ". Press any key to return to Menu.");
    drawCommandMenu(ed);
    return;
  } else {
    setRecoveryBase(ed.recovery, "");
    createNewMap(ed, name);
  }
  finishLoad(ed);
}

bool loadRescue(Editor& ed, const std::string& path, const std::string& mapName) {
  TextFile file;
  if (!openRecoveryFile(ed.failure, file, path)) return false;
  setColour(ed.console, PromptColour);
  readMapShowingProgress(ed, file, path);
  ed.state.mapName = mapName;
  ed.state.changedFlag = true;
  // A save compares the map's own file with how it stood when the rescue was opened.
  ed.diskStamp = stampOfFile(resolvePath(mapName));
  ed.state.newMapFlag = !ed.diskStamp.known;
  ed.rescueFile = path;
  // The next change replaces the file it was opened from, rather than keeping it aside.
  adoptRecoveryFile(ed.recovery, fullMapPath(path));
  setRecoveryBase(ed.recovery, mapTextOfFile(mapName).value_or(""));
  finishLoad(ed);
  return true;
}

void OpenLoadMap(Editor& ed) {
  loadMap(ed, "", false);
  showRoomView(ed, ed.state.currentRoom);
  drawTitleBar(ed);
}

}  // namespace tarvo
