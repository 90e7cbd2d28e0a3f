#include "storage/recovery_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "model/map_names.h"
#include "storage/map_file.h"
#include "storage/safe_write.h"

namespace tarvo {
namespace {

constexpr char Magic[] = "TARVO RECOVERY 1\n";
// Past this size the next change writes the file afresh in one record.
constexpr std::int64_t CompactSize = 1 << 20;
// A recovery file is read whole; nothing Tarvo writes comes near this.
constexpr std::size_t MaxRecoveryBytes = 64u << 20;

std::uint64_t checksum(std::uint64_t hash, std::string_view bytes) {
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}
constexpr std::uint64_t ChecksumStart = 14695981039346656037ull;

std::string hex(std::uint64_t value) {
  char text[17];
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  text[16] = '\0';
  return text;
}

// One record: "R" kind, its number, the changes, the payload's length and the checksum of
// all of that and the payload; then the payload, each line as its room number, its length
// and its bytes. Kind S holds every line, kind P the lines that changed.
std::string record(char kind, std::uint64_t number, int changes,
                   const std::vector<std::string>& lines, const std::vector<std::string>* before) {
  std::string payload;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (before && (*before)[i] == lines[i]) continue;
    if (!before && lines[i].empty()) continue;
    payload += std::to_string(i) + " " + std::to_string(lines[i].size()) + "\n" + lines[i];
  }
  std::string head = std::string("R ") + kind + " " + std::to_string(number) + " " +
                     std::to_string(changes) + " " + std::to_string(payload.size()) + " ";
  std::uint64_t sum = checksum(checksum(ChecksumStart, head), payload);
  return head + hex(sum) + "\n" + payload;
}

// The map's path, and the checksum of the map its file held when the changes began ("B").
std::string preamble(const std::string& mapPath, std::uint64_t base) {
  return Magic + std::to_string(mapPath.size()) + " " + mapPath + "\n" +
         (base != 0 ? "B " + hex(base) + "\n" : "");
}

// A reader of the file's text that never runs past its end.
struct Cursor {
  const std::string& text;
  std::size_t pos = 0;
  bool take(const std::string& expected) {
    if (text.compare(pos, expected.size(), expected) != 0) return false;
    pos += expected.size();
    return true;
  }
  // A decimal number below limit, and the one blank or line end after it.
  bool number(unsigned long long limit, unsigned long long& value, char after) {
    std::size_t start = pos;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && pos - start < 20) {
      value = value * 10 + static_cast<unsigned>(text[pos++] - '0');
      if (value >= limit) return false;
    }
    return pos > start && pos < text.size() && text[pos++] == after;
  }
  bool bytes(std::size_t n, std::string& out) {
    if (text.size() - pos < n) return false;
    out = text.substr(pos, n);
    pos += n;
    return true;
  }
};

// Applies one record to lines; false when it is not whole (the file ends there for us).
bool applyRecord(Cursor& in, std::vector<std::string>& lines, int& changes, bool first) {
  const std::size_t start = in.pos;
  unsigned long long number, changed, length;
  if (!in.take("R ") || in.pos >= in.text.size()) return false;
  char kind = in.text[in.pos++];
  if ((kind != 'S' && kind != 'P') || (first && kind != 'S') || !in.take(" ")) return false;
  if (!in.number(ULLONG_MAX, number, ' ') || !in.number(INT_MAX + 1ull, changed, ' ') ||
      !in.number(MaxRecoveryBytes, length, ' ')) {
    return false;
  }
  std::string head = in.text.substr(start, in.pos - start), sum, payload;
  if (!in.bytes(16, sum) || !in.take("\n") || !in.bytes(length, payload)) return false;
  if (hex(checksum(checksum(ChecksumStart, head), payload)) != sum) return false;
  std::vector<std::pair<std::size_t, std::string>> entries;
  Cursor entryText{payload};
  while (entryText.pos < payload.size()) {
    unsigned long long room, size;
    std::string line;
    if (!entryText.number(lines.size(), room, ' ') || !entryText.number(length + 1, size, '\n') ||
        !entryText.bytes(size, line)) {
      return false;
    }
    entries.emplace_back(static_cast<std::size_t>(room), std::move(line));
  }
  if (kind == 'S') std::fill(lines.begin(), lines.end(), std::string());
  for (auto& [room, line] : entries) lines[room] = std::move(line);
  // An unknown count is written as INT_MAX; the counts Tarvo keeps are never that high.
  changes = changed == static_cast<unsigned long long>(INT_MAX) ? -1 : static_cast<int>(changed);
  return true;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

int writtenChanges(int changes) { return changes < 0 ? INT_MAX : changes; }

// Appends the rest of the open file to text; false when a read fails or it grows too big to
// be one of ours.
bool readRest(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > MaxRecoveryBytes) return false;
  }
}

