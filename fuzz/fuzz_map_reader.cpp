// Feeds arbitrary bytes to the map reader as if they were a map file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/open_map.h"
#include "editor/editor.h"
#include "editor/exit_screen.h"
#include "screen/scripted_device.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"

using namespace tarvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the room count the editor held before, as [O] after a map of
  // that size or the start-up load (0).
  int before = size > 0 ? data[0] % 32 : 0;
  ScriptedDevice dev({'x', 'x', 'x'});
  static Editor ed;  // the table is large; reuse it and reset what matters
  ed.console = Console{};
  ed.console.device = &dev;
  ed.state = EditorState{};
  ed.state.roomCount = static_cast<std::int16_t>(before * 10);
  ed.failure = FailureState{};
  clearRooms(ed.rooms, 1, MaxRooms);

  TextFile file = memoryFile(std::string(reinterpret_cast<const char*>(data), size));
  readMapFile(ed, file, "FUZZ.MAP");
  finishLoad(ed);

  if (ed.state.roomCount < 0 || ed.state.roomCount > MaxRooms) __builtin_trap();
  for (int r = ed.state.roomCount + 1; r <= MaxRooms; ++r) {
    if (!roomFree(ed.rooms, r) || !ed.rooms.exits[r].empty()) __builtin_trap();
  }
  for (int r = 1; r <= ed.state.roomCount; ++r) {
    if (ed.rooms.description[r].size() > MaxItemLength) __builtin_trap();
    if (ed.rooms.exits[r].size() > 6) __builtin_trap();
  }
  // What was read writes back and reads again to the same map.
  std::string text = mapFileText(ed);
  Editor* again = new Editor;
  ScriptedDevice dev2({'x', 'x'});
  again->console.device = &dev2;
  TextFile back = memoryFile(text);
  readMapFile(*again, back, "FUZZ.MAP");
  finishLoad(*again);
  bool same =
      again->state.roomCount == ed.state.roomCount && again->state.mapTitle == ed.state.mapTitle;
  for (int r = 1; same && r <= ed.state.roomCount; ++r) {
    same = again->rooms.description[r] == ed.rooms.description[r] &&
           again->rooms.exits[r] == ed.rooms.exits[r];
    for (Direction d : AllDirections) same = same && again->rooms.link(r, d) == ed.rooms.link(r, d);
  }
  delete again;
  if (!same) __builtin_trap();
  return 0;
}
