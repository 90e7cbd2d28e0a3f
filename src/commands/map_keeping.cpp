#include "commands/map_keeping.h"

#include <unistd.h>

#include "commands/command_dialogue.h"
#include "model/edit_history.h"
#include "model/map_names.h"
#include "screen/prompt_rows.h"
#include "storage/error_log.h"
#include "text/text.h"

namespace tarvo {
namespace {

std::string hourAndMinute(std::time_t when) { return dateTimeOf(when).time.substr(0, 5); }

// "(process 4711, since 09:30)"; on a machine that shares the folder only its name is
// known, not which of its processes still runs.
std::string holderText(const LockHolder& holder) {
  std::string who;
  if (holder.otherHost) {
    who = "on host " + holder.host;
  } else if (holder.pid > 0) {
    who = "process " + std::to_string(holder.pid);
  }
  if (holder.since > 0) who += (who.empty() ? "since " : ", since ") + hourAndMinute(holder.since);
  return who.empty() ? "" : " (" + who + ")";
}

// What every refusal of a map another Tarvo holds says, and then what can be done.
std::string readOnlyRefusal(const std::string& name, const std::string& advice) {
  return name + " is open read-only. " + advice + "Press any key.";
}

}  // namespace

TARVO_KEY_PATH void keepRecovery(Editor& ed, std::uint64_t revisionBefore) {
  if (ed.history.revision == revisionBefore) return;
  ed.keptRevision = ed.history.revision;
  if (ed.fileKeeping->keepRecoveryFile(ed.recovery, ed, changesOverFile(ed.history)).result !=
      RecoveryWrite::Failed) {
    ed.recoveryWarned = false;
    return;
  }
  // Tried again after the next change; said only once until it works again.
  if (ed.recoveryWarned) return;
  ed.recoveryWarned = true;
  Console& con = ed.console;
  clearPromptRows(con);
  refuse(ed,
         "Unable to keep the rescue file " + leafOf(rescueName(ed.state.mapName, 0)) +
             ". Press any key.",
         TextPlace::PromptRow);
}

void keepChangeSoFar(Editor& ed) {
  if (ed.changeName.empty() && ed.history.revision == ed.keptRevision) return;
  ed.keptRevision = ed.history.revision;
  ed.fileKeeping->keepRecoveryFile(ed.recovery, ed, changesOverFileSoFar(ed.history, ed));
}

void dropRecovery(Editor& ed) {
  removeRecoveryFile(ed.recovery);
  ed.recoveryWarned = false;
}

bool refuseReadOnly(Editor& ed) {
  if (!ed.readOnly) return false;
  clearPromptRows(ed.console);
  refuse(ed, readOnlyRefusal(ed.state.mapName, ""));
  return true;
}

void refuseReadOnlySave(Editor& ed, const std::string& name) {
  clearPromptRows(ed.console);
  refuse(ed, readOnlyRefusal(name, "Save it under another name. "), TextPlace::PromptRow);
}

MapOpening openingOf(Editor& ed, MapLock& lock, const std::string& mapName) {
  Console& con = ed.console;
  // Left alone: the lock and the recovery file go to the state folder instead.
  for (const std::string& path : namesBesideNotFiles(mapName)) {
    clearPromptRows(con);
    refuse(ed,
           lineAboutFile("", leafOf(path), " is not a regular file: left alone. Press any key."),
           TextPlace::PromptRow);
  }
  LockAttempt attempt = ed.fileKeeping->acquireMapLock(lock, mapName);
  if (attempt.result != LockResult::HeldElsewhere) return MapOpening::Free;
  const LockHolder& holder = attempt.holder;
  if (!holder.otherHost && holder.pid == ::getpid()) return MapOpening::Ours;
  clearPromptRows(con);
  showPrompt(con, mapName + " is open in another Tarvo" + holderText(holder) + ".");
  const bool readOnly =
      askYesNo(ed, TextPlace::MessageRow, "Open it read-only? (Y/n) ", Default::Yes);
  clearPromptRows(con);
  return readOnly ? MapOpening::ReadOnly : MapOpening::Anyway;
}

void lockRenamedMap(Editor& ed) {
  MapLock next;
  LockAttempt attempt = ed.fileKeeping->acquireMapLock(next, ed.state.mapName);
  if (attempt.result == LockResult::HeldElsewhere) {
    if (attempt.holder.otherHost || attempt.holder.pid != ::getpid()) return;
    // This Tarvo's own lock: the name is the one it holds already.
    ed.readOnly = false;
    return;
  }
  releaseMapLock(ed.lock);
  ed.lock = std::move(next);
  ed.readOnly = false;
}

}  // namespace tarvo
