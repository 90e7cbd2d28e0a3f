#include "commands/room_search.h"

#include "screen/prompt_rows.h"

namespace tarvo {

namespace {
constexpr std::size_t PromptRowWidth = 75;  // columns 2-76, what clearPromptRow blanks
}

bool descriptionMatches(const std::string& description, const std::string& searchText) {
  return upperCase(description).find(upperCase(searchText)) != std::string::npos;
}

void showMatch(Editor& ed, int room) {
  std::string text = "[Room " + bareNumber(room) + "] " + ed.rooms.description[room];
  showPrompt(ed.console, text.substr(0, PromptRowWidth));
}

}  // namespace tarvo
