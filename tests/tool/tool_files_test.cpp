// tarvo-map on every map the project ships: the JSON form goes back to the same bytes, and
// Graphviz draws every graph without a complaint.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/editor_state.h"
#include "storage/file_layer.h"
#include "storage/map_file.h"
#include "tool_run.h"

namespace tarvo::testing {
namespace {

const std::string Maps = TARVO_TOOL_DATA "/maps";

std::vector<std::string> filesIn(const std::string& folder, const std::string& ending) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > ending.size() &&
          name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
        files.push_back(folder + "/" + name);
      }
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> everyShippedMap() {
  std::vector<std::string> all = filesIn(TARVO_FIXTURES, "");
  for (const std::string& f : filesIn(Maps, ".map")) all.push_back(f);
  all.push_back(TARVO_EXAMPLES "/CASTLE.MAP");
  all.erase(std::remove_if(all.begin(), all.end(),
                           [](const std::string& f) {
                             std::string base = f.substr(f.rfind('/') + 1);
                             return base == "." || base == "..";
                           }),
            all.end());
  return all;
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The map as the library reads it, the reference the binary's results are held to.
struct ReadMap {
  std::unique_ptr<MapModel> map = std::make_unique<MapModel>();
  MapReadResult result;
};

ReadMap readWithLibrary(const std::string& path) {
  ReadMap read;
  TextFile file = memoryFile(readBytes(path));
  read.result = readMapFile(*read.map, file, path);
  return read;
}

// What the JSON form may not carry: a double quote or a line end in a text, a link outside
// the table.
bool holdsWhatJsonRefuses(const MapModel& map) {
  const char* refused = "\"\r\n";
  if (map.state.mapTitle.find_first_of(refused) != std::string::npos) return true;
  for (int r = 1; r <= map.state.roomCount; ++r) {
    if (map.rooms.description[r].find_first_of(refused) != std::string::npos) return true;
    if (map.rooms.exits[r].find_first_of(refused) != std::string::npos) return true;
    for (int d = 1; d <= 6; ++d) {
      if (map.rooms.links[r][d] < 0 || map.rooms.links[r][d] > MaxRooms) return true;
    }
  }
  return false;
}

TEST(ToolJson, EveryMapThatReadsGoesToJsonAndBackByteForByte) {
  // Maps in the form the editor writes; these must come back as the very same bytes.
  // (control_codes.map and escapes.map hold line ends in descriptions, which from-json
  // refuses.)
  const std::set<std::string> writtenByTarvo = {"TINY.MAP", "MY MOTEL.MAP", "long_desc.map",
                                                "CASTLE.MAP", "DOORS.MAP"};
  std::set<std::string> identical;
  ScratchFolder dir;
  for (const std::string& path : everyShippedMap()) {
    SCOPED_TRACE(path);
    ToolRun json = runTool({{"json", path}});
    ToolRun check = runTool({{"check", "-q", path}});
    if (json.status != 0) {
      // Only a map the reader does not read completely has no JSON form.
      EXPECT_EQ(json.status, 2);
      EXPECT_EQ(check.status, 2);
      EXPECT_EQ(json.out, "");
      EXPECT_EQ(json.err.rfind("tarvo-map: " + path + ":", 0), 0u) << json.err;
      continue;
    }
    writeBytes(dir / "map.json", json.out);
    std::remove((dir / "back.map").c_str());
    ToolRun back = runTool({{"from-json", dir / "map.json", "-o", dir / "back.map"}});
    ReadMap read = readWithLibrary(path);
    ASSERT_EQ(read.result.failedRoom, 0);
    if (holdsWhatJsonRefuses(*read.map)) {
      EXPECT_EQ(back.status, 2);
      EXPECT_FALSE(exists(dir / "back.map"));
      continue;
    }
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err, "");
    // A file the editor did not write (bare LF, lines after the last room) comes back as
    // the editor would save it.
    const std::string bytes = readBytes(dir / "back.map");
    EXPECT_EQ(bytes, mapFileText(*read.map));
    if (bytes == readBytes(path)) identical.insert(baseName(path));
  }
  EXPECT_EQ(identical, writtenByTarvo);
}

TEST(ToolJson, FromJsonToStandardOutputAndFromStandardInput) {
  const std::string castle = readBytes(TARVO_EXAMPLES "/CASTLE.MAP");
  ScratchFolder dir;
  writeBytes(dir / "castle.json", runTool({{"json", TARVO_EXAMPLES "/CASTLE.MAP"}}).out);
  ToolRun toStdout = runTool({{"from-json", dir / "castle.json"}});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ(toStdout.out, castle);
  ToolRun fromStdin = runTool({{"from-json", "-", "-o", "-"}, ".", dir / "castle.json"});
  EXPECT_EQ(fromStdin.status, 0);
  EXPECT_EQ(fromStdin.out, castle);
}

// Once the new map is renamed into place it is written: a folder that will not sync after
// that is a warning on a finished write, not a failure (the file failing calls on purpose).
TEST(ToolJson, AFolderThatWillNotSyncIsAWarningAfterTheWrite) {
  const std::string castle = readBytes(TARVO_EXAMPLES "/CASTLE.MAP");
  ScratchFolder dir;
  writeBytes(dir / "castle.json", runTool({{"json", TARVO_EXAMPLES "/CASTLE.MAP"}}).out);
  writeBytes(dir / "OLD.MAP", readBytes(TARVO_FIXTURES "/TINY.MAP"));
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> environment = {
      std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
      std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") +
          "verify_asan_link_order=0",
      "LD_PRELOAD=" TARVO_FAULT_SHIM, "TARVO_FAULTS=fsyncdir:1:EIO"};
  ToolRun run =
      runTool({{"from-json", dir / "castle.json", "-o", dir / "OLD.MAP"}, ".", "", environment});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "tarvo-map: " + (dir / "OLD.MAP") +
                         ": written, but the disk has not confirmed it (Input/output error)\n");
  EXPECT_EQ(readBytes(dir / "OLD.MAP"), castle);
}

