#include "storage/posix_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tarvo {

int errorNumberFor(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return errors::FileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return errors::DiskFull;
    case EMFILE:
    case ENFILE: return errors::TooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS: return errors::PermissionDenied;
    case EISDIR:
    case ETXTBSY: return errors::PathFileAccessError;
    case ENOTDIR:
    case ELOOP: return errors::PathNotFound;
    case ENAMETOOLONG: return errors::BadFileName;
    case EEXIST: return errors::FileAlreadyExists;
    case EBUSY:
    case ENXIO:
    case ENODEV: return errors::DeviceUnavailable;
    case EBADF: return errors::BadFileNumber;
    case EIO:
    default: return errors::DeviceIOError;
  }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    closeQuietly();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 || errno == EINTR;
}

void FileDescriptor::closeQuietly() {
  if (fd_ < 0) return;
  // The failure being handled when this runs must still be readable in errno.
  int saved = errno;
  ::close(fd_);
  fd_ = -1;
  errno = saved;
}

FileDescriptor openRetrying(const std::string& path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return FileDescriptor(fd);
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // Nothing written and no error would never end; the device is failing.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string randomLetters(std::size_t n) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string bytes(n, '\0');
  if (::getrandom(bytes.data(), n, 0) != static_cast<ssize_t>(n)) {
    // Without the random source the names are still unlikely, only easier to guess.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long mix = static_cast<unsigned long>(now.tv_nsec) * 2654435761u ^
                        static_cast<unsigned long>(::getpid());
    for (char& b : bytes) b = static_cast<char>(mix >>= 3);
  }
  for (char& b : bytes) b = letters[static_cast<unsigned char>(b) % (sizeof letters - 1)];
  return bytes;
}

namespace {

// Linking a file that has no name goes through /proc: AT_EMPTY_PATH needs a privilege.
std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

FileDescriptor openUnnamed(const std::string& folder, mode_t mode) {
  FileDescriptor fd = openRetrying(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (!fd) {
    // Kernels and file systems without it say so in several ways.
    if (errno == EISDIR || errno == EINVAL) errno = EOPNOTSUPP;
    return fd;
  }
  struct stat st;
  if (::lstat(procPath(fd.get()).c_str(), &st) != 0) {
    errno = EOPNOTSUPP;
    return FileDescriptor();
  }
  return fd;
}

bool linkUnnamed(int fd, const std::string& name) {
  return ::linkat(AT_FDCWD, procPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace tarvo
