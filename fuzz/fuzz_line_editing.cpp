// Line input from any start cell with any keys: the line stays within 255 characters, map
// text never takes a double quote, and the cursor ends on the screen.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/key.h"
#include "screen/scripted_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  int row = 1 + data[0] % 25;
  int column = 1 + data[1] % 80;
  bool pending = data[2] & 1;
  bool stay = data[2] & 2;
  auto kind = (data[2] & 4) ? tarvo::LineKind::MapText : tarvo::LineKind::Plain;

  // 0xE0 followed by a byte is an extended key with that scan code; any other byte is itself.
  std::vector<tarvo::Key> keys;
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] == 0xE0 && i + 1 < size) {
      keys.push_back(tarvo::Key::extended(data[++i]));
    } else if (data[i] != 13) {
      keys.push_back(tarvo::Key::ordinary(data[i]));
    }
  }
  keys.push_back(tarvo::keys::Enter);

  tarvo::ScriptedDevice device(keys);
  auto con = std::make_unique<tarvo::Console>();
  con->device = &device;
  tarvo::setCursor(*con, row, pending ? 80 : column);
  if (pending) tarvo::writeText(*con, "p");

  std::string line = tarvo::readLine(*con, "", stay, kind);
  if (line.size() > 255) std::abort();
  if (kind == tarvo::LineKind::MapText && line.find('"') != std::string::npos) std::abort();
  if (con->row < 1 || con->row > 25 || con->col < 1 || con->col > 80) std::abort();
  if (con->pendingWrap && con->col != 80) std::abort();
  if (con->scrolls > 5) std::abort();  // four rows of line and the line end
  return 0;
}
