// Preloaded into the real program by the end-to-end fault tests, it makes chosen file calls
// fail the way a failing disk does. TARVO_FAULTS lists them, separated by commas, each
// CALL:N:ERROR[:COUNT]: the N-th such call fails with ERROR, and so do the COUNT - 1 after
// it (COUNT 0: every one from then on, a disk that stays full).
// CALL is write, fsync or close (of a regular file; a close still closes), fsyncdir (fsync of
// a folder), rename, linkat, or tmpfile (an open that asks for an unnamed file).
// TARVO_FAULTS_LOG names a file that gets one line per call counted, to find the N wanted.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Call { Write, Fsync, FsyncDir, Close, Rename, Linkat, Tmpfile, CallCount };
const char* const CallNames[CallCount] = {"write",  "fsync",  "fsyncdir", "close",
                                          "rename", "linkat", "tmpfile"};

struct Fault {
  int first = 0;  // 0: none
  int count = 1;
  int error = 0;
};

struct Faults {
  Fault fault[CallCount];
  int seen[CallCount] = {};
};

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int errorNamed(const char* name) {
  struct {
    const char* name;
    int value;
  } const table[] = {
      {"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EDQUOT", EDQUOT}, {"EACCES", EACCES},
      {"EROFS", EROFS},   {"EPERM", EPERM},   {"EINVAL", EINVAL}, {"EOPNOTSUPP", EOPNOTSUPP},
      {"EXDEV", EXDEV},   {"EMFILE", EMFILE}, {"EFBIG", EFBIG}};
  for (const auto& entry : table) {
    if (std::strcmp(entry.name, name) == 0) return entry.value;
  }
  return EIO;
}

Faults& faults() {
  static Faults parsed = [] {
    Faults f;
    const char* spec = std::getenv("TARVO_FAULTS");
    if (!spec) return f;
    char text[512];
    std::strncpy(text, spec, sizeof text - 1);
    text[sizeof text - 1] = '\0';
    char* save = nullptr;
    for (char* item = strtok_r(text, ",", &save); item; item = strtok_r(nullptr, ",", &save)) {
      char* part = nullptr;
      char* call = strtok_r(item, ":", &part);
      char* nth = strtok_r(nullptr, ":", &part);
      char* error = strtok_r(nullptr, ":", &part);
      char* count = strtok_r(nullptr, ":", &part);
      if (!call || !nth || !error) continue;
      for (int c = 0; c < CallCount; ++c) {
        if (std::strcmp(call, CallNames[c]) != 0) continue;
        f.fault[c].first = std::atoi(nth);
        f.fault[c].error = errorNamed(error);
        f.fault[c].count = count ? std::atoi(count) : 1;
      }
    }
    return f;
  }();
  return parsed;
}

void note(Call call, int n) {
  static const char* path = std::getenv("TARVO_FAULTS_LOG");
  if (!path) return;
  int fd = real<int (*)(const char*, int, ...)>("open")(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  char line[64];
  int length = std::snprintf(line, sizeof line, "%s %d\n", CallNames[call], n);
  real<ssize_t (*)(int, const void*, size_t)>("write")(fd, line, static_cast<size_t>(length));
  real<int (*)(int)>("close")(fd);
}

// Counts the call; true (with errno set) when it is one that fails.
bool failNow(Call call) {
  Faults& f = faults();
  int n = ++f.seen[call];
  note(call, n);
  const Fault& fault = f.fault[call];
  if (fault.first == 0 || n < fault.first) return false;
  if (fault.count != 0 && n >= fault.first + fault.count) return false;
  errno = fault.error;
  return true;
}

mode_t kindOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

int openWith(const char* name, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && failNow(Tmpfile)) return -1;
  return real<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
  if (kindOf(fd) == S_IFREG && failNow(Write)) return -1;
  return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
}

int fsync(int fd) {
  mode_t kind = kindOf(fd);
  if ((kind == S_IFREG && failNow(Fsync)) || (kind == S_IFDIR && failNow(FsyncDir))) return -1;
  return real<int (*)(int)>("fsync")(fd);
}

int close(int fd) {
  bool fails = kindOf(fd) == S_IFREG && failNow(Close);
  int saved = errno;
  int result = real<int (*)(int)>("close")(fd);
  if (!fails) return result;
  errno = saved;
  return -1;
}

int rename(const char* from, const char* to) {
  if (failNow(Rename)) return -1;
  return real<int (*)(const char*, const char*)>("rename")(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (failNow(Linkat)) return -1;
  return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from,
                                                                          toFolder, to, flags);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  return openWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  va_end(args);
  return openWith("open64", path, flags, mode);
}
}
