#include "storage/backup_copy.h"

#include <sys/stat.h>

#include "storage/error_log.h"
#include "storage/file_layer.h"
#include "storage/posix_file.h"
#include "storage/safe_write.h"

namespace tarvo {
namespace {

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
  TextFile in;
  trap.errorFlag = false;
  if (!openFile(trap, in, source, OpenMode::Read)) {
    return openFailureMessage(source.name, OpenMode::Read, trap.errorNumber);
  }
  return Copyfile(trap, in, source.name, dest);
}

std::string Copyfile(FailureState& trap, TextFile& source, const std::string& sourceName,
                     const ResolvedName& dest) {
  struct stat from, to;
  trap.errorFlag = false;
  if (::fstat(source.fd.get(), &from) != 0) {
    trap.errorFlag = true;
    trap.errorNumber = static_cast<std::int16_t>(errorNumberFor(errno));
    return errorNumberMessage(trap.errorNumber);
  }
  // The file is its own backup already (and rewriting it in place would empty it first).
  if (::lstat(dest.path.c_str(), &to) == 0 && from.st_dev == to.st_dev &&
      from.st_ino == to.st_ino) {
    return "";
  }
  std::string failure;
  bool replaced = writeFileSafely(trap, backupTarget(dest, from), [&](TextFile& out) {
    failure = copyLines(trap, source, out, sourceName, dest.name);
    if (!failure.empty()) trap.errorFlag = true;
    return failure.empty();
  });
  FailureState closing;
  closeFile(closing, source);
  if (replaced) {
    // A folder that could not be synced after the rename still holds the complete backup.
    trap.errorFlag = false;
    return "";
  }
  trap.errorFlag = true;
  return failure.empty() ? openFailureMessage(dest.name, OpenMode::Write, trap.errorNumber)
                         : failure;
}

}  // namespace tarvo
