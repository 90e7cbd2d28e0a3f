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
  // One pass through a buffer: the lines reach the copy in as few writes as they fit.
  out.buffered = true;
  std::string line;
  for (;;) {
    bool atEnd = fileAtEnd(trap, in);
    if (trap.errorFlag) return readFailed;
    if (atEnd) return flushFile(trap, out) ? "" : writeFailure(trap, dest);
    if (!readFileLine(trap, in, line)) return readFailed;
    // A line longer than one piece arrives in pieces; only its last one gets the line end.
    bool piece = !in.lineEnded && !fileAtEnd(trap, in);
    if (trap.errorFlag) return readFailed;
    if (!piece) line += "\r\n";
    if (!writeFile(trap, out, line)) return writeFailure(trap, dest);
  }
}

CopyResult failed(std::string message, int errorNumber) {
  return {false, std::move(message), errorNumber};
}

}  // namespace

CopyResult Copyfile(const std::string& source, const std::string& dest) {
  return Copyfile(resolveName(source), resolveName(dest));
}

CopyResult Copyfile(const ResolvedName& source, const ResolvedName& dest) {
  FailureState trap;
  TextFile in;
  if (!openFile(trap, in, source, OpenMode::Read)) {
    return failed(openFailureMessage(source.name, OpenMode::Read, trap.errorNumber),
                  trap.errorNumber);
  }
  return Copyfile(in, source.name, dest);
}

CopyResult Copyfile(TextFile& source, const std::string& sourceName, const ResolvedName& dest) {
  struct stat from, to;
  if (::fstat(source.fd.get(), &from) != 0) {
    const int number = errorNumberFor(errno);
    return failed(errorNumberMessage(number), number);
  }
  // The file is its own backup already (and rewriting it in place would empty it first).
  if (::lstat(dest.path.c_str(), &to) == 0 && from.st_dev == to.st_dev &&
      from.st_ino == to.st_ino) {
    return {true, ""};
  }
  std::string failure;
  SafeWrite written =
      writeFileSafely(backupTarget(dest, from), [&](FailureState& trap, TextFile& out) {
        failure = copyLines(trap, source, out, sourceName, dest.name);
        return failure.empty();
      });
  // A file that was only read has nothing left to confirm when it closes.
  source.fd.close();
  if (written.replaced()) return {true, ""};
  return failed(failure.empty()
                    ? openFailureMessage(dest.name, OpenMode::Write, written.errorNumber)
                    : failure,
                written.errorNumber);
}

}  // namespace tarvo
