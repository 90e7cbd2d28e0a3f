#include "tools/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "model/editor_state.h"
#include "storage/file_layer.h"
#include "storage/safe_write.h"
#include "tools/map_source.h"

namespace tarvo::tool {

bool writeStandardOutput(const std::string& bytes, std::string& error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::string("standard output: ") + std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool regularOutput(const std::string& name, std::string& error) {
  struct stat st;
  if (::stat(findWriteTarget(name).path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return true;
  error = name + (S_ISDIR(st.st_mode) ? ": Is a directory" : ": not a regular file");
  return false;
}

bool writeOutput(const std::string& name, const std::string& bytes, std::string& error) {
  if (name == "-") return writeStandardOutput(bytes, error);
  if (!regularOutput(name, error)) return false;
  FailureState trap;
  bool written =
      writeFileSafely(trap, name, [&](TextFile& file) { return writeFile(trap, file, bytes); });
  if (!written) {
    error = name + ": " + failureText(trap.errorNumber);
  } else if (trap.errorFlag) {
    error = unconfirmedWrite(name, trap);
  }
  return written;
}

std::string unconfirmedWrite(const std::string& name, const FailureState& trap) {
  // The rename has happened, so the file is written; only the folder's sync failed after it.
  return name + ": written, but the disk has not confirmed it (" + failureText(trap.errorNumber) +
         ")";
}

bool readWholeFile(const std::string& name, std::size_t maxBytes, std::string& bytes,
                   std::string& error) {
  FailureState trap;
  TextFile file;
  int fd = -1;
  if (name == "-") {
    fd = STDIN_FILENO;
  } else if (openFile(trap, file, name, OpenMode::Read)) {
    fd = file.fd.get();
  } else {
    error = failureText(trap.errorNumber);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > maxBytes) {
      error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
      ok = false;
      break;
    }
  }
  if (name != "-") closeFile(trap, file);
  return ok;
}

}  // namespace tarvo::tool
