#pragma once
#include <string>

#include "model/editor_state.h"
#include "storage/file_layer.h"

namespace tarvo {

// Copies the text file source to dest line by line, each line ended by CR LF, and syncs
// it: the backup may be all that is left of the old map once the new one replaces it.
// Returns "" when dest is complete, otherwise the message of the failure that stopped it
// ("Disk full error writing to NAME.BAK in Copyfile.", "Error  57" ...), with the trap set.
std::string Copyfile(FailureState& trap, const std::string& source, const std::string& dest);
// The same for names already resolved: their paths are used as they are.
std::string Copyfile(FailureState& trap, const ResolvedName& source, const ResolvedName& dest);

}  // namespace tarvo