// The whole file, or nothing when it is no regular file or too big to be one of ours.
std::optional<std::string> readSmallFile(const std::string& path) {
  FileDescriptor fd = openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::uint64_t>(st.st_size) > MaxRecoveryBytes) return std::nullopt;
  std::string text;
  if (!readRest(fd.get(), text)) return std::nullopt;
  return text;
}

bool fail(FailureState& trap, int errnoValue) {
  trap.errorFlag = true;
  trap.errorNumber = static_cast<std::int16_t>(errorNumberFor(errnoValue));
  return false;
}

// Appends one record of the lines that changed and syncs it: 0, or the error number of the
// step that failed. A record that could not be written whole is cut off again, so the next
// one follows a whole one.
int appendRecord(RecoveryKeeper& k, const std::vector<std::string>& lines, int changes) {
  const std::string bytes = record('P', k.records + 1, writtenChanges(changes), lines, &k.lines);
  int failed = injectedError(FileStep::Write);
  if (failed == 0 && (::lseek(k.fd.get(), k.size, SEEK_SET) < 0 || !writeAll(k.fd.get(), bytes))) {
    failed = errorNumberFor(errno);
  }
  if (failed == 0) failed = injectedError(FileStep::Sync);
  if (failed == 0 && ::fdatasync(k.fd.get()) != 0) failed = errorNumberFor(errno);
  if (failed != 0) {
    // Cut back to the last whole record: a torn one would hide every record after it.
    [[maybe_unused]] int cut = ::ftruncate(k.fd.get(), k.size);
    k.needsAfresh = true;
    return failed;
  }
  k.size += static_cast<std::int64_t>(bytes.size());
  k.records += 1;
  k.lines = lines;
  k.changes = changes;
  return 0;
}

// Writes the file at path afresh, replacing only the keeper's own file there (or the one it
// adopted), and keeps it open for the records after it: 0, or the error number of the
// failure.
int writeFresh(RecoveryKeeper& k, const std::string& path, const std::vector<std::string>& lines,
               int changes) {
  struct stat st;
  FileStamp expected;  // unknown: there must be no file there
  if (::lstat(path.c_str(), &st) == 0) {
    bool own = path == k.path && k.fd && stampOfOpenFile(k.fd.get()).inode == st.st_ino;
    if (!own && path != k.adopted) return errorNumberFor(EEXIST);
    expected = stampOf(st);
  }
  const std::string bytes =
      preamble(k.mapPath, k.base) + record('S', 1, writtenChanges(changes), lines, nullptr);
  // Never rewritten in place: a kill then would leave half a file.
  WriteTarget target{path, true, FileAttributes{::geteuid(), ::getegid(), 0600}, expected, false};
  SafeWrite written = writeFileSafely(
      target, [&](FailureState& trap, TextFile& file) { return writeFile(trap, file, bytes); });
  if (!written.replaced()) return written.errorNumber;
  FileDescriptor fd = openRetrying(path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (!fd || stampOfOpenFile(fd.get()).inode != written.stamp.inode) {
    // It is on the disk; the next change writes it afresh again.
    k.fd = FileDescriptor();
  } else {
    k.fd = std::move(fd);
  }
  if (!k.path.empty() && k.path != path) ::unlink(k.path.c_str());
  if (!k.adopted.empty() && k.adopted != path) ::unlink(k.adopted.c_str());
  k.adopted.clear();
  k.needsAfresh = false;
  k.path = path;
  k.size = static_cast<std::int64_t>(bytes.size());
  k.records = 1;
  k.lines = lines;
  k.changes = changes;
  return 0;
}

// A name too long for one keeps its end, with a checksum of the whole path in front.
std::string fittedLeaf(const std::string& name, const std::string& mapPath) {
  if (name.size() <= MaxLeafLength) return name;
  std::string sum = hex(checksum(ChecksumStart, mapPath)) + "%";
  return sum + name.substr(name.size() - (MaxLeafLength - sum.size()));
}

}  // namespace

std::string fullMapPath(const std::string& mapName) {
  const std::string path = resolvePath(mapName.empty() ? "TARVO.MAP" : mapName);
  char folder[PATH_MAX];
  if (!::realpath(folderOf(path).c_str(), folder)) {
    // A folder that is not there yet: made absolute as written.
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
  }
  std::string full = folder;
  return (full == "/" ? "" : full) + "/" + leafOf(path);
}

