#pragma once
#include <cstdint>
#include <string>

#include "editor/editor.h"
#include "text/number_entry.h"

namespace tarvo {

// "Enter the room number, or 0 to abort:" with the number typed right behind it.
std::int32_t askRoomNumber(Editor& ed, Rounding rounding);

// A one-key answer, kept as the editor's last answer.
std::string ask(Editor& ed, const std::string& choices);
// The same, with the answer letter written at the cursor.
std::string askAndEcho(Editor& ed, const std::string& choices);

// Names the change the command is making, so that undo can say what it undid. Every change to
// the map is named before the pass ends; the first name stands for the whole pass, so Make New
// Map and the description of room 1 that follows it are undone as one.
void nameChange(Editor& ed, const std::string& name);

// A refusal on the message row: wait for any key, then blank both dialogue rows.
void refuse(Editor& ed, const std::string& message);

}  // namespace tarvo
