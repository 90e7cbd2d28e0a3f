#include <string>

#include "core/editor.h"
#include "core/program_end.h"
#include "screen/scripted_device.h"

int main(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  (void)tail;
  return 0;
}
