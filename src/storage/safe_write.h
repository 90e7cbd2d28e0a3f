#pragma once
#include <functional>
#include <string>

#include "model/editor_state.h"
#include "storage/file_layer.h"

namespace tarvo {

// Fills an open file; false (with the trap set) at the first write that fails.
using FileWriter = std::function<bool(TextFile&)>;

// Checks, changing nothing, that name can be saved to: an existing file that may be
// written, or a new one in an existing folder that may be written. A file that nobody
// may write counts as read-only even for the superuser. Sets the trap when not.
bool canWriteTarget(FailureState& trap, const std::string& name);

// Replaces the file name by what writer writes, so that name is at every moment either
// the old file or the complete new one: a temporary file in the same folder is written,
// synced, given the old file's permissions and owner, and renamed over it, and the folder
// is synced. A symbolic link is followed, never replaced. Where no rename can be done (a
// folder that may not be written, a file mounted on its own) the file is rewritten in
// place, every step still checked. False with the trap set when anything failed; the
// temporary file is then gone.
bool writeFileSafely(FailureState& trap, const std::string& name, const FileWriter& writer);

// The file a chain of symbolic links ends at (path itself when it is no link).
std::string followLinks(const std::string& path);

}  // namespace tarvo
