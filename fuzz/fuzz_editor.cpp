// The whole editor driven by any keys on a small map: no crash, no hang, and after every pass
// of the main loop the room table is consistent. Files it saves stay in a private folder.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "core/startup.h"
#include "editor/editor.h"
#include "editor/exit_screen.h"
#include "model/map_invariants.h"
#include "screen/key.h"
#include "screen/scripted_device.h"

namespace {

const char* const Map =
    "\"Fuzz Inn\",6\r\n"
    "\"Hall\",\"NE\",2,0,0,3,0,0\r\n"
    "\"Stair\",\"SU\",0,1,0,0,4,0\r\n"
    "\"Yard\",\"W\",0,0,1,0,0,0\r\n"
    "\"Loft\",\"D\",0,0,0,0,0,2\r\n"
    "\"\",\"\",0,0,0,0,0,0\r\n"
    "\"Cellar door\",\"N\",5,0,0,0,0,0\r\n";

void enterPrivateFolder() {
  static bool done = false;
  if (done) return;
  char pattern[] = "/tmp/tarvo-fuzz-XXXXXX";
  if (!mkdtemp(pattern) || chdir(pattern) != 0) std::abort();
  done = true;
}

// Each run starts from the map alone; whatever the last run saved goes.
void emptyFolder() {
  DIR* dir = opendir(".");
  if (!dir) std::abort();
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") unlink(name.c_str());
  }
  closedir(dir);
}

void writeMap() {
  FILE* f = std::fopen("FUZZ.MAP", "wb");
  if (!f) std::abort();
  std::fputs(Map, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A typed name with a slash could reach files outside the private folder.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '/') return 0;
  }
  enterPrivateFolder();
  emptyFolder();
  writeMap();

  // 0xE0 and a byte is an extended key with that scan code; any other byte is itself.
  std::vector<tarvo::Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xE0 && i + 1 < size) {
      keys.push_back(tarvo::Key::extended(data[++i]));
    } else {
      keys.push_back(tarvo::Key::ordinary(data[i]));
    }
  }
  tarvo::ScriptedDevice device(keys);
  auto ed = std::make_unique<tarvo::Editor>();
  ed->console.device = &device;
  ed->errorLogName = "FUZZ.LOG";
  try {
    tarvo::runTarvo(*ed, "fuzz");
  } catch (const tarvo::ScriptEnded&) {
  } catch (const tarvo::ProgramEnd&) {
  }
  std::string violation = tarvo::invariantViolation(*ed);
  if (!violation.empty()) {
    std::fprintf(stderr, "%s\n", violation.c_str());
    std::abort();
  }
  return 0;
}
