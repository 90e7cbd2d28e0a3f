#pragma once
#include <string>

#include "model/editor_state.h"

namespace tarvo::tool {

// All of bytes to standard output; false with the reason when a write fails.
bool writeStandardOutput(const std::string& bytes, std::string& error);

// bytes to the file name, or to standard output for "-". A file is replaced the way the
// editor saves a map: it is at every moment either the old file or the complete new one.
// error is also set when the file was written but the disk did not confirm it: a warning.
bool writeOutput(const std::string& name, const std::string& bytes, std::string& error);

// False with the reason when the file name is there but is no regular file: a pipe that
// nobody reads would hold the program for ever, and a device is no place for a map. A
// symbolic link counts as the file it leads to, which is what gets written.
bool regularOutput(const std::string& name, std::string& error);

// The warning for a file that was replaced but whose folder would not sync.
std::string unconfirmedWrite(const std::string& name, const FailureState& trap);

// All of the file name ("-": standard input), at most maxBytes of it; false with the
// reason (without the name) when it cannot be read.
bool readWholeFile(const std::string& name, std::size_t maxBytes, std::string& bytes,
                   std::string& error);

}  // namespace tarvo::tool
