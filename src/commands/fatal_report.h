#pragma once
#include <string>

#include "editor/editor.h"
#include "storage/file_layer.h"

namespace tarvo {

// Opens for the fatal path: each returns an open file or ends the program.
TextFile openForReading(Editor& ed, const std::string& name);
TextFile openForWriting(Editor& ed, const std::string& name);

// Reports message on the screen with the date and time, appends it to the error log,
// writes an unsaved map to a rescue file, and ends the program.
[[noreturn]] void fatalError(Editor& ed, const std::string& message);
// fatalError with "Error " and numberText of the number.
[[noreturn]] void reportErrorNumber(Editor& ed, int number);

// On the way out after a fatal error: when there are unsaved changes, writes the rescue
// file and adds a line naming it (or saying it failed) to the report on the screen. True
// when a rescue was needed and none could be written.
bool reportRescue(Editor& ed);

// On any other unplanned way out (a signal, a lost terminal): when there are unsaved
// changes, writes the rescue file; the line that says where, or "" when nothing was unsaved.
std::string rescueUnsavedMap(const MapModel& map);

struct RescueNote {
  std::string line;     // "" when nothing was unsaved
  bool failed = false;  // a rescue was needed and none could be written
};
// The same for the map being edited: a map that keeps a recovery file is rescued to that
// file, brought up to the map as it stands.
RescueNote rescueEditedMap(Editor& ed);

}  // namespace tarvo
