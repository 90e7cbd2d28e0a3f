#pragma once
#include <functional>
#include <string>

#include "model/editor_state.h"
#include "storage/file_layer.h"

namespace tarvo {

// Fills an open file; false (with the trap set) at the first write that fails.
using FileWriter = std::function<bool(TextFile&)>;

// The file a name saves to: found ignoring case, then along any symbolic links to the file
// they end at. Found once, so that what is checked is what is written.
struct WriteTarget {
  std::string path;
};
WriteTarget findWriteTarget(const ResolvedName& found);
WriteTarget findWriteTarget(const std::string& name);

// Checks, changing nothing, that the target can be saved to: an existing file that may be
// written, or a new one in an existing folder that may be written. A file that nobody
// may write counts as read-only even for the superuser. Sets the trap when not.
bool canWriteTarget(FailureState& trap, const WriteTarget& target);

// Replaces the target by what writer writes, so that it is at every moment either the old
// file or the complete new one: a temporary file in the same folder is written, synced,
// given the old file's permissions and owner, and renamed over it, and the folder is
// synced. A symbolic link is followed, never replaced. Where no rename can be done (a
// folder that may not be written, a file mounted on its own) the file is rewritten in
// place, every step still checked. False with the trap set when anything failed; the
// temporary file is then gone.
bool writeFileSafely(FailureState& trap, const WriteTarget& target, const FileWriter& writer);
bool writeFileSafely(FailureState& trap, const std::string& name, const FileWriter& writer);

// The file a chain of symbolic links ends at (path itself when it is no link).
std::string followLinks(const std::string& path);

}  // namespace tarvo
