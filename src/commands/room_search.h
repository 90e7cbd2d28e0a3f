#pragma once
#include <string>

namespace tarvo {

// A description matches when it holds the search text, both upper-cased (only a to z change);
// blanks in the search text count like any other character.
bool descriptionMatches(const std::string& description, const std::string& searchText);

}  // namespace tarvo
