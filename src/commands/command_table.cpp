#include "commands/command_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "commands/add_room.h"
#include "commands/connections.h"
#include "commands/delete_room.h"
#include "commands/edit_texts.h"
#include "commands/goto_room.h"
#include "commands/key_help.h"
#include "commands/map_view.h"
#include "commands/open_map.h"
#include "commands/room_list.h"
#include "commands/save_map.h"
#include "commands/search_descriptions.h"
#include "commands/undo_redo.h"

namespace tarvo {
namespace {

using namespace keys;

// A new map goes straight on to the description of its room 1.
void newMap(Editor& ed) {
  if (MakeNewMap(ed)) EditDescription(ed);
}

constexpr bool NeedsRoom = true, AnyRoom = false;
constexpr bool Changes = true, Reads = false;
constexpr bool Menu = true, Extra = false;

// The twelve of the menu in their order, then the keys added beside them. Keys are unique, so
// a key runs at most one command.
// clang-format off
constexpr Command Commands[] = {
    {{'N', NoKey},        "Make New Map",             AnyRoom,   Changes, Menu,  {2, 2}, newMap},
    {{'Q', Esc},          "Quit to DOS",              AnyRoom,   Reads,   Menu,  {3, 2}, QuitToDos},
    {{'G', NoKey},        "Goto Room Number",         NeedsRoom, Reads,   Menu,  {0, 0}, GotoRoom},
    {{'L', NoKey},        "Search Descriptions",      NeedsRoom, Reads,   Menu,  {1, 0}, SearchDescriptions},
    {{'A', NoKey},        "Add a Room",               AnyRoom,   Changes, Menu,  {2, 0}, AddRoom},
    {{'C', NoKey},        "Add Connection/Path",      NeedsRoom, Changes, Menu,  {0, 1}, AddConnection},
    {{'R', NoKey},        "Remove Connection/Path",   NeedsRoom, Changes, Menu,  {1, 1}, RemoveConnection},
    {{'S', NoKey},        "Save Map",                 AnyRoom,   Reads,   Menu,  {1, 2}, SaveMap},
    {{'O', NoKey},        "Open/Load Map",            AnyRoom,   Reads,   Menu,  {0, 2}, OpenLoadMap},
    {{'D', NoKey},        "Delete a Room",            NeedsRoom, Changes, Menu,  {3, 0}, DeleteRoom},
    {{'E', NoKey},        "Edit Description",         NeedsRoom, Changes, Menu,  {2, 1}, EditDescription},
    {{'T', NoKey},        "Change Title",             AnyRoom,   Changes, Menu,  {3, 1}, ChangeTitle},
    {{'U', NoKey},        "Undo the last change",     AnyRoom,   Changes, Extra, {4, 0}, UndoChange},
    {{ctrl('Y'), NoKey},  "Redo it",                  AnyRoom,   Changes, Extra, {4, 1}, RedoChange},
    {{'M', NoKey},        "Room list and check",      AnyRoom,   Reads,   Extra, {4, 2}, RoomList},
    // The view builds too, but opens on a read-only map: it refuses its own building keys.
    {{'V', NoKey},        "Map view",                 NeedsRoom, Reads,   Extra, {5, 1}, MapView},
    // F1 is the one function key that does something here, as it does in most programs.
    {{'?', F1},           "These keys",               AnyRoom,   Reads,   Extra, {5, 0}, KeyHelp},
};
// clang-format on

constexpr bool isUpperLetter(Key key) {
  return key.isOrdinary() && key.code() >= 'A' && key.code() <= 'Z';
}

constexpr bool keysUnique() {
  constexpr std::size_t Count = std::size(Commands);
  for (std::size_t i = 0; i < Count; ++i) {
    for (std::size_t j = i + 1; j < Count; ++j) {
      for (Key k : Commands[i].keys) {
        for (Key l : Commands[j].keys) {
          if (k == l && k != NoKey) return false;
        }
      }
    }
  }
  return true;
}
static_assert(keysUnique(), "a key runs one command");

// Where a key stands in the table below: ordinary codes first, then the scan codes.
constexpr std::size_t slotOf(Key key) {
  return key.isExtended() ? 256 + key.scanCode() : key.code();
}

// The command each key runs (its place in Commands), -1 for none: the main loop asks for
// every key, and a lookup spares trying each command's keys in turn.
constexpr auto CommandOfKey = [] {
  std::array<std::int8_t, 512> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < std::size(Commands); ++i) {
    for (Key k : Commands[i].keys) {
      if (k == NoKey) continue;
      index[slotOf(k)] = static_cast<std::int8_t>(i);
      if (isUpperLetter(k))
        index[slotOf(Key::ordinary(k.code() - 'A' + 'a'))] = static_cast<std::int8_t>(i);
    }
  }
  return index;
}();

}  // namespace

bool oneOfKeys(std::span<const Key> keys, Key key) {
  if (key == NoKey) return false;
  for (Key k : keys) {
    if (k == key) return true;
    if (isUpperLetter(k) && key == Key::ordinary(k.code() - 'A' + 'a')) return true;
  }
  return false;
}

bool Command::runsOn(Key key) const { return oneOfKeys(keys, key); }

std::span<const Command> commandTable() { return Commands; }

TARVO_KEY_PATH const Command* commandFor(Key key) {
  // Pasted text runs nothing.
  if (key.isPasted()) return nullptr;
  const int i = CommandOfKey[slotOf(key)];
  return i < 0 ? nullptr : &Commands[i];
}

std::string keyName(Key key) {
  struct Named {
    Key key;
    const char* name;
  };
  // Enter and Backspace are control codes, but no one calls them Ctrl+M and Ctrl+H.
  static constexpr Named Names[] = {
      {Esc, "Esc"},     {Enter, "Enter"},     {Backspace, "Backspace"}, {Tab, "Tab"},
      {Up, "Up arrow"}, {Down, "Down arrow"}, {Left, "Left arrow"},     {Right, "Right arrow"},
      {PgUp, "PgUp"},   {PgDn, "PgDn"},       {Home, "Home"},           {End, "End"},
  };
  for (const Named& n : Names) {
    if (n.key == key) return n.name;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (key == alt(letter)) return std::string("Alt+") + letter;
  }
  for (int n = 1; n <= 12; ++n) {
    if (key == fn(n)) return "F" + std::to_string(n);
  }
  if (key.isOrdinary() && key.code() >= 1 && key.code() <= 26) {
    return std::string("Ctrl+") + static_cast<char>('A' + key.code() - 1);
  }
  if (key.isOrdinary()) return std::string(1, static_cast<char>(key.code()));
  return "scan code " + std::to_string(key.scanCode());
}

std::string keyNames(std::span<const Key> keys, const std::string& separator) {
  std::string names;
  for (Key k : keys) {
    if (k == NoKey) continue;
    if (!names.empty()) names += separator;
    names += keyName(k);
  }
  return names;
}

std::string keyNames(const Command& command, const std::string& separator) {
  return keyNames(command.keys, separator);
}

}  // namespace tarvo
