#include "storage/rescue_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "model/map_names.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "storage/posix_file.h"

namespace tarvo {
namespace {

constexpr int MaxRescueAttempts = 1000;

// Creates path afresh (no file and no link may be there) and fills it with bytes.
// 0: written; EEXIST: the name is taken; any other errno: it cannot be written.
int createAndWrite(const std::string& path, const std::string& bytes) {
  FileDescriptor fd =
      openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!fd) return errno == 0 ? EIO : errno;
  bool ok = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int saved = ok ? 0 : (errno == 0 ? EIO : errno);
  if (!fd.close() && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(path.c_str());
    // A file that was ours and failed is not "taken": never try the next name for it.
    return saved == EEXIST ? EIO : saved;
  }
  return 0;
}

}  // namespace

std::optional<std::string> writeRescueFile(const MapModel& map) {
  std::string text = mapFileText(map);
  for (int attempt = 0; attempt < MaxRescueAttempts; ++attempt) {
    std::string name = rescueName(map.state.mapName, attempt);
    int result = createAndWrite(resolvePath(name), text);
    if (result == 0) return name;
    if (result != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void writeRescueOnHangup(const MapModel& map) {
  if (map.state.changedFlag) writeRescueFile(map);
}

}  // namespace tarvo
