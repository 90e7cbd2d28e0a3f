#include "storage/rescue_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "model/map_names.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "storage/posix_file.h"
#include "text/text.h"

namespace tarvo {
namespace {

constexpr int MaxRescueAttempts = 1000;

// The name of attempt n in a folder.
using RescueNames = std::function<std::string(int attempt)>;

bool writeAndSync(int fd, const std::string& bytes) {
  if (!writeAll(fd, bytes)) return false;
  // A file system that cannot sync has nothing more to give.
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Creates path afresh (no file and no link may be there) and fills it with bytes.
// 0: written; EEXIST: the name is taken; any other errno: it cannot be written here.
int createAndWrite(const std::string& path, const std::string& bytes) {
  FileDescriptor fd =
      openRetrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (!fd) return errno == 0 ? EIO : errno;
  if (!writeAndSync(fd.get(), bytes)) {
    int saved = errno == 0 || errno == EEXIST ? EIO : errno;
    ::unlink(path.c_str());
    return saved;
  }
  // Written and synced: a close that complains now cannot take the bytes back.
  fd.close();
  return 0;
}

// Writes the rescue unnamed and gives it the first free name; -1 when the file system
// cannot do that, so that the names are tried one by one instead.
int writeUnnamed(const std::string& folder, const RescueNames& names, const std::string& bytes,
                 std::string& written) {
  FileDescriptor fd = openUnnamed(folder, 0600);
  if (!fd) return errno == EOPNOTSUPP ? -1 : errno;
  if (!writeAndSync(fd.get(), bytes)) return errno == 0 ? EIO : errno;
  for (int attempt = 0; attempt < MaxRescueAttempts; ++attempt) {
    std::string name = names(attempt);
    if (linkUnnamed(fd.get(), name)) {
      written = name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// 0 with the name in written, or why this folder could not take the rescue.
int writeInFolder(const std::string& folder, const RescueNames& names, const std::string& bytes,
                  std::string& written) {
  int result = unnamedFilesAllowed() ? writeUnnamed(folder, names, bytes, written) : -1;
  if (result >= 0) return result;
  for (int attempt = 0; attempt < MaxRescueAttempts; ++attempt) {
    std::string name = names(attempt);
    result = createAndWrite(name, bytes);
    if (result == 0) written = name;
    if (result != EEXIST) return result;
  }
  return EEXIST;
}

// A folder where other users may make files: a name there must not be guessable.
bool sharedFolder(const std::string& folder) {
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && (st.st_mode & (S_ISVTX | S_IWOTH)) != 0;
}

// "~" is the home folder; "" when there is none.
std::string expandedFolder(const std::string& folder) {
  if (folder != "~") return folder;
  const char* home = std::getenv("HOME");
  return home ? home : "";
}

std::string inFolder(const std::string& folder, const std::string& leaf) {
  return folder == "." ? leaf : folder + "/" + leaf;
}

bool newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Calls back with the name of each entry of folder.
void forEachEntry(const std::string& folder, const std::function<void(std::string_view)>& found) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) found(entry->d_name);
  ::closedir(dir);
}

char upperCased(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The rescue files of the map whose own name is mapLeaf, by name in any case. A folder of
// hundreds of names is looked through without a string made for any but the few that could be.
class RescueNamesOf {
 public:
  explicit RescueNamesOf(const std::string& mapLeaf)
      : mapLeaf_(mapLeaf), first_(rescueName(mapLeaf, 0)) {}

  bool matches(std::string_view leaf) const {
    // Every attempt's name begins as the first one does, and is up to three digits longer.
    if (leaf.size() < first_.size() || leaf.size() > first_.size() + 3 ||
        upperCased(leaf[0]) != upperCased(first_[0])) {
      return false;
    }
    std::size_t digits = leaf.size();
    while (digits > 0 && leaf[digits - 1] >= '0' && leaf[digits - 1] <= '9') --digits;
    std::string_view number = leaf.substr(digits);
    if (number.size() > 3 || (!number.empty() && number[0] == '0')) return false;
    int attempt = 0;
    for (char c : number) attempt = attempt * 10 + (c - '0');
    return upperCase(std::string(leaf)) == upperCase(rescueName(mapLeaf_, attempt));
  }

 private:
  std::string mapLeaf_;
  std::string first_;
};

}  // namespace

RescueWrite writeRescueFile(const MapModel& map) {
  const std::string text = mapFileText(map);
  // Away from the map a rescue must say which map it is, as a recovery file does.
  const std::string elsewhere = recoveryFileText(fullMapPath(map.state.mapName), map, -1);
  const std::string mapPath = resolvePath(map.state.mapName);
  std::vector<std::string> folders = {folderOf(rescueName(mapPath, 0))};
  for (const std::string& folder : map.rescueFolders) folders.push_back(expandedFolder(folder));
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (folders[i].empty()) continue;
    // Beside the map the rescue keeps the map's folder as it was named; elsewhere its leaf.
    const bool shared = i > 0 && sharedFolder(folders[i]);
    RescueNames names = [&](int attempt) {
      if (i == 0) return rescueName(mapPath, attempt);
      std::string leaf = leafOf(rescueName(leafOf(mapPath), 0));
      if (shared) leaf = leaf.substr(0, MaxLeafLength - 7) + "." + randomLetters(6);
      return inFolder(folders[i], shared ? leaf : leafOf(rescueName(leafOf(mapPath), attempt)));
    };
    std::string written;
    if (writeInFolder(folders[i], names, i == 0 ? text : elsewhere, written) == 0) {
      return {true, written};
    }
  }
  return {};
}

namespace {

// A file that may be a rescue of the map. Beside the map a rescue goes by its name; anywhere
// else it must say it is this map's.
struct Candidate {
  std::string path;
  bool mustName = false;
  bool shared = false;  // in a folder that other users may write
};

std::vector<Candidate> rescueCandidates(const std::string& mapPath, const std::string& fullPath,
                                        const std::string& inStateFolder,
                                        const std::vector<std::string>& elsewhere,
                                        const FolderListing* listing) {
  const std::string mapLeaf = leafOf(mapPath);
  const std::string mapFolder = folderOf(mapPath);
  const RescueNamesOf rescues(mapLeaf);
  std::vector<Candidate> candidates;
  for (const std::string& leaf : listingOf(mapFolder, listing).names) {
    if (rescues.matches(leaf)) candidates.push_back({inFolder(mapFolder, leaf), false, false});
  }
  // The state folder is read once, rather than looked at once for each of its names.
  const FolderListing state = inStateFolder.empty() ? FolderListing{} : listFolder(inStateFolder);
  if (!state.names.empty()) {
    const std::set<std::string> there(state.names.begin(), state.names.end());
    auto inState = [&](const std::string& path) {
      return path.rfind(inStateFolder + "/", 0) == 0 && there.count(leafOf(path)) > 0;
    };
    for (const std::string& place : recoveryPlaces(fullPath, inStateFolder)) {
      if (inState(place)) candidates.push_back({place, true, false});
    }
    const std::string former = inStateFolder + "/" + formerStateFolderLeaf(fullPath);
    if (leafOf(former) != stateFolderLeaf(fullPath) && inState(former)) {
      candidates.push_back({former, true, false});
    }
  }
  const std::string rescueLeaf = leafOf(rescueName(mapLeaf, 0));
  for (const std::string& given : elsewhere) {
    const std::string folder = expandedFolder(given);
    if (folder.empty() || folder == folderOf(mapPath)) continue;
    const bool shared = sharedFolder(folder);
    const std::string start = rescueLeaf.substr(0, MaxLeafLength - 7) + ".";
    forEachEntry(folder, [&](std::string_view leaf) {
      if (shared ? leaf.size() == start.size() + 6 && leaf.substr(0, start.size()) == start
                 : rescues.matches(leaf)) {
        candidates.push_back({inFolder(folder, std::string(leaf)), true, shared});
      }
    });
  }
  return candidates;
}

}  // namespace

std::vector<RescueFile> findRescues(const std::string& mapName, const std::string& inStateFolder,
                                    const std::vector<std::string>& elsewhere,
                                    const FolderListing* listing) {
  const std::string mapPath = resolvePath(mapName);
  const std::string fullPath = fullMapPath(mapName);
  struct stat mapStat;
  const bool mapThere = ::stat(mapPath.c_str(), &mapStat) == 0;
  // The map is read only when there is something to hold against it.
  std::optional<std::optional<std::string>> current;
  std::vector<RescueFile> found;
  std::vector<struct timespec> times;
  // A folder reached twice (the home folder is the map's) gives a file once.
  std::set<std::pair<dev_t, ino_t>> seen;
  for (const Candidate& c :
       rescueCandidates(mapPath, fullPath, inStateFolder, elsewhere, listing)) {
    struct stat st;
    if (::lstat(c.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!seen.insert({st.st_dev, st.st_ino}).second) continue;
    if (!current) current = mapTextOfFile(mapName);
    // A rescue opened by its own name is the map.
    if (mapThere && st.st_dev == mapStat.st_dev && st.st_ino == mapStat.st_ino) continue;
    const bool own = st.st_uid == ::geteuid() || st.st_uid == 0;
    // Anyone may put a file with such a name in a shared folder: only one's own counts there.
    if (c.shared && !own) continue;
    std::optional<RecoveryContents> contents = readRecoveryFile(c.path);
    if (!contents) continue;
    if (c.mustName && (!contents->journal || contents->mapPath != fullPath)) continue;
    const std::optional<std::string>& mapText = *current;
    if (mapText && normalMapText(std::move(contents->mapText)) == *mapText) continue;
    RescueFile rescue{c.path, st.st_mtim.tv_sec, contents->changes, false, !own};
    rescue.mapChanged =
        contents->base != 0 && (!mapText || contents->base != mapTextChecksum(*mapText));
    std::size_t at = 0;
    while (at < found.size() && !newer(st.st_mtim, times[at])) ++at;
    found.insert(found.begin() + static_cast<std::ptrdiff_t>(at), rescue);
    times.insert(times.begin() + static_cast<std::ptrdiff_t>(at), st.st_mtim);
  }
  return found;
}

RescueWrite writeRescueFile(const MapModel& map, RecoveryKeeper& keeper, int changes,
                            const std::string& inStateFolder) {
  RecoveryWrite kept = keepRecoveryFile(keeper, map, changes, inStateFolder).result;
  if ((kept == RecoveryWrite::Written || kept == RecoveryWrite::Unchanged) &&
      !keeper.path.empty()) {
    return {true, keeper.path};
  }
  return writeRescueFile(map);
}

void removeRescueFile(MapModel& map) {
  if (map.rescueFile.empty()) return;
  ::unlink(map.rescueFile.c_str());
  map.rescueFile.clear();
}

}  // namespace tarvo
