/*
 * Writes a key as readable text, any paste mark first.
 */
#include "screen/key.h"

#include <ostream>

namespace tarvo {

std::ostream& operator<<(std::ostream& out, Key key) {
  if (key.isPasted()) out << "pasted ";
  if (key.isExtended()) return out << "scan code " << int(key.scanCode());
  // Only 33 to 126 are quoted; a space gives "code 32".
  if (key.code() > 32 && key.code() < 127) return out << '\'' << char(key.code()) << '\'';
  return out << "code " << int(key.code());
}

}  // namespace tarvo
