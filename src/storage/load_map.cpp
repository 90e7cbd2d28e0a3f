#include "storage/load_map.h"

namespace tarvo {

void loadMap(Editor&, const std::string&, bool) {}
void OpenLoadMap(Editor&) {}

}  // namespace tarvo
