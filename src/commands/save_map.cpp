#include "commands/save_map.h"

#include <sys/stat.h>

#include <optional>

#include "commands/fatal_report.h"
#include "editor/exit_screen.h"
#include "editor/main_screen.h"
#include "model/map_names.h"
#include "screen/prompt_rows.h"
#include "storage/backup_copy.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "storage/safe_write.h"
#include "text/text.h"

namespace tarvo {
namespace {

const char* namePrompt(SaveVariant variant) {
  return variant == SaveVariant::SaveOnQuit ? "Enter name of Map, Q to quit, or Enter for "
                                            : "Enter name of Map, Q to abort, or Enter for ";
}

// Shows text on the prompt row and waits for a key.
void refuse(Editor& ed, const std::string& text) {
  clearPromptRows(ed.console);
  showPrompt(ed.console, text);
  getAnswer(ed.console, "");
}

std::string askTargetName(Editor& ed, SaveVariant variant) {
  Console& con = ed.console;
  clearPromptRows(con);
  ed.state.mapName = trim(ed.state.mapName);
  showPrompt(con, namePrompt(variant) + ed.state.mapName);
  goMessageRow(con);
  std::string answer = trim(upperCase(readLine(con, "", true)));
  return answer.empty() ? ed.state.mapName : answer;
}

void showFinished(Editor& ed, SaveVariant variant) {
  Console& con = ed.console;
  clearPromptRows(con);
  if (variant == SaveVariant::SaveOnQuit) {
    showPrompt(con, "Save Finished.");
  } else {
    showMessage(con, "Save Finished. Press any Key to Continue.");
    getAnswer(con, "");
  }
}

// Asks the quit question of the message row and sets the quit flag on Y.
void askQuitToDos(Editor& ed) {
  showMessage(ed.console, "Quit to DOS (Y/n)?");
  ed.state.answer = getAnswer(ed.console, "YN");
  if (ed.state.answer == "Y") ed.state.quitFlag = true;
}

// Asks a one-key question and writes the answer letter after it.
std::string askAndEcho(Editor& ed, const std::string& question, const std::string& choices) {
  showPrompt(ed.console, question);
  ed.state.answer = getAnswer(ed.console, choices);
  writeText(ed.console, ed.state.answer);
  return ed.state.answer;
}

// The files a save touches, each looked up on disk once: what is checked before anything
// is written must be what is then written.
struct SaveTarget {
  std::string name;  // what the map is called once saved
  WriteTarget file;  // the file the map replaces
  // The old map's file and its backup; none for a new map, which has no old file yet.
  std::optional<ResolvedName> previous, backup;
};

SaveTarget findSaveTarget(const Editor& ed, const std::string& name) {
  SaveTarget target{name, findWriteTarget(name), std::nullopt, std::nullopt};
  if (!ed.state.newMapFlag) {
    target.previous = resolveName(ed.state.mapName);
    target.backup = resolveName(backupName(name));
  }
  return target;
}

// A backup that is not there yet is a new file in its folder: a folder that takes no new
// file is the user's to fix, like a target there. One that exists is Copyfile's to replace.
bool canMakeBackup(Editor& ed, const ResolvedName& backup) {
  struct stat st;
  return ::stat(backup.path.c_str(), &st) == 0 ||
         canWriteTarget(ed.failure, findWriteTarget(backup));
}

}  // namespace

bool saveMap(Editor& ed, SaveVariant variant) {
  std::string answer = askTargetName(ed, variant);
  if (answer == "Q") {
    if (variant == SaveVariant::SaveOnQuit) showExitScreen(ed);
    return false;
  }
  if (answer.empty()) return false;
  const SaveTarget target = findSaveTarget(ed, withMapExtension(answer));

  // Known before any backup is made, so a name that cannot be written leaves no trace.
  ed.failure.errorFlag = false;
  if (!canWriteTarget(ed.failure, target.file) ||
      (target.backup && !canMakeBackup(ed, *target.backup))) {
    refuse(ed, "Unable to open " + target.name + " for writing. Press any key.");
    return false;
  }
  if (target.backup) {
    std::string failure = Copyfile(ed.failure, *target.previous, *target.backup);
    if (!failure.empty()) fatalError(ed, failure);
  }

  ed.failure.errorFlag = false;
  if (!writeFileSafely(ed.failure, target.file,
                       [&](TextFile& file) { return writeMapFile(ed, file); })) {
    refuse(ed, "Unable to write " + target.name + ". Press any key.");
    return false;
  }

  ed.state.changedFlag = false;
  if (variant != SaveVariant::SaveFirst) ed.state.newMapFlag = false;
  ed.state.mapName = target.name;
  showFinished(ed, variant);
  drawTitleBar(ed);
  return true;
}

void saveFirstDialog(Editor& ed) {
  clearPromptRows(ed.console);
  if (askAndEcho(ed, "Changes have been made. Save current map first? (Y/n) ", "YN") == "Y") {
    saveMap(ed, SaveVariant::SaveFirst);
  }
}

void SaveMap(Editor& ed) { saveMap(ed, SaveVariant::Save); }

void QuitToDos(Editor& ed) {
  if (!ed.state.changedFlag) {
    if (askAndEcho(ed, "Are you sure you want to quit (y/N)? ", "NY") == "Y") {
      ed.state.quitFlag = true;
    }
    return;
  }
  if (askAndEcho(ed, "Changes have been made. Save changes? (Y/n)? ", "YN") == "Y") {
    if (!saveMap(ed, SaveVariant::SaveOnQuit)) return;
    askQuitToDos(ed);
    drawTitleBar(ed);
    return;
  }
  askQuitToDos(ed);
}

}  // namespace tarvo
