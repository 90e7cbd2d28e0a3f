#include "storage/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tarvo {

namespace {

// The plan of the InjectedFaults alive now. The one piece of state outside the records,
// and only a test ever sets it.
thread_local FileFaults* injectedPlan = nullptr;

bool fail(FailureState& trap, int number) {
  trap.errorFlag = true;
  trap.errorNumber = static_cast<std::int16_t>(number);
  return false;
}

bool failErrno(FailureState& trap) { return fail(trap, errorNumberFor(errno)); }

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool equalIgnoringCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The one entry of folder equal to name ignoring case, or name itself when there is
// none or more than one.
std::string matchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found;
  int matches = 0;
  while (dirent* entry = readdir(dir)) {
    if (equalIgnoringCase(name, entry->d_name)) {
      found = entry->d_name;
      ++matches;
    }
  }
  closedir(dir);
  return matches == 1 ? found : name;
}

// Refills the read buffer when it is used up; false at the end or on a failed read.
bool fillBuffer(FailureState& trap, TextFile& file) {
  if (file.bufferPos < file.buffer.size()) return true;
  if (file.atEnd) return false;
  if (file.inMemory || !file.fd) {
    file.atEnd = true;
    return false;
  }
  file.buffer.resize(file.readSize);
  file.bufferPos = 0;
  for (;;) {
    ssize_t n = ::read(file.fd.get(), file.buffer.data(), file.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file.buffer.clear();
      file.atEnd = true;
      if (n < 0) failErrno(trap);
      return false;
    }
    file.buffer.resize(static_cast<std::size_t>(n));
    if (file.buffer.size() == file.readSize && file.readSize < FileBufferSize) {
      file.readSize = std::min(file.readSize * 2, FileBufferSize);
    }
    return true;
  }
}

}  // namespace

std::string resolvePath(const std::string& name) {
  if (name.empty() || exists(name)) return name;
  std::string resolved;
  std::size_t start = 0;
  bool searching = true;
  if (name[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    std::size_t end = slash == std::string::npos ? name.size() : slash;
    std::string part = name.substr(start, end - start);
    if (searching && !part.empty() && part != "." && part != "..") {
      std::string candidate = resolved + part;
      if (!exists(candidate)) {
        std::string folder = resolved;
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        part = matchInFolder(folder, part);
        // Below a folder that is not there nothing can be found.
        searching = exists(resolved + part);
      }
    }
    resolved += part;
    if (slash == std::string::npos) break;
    resolved += '/';
    start = slash + 1;
  }
  return resolved;
}

TextFile memoryFile(std::string bytes) {
  TextFile file;
  file.buffer = std::move(bytes);
  file.inMemory = true;
  return file;
}

ResolvedName resolveName(const std::string& name) { return {name, resolvePath(name)}; }

FolderListing listFolder(const std::string& folder) {
  FolderListing listing{folder, {}};
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) listing.names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return listing;
}

FolderListing listingOf(const std::string& folder, const FolderListing* known) {
  if (known && known->folder == folder) return *known;
  return listFolder(folder);
}

bool openFile(FailureState& trap, TextFile& file, const std::string& name, OpenMode mode) {
  return openFile(trap, file, resolveName(name), mode);
}

bool openFile(FailureState& trap, TextFile& file, const ResolvedName& found, OpenMode mode) {
  trap.errorFlag = false;
  file = TextFile{};
  file.path = found.path;
  // Without O_NONBLOCK a pipe given as a name would wait for its other end for ever.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::Read: flags |= O_RDONLY; break;
    case OpenMode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
  }
  FileDescriptor fd = openRetrying(file.path, flags);
  if (!fd) return failErrno(trap);
  // Once open, reads and writes wait as usual; a pipe with no writer reads as its end.
  int status = ::fcntl(fd.get(), F_GETFL);
  if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
  if (mode == OpenMode::Read) {
    // A folder opens for reading on POSIX; here it must fail now, not at the first read.
    struct stat st;
    if (fstat(fd.get(), &st) != 0) return failErrno(trap);
    if (S_ISDIR(st.st_mode)) return fail(trap, errors::PathFileAccessError);
    // A byte more than it holds, so that a first read which fills the buffer tells that the
    // file has grown. A size of 0 may be a file that says nothing of its size (/proc).
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) < FileBufferSize) {
      file.readSize = static_cast<std::size_t>(st.st_size) + 1;
    }
  }
  file.fd = std::move(fd);
  return true;
}

int peekFileByteRefilling(FailureState& trap, TextFile& file) {
  if (!fillBuffer(trap, file)) return -1;
  auto byte = static_cast<unsigned char>(file.buffer[file.bufferPos]);
  if (byte == EndOfFileMarker) {
    file.atEnd = true;
    file.buffer.clear();
    file.bufferPos = 0;
    return -1;
  }
  return byte;
}

