#include "storage/fatal_error.h"

#include "core/program_end.h"

namespace tarvo {

void fatalError(Editor&, const std::string&) { throw ProgramEnd{}; }
void reportErrorNumber(Editor&, int) { throw ProgramEnd{}; }

}  // namespace tarvo
