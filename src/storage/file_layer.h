#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/editor_state.h"
#include "storage/posix_file.h"

namespace tarvo {

// The one layer through which the program touches files, and the one that sets the error
// trap (model/failure.h): on failure a step sets trap.errorFlag and errorNumber (the
// errorNumberFor the errno, or one of the errors:: numbers) and returns false. Opening a
// file starts an operation and clears the trap; the steps on the open file (reads, writes,
// sync, close) only ever set it, so a failure in any of them stays in the trap until the
// next operation starts. The map reader clears it as it starts, in the same way: no caller
// clears it by hand.

// Finds an existing file the way the maps' home system did, ignoring ASCII case one path
// component at a time; a component that matches nothing is kept as given.
std::string resolvePath(const std::string& name);

// A name and the path resolvePath found for it. Looked up once, where several steps must
// see the same file; the calls taking one open path and show name in their messages.
struct ResolvedName {
  std::string name;
  std::string path;
};
ResolvedName resolveName(const std::string& name);

// The names in a folder, read once where several steps look at the same folder (start-up
// looks for rescue files and for a killed run's temporaries).
struct FolderListing {
  std::string folder;
  std::vector<std::string> names;
};
FolderListing listFolder(const std::string& folder);
// The listing when it is of folder; otherwise folder read now.
FolderListing listingOf(const std::string& folder, const FolderListing* known);

enum class OpenMode { Read, Write, Append };

// Reads go through a buffer of this size; a file is never held whole.
constexpr std::size_t FileBufferSize = 64 * 1024;
// readFileLine hands a longer line over in pieces of this size.
constexpr std::size_t MaxFileLinePiece = 1024 * 1024;

struct TextFile {
  FileDescriptor fd;
  std::string path;  // the resolved path
  std::string buffer;
  std::size_t bufferPos = 0;
  // What one read asks for: no more than the file held when it was opened, so that a small
  // file is not given (and made to clear) a buffer of the full size.
  std::size_t readSize = FileBufferSize;
  bool atEnd = false;
  // Whether the last readFileLine stopped at a line end (false: at the end of the file,
  // or a piece of a line longer than MaxFileLinePiece).
  bool lineEnded = false;
  bool inMemory = false;
  // Writes gather in `pending` and go out FileBufferSize at a time, and when flushFile, sync
  // or close asks: a file written line by line then costs one system call, not one a line.
  bool buffered = false;
  std::string pending;
  // The line ends taken so far, so that a reader can say on which line it is.
  long linesEnded = 0;
  bool afterCr = false;
};

// A file whose bytes are already in memory (for the fuzzer and tests): reads see the
// bytes and then the end; writes append to buffer.
TextFile memoryFile(std::string bytes);

bool openFile(FailureState& trap, TextFile& file, const std::string& name, OpenMode mode);
bool openFile(FailureState& trap, TextFile& file, const ResolvedName& found, OpenMode mode);
// Reads up to the next line end (CR LF, a bare LF or CR); false with InputPastEnd at the end.
bool readFileLine(FailureState& trap, TextFile& file, std::string& line);
// True at the end of the file or at a byte 0x1A.
bool fileAtEnd(FailureState& trap, TextFile& file);

// A byte 0x1A ends a text file as its end does.
constexpr unsigned char EndOfFileMarker = 0x1A;
// The next byte (0-255) without taking it, or -1 at the end of the file or a byte 0x1A.
// A read that fails sets the trap and counts as the end.
int peekFileByteRefilling(FailureState& trap, TextFile& file);
// A map is read a byte at a time: a byte already in the buffer costs no call.
inline int peekFileByte(FailureState& trap, TextFile& file) {
  if (file.bufferPos < file.buffer.size()) {
    const auto byte = static_cast<unsigned char>(file.buffer[file.bufferPos]);
    if (byte != EndOfFileMarker) return byte;
  }
  return peekFileByteRefilling(trap, file);
}
// Takes the byte peekFileByte would give.
inline int readFileByte(FailureState& trap, TextFile& file) {
  const int byte = peekFileByte(trap, file);
  if (byte < 0) return byte;
  ++file.bufferPos;
  // CR LF, a bare LF and a bare CR each end one line.
  if (byte == '\r' || (byte == '\n' && !file.afterCr)) ++file.linesEnded;
  file.afterCr = byte == '\r';
  return byte;
}
// What the buffer holds from the read position on, for a reader that scans it in place;
// empty when it is used up (peekFileByte then refills it). A byte 0x1A there is still the
// end, and a line end must go through readFileByte to be counted: a scan stops at both.
inline std::string_view bufferedBytes(const TextFile& file) {
  return std::string_view(file.buffer).substr(file.bufferPos);
}
// The first bytes of a file just opened, read into its buffer for a look before its reader
// starts (at least want of them when the file holds that many). A read that fails is left for
// the reader to meet.
std::string_view fileStart(TextFile& file, std::size_t want);
// Takes n bytes of bufferedBytes, none of them a line end or 0x1A.
inline void skipBufferedBytes(TextFile& file, std::size_t n) {
  if (n == 0) return;
  file.bufferPos += n;
  file.afterCr = false;
}
bool writeFile(FailureState& trap, TextFile& file, const std::string& bytes);
// The sync and the close are the steps that tell whether the bytes reached the disk.
// Writes what a buffered file holds back; trapped as a write is.
bool flushFile(FailureState& trap, TextFile& file);
bool syncFile(FailureState& trap, TextFile& file);
bool closeFile(FailureState& trap, TextFile& file);

// The steps of writing a file that a test can make fail on purpose.
enum class FileStep { Write, Sync, Close, Create, Link, Rename, SyncFolder };

// A test's plan: the failAt-th step of this kind from now fails with errorNumber. It is
// counted down as the steps go by, so a failAt still above 0 afterwards was never reached.
struct FileFaults {
  int failAt = 0;
  int errorNumber = 61;
  FileStep step = FileStep::Write;
  // As on a file system that cannot make a file without a name.
  bool noUnnamedFiles = false;
};

// The test seam of the file layer: while one of these lives, every step follows the plan it
// was given. Only tests make one, so no record of the program carries a plan.
class InjectedFaults {
 public:
  explicit InjectedFaults(FileFaults& plan);
  ~InjectedFaults();
  InjectedFaults(const InjectedFaults&) = delete;
  InjectedFaults& operator=(const InjectedFaults&) = delete;

 private:
  FileFaults* outer_;
};

// The error number this step fails with under the plan; 0 when it is to run.
int injectedError(FileStep step);
// Whether this step is the one the plan makes fail; sets the trap if so.
bool injectedFault(FailureState& trap, FileStep step);
// Whether a file without a name may be asked for: not while a plan says the file system
// cannot make one.
bool unnamedFilesAllowed();

// The stamp of what is on disk now: of an open file, of a named one (links followed, unknown
// when it is not there), or of a stat result.
FileStamp stampOf(const struct stat& st);
FileStamp stampOfOpenFile(int fd);
FileStamp stampOfFile(const std::string& path);

}  // namespace tarvo