// Refused JSON leaves the target as it was: an old map stays, a new one is not made.
TEST(ToolJson, RefusedJsonWritesNothing) {
  struct Case {
    std::string json;
    std::string err;  // after "tarvo-map: in.json"
  } cases[] = {
      {"{\n  \"title\": \"T\",\n  \"roomCount\": 2,\n  \"rooms\": [}\n",
       ":4:13: syntax error while parsing value - unexpected '}'; expected '[', '{', or a "
       "literal"},
      {"",
       ":1:1: syntax error while parsing value - unexpected end of input; expected '[', '{', "
       "or a literal"},
      {"{\"title\": \"T\", \"roomCount\": 2, \"rooms\": [\n"
       "{\"number\": 2, \"description\": \"A \\\"big\\\" room\"}]}",
       ": room 2: description: has a double quote, which a map file cannot hold"},
      {"{\"title\": \"T\", \"roomCount\": 2, \"rooms\": [{\"number\": 1, \"links\": {\"E\": "
       "40000}}]}",
       ": room 1: East link 40000 is outside -32768..32767"},
      {"{\"title\": \"T\", \"roomCount\": 301, \"rooms\": []}", ": roomCount 301 is above 300"},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    writeBytes(dir / "in.json", c.json);
    for (bool existing : {false, true}) {
      std::remove((dir / "OUT.MAP").c_str());
      if (existing) writeBytes(dir / "OUT.MAP", "\"Old\",0\r\n");
      ToolRun run = runTool({{"from-json", "in.json", "-o", "OUT.MAP"}, dir.path()});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "tarvo-map: in.json" + c.err + "\n");
      EXPECT_EQ(exists(dir / "OUT.MAP"), existing);
      if (existing) {
        EXPECT_EQ(readBytes(dir / "OUT.MAP"), "\"Old\",0\r\n");
      }
    }
  }
}

// A map with links every which way, the kind of tangle a player's map can be.
std::string tangledMap(std::mt19937& random, int count) {
  std::string text = "\"Tangle\"," + std::to_string(count) + "\r\n";
  for (int r = 1; r <= count; ++r) {
    std::string exits, links;
    bool used = random() % 6 != 0;
    for (int d = 0; d < 6; ++d) {
      int link = random() % 3 == 0 ? static_cast<int>(random() % (count + 3)) : 0;
      if (random() % 40 == 0) link = -static_cast<int>(random() % 5);
      if (link != 0) exits += "NSWEUD"[d];
      links += "," + std::to_string(link);
    }
    text +=
        "\"" + (used ? "Room " + std::to_string(r) : "") + "\",\"" + exits + "\"" + links + "\r\n";
  }
  return text;
}

class ToolGraphviz : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!graphvizInstalled()) GTEST_SKIP() << "Graphviz's dot is not installed";
  }
};

void expectSvg(const ToolRun& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");  // dot's warnings would show here
  EXPECT_NE(run.out.find("<svg"), std::string::npos);
  EXPECT_NE(run.out.find("</svg>"), std::string::npos);
}

TEST_F(ToolGraphviz, DotDrawsTheGraphOfEveryMapThatReads) {
  int drawn = 0;
  for (const std::string& path : everyShippedMap()) {
    SCOPED_TRACE(path);
    if (runTool({{"dot", path}}).status != 0) continue;
    expectSvg(runTool({{"svg", path}}));
    ++drawn;
  }
  EXPECT_GE(drawn, 8);
}

TEST_F(ToolGraphviz, DotDrawsTangledMaps) {
  std::mt19937 random(1993);
  ScratchFolder dir;
  for (int i = 0; i < 30; ++i) {
    writeBytes(dir / "tangle.map", tangledMap(random, 2 + i % 25));
    SCOPED_TRACE(readBytes(dir / "tangle.map"));
    expectSvg(runTool({{"svg", dir / "tangle.map"}}));
  }
}

TEST_F(ToolGraphviz, PicturesGoToTheFileGiven) {
  ScratchFolder dir;
  ToolRun svg = runTool({{"svg", "CASTLE.MAP", "-o", dir / "castle.svg"}, TARVO_EXAMPLES});
  EXPECT_EQ(svg.status, 0);
  EXPECT_EQ(svg.out, "");
  EXPECT_NE(readBytes(dir / "castle.svg").find("Gatehouse, under the"), std::string::npos);
  ToolRun png = runTool({{"png", "CASTLE.MAP", "-o", dir / "castle.png"}, TARVO_EXAMPLES});
  EXPECT_EQ(png.status, 0);
  EXPECT_EQ(readBytes(dir / "castle.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(ToolGraphvizMissing, SaysHowToInstallItAndWritesNothing) {
  ScratchFolder dir;
  for (const char* format : {"svg", "png"}) {
    SCOPED_TRACE(format);
    ToolRun run = runTool({{format, TARVO_EXAMPLES "/CASTLE.MAP", "-o", dir / "out"},
                           ".",
                           "",
                           {"PATH=" + dir.path()}});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tarvo-map: Graphviz is not installed; apt-get install graphviz\n");
    EXPECT_FALSE(exists(dir / "out"));
  }
}

}  // namespace
}  // namespace tarvo::testing
