#include "storage/copy_file.h"

#include <sys/stat.h>

#include "storage/fatal_error.h"
#include "storage/file_layer.h"

namespace tarvo {
namespace {

void writeOrEnd(Editor& ed, TextFile& file, const std::string& bytes, const std::string& dest) {
  ed.failure.errorFlag = false;
  if (writeFile(ed, file, bytes)) return;
  if (ed.failure.errorNumber == 61) {
    fatalError(ed, "Disk full error writing to " + dest + " in Copyfile.");
  }
  reportErrorNumber(ed, ed.failure.errorNumber);
}

// Copying a file onto itself would empty it before it is read.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return ::stat(resolvePath(a).c_str(), &x) == 0 && ::stat(resolvePath(b).c_str(), &y) == 0 &&
         x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void closeOrEnd(Editor& ed, TextFile& file) {
  ed.failure.errorFlag = false;
  if (!closeFile(ed, file)) reportErrorNumber(ed, ed.failure.errorNumber);
}

}  // namespace

// The rule looks at the file's own name only: a dot in a folder such as ../MAPS must not send
// the backup of ../MAPS/TOWN.MAP to .BAK in the working folder.
std::string backupName(const std::string& name) {
  std::size_t start = name.rfind('/');
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t dot = name.find('.', start);
  if (dot == std::string::npos) return name + ".BAK";
  return name.substr(0, dot + 1) + "BAK";
}

void Copyfile(Editor& ed, const std::string& source, const std::string& dest) {
  if (sameFile(source, dest)) return;
  TextFile in = openForReading(ed, source);
  TextFile out = openForWriting(ed, dest);
  std::string line;
  auto readFailed = [&] { fatalError(ed, "Unable to read line from " + source + " in Copyfile."); };
  for (;;) {
    ed.failure.errorFlag = false;
    bool atEnd = fileAtEnd(ed, in);
    if (ed.failure.errorFlag) readFailed();
    if (atEnd) break;
    if (!readFileLine(ed, in, line)) readFailed();
    // A line longer than one piece arrives in pieces; only its last one gets the line end.
    bool piece = !in.lineEnded && !fileAtEnd(ed, in);
    if (ed.failure.errorFlag) readFailed();
    writeOrEnd(ed, out, piece ? line : line + "\r\n", dest);
  }
  // The backup may be all that is left of the old map once the new one replaces it.
  ed.failure.errorFlag = false;
  if (!syncFile(ed, out)) reportErrorNumber(ed, ed.failure.errorNumber);
  closeOrEnd(ed, in);
  closeOrEnd(ed, out);
}

}  // namespace tarvo
