#include "commands/save_map.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "commands/command_dialogue.h"
#include "commands/map_keeping.h"
#include "editor/exit_screen.h"
#include "editor/main_screen.h"
#include "model/map_names.h"
#include "screen/prompt_rows.h"
#include "storage/backup_copy.h"
#include "storage/error_log.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "storage/map_lock.h"
#include "storage/posix_file.h"
#include "storage/rescue_file.h"
#include "storage/safe_write.h"
#include "text/text.h"

namespace tarvo {
namespace {

const char* namePrompt(SaveVariant variant) {
  return variant == SaveVariant::SaveOnQuit ? "Enter name of Map, Q to quit, or Enter for "
                                            : "Enter name of Map, Q to abort, or Enter for ";
}

// A save that cannot go on says why on the prompt row, in place of its questions, and on the
// row below the system's cause and that the map was not saved, which "Unable to write
// NAME.BAK" alone does not tell.
void refuseSave(Editor& ed, const std::string& text, int errorNumber) {
  clearPromptRows(ed.console);
  showMessage(ed.console, failureText(errorNumber) + ": the map was not saved.");
  refuse(ed, text, TextPlace::PromptRow);
}

// The name to save under; nothing when Q was typed.
std::optional<std::string> askTargetName(Editor& ed, SaveVariant variant) {
  Console& con = ed.console;
  clearPromptRows(con);
  ed.state.mapName = trim(ed.state.mapName);
  showPrompt(con, namePrompt(variant) + ed.state.mapName);
  goMessageRow(con);
  std::string typed = trim(upperCase(readLine(con, "", true)));
  // Q alone quits; a name that begins with Q is a name.
  if (typed.size() == 1 && typed[0] == 'Q') return std::nullopt;
  return typed.empty() ? ed.state.mapName : typed;
}

// The finish message of the variant. A warning says that the file is in place but the disk
// has not confirmed it: the save has happened all the same.
void showFinished(Editor& ed, SaveVariant variant, const std::string& warning) {
  Console& con = ed.console;
  clearPromptRows(con);
  if (variant == SaveVariant::SaveOnQuit) {
    showPrompt(con, warning.empty() ? "Save Finished." : "Save Finished, but " + warning);
  } else {
    if (!warning.empty()) showPrompt(con, "Saved, but " + warning);
    tell(ed, TextPlace::MessageRow, "Save Finished. Press any Key to Continue.");
  }
}

// Asks the quit question of the message row and sets the quit flag on Y.
void askQuitToDos(Editor& ed) {
  if (askYesNo(ed, TextPlace::MessageRow, "Quit to DOS (Y/n)?", Default::Yes, Echo::Off)) {
    ed.state.quitFlag = true;
  }
}

// A (y/N) question about a file: a name too long for the row loses its start, so that the
// question and the answer stay in sight.
bool confirmAbout(Editor& ed, const std::string& name, const std::string& question) {
  constexpr std::size_t Room = 76;
  std::string shown = name;
  if (shown.size() + question.size() > Room) {
    std::size_t keep = Room > question.size() + 3 ? Room - question.size() - 3 : 0;
    shown = "..." + shown.substr(shown.size() - std::min(keep, shown.size()));
  }
  clearPromptRows(ed.console);
  return askYesNo(ed, TextPlace::PromptRow, shown + question, Default::No);
}

// The save lock keeps two saves of one map apart. When it cannot be had (after the brief wait
// for another save to end), the save goes on unlocked only when the user says so.
bool takeSaveLock(Editor& ed, SaveLock& saving, const std::string& name, const std::string& path) {
  switch (lockForSave(saving, path)) {
    case SaveLockResult::Held: return true;
    case SaveLockResult::Busy:
      return confirmAbout(ed, name, " is being saved by another Tarvo. Save anyway? (y/N) ");
    case SaveLockResult::NoLock:
      return confirmAbout(ed, name, " cannot be locked for the save. Save anyway? (y/N) ");
  }
  return false;
}

// The files a save touches, each looked up on disk once: what is checked before anything
// is written must be what is then written.
struct SaveTarget {
  std::string name;    // what the map is called once saved
  ResolvedName found;  // that name as it is on disk
  WriteTarget file;    // the file the map replaces
  FileStamp onDisk;    // that file as it is now; unknown when there is none
  // It is the file the map was read from or last saved to, not someone else's map.
  bool ownFile = false;
};

SaveTarget findSaveTarget(const Editor& ed, const std::string& name) {
  SaveTarget target{name, resolveName(name), {}, {}, false};
  target.file = findWriteTarget(target.found);
  target.onDisk = stampOfFile(target.file.path);
  if (!ed.state.newMapFlag && target.onDisk.known) {
    FileStamp previous = stampOfFile(findWriteTarget(ed.state.mapName).path);
    target.ownFile =
        name == ed.state.mapName || (previous.known && previous.device == target.onDisk.device &&
                                     previous.inode == target.onDisk.inode);
  }
  return target;
}

// Another file under the target's name is only replaced when the user says so; so is the
// map's own file when someone has written it since it was read.
bool mayReplace(Editor& ed, const SaveTarget& target) {
  if (!target.onDisk.known) return true;
  if (!target.ownFile) return confirmAbout(ed, target.name, " exists. Overwrite? (y/N) ");
  if (ed.diskStamp.known && target.onDisk != ed.diskStamp) {
    return confirmAbout(ed, target.name, " changed on disk since it was read. Overwrite? (y/N) ");
  }
  return true;
}

// The file whose contents the save keeps as the backup: the map's previous file or, for a
// new map, the file it replaces (the user has agreed to that).
std::optional<ResolvedName> backupSource(const Editor& ed, const SaveTarget& target) {
  if (!ed.state.newMapFlag) return resolveName(ed.state.mapName);
  if (target.onDisk.known) return target.found;
  return std::nullopt;
}

// Whether the file at the backup's name is another user's: in a folder where only its owner
// may replace it (a sticky one, as /tmp is) no backup can be kept there.
bool anotherUsersFile(const ResolvedName& backup) {
  struct stat st;
  return ::lstat(backup.path.c_str(), &st) == 0 && st.st_uid != ::geteuid();
}

// The map can still replace its file safely, only without the backup; not unless asked.
bool saveWithoutBackup(Editor& ed, const ResolvedName& backup) {
  Console& con = ed.console;
  clearPromptRows(con);
  showPrompt(con,
             lineAboutFile("", backup.name, " belongs to another user and cannot be replaced."));
  const bool save =
      askYesNo(ed, TextPlace::MessageRow, "Save the map without replacing it? (y/N) ", Default::No);
  clearPromptRows(con);
  return save;
}

// Keeps source as the backup. When that cannot be done the save is refused: the failure
// goes to the error log, the user is told which file could not be written, and nothing on
// disk has changed. A source that is gone leaves nothing to keep. True when the save goes on.
bool keepBackup(Editor& ed, const ResolvedName& source, const ResolvedName& backup) {
  TextFile in;
  std::string failure;
  int errorNumber = 0;
  if (!openFile(ed.failure, in, source, OpenMode::Read)) {
    if (ed.failure.errorNumber == errors::FileNotFound) return true;
    errorNumber = ed.failure.errorNumber;
    failure = openFailureMessage(source.name, OpenMode::Read, errorNumber);
  } else {
    CopyResult copy = Copyfile(in, source.name, backup);
    if (copy.copied) return true;
    if (copy.errorNumber == errors::PermissionDenied && anotherUsersFile(backup)) {
      return saveWithoutBackup(ed, backup);
    }
    failure = copy.failure;
    errorNumber = copy.errorNumber;
  }
  appendToErrorLog(ed.errorLogName, currentDateTime(), failure);
  refuseSave(ed, "Unable to write " + backup.name + ". Press any key.", errorNumber);
  return false;
}

}  // namespace

bool saveMap(Editor& ed, SaveVariant variant) {
  const std::optional<std::string> answer = askTargetName(ed, variant);
  if (!answer) {
    if (variant == SaveVariant::SaveOnQuit) {
      // Quitting without saving lets the changes go.
      dropRecovery(ed);
      showExitScreen(ed);
    }
    return false;
  }
  if (answer->empty()) return false;
  const SaveTarget target = findSaveTarget(ed, withMapExtension(*answer));
  // Another Tarvo edits the map's own file: this one's copy goes elsewhere.
  if (ed.readOnly && (target.ownFile || target.name == ed.state.mapName)) {
    refuseReadOnlySave(ed, target.name);
    return false;
  }

  // Known before any backup is made, so a name that cannot be written leaves no trace.
  if (const WriteCheck check = canWriteTarget(target.file); !check.writable) {
    refuseSave(ed, "Unable to open " + target.name + " for writing. Press any key.",
               check.errorNumber);
    return false;
  }
  if (!mayReplace(ed, target)) return false;
  // Another Tarvo's save of this map waits until this one has renamed its file.
  SaveLock saving;
  if (!takeSaveLock(ed, saving, target.name, target.file.path)) return false;
  const ResolvedName backup = resolveName(backupName(target.found.path));
  if (std::optional<ResolvedName> source = backupSource(ed, target)) {
    if (!keepBackup(ed, *source, backup)) return false;
  }

  // A file someone saved since it was looked at is only replaced when the user says so, and
  // is then kept as the backup.
  WriteTarget file = target.file;
  file.expected = target.onDisk;
  const FileWriter writeMap = [&](FailureState& trap, TextFile& out) {
    return writeMapFile(trap, ed, out);
  };
  SafeWrite written = writeFileSafely(file, writeMap);
  if (written.result == WriteResult::Changed) {
    unlockSave(saving);
    if (!confirmAbout(ed, target.name, " changed on disk since it was read. Overwrite? (y/N) ")) {
      return false;
    }
    if (!takeSaveLock(ed, saving, target.name, target.file.path)) return false;
    if (!keepBackup(ed, target.found, backup)) return false;
    written = writeFileSafely(target.file, writeMap);
  }
  unlockSave(saving);
  if (!written.replaced()) {
    refuseSave(ed, "Unable to write " + target.name + ". Press any key.", written.errorNumber);
    return false;
  }
  // The new file is in place: from here on this is a finished save, whatever the disk says.
  std::string warning;
  if (written.result == WriteResult::ReplacedUnconfirmed) {
    warning = "the disk has not confirmed it (" + errorNumberMessage(written.errorNumber) + ").";
  }
  ed.diskStamp = written.stamp;
  ed.state.changedFlag = false;
  if (variant != SaveVariant::SaveFirst) ed.state.newMapFlag = false;
  const bool renamed = target.name != ed.state.mapName;
  ed.state.mapName = target.name;
  markSaved(ed.history, ed);
  removeRescueFile(ed);
  dropRecovery(ed);
  setRecoveryBase(ed.recovery, ed);
  if (renamed) {
    lockRenamedMap(ed);
  } else {
    followSavedMapFile(ed.lock, ed.state.mapName);
  }
  showFinished(ed, variant, warning);
  drawTitleBar(ed);
  return true;
}

void saveFirstDialog(Editor& ed) {
  clearPromptRows(ed.console);
  if (askYesNo(ed, TextPlace::PromptRow, "Changes have been made. Save current map first? (Y/n) ",
               Default::Yes)) {
    saveMap(ed, SaveVariant::SaveFirst);
  }
}

void SaveMap(Editor& ed) { saveMap(ed, SaveVariant::Save); }

void QuitToDos(Editor& ed) {
  if (!ed.state.changedFlag) {
    if (askYesNo(ed, TextPlace::PromptRow, "Are you sure you want to quit (y/N)? ", Default::No)) {
      ed.state.quitFlag = true;
    }
    return;
  }
  if (askYesNo(ed, TextPlace::PromptRow, "Changes have been made. Save changes? (Y/n)? ",
               Default::Yes)) {
    if (!saveMap(ed, SaveVariant::SaveOnQuit)) return;
    askQuitToDos(ed);
    drawTitleBar(ed);
    return;
  }
  askQuitToDos(ed);
  // The user chose to let the changes go.
  if (ed.state.quitFlag) dropRecovery(ed);
}

}  // namespace tarvo
