#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "model/editor_state.h"
#include "storage/file_layer.h"
#include "storage/posix_file.h"

namespace tarvo {

// The recovery file keeps the map as it stands while it is edited, so that a kill or a power
// cut loses nothing finished. It is a journal: a first record holds every line of the map,
// each later one the lines that changed since the record before, and each is appended and
// synced before the next key is read. Every record carries its length and a checksum, so a
// record cut short by a power cut is told apart and the map is read as the records before
// it left it; the file never holds less than the last whole record. Once it grows large it
// is written afresh, in one record, through a synced file renamed over it.

// The map's file by its full path: the folder with its links resolved, and the file's own
// name, found ignoring case as the map itself is.
std::string fullMapPath(const std::string& mapName);

// The user's state folder for Tarvo: $XDG_STATE_HOME/tarvo, by default
// ~/.local/state/tarvo; "" when neither variable is set.
std::string stateFolder();
// Makes the state folder and the folders above it when they are missing, the last one
// private (0700). False when it cannot be made or is not a folder of this user.
bool makeStateFolder(const std::string& folder);
// The name of a map's recovery file in the state folder: the map's full path, its slashes
// written as "%" (and a "%" or "^" with a "^" in front), then suffix. A path too long for one
// name keeps its end and gets a checksum of the whole path in front.
std::string stateFolderLeaf(const std::string& mapPath, const std::string& suffix = ".SAV");
// The name earlier versions gave it ("%" written as "%%", so that two paths could meet in
// one name): still read, never written.
std::string formerStateFolderLeaf(const std::string& mapPath, const std::string& suffix = ".SAV");

// Keeps one map's recovery file. Made once per map opened; every field is the keeper's own.
struct RecoveryKeeper {
  std::string mapPath;  // the full path of the map it is for
  std::string mapName;  // the map name that full path was found for
  std::string path;     // the file kept now, "" when there is none
  // What the file holds: the lines of the map as its last whole record left them.
  std::vector<std::string> lines;
  int changes = 0;
  FileDescriptor fd;      // the file, open for the next record
  std::int64_t size = 0;  // where the next record goes
  std::uint64_t records = 0;
  // A record failed: the next change writes the file afresh (or in the other place).
  bool needsAfresh = false;
  // A file found at start-up that the map was opened from: it is replaced, not kept aside.
  std::string adopted;
  // The checksum of the map as its file held it when the changes began; 0 when there is none.
  std::uint64_t base = 0;
};

// Where a map's recovery file may go, in the order tried: NAME.SAV beside the map, its name
// in the state folder, then NAME.SAV1 and its numbered name there, and so on, so that a file
// another Tarvo left (and the user has not taken or declined yet) is never in the way.
constexpr int MaxRecoveryPlaces = 10;
std::vector<std::string> recoveryPlaces(const std::string& mapPath,
                                        const std::string& inStateFolder);

enum class RecoveryWrite {
  Unchanged,  // it already holds the map as it stands; nothing was written
  Written,    // the map as it stands is on the disk
  Removed,    // the map is unchanged, so there is nothing to keep: the file is gone
  Failed,     // not written; the file holds an earlier whole state
};
struct RecoveryKept {
  RecoveryWrite result = RecoveryWrite::Unchanged;
  int errorNumber = 0;  // why, when Failed
};

// Makes the recovery file hold the map as it stands, changes being the number of changes
// over the map's file (-1: not known). A map whose changed flag is clear, or changes 0,
// needs none: the file is removed. Beside the map as NAME.SAV; where that folder cannot
// take it, in the state folder. A file of that name that this keeper did not write (and
// was not given with adoptRecoveryFile) is never replaced: the other place is used.
RecoveryKept keepRecoveryFile(RecoveryKeeper& keeper, const MapModel& map, int changes,
                              const std::string& inStateFolder = stateFolder());
// Removes the recovery file: the map was saved, or the user let the changes go.
void removeRecoveryFile(RecoveryKeeper& keeper);
// The file the map was opened from at start-up: the keeper replaces it at the next change
// and removes it with its own.
void adoptRecoveryFile(RecoveryKeeper& keeper, const std::string& path);

// The map the changes are made to (mapFileText of the map as its file held it; "" for none),
// written into the file, so that a start-up can tell that the map changed under them.
void setRecoveryBase(RecoveryKeeper& keeper, const std::string& mapText);
std::uint64_t mapTextChecksum(const std::string& mapText);
// The same for the map as it stands, without making its text.
void setRecoveryBase(RecoveryKeeper& keeper, const MapModel& map);
std::uint64_t mapTextChecksum(const MapModel& map);

// A whole recovery file of one record: the map, changes as for keepRecoveryFile. A rescue
// written away from the map is one, so that it says which map it is.
std::string recoveryFileText(const std::string& mapPath, const MapModel& map, int changes);

// What a recovery or rescue file holds.
struct RecoveryContents {
  std::string mapText;     // the map in the file format
  int changes = -1;        // changes over the map's file; -1 when not known
  std::string mapPath;     // the full path of the map it was kept for; "" when not known
  bool journal = false;    // a recovery file, rather than a rescue written in one piece
  std::uint64_t base = 0;  // mapTextChecksum of the map the changes were made to; 0 unknown
};
// Reads a recovery file (the map its whole records give) or a rescue file written in one
// piece (the whole file). Nothing when the file cannot be read, is not a regular file, or
// is a recovery file without one whole first record.
std::optional<RecoveryContents> readRecoveryFile(const std::string& path);
// Opens the file found for a map name for readMapFile, reading it once: a recovery file named
// as the map gives the map its records hold, in memory (journal true, no stamp); any other file
// is opened as openMapFile opens it.
bool openMapOrRecoveryFile(FailureState& trap, TextFile& file, const ResolvedName& found,
                           const FolderListing* listing, bool& journal);
// The map of a recovery or rescue file, open for readMapFile (the bytes in memory); false
// with the trap set when readRecoveryFile gives nothing.
bool openRecoveryFile(FailureState& trap, TextFile& file, const std::string& path);

}  // namespace tarvo