std::string_view fileStart(TextFile& file, std::size_t want) {
  if (!file.buffer.empty() || file.atEnd || file.inMemory || !file.fd) return bufferedBytes(file);
  file.buffer.resize(file.readSize);
  std::size_t got = 0;
  while (got < want) {
    ssize_t n = ::read(file.fd.get(), file.buffer.data() + got, file.buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  file.buffer.resize(got);
  file.bufferPos = 0;
  return bufferedBytes(file);
}

bool fileAtEnd(FailureState& trap, TextFile& file) { return peekFileByte(trap, file) < 0; }

bool readFileLine(FailureState& trap, TextFile& file, std::string& line) {
  line.clear();
  file.lineEnded = false;
  if (peekFileByte(trap, file) < 0) return fail(trap, errors::InputPastEnd);
  while (line.size() < MaxFileLinePiece) {
    // The bytes the buffer holds up to a line end (or 0x1A) go in at once.
    const std::string_view held = bufferedBytes(file).substr(0, MaxFileLinePiece - line.size());
    const std::size_t plain = std::min(held.find_first_of("\r\n\x1a"), held.size());
    if (plain > 0) {
      line.append(held.data(), plain);
      skipBufferedBytes(file, plain);
      continue;
    }
    int byte = readFileByte(trap, file);
    if (byte < 0) return true;
    if (byte == '\n') break;
    if (byte == '\r') {
      if (peekFileByte(trap, file) == '\n') readFileByte(trap, file);
      break;
    }
    line += static_cast<char>(byte);
  }
  file.lineEnded = line.size() < MaxFileLinePiece;
  return true;
}

InjectedFaults::InjectedFaults(FileFaults& plan) : outer_(injectedPlan) { injectedPlan = &plan; }

InjectedFaults::~InjectedFaults() { injectedPlan = outer_; }

int injectedError(FileStep step) {
  FileFaults* plan = injectedPlan;
  if (!plan || plan->failAt <= 0 || plan->step != step || --plan->failAt > 0) return 0;
  return plan->errorNumber;
}

bool injectedFault(FailureState& trap, FileStep step) {
  const int number = injectedError(step);
  if (number != 0) fail(trap, number);
  return number != 0;
}

bool unnamedFilesAllowed() { return !injectedPlan || !injectedPlan->noUnnamedFiles; }

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.known = true;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
  stamp.size = static_cast<std::int64_t>(st.st_size);
  stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  stamp.links = static_cast<std::uint64_t>(st.st_nlink);
  return stamp;
}

FileStamp stampOfOpenFile(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? stampOf(st) : FileStamp{};
}

FileStamp stampOfFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? stampOf(st) : FileStamp{};
}

bool writeFile(FailureState& trap, TextFile& file, const std::string& bytes) {
  if (injectedFault(trap, FileStep::Write)) return false;
  if (file.inMemory) {
    file.buffer += bytes;
    return true;
  }
  if (!file.fd) return fail(trap, errors::BadFileNumber);
  if (file.buffered) {
    file.pending += bytes;
    return file.pending.size() < FileBufferSize || flushFile(trap, file);
  }
  if (!writeAll(file.fd.get(), bytes)) return failErrno(trap);
  return true;
}

bool flushFile(FailureState& trap, TextFile& file) {
  if (file.pending.empty()) return true;
  const bool written = file.fd && writeAll(file.fd.get(), file.pending);
  file.pending.clear();
  if (!file.fd) return fail(trap, errors::BadFileNumber);
  if (!written) return failErrno(trap);
  return true;
}

bool syncFile(FailureState& trap, TextFile& file) {
  if (injectedFault(trap, FileStep::Sync)) return false;
  if (file.inMemory) return true;
  if (!file.fd) return fail(trap, errors::BadFileNumber);
  if (!flushFile(trap, file)) return false;
  if (::fsync(file.fd.get()) != 0 && errno != EINVAL && errno != EROFS) return failErrno(trap);
  return true;
}

bool closeFile(FailureState& trap, TextFile& file) {
  if (!file.fd) return true;
  // What is held back goes out first: a failure to write it fails the close.
  const bool flushed = flushFile(trap, file);
  file.buffer.clear();
  file.bufferPos = 0;
  bool closed = file.fd.close();
  // The descriptor is gone either way; an injected failure only pretends otherwise.
  if (injectedFault(trap, FileStep::Close)) return false;
  if (!closed) return failErrno(trap);
  return flushed;
}

}  // namespace tarvo
