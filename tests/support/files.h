#pragma once
// Files as the tests read and write them: whole, byte for byte, no line-end translation.
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::support {

// The bytes of the file; "" when it cannot be read.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, std::string_view bytes);

// Whether the name stands in its folder, as a link that leads nowhere too.
bool exists(const std::string& path);

// The names in the folder, sorted.
std::vector<std::string> folderNames(const std::string& folder = ".");

// The bytes of tests/fixtures/NAME; throws when there is no such file.
std::string fixtureBytes(const std::string& name);

// The text without the blanks at its end.
std::string rightTrimmed(std::string text);

}  // namespace tarvo::support
