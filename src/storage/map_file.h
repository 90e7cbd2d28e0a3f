#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/editor.h"
#include "storage/file_layer.h"

namespace tarvo {

// A string item longer than this is a read failure, so a damaged file of any size is
// read in bounded time and memory.
constexpr std::size_t MaxItemLength = 32767;

// The map in the file format: header line, then one line per room 1 to the room count,
// each ending in CR LF.
std::string mapFileText(const Editor& ed);
// The header line and the room lines of mapFileText, one write each; false at the first
// write that fails (the trap then holds its number).
bool writeMapFile(Editor& ed, TextFile& file);

// One item of a map file. A quoted string runs to a quote that blanks and then a comma,
// a line end or the end of the file follow; an unquoted one to the next comma or line
// end, trimmed. A number is an optionally signed 16-bit decimal. False (errorNumber 62)
// at the end of the file or on an item that is too long or not a number.
bool readStringItem(Editor& ed, TextFile& file, std::string& item);
bool readNumberItem(Editor& ed, TextFile& file, std::int16_t& number);

// Reads an open map file into the room table and the editor state, showing the progress
// rows and the read-failure message, and closes it. The map name becomes name.
void readMapFile(Editor& ed, TextFile& file, const std::string& name);

}  // namespace tarvo
