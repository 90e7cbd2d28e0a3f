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

// A refusal on the message row: wait for any key, then blank both dialogue rows.
void refuse(Editor& ed, const std::string& message);

}  // namespace tarvo
