#pragma once
#include <cstddef>
#include <string>

#include "core/editor.h"

namespace tarvo {

// The one layer through which the program touches files. Every operation is trapped:
// it clears nothing itself; on failure it sets ed.failure.errorFlag and errorNumber
// (from errno: ENOENT 53, ENOSPC/EDQUOT 61, EMFILE/ENFILE 67, EACCES/EPERM/EROFS 70,
// EISDIR 75, ENOTDIR 76, EIO 57, ...) and returns false.

// Finds an existing file the way the maps' home system did, ignoring ASCII case one path
// component at a time; a component that matches nothing is kept as given.
std::string resolvePath(const std::string& name);
int errorNumberFor(int errnoValue);

enum class OpenMode { Read, Write, Append };

struct TextFile {
  int fd = -1;
  std::string path;  // the resolved path
  std::string buffer;
  std::size_t bufferPos = 0;
  bool atEnd = false;
};

bool openFile(Editor& ed, TextFile& file, const std::string& name, OpenMode mode);
// Reads up to the next line end (CR LF, a bare LF or CR); false with errorNumber 62 at the end.
bool readFileLine(Editor& ed, TextFile& file, std::string& line);
// True at the end of the file or at a byte 0x1A.
bool fileAtEnd(Editor& ed, TextFile& file);
bool writeFile(Editor& ed, TextFile& file, const std::string& bytes);
bool syncFile(Editor& ed, TextFile& file);
bool closeFile(Editor& ed, TextFile& file);

}  // namespace tarvo
