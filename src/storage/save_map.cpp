#include "storage/save_map.h"

namespace tarvo {

bool saveMap(Editor&, SaveVariant) { return false; }
void saveFirstDialog(Editor&) {}
void SaveMap(Editor&) {}
void QuitToDos(Editor&) {}

}  // namespace tarvo
