#pragma once
#include <string>

#include "model/editor_state.h"
#include "storage/file_layer.h"

namespace tarvo {

// Copies the text file source to dest line by line, each line ended by CR LF, as the backup
// of a map: dest is replaced safely under its own name (a link there is replaced, never
// followed), and takes the owner and permission bits of source.
// Returns "" when dest is complete, otherwise the message of the failure that stopped it
// ("Disk full error writing to NAME.BAK in Copyfile.", "Error  57" ...), with the trap set;
// dest is then as it was.
std::string Copyfile(FailureState& trap, const std::string& source, const std::string& dest);
// The same for names already resolved: their paths are used as they are.
std::string Copyfile(FailureState& trap, const ResolvedName& source, const ResolvedName& dest);
// The same from a source already open at its start, so that the caller has seen whether
// there is a source at all.
std::string Copyfile(FailureState& trap, TextFile& source, const std::string& sourceName,
                     const ResolvedName& dest);

}  // namespace tarvo
