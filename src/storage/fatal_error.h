#pragma once
#include <string>

#include "core/editor.h"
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

// The clock as the report and the log show it: "mm-dd-yyyy" and "hh:mm:ss".
struct DateTime {
  std::string date;
  std::string time;
};
DateTime currentDateTime();
// One line of the error log, CR LF included.
std::string errorLogRecord(const DateTime& when, const std::string& message);

}  // namespace tarvo