std::string stateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // The variable must name an absolute path to count, as the base directory rules say.
  if (state && state[0] == '/') return std::string(state) + "/tarvo";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/tarvo";
  return "";
}

bool makeStateFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return false;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(folder.c_str(), 0700);
  struct stat st;
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return false;
  }
  // Another user must not read the maps kept there, whatever the umask made of it.
  return (st.st_mode & 0077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

std::string stateFolderLeaf(const std::string& mapPath, const std::string& suffix) {
  std::string name;
  for (char c : mapPath) {
    if (c == '%' || c == '^') name += '^';
    name += c == '/' ? '%' : c;
  }
  return fittedLeaf(name + suffix, mapPath);
}

std::string formerStateFolderLeaf(const std::string& mapPath, const std::string& suffix) {
  std::string name;
  for (char c : mapPath) name += c == '/' ? "%" : c == '%' ? "%%" : std::string(1, c);
  return fittedLeaf(name + suffix, mapPath);
}

RecoveryKept keepRecoveryFile(RecoveryKeeper& k, const MapModel& map, int changes,
                              const std::string& inStateFolder) {
  if (!map.state.changedFlag || changes == 0) {
    bool had = !k.path.empty() || !k.adopted.empty();
    removeRecoveryFile(k);
    return {had ? RecoveryWrite::Removed : RecoveryWrite::Unchanged};
  }
  // Looked up once per name: a pass must not cost a search of the folder.
  if (k.mapPath.empty() || map.state.mapName != k.mapName) {
    const std::string mapPath = fullMapPath(map.state.mapName);
    // The map has another name now: its old recovery file belongs to no map.
    if (mapPath != k.mapPath && !k.mapPath.empty()) removeRecoveryFile(k);
    k.mapPath = mapPath;
    k.mapName = map.state.mapName;
  }
  const std::string& mapPath = k.mapPath;
  std::vector<std::string> lines = mapFileLines(map);
  if (k.fd && lines == k.lines && changes == k.changes) return {RecoveryWrite::Unchanged};
  if (k.fd && !k.needsAfresh && k.size < CompactSize) {
    const int failed = appendRecord(k, lines, changes);
    return {failed == 0 ? RecoveryWrite::Written : RecoveryWrite::Failed, failed};
  }
  const std::string& folder = inStateFolder;
  std::vector<std::string> places = recoveryPlaces(mapPath, folder);
  // The place in use first, so that a file that works stays where it is.
  auto inUse = std::find(places.begin(), places.end(), k.path);
  if (inUse != places.end()) std::rotate(places.begin(), inUse, inUse + 1);
  int first = 0;
  bool besideFailed = false, inStateFailed = false;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const bool inState = !folder.empty() && places[i].rfind(folder + "/", 0) == 0;
    bool& folderFailed = inState ? inStateFailed : besideFailed;
    if (folderFailed) continue;
    const int failed = inState && !makeStateFolder(folder)
                           ? errorNumberFor(EACCES)
                           : writeFresh(k, places[i], lines, changes);
    if (failed == 0) return {RecoveryWrite::Written};
    if (first == 0) first = failed;
    // A name taken by another file leaves the next name; any other failure, the folder.
    if (failed != errors::FileAlreadyExists) folderFailed = true;
  }
  // The first place tried says best what went wrong.
  return {RecoveryWrite::Failed, first};
}

void removeRecoveryFile(RecoveryKeeper& k) {
  if (!k.path.empty() && k.fd) {
    // Only while the name is still the file this keeper wrote.
    struct stat st;
    if (::lstat(k.path.c_str(), &st) == 0 && stampOfOpenFile(k.fd.get()).inode == st.st_ino) {
      ::unlink(k.path.c_str());
    }
  } else if (!k.path.empty()) {
    ::unlink(k.path.c_str());
  }
  if (!k.adopted.empty()) ::unlink(k.adopted.c_str());
  k.fd = FileDescriptor();
  k.path.clear();
  k.adopted.clear();
  k.lines.clear();
  k.changes = 0;
  k.size = 0;
  k.records = 0;
  k.needsAfresh = false;
}

void adoptRecoveryFile(RecoveryKeeper& k, const std::string& path) { k.adopted = path; }

void setRecoveryBase(RecoveryKeeper& k, const std::string& mapText) {
  k.base = mapText.empty() ? 0 : mapTextChecksum(mapText);
}

