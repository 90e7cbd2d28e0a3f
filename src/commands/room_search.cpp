#include "commands/room_search.h"

#include "screen/prompt_rows.h"

namespace tarvo {

bool descriptionMatches(const std::string& description, const std::string& searchText) {
  return upperCase(description).find(upperCase(searchText)) != std::string::npos;
}

}  // namespace tarvo
