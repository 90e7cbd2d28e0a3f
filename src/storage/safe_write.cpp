#include "storage/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/posix_file.h"

namespace tarvo {
namespace {

constexpr int MaxLinkHops = 40;
// The longest name a folder entry may have; the temporary name must fit too.
constexpr std::size_t MaxLeafLength = NAME_MAX;
const std::string TempSuffix = ".XXXXXX";

bool fail(FailureState& trap, int errnoValue) {
  trap.errorFlag = true;
  trap.errorNumber = static_cast<std::int16_t>(errorNumberFor(errnoValue));
  return false;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string leafOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t defaultFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes the temporary file after a failed step; the trap keeps that step's error.
bool abandon(FailureState& trap, const TextFile& file) {
  ::unlink(file.path.c_str());
  trap.errorFlag = true;
  return false;
}

bool finishFile(FailureState& trap, TextFile& file, const FileWriter& writer) {
  return writer(file) && syncFile(trap, file) && closeFile(trap, file);
}

bool writeInPlace(FailureState& trap, const std::string& path, const FileWriter& writer) {
  TextFile file;
  file.path = path;
  file.fd = openRetrying(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (!file.fd) return fail(trap, errno);
  if (finishFile(trap, file, writer)) return true;
  trap.errorFlag = true;
  return false;
}

bool syncFolder(FailureState& trap, const std::string& folder) {
  FileDescriptor fd = openRetrying(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!fd) return fail(trap, errno);
  // Some file systems cannot sync a folder at all; nothing is lost by that.
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return fail(trap, errno);
  return true;
}

// The new file takes the old one's owner (where this process may give it) and mode.
void takeOverAttributes(int fd, const struct stat* old) {
  if (!old) {
    ::fchmod(fd, defaultFileMode());
    return;
  }
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  ::fchmod(fd, old->st_mode & 07777);
}

}  // namespace

std::string followLinks(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    char target[PATH_MAX];
    ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n <= 0) return current;
    std::string next(target, static_cast<std::size_t>(n));
    current = next[0] == '/' ? next : folderOf(current) + "/" + next;
  }
  return current;
}

WriteTarget findWriteTarget(const ResolvedName& found) { return {followLinks(found.path)}; }

WriteTarget findWriteTarget(const std::string& name) { return findWriteTarget(resolveName(name)); }

bool canWriteTarget(FailureState& trap, const WriteTarget& target) {
  const std::string& path = target.path;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return fail(trap, EISDIR);
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return fail(trap, EACCES);
    FileDescriptor fd = openRetrying(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (!fd) return fail(trap, errno);
    return true;
  }
  if (errno != ENOENT) return fail(trap, errno);
  std::string folder = folderOf(path);
  if (::stat(folder.c_str(), &st) != 0) return fail(trap, errno == ENOENT ? ENOTDIR : errno);
  if (!S_ISDIR(st.st_mode)) return fail(trap, ENOTDIR);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return fail(trap, errno);
  return true;
}

bool writeFileSafely(FailureState& trap, const std::string& name, const FileWriter& writer) {
  return writeFileSafely(trap, findWriteTarget(name), writer);
}

bool writeFileSafely(FailureState& trap, const WriteTarget& target, const FileWriter& writer) {
  const std::string& path = target.path;
  struct stat old;
  bool hadOld = ::stat(path.c_str(), &old) == 0;
  // A device or a pipe is written as it is; renaming over it would replace it.
  if (hadOld && !S_ISREG(old.st_mode)) return writeInPlace(trap, path, writer);

  std::string folder = folderOf(path);
  TextFile temp;
  // "." + leaf + suffix must stay a legal name even for a leaf of the longest length.
  std::string leaf = leafOf(path).substr(0, MaxLeafLength - 1 - TempSuffix.size());
  temp.path = folder + "/." + leaf + TempSuffix;
  temp.fd = FileDescriptor(::mkostemp(temp.path.data(), O_CLOEXEC));
  if (!temp.fd) {
    if (errno == EACCES || errno == EPERM) return writeInPlace(trap, path, writer);
    return fail(trap, errno);
  }
  takeOverAttributes(temp.fd.get(), hadOld ? &old : nullptr);
  if (!finishFile(trap, temp, writer)) return abandon(trap, temp);

  if (::rename(temp.path.c_str(), path.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.path.c_str());
    if (saved == EXDEV || saved == EBUSY) return writeInPlace(trap, path, writer);
    return fail(trap, saved);
  }
  return syncFolder(trap, folder);
}

}  // namespace tarvo