std::uint64_t mapTextChecksum(const std::string& mapText) {
  // 0 stands for none.
  return checksum(ChecksumStart, mapText) | 1;
}

std::uint64_t mapTextChecksum(const MapModel& map) {
  std::uint64_t sum = ChecksumStart;
  mapFileTextPieces(map, [&sum](std::string_view piece) { sum = checksum(sum, piece); });
  return sum | 1;
}

void setRecoveryBase(RecoveryKeeper& k, const MapModel& map) { k.base = mapTextChecksum(map); }

std::vector<std::string> recoveryPlaces(const std::string& mapPath,
                                        const std::string& inStateFolder) {
  std::vector<std::string> places;
  for (int n = 0; n < MaxRecoveryPlaces; ++n) {
    places.push_back(rescueName(mapPath, n));
    if (!inStateFolder.empty()) {
      places.push_back(inStateFolder + "/" +
                       stateFolderLeaf(mapPath, n == 0 ? ".SAV" : ".SAV" + std::to_string(n)));
    }
  }
  return places;
}

std::string recoveryFileText(const std::string& mapPath, const MapModel& map, int changes) {
  return preamble(mapPath, 0) + record('S', 1, writtenChanges(changes), mapFileLines(map), nullptr);
}

namespace {

// What the text of a recovery or rescue file holds; a rescue's text is moved into it.
std::optional<RecoveryContents> contentsOf(std::string& text) {
  RecoveryContents contents;
  Cursor in{text};
  // Nothing, or the start of a recovery file, is no map either.
  const std::string magic = Magic;
  if (text.empty() || (text.size() < magic.size() && magic.compare(0, text.size(), text) == 0)) {
    return std::nullopt;
  }
  if (!in.take(Magic)) {
    contents.mapText = std::move(text);
    return contents;
  }
  unsigned long long length;
  if (!in.number(PATH_MAX + 1ull, length, ' ') || !in.bytes(length, contents.mapPath) ||
      !in.take("\n")) {
    return std::nullopt;
  }
  std::string base;
  if (in.take("B ")) {
    if (!in.bytes(16, base) || !in.take("\n")) return std::nullopt;
    contents.base = std::strtoull(base.c_str(), nullptr, 16);
  }
  std::vector<std::string> lines(MaxRooms + 1);
  int changes = -1;
  bool first = true;
  while (applyRecord(in, lines, changes, first)) first = false;
  if (first) return std::nullopt;
  contents.mapText = joined(lines);
  contents.changes = changes;
  contents.journal = true;
  return contents;
}

}  // namespace

std::optional<RecoveryContents> readRecoveryFile(const std::string& path) {
  std::optional<std::string> text = readSmallFile(path);
  if (!text) return std::nullopt;
  return contentsOf(*text);
}

bool openMapOrRecoveryFile(FailureState& trap, TextFile& file, const ResolvedName& found,
                           const FolderListing* listing, bool& journal) {
  journal = false;
  if (!openMapFile(trap, file, found, listing)) return false;
  // Only a file that begins as a recovery file does is read whole to see whether it is one.
  const std::string_view start = fileStart(file, sizeof Magic - 1);
  if (start.substr(0, sizeof Magic - 1) != Magic) return true;
  struct stat st;
  std::string text(start);
  if (::fstat(file.fd.get(), &st) != 0 ||
      static_cast<std::uint64_t>(st.st_size) > MaxRecoveryBytes || !readRest(file.fd.get(), text)) {
    // Too big to be one, or unreadable: read as a map, which meets the failure itself.
    return openMapFile(trap, file, found, listing);
  }
  std::optional<RecoveryContents> contents = contentsOf(text);
  FileDescriptor fd = std::move(file.fd);
  const std::string path = file.path;
  if (contents) {
    journal = true;
    file = memoryFile(std::move(contents->mapText));
  } else {
    // Not whole: the bytes are read as a map, and the file's stamp is the map's.
    file = memoryFile(std::move(text));
    file.fd = std::move(fd);
  }
  file.path = path;
  return true;
}

bool openRecoveryFile(FailureState& trap, TextFile& file, const std::string& path) {
  trap.errorFlag = false;
  std::optional<RecoveryContents> contents = readRecoveryFile(path);
  if (!contents) {
    // Not there, or nothing in it that can be trusted.
    struct stat st;
    return fail(trap, ::stat(path.c_str(), &st) != 0 ? errno : EIO);
  }
  file = memoryFile(std::move(contents->mapText));
  file.path = path;
  return true;
}

}  // namespace tarvo
