#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace tarvo {

// The error numbers the program reports. Users see them and the error log keeps them, so
// they stay the maps' home system's numbers.
namespace errors {
inline constexpr int BadFileNumber = 52;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIOError = 57;
inline constexpr int FileAlreadyExists = 58;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int BadFileName = 64;
inline constexpr int TooManyFiles = 67;
inline constexpr int DeviceUnavailable = 68;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
}  // namespace errors

// The error number for what errno said; DeviceIOError for anything without its own.
int errorNumberFor(int errnoValue);

// An open file descriptor, closed when it goes away. Every call below that fails returns
// false (or a descriptor that is not open) and leaves the reason in errno.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // A close that fails here cannot be reported; call close() where it matters.
  ~FileDescriptor() { closeQuietly(); }

  int get() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  explicit operator bool() const { return isOpen(); }

  // Closes now. The descriptor is gone either way: a close interrupted by a signal has
  // still closed it, and one that failed cannot be retried.
  bool close();

 private:
  void closeQuietly();
  int fd_ = -1;
};

// open(2), tried again while a signal interrupts it.
FileDescriptor openRetrying(const std::string& path, int flags, mode_t mode = 0666);

// Writes every byte, going on after a short write or one a signal interrupted.
bool writeAll(int fd, std::string_view bytes);

// n letters and digits from the system's random source, for names nobody can guess.
std::string randomLetters(std::size_t n);

// A file without a name in folder (O_TMPFILE), open for writing, that linkUnnamed can name
// once it is complete. Not open where the folder cannot take a file (errno as open left it)
// or the file system cannot make or later name one (errno EOPNOTSUPP).
FileDescriptor openUnnamed(const std::string& folder, mode_t mode);
// Gives the unnamed file a name; fails with EEXIST when the name is taken, replacing nothing.
bool linkUnnamed(int fd, const std::string& name);

}  // namespace tarvo
