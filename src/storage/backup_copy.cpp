#include "storage/backup_copy.h"

#include <sys/stat.h>

#include "storage/error_log.h"
#include "storage/file_layer.h"
#include "storage/posix_file.h"

namespace tarvo {
namespace {

// Copying a file onto itself would empty it before it is read.
bool sameFile(const ResolvedName& a, const ResolvedName& b) {
  struct stat x, y;
  return ::stat(a.path.c_str(), &x) == 0 && ::stat(b.path.c_str(), &y) == 0 &&
         x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::string writeFailure(const FailureState& trap, const std::string& dest) {
  if (trap.errorNumber == errors::DiskFull) {
    return "Disk full error writing to " + dest + " in Copyfile.";
  }
  return errorNumberMessage(trap.errorNumber);
}

// Copies every line; "" or the message of the first failure.
std::string copyLines(FailureState& trap, TextFile& in, TextFile& out, const std::string& source,
                      const std::string& dest) {
  const std::string readFailed = "Unable to read line from " + source + " in Copyfile.";
  std::string line;
  for (;;) {
    trap.errorFlag = false;
    bool atEnd = fileAtEnd(trap, in);
    if (trap.errorFlag) return readFailed;
    if (atEnd) return "";
    if (!readFileLine(trap, in, line)) return readFailed;
    // A line longer than one piece arrives in pieces; only its last one gets the line end.
    bool piece = !in.lineEnded && !fileAtEnd(trap, in);
    if (trap.errorFlag) return readFailed;
    trap.errorFlag = false;
    if (!writeFile(trap, out, piece ? line : line + "\r\n")) return writeFailure(trap, dest);
  }
}

}  // namespace

std::string Copyfile(FailureState& trap, const std::string& source, const std::string& dest) {
  return Copyfile(trap, resolveName(source), resolveName(dest));
}

std::string Copyfile(FailureState& trap, const ResolvedName& source, const ResolvedName& dest) {
  if (sameFile(source, dest)) return "";
  TextFile in, out;
  trap.errorFlag = false;
  if (!openFile(trap, in, source, OpenMode::Read)) {
    return openFailureMessage(source.name, OpenMode::Read, trap.errorNumber);
  }
  trap.errorFlag = false;
  if (!openFile(trap, out, dest, OpenMode::Write)) {
    std::string message = openFailureMessage(dest.name, OpenMode::Write, trap.errorNumber);
    closeFile(trap, in);
    trap.errorFlag = true;
    return message;
  }
  std::string failure = copyLines(trap, in, out, source.name, dest.name);
  trap.errorFlag = false;
  if (failure.empty() && !syncFile(trap, out)) failure = errorNumberMessage(trap.errorNumber);
  // Both are closed on every path; the first failure is the one reported.
  FailureState closing;
  bool closedIn = closeFile(closing, in);
  if (failure.empty() && !closedIn) failure = errorNumberMessage(closing.errorNumber);
  bool closedOut = closeFile(closing, out);
  if (failure.empty() && !closedOut) failure = errorNumberMessage(closing.errorNumber);
  if (!failure.empty()) trap.errorFlag = true;
  return failure;
}

}  // namespace tarvo
