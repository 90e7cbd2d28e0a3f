#pragma once
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/editor_state.h"
#include "storage/file_layer.h"

namespace tarvo {

// A string item longer than this is a read failure, so a damaged file of any size is
// read in bounded time and memory.
constexpr std::size_t MaxItemLength = 32767;

// Opens a map for reading: only a regular file is a map, so a folder, a pipe or a device
// fails here (PathFileAccessError) as a file that cannot be read does, and never waits.
// Temporaries that a killed run left in the map's folder are removed on the way (found in
// `listing` when it is of that folder).
bool openMapFile(FailureState& trap, TextFile& file, const ResolvedName& found,
                 const FolderListing* listing = nullptr);
bool openMapFile(FailureState& trap, TextFile& file, const std::string& name,
                 const FolderListing* listing = nullptr);

// The map in the file format: header line, then one line per room 1 to the room count,
// each ending in CR LF.
std::string mapFileText(const MapModel& map);
// The lines of mapFileText, CR LF included: the header at 0, rooms 1 to the room count
// after it, and "" for the rooms above the count, so 301 in all.
std::vector<std::string> mapFileLines(const MapModel& map);
// Hands mapFileText(map) to take (a std::string_view at a time) in order, without making it:
// what a checksum of the text needs. The writer makes its lines from the same pieces.
template <typename Take>
void mapFileTextPieces(const MapModel& map, Take&& take);
// The header line and the room lines of mapFileText, one write each; false at the first
// write that fails (the trap then holds its number).
bool writeMapFile(FailureState& trap, const MapModel& map, TextFile& file);

// One item of a map file. A quoted string runs to a quote that blanks and then a comma,
// a line end or the end of the file follow; an unquoted one to the next comma or line
// end, trimmed. A number is an optionally signed 16-bit decimal. False (InputPastEnd)
// at the end of the file or on an item that is too long or not a number.
bool readStringItem(FailureState& trap, TextFile& file, std::string& item);
bool readNumberItem(FailureState& trap, TextFile& file, std::int16_t& number);

// What the reader tells its caller as it goes: the header once it is read, and each room
// before it is read.
struct MapReadProgress {
  std::function<void(const EditorState& state)> headerRead;
  std::function<void(int room)> roomStarted;
};

struct MapReadResult {
  // 0 when every room the header counts was read; otherwise the room the reader stopped at
  // (301 for a count above the table), and the map holds the rooms before it.
  int failedRoom = 0;
  int headerCount = 0;  // the room count the header gave
};

// Reads an open map file into the room table and the editor state, and closes it. The map
// name becomes name, and the map's disk stamp that of the file. The trap starts clear and
// is left holding the first failure of the reading, if any.
MapReadResult readMapFile(MapModel& map, TextFile& file, const std::string& name,
                          const MapReadProgress& progress = {});

// The map that bytes of a map file give, as the writer writes it: two files that differ only
// in line ends or the room lines past the count read as one map.
std::string normalMapText(std::string bytes);
// The same for the map's file named name; nothing when it cannot be opened.
std::optional<std::string> mapTextOfFile(const std::string& name);

// The pieces of the header line and of room r's line, CR LF included.
template <typename Take>
void headerLinePieces(const EditorState& state, Take&& take) {
  take(std::string_view("\""));
  take(std::string_view(state.mapTitle));
  char count[12] = {'"', ','};
  char* end = std::to_chars(count + 2, count + sizeof count - 2, state.roomCount).ptr;
  *end++ = '\r';
  *end++ = '\n';
  take(std::string_view(count, static_cast<std::size_t>(end - count)));
}

template <typename Take>
void roomLinePieces(const RoomTable& rooms, int r, Take&& take) {
  take(std::string_view("\""));
  take(std::string_view(rooms.description[r]));
  take(std::string_view("\",\""));
  take(std::string_view(rooms.exits[r]));
  // The quote, six links of at most ",-32768", and the line end.
  char rest[48] = {'"'};
  char* end = rest + 1;
  for (Direction d : AllDirections) {
    *end++ = ',';
    end = std::to_chars(end, rest + sizeof rest - 2, rooms.link(r, d)).ptr;
  }
  *end++ = '\r';
  *end++ = '\n';
  take(std::string_view(rest, static_cast<std::size_t>(end - rest)));
}

template <typename Take>
void mapFileTextPieces(const MapModel& map, Take&& take) {
  headerLinePieces(map.state, take);
  const int last = std::min<int>(map.state.roomCount, MaxRooms);
  for (int r = 1; r <= last; ++r) roomLinePieces(map.rooms, r, take);
}

}  // namespace tarvo
