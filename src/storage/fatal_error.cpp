#include "storage/fatal_error.h"

#include <ctime>

#include "core/program_end.h"
#include "screen/prompt_rows.h"
#include "storage/rescue_file.h"

namespace tarvo {
namespace {

std::string quoted(const std::string& item) { return "\"" + item + "\""; }

// Appends the record; false when the log cannot be opened. A failed write or close
// after that is not reported: the program ends either way.
bool appendToErrorLog(Editor& ed, const std::string& message) {
  TextFile log;
  ed.failure.errorFlag = false;
  if (!openFile(ed, log, ed.errorLogName, OpenMode::Append)) return false;
  writeFile(ed, log, errorLogRecord(currentDateTime(), message));
  closeFile(ed, log);
  return true;
}

}  // namespace

DateTime currentDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16], time[16];
  std::strftime(date, sizeof date, "%m-%d-%Y", &local);
  std::strftime(time, sizeof time, "%H:%M:%S", &local);
  return {date, time};
}

std::string errorLogRecord(const DateTime& when, const std::string& message) {
  return quoted(std::string("ZEMBO ") + VersionText) + "," + quoted(when.date) + "," +
         quoted(when.time) + "," + quoted(message) + "\r\n";
}

TextFile openForReading(Editor& ed, const std::string& name) {
  TextFile file;
  ed.failure.errorFlag = false;
  openFile(ed, file, name, OpenMode::Read);
  if (ed.failure.errorFlag) {
    if (ed.failure.errorNumber == 53) fatalError(ed, "Unable to open " + name + " for reading.");
    reportErrorNumber(ed, ed.failure.errorNumber);
  }
  return file;
}

TextFile openForWriting(Editor& ed, const std::string& name) {
  TextFile file;
  ed.failure.errorFlag = false;
  openFile(ed, file, name, OpenMode::Write);
  if (ed.failure.errorFlag) {
    if (ed.failure.errorNumber == 67) {
      fatalError(ed, "Too many files open trying to open " + name + " for writing.");
    }
    reportErrorNumber(ed, ed.failure.errorNumber);
  }
  return file;
}

void fatalError(Editor& ed, const std::string& message) {
  Console& con = ed.console;
  writeLine(con, "");
  DateTime now = currentDateTime();
  writeText(con, "Error on ");
  writeText(con, now.date);
  tabToZone(con);
  writeLine(con, now.time);
  writeLine(con, message);
  if (!appendToErrorLog(ed, message)) {
    writeLine(con, "Can't open Error Log.");
    writeLine(con, "");
  }
  // The report and the log are kept; the edits need not be lost with them.
  reportRescue(ed);
  throw ProgramEnd{0};
}

void reportErrorNumber(Editor& ed, int number) { fatalError(ed, "Error " + numberText(number)); }

}  // namespace tarvo
