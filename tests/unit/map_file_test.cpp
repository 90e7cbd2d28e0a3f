#include "storage/map_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "commands/open_map.h"
#include "screen/prompt_rows.h"
#include "temp_folder.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::dialogueRow;
using testing::readBytes;
using testing::rightTrimmed;
using testing::TestEditor;

const std::string ControlCodes = [] {
  std::string s;
  for (int c = 1; c < 32; ++c)
    if (c != 0x1A) s += static_cast<char>(c);
  return s + '\x7f';
}();

struct ReaderCase {
  std::string fixture;
  int countBefore;  // what the map held before, as at start-up (0) or for [O]
  std::string title;
  int count;
  std::map<int, std::string> descriptions;
  std::map<std::pair<int, char>, int> links;  // (room, direction letter) -> link
  std::string promptRow;                      // row 23 once reading is over
  std::string messageRow;                     // row 24 once reading is over
};

const std::string PressAny = "Press any key to continue:";

const ReaderCase ReaderCases[] = {
    {"TINY.MAP",
     0,
     "Tiny Inn",
     2,
     {{1, "Front desk, lobby"}, {2, "Hallway"}},
     {{{1, 'N'}, 2}, {{2, 'S'}, 1}},
     "Reading in TINY.MAP, \"Tiny Inn\",  2 Rooms.",
     "  Room  2"},
    {"empty.map", 0, "Old", 0, {}, {}, "Reading in empty.map, \"Old\",  0 Rooms.", ""},
    {"empty.map",
     30,
     "Old",
     0,
     {{1, ""}},
     {},
     "Error reading Line 1 from data file. Setting Maximum # of Rooms to 0 from  30.",
     PressAny},
    {"short.map",
     0,
     "Short",
     3,
     {{1, "One"}, {3, "Three"}, {4, ""}},
     {{{1, 'E'}, 2}},
     "Error reading Line 4 from data file. Setting Maximum # of Rooms to 3 from  5.",
     PressAny},
    {"extra_lines.map",
     0,
     "Extra",
     2,
     {{2, "Two"}, {3, ""}},
     {},
     "Reading in extra_lines.map, \"Extra\",  2 Rooms.",
     "  Room  2"},
    {"count301.map",
     0,
     "Big",
     300,
     {{1, "Room 1"}, {300, "Room 300"}},
     {},
     "Error reading Line 301 from data file. Setting Maximum # of Rooms to 300 from  301.",
     PressAny},
    {"count_minus1.map",
     30,
     "Negative",
     0,
     {{1, ""}},
     {},
     "Reading in count_minus1.map, \"Negative\", -1 Rooms.",
     ""},
    {"bad_links.map",
     0,
     "Far",
     1,
     {{1, "Gate"}, {2, ""}},
     {{{1, 'N'}, 301}, {{1, 'S'}, -5}, {{2, 'N'}, 0}},
     "Error reading Line 2 from data file. Setting Maximum # of Rooms to 1 from  2.",
     PressAny},
    {"missing_quote.map",
     0,
     "Open",
     1,
     {{1, "First"}, {2, ""}},
     {},
     "Error reading Line 2 from data file. Setting Maximum # of Rooms to 1 from  2.",
     PressAny},
    {"quote_inside.map",
     0,
     "The \"Red\" Inn",
     1,
     {{1, "Say \"hi\" twice"}},
     {},
     "Error reading Line 2 from data file. Setting Maximum # of Rooms to 1 from  2.",
     PressAny},
    {"ctrl_z.map",
     0,
     "Stop",
     1,
     {{1, "One"}, {2, ""}, {3, ""}},
     {},
     "Error reading Line 2 from data file. Setting Maximum # of Rooms to 1 from  3.",
     PressAny},
    {"lf_only.map",
     0,
     "Unix",
     2,
     {{1, "Front"}, {2, "Back"}},
     {{{1, 'N'}, 2}, {{2, 'S'}, 1}},
     "Reading in lf_only.map, \"Unix\",  2 Rooms.",
     "  Room  2"},
    {"long_desc.map",
     0,
     "Long",
     1,
     {{1, std::string(9999, 'x') + "!"}},
     {},
     "Reading in long_desc.map, \"Long\",  1 Rooms.",
     "  Room  1"},
    {"control_codes.map",
     0,
     "Codes",
     1,
     {{1, ControlCodes}},
     {},
     "Reading in control_codes.map, \"Codes\",  1 Rooms.",
     "  Room  1"},
    {"MY MOTEL.MAP",
     0,
     "Blank Name",
     1,
     {{1, "Only room"}},
     {},
     "Reading in MY MOTEL.MAP, \"Blank Name\",  1 Rooms.",
     "  Room  1"},
};

class MapReader : public testing::TempFolder {
 protected:
  MapReader() : TempFolder(WithFixtures) {}
};

TEST_F(MapReader, ReadsEveryFixture) {
  for (const ReaderCase& c : ReaderCases) {
    SCOPED_TRACE(c.fixture + " after a map of " + std::to_string(c.countBefore));
    bool fails = c.messageRow == PressAny;
    TestEditor t(fails ? std::vector<Key>{'x'} : std::vector<Key>{});
    Editor& ed = t.ed;
    ed.state.mapTitle = "Old";
    ed.state.roomCount = static_cast<std::int16_t>(c.countBefore);
    for (int r = 1; r <= MaxRooms; ++r) ed.rooms.description[r] = "stale";

    TextFile file;
    ASSERT_TRUE(openFile(ed.failure, file, c.fixture, OpenMode::Read));
    readMapShowingProgress(ed, file, c.fixture);
    EXPECT_EQ(file.fd.get(), -1);
    // A text too long for the row is cut at the frame.
    EXPECT_EQ(dialogueRow(ed.console, 23), rightTrimmed(c.promptRow.substr(0, 78)));
    EXPECT_EQ(charAt(ed.console, 23, 80), 32);
    EXPECT_EQ(dialogueRow(ed.console, 24), c.messageRow);
    EXPECT_EQ(t.device.keys.size(), 0u);
    if (!fails && c.count > 0) {
      // Progress stands from column 4 in the prompt colour.
      EXPECT_EQ(cellAt(ed.console, 24, 4).ch, 'R');
      EXPECT_EQ(cellAt(ed.console, 24, 4).fg, PromptColour);
    }

    finishLoad(ed);
    EXPECT_EQ(ed.state.mapName, c.fixture);
    EXPECT_EQ(ed.state.mapTitle, c.title);
    EXPECT_EQ(ed.state.roomCount, c.count);
    EXPECT_EQ(ed.state.currentRoom, 1);
    for (const auto& [room, text] : c.descriptions) {
      EXPECT_EQ(ed.rooms.description[room], text) << "room " << room;
    }
    for (const auto& [at, link] : c.links) {
      EXPECT_EQ(ed.rooms.links[at.first][directionOf(at.second)], link)
          << at.first << "/" << at.second;
    }
    for (int r = c.count + 1; r <= MaxRooms; ++r) {
      ASSERT_TRUE(roomFree(ed.rooms, r)) << "room " << r;
      ASSERT_TRUE(ed.rooms.exits[r].empty());
    }
    EXPECT_EQ(rightTrimmed(t.row(23, 2, 76)), "");
  }
}

TEST_F(MapReader, ExitsAreRebuiltFromTheLinks) {
  TestEditor t({'x'});
  Editor& ed = t.ed;
  TextFile file;
  ASSERT_TRUE(openFile(ed.failure, file, "bad_links.map", OpenMode::Read));
  readMapShowingProgress(ed, file, "bad_links.map");
  finishLoad(ed);
  // Out-of-range links stay as read: they still count as links.
  EXPECT_EQ(ed.rooms.exits[1], "NS");
  EXPECT_FALSE(isRoomNumber(ed.rooms.links[1][Direction::North]));
}

TEST_F(MapReader, LoadsByNameIgnoringCase) {
  TestEditor t;
  Editor& ed = t.ed;
  loadMap(ed, "tiny.map", false);
  EXPECT_EQ(ed.state.mapName, "tiny.map");
  EXPECT_EQ(ed.state.mapTitle, "Tiny Inn");
  EXPECT_EQ(ed.state.roomCount, 2);
}

TEST(MapWriter, WritesTheTinyInnByteForByte) {
  TestEditor t;
  Editor& ed = t.ed;
  ed.state.mapTitle = "Tiny Inn";
  ed.state.roomCount = 2;
  t.room(1, "Front desk, lobby", {{'N', 2}});
  t.room(2, "Hallway", {{'S', 1}});
  TextFile out = memoryFile("");
  ASSERT_TRUE(writeMapFile(ed.failure, ed, out));
  std::string tiny = testing::fixtureBytes("TINY.MAP");
  ASSERT_EQ(tiny.size(), 78u);
  EXPECT_EQ(out.buffer, tiny);
  EXPECT_EQ(mapFileText(ed), tiny);
}

TEST(MapWriter, EmptyRoomsAndOddExitOrderAreWrittenAsHeld) {
  TestEditor t;
  Editor& ed = t.ed;
  ed.state.mapTitle = "";
  ed.state.roomCount = 3;
  t.room(1, "A", {{'E', -2}, {'N', 3}});
  EXPECT_EQ(mapFileText(ed),
            "\"\",3\r\n\"A\",\"EN\",3,0,0,-2,0,0\r\n\"\",\"\",0,0,0,0,0,0\r\n"
            "\"\",\"\",0,0,0,0,0,0\r\n");
}

TEST(MapWriter, StopsAtTheFirstFailedWrite) {
  Editor ed;
  ed.state.roomCount = 5;
  FileFaults faults{3};
  InjectedFaults injected(faults);
  TextFile out = memoryFile("");
  EXPECT_FALSE(writeMapFile(ed.failure, ed, out));
  EXPECT_TRUE(ed.failure.errorFlag);
  EXPECT_EQ(ed.failure.errorNumber, 61);
  EXPECT_EQ(out.buffer, "\"\",5\r\n\"\",\"\",0,0,0,0,0,0\r\n");
}

TEST_F(MapReader, DamagedValuesAreWrittenBackUnchanged) {
  struct Case {
    std::string fixture, expected;
  } cases[] = {
      {"control_codes.map", readBytes("control_codes.map")},
      {"bad_links.map", "\"Far\",1\r\n\"Gate\",\"NS\",301,-5,0,0,0,0\r\n"},
      {"quote_inside.map", "\"The \"Red\" Inn\",1\r\n\"Say \"hi\" twice\",\"\",0,0,0,0,0,0\r\n"},
  };
  for (const Case& c : cases) {
    TestEditor t({'x'});
    Editor& ed = t.ed;
    loadMap(ed, c.fixture, false);
    EXPECT_EQ(mapFileText(ed), c.expected) << c.fixture;
  }
}

TEST_F(MapReader, RoundTripKeepsTheMap) {
  TestEditor t;
  Editor& ed = t.ed;
  ed.state.mapTitle = "Castle, \"the\" keep";
  ed.state.roomCount = 300;
  for (int r = 1; r <= MaxRooms; ++r) {
    ed.rooms.description[r] = r % 7 ? "Room, " + std::to_string(r) + " \"x\"  y" : "";
    for (Direction d : AllDirections)
      ed.rooms.links[r][d] = static_cast<std::int16_t>((r * indexOf(d)) % 301);
    // Exits in the order the links were made, here backwards.
    for (auto d = std::rbegin(AllDirections); d != std::rend(AllDirections); ++d)
      if (ed.rooms.links[r][*d]) ed.rooms.exits[r] += letterOf(*d);
  }
  TextFile out;
  ASSERT_TRUE(openFile(ed.failure, out, "ROUND.MAP", OpenMode::Write));
  ASSERT_TRUE(writeMapFile(ed.failure, ed, out));
  ASSERT_TRUE(closeFile(ed.failure, out));

  TestEditor reader;
  Editor& back = reader.ed;
  loadMap(back, "ROUND.MAP", false);
  EXPECT_EQ(back.state.mapTitle, ed.state.mapTitle);
  EXPECT_EQ(back.state.roomCount, 300);
  for (int r = 1; r <= MaxRooms; ++r) {
    ASSERT_EQ(back.rooms.description[r], ed.rooms.description[r]) << r;
    ASSERT_EQ(back.rooms.links[r], ed.rooms.links[r]);
    rebuildExits(ed.rooms, r);
    ASSERT_EQ(back.rooms.exits[r], ed.rooms.exits[r]);
  }
  EXPECT_EQ(t.device.seen.size() + reader.device.seen.size(), 0u);
}

// Items one at a time, from memory.
TEST(MapItems, StringItems) {
  struct Case {
    std::string bytes;
    std::vector<std::string> items;  // read until the first failure
  } cases[] = {
      {"\"a, b\",\"c\"\r\n", {"a, b", "c"}},
      {"   \"lead\"  ,x", {"lead", "x"}},
      {"\"a\"b\",c", {"a\"b", "c"}},
      {"\"a\" \"b\" ,c", {"a\" \"b", "c"}},
      {"\"a\"\"\",c", {"a\"\"", "c"}},
      {"\"two\r\nlines\",z", {"two\r\nlines", "z"}},
      {"  bare words  ,next\rlast\n", {"bare words", "next", "last"}},
      {",,", {"", ""}},
      {"\"open", {}},
      {"\"end\"", {"end"}},
      {"\"end\"   ", {"end"}},
      {"\"a\x1A\",b", {}},
      {"x\x1Ay", {"x"}},
  };
  for (const Case& c : cases) {
    Editor ed;
    TextFile f = memoryFile(c.bytes);
    std::vector<std::string> got;
    std::string item;
    while (got.size() < 10 && readStringItem(ed.failure, f, item)) got.push_back(item);
    EXPECT_EQ(got, c.items) << c.bytes;
    EXPECT_EQ(ed.failure.errorNumber, 62);
  }
}

TEST(MapItems, NumberItems) {
  struct Case {
    std::string bytes;
    bool ok;
    int value;
  } cases[] = {
      {"0", true, 0},         {"  -5 ,", true, -5},     {"+7\r\n", true, 7},
      {"32767", true, 32767}, {"-32768", true, -32768}, {"32768", false, 0},
      {"70000", false, 0},    {"-32769", false, 0},     {"", false, 0},
      {"\"3\"", false, 0},    {"2.0", false, 0},        {"1 2", false, 0},
      {"-", false, 0},        {"0009", true, 9},        {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    Editor ed;
    TextFile f = memoryFile(c.bytes);
    std::int16_t n = 123;
    EXPECT_EQ(readNumberItem(ed.failure, f, n), c.ok) << c.bytes;
    EXPECT_EQ(n, c.ok ? c.value : 123) << c.bytes;
  }
}

TEST(MapItems, ItemLengthIsBounded) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {"\"" + std::string(MaxItemLength, 'a') + "\",", true},
      {"\"" + std::string(MaxItemLength + 1, 'a') + "\",", false},
      {std::string(MaxItemLength + 1, 'a') + ",", false},
      {std::string(MaxItemLength + 10, ' ') + "\"a\"", false},
      {"\"" + std::string(MaxItemLength - 1, 'a') + "\"" + std::string(10, ' ') + "x\"", false},
  };
  for (const Case& c : cases) {
    Editor ed;
    TextFile f = memoryFile(c.bytes);
    std::string item;
    EXPECT_EQ(readStringItem(ed.failure, f, item), c.ok) << c.bytes.size();
  }
}

// A file is read through a buffer that is refilled wherever it runs out: inside a text, a
// number, a quote followed by blanks, between CR and LF. Each reads as the same bytes from
// memory do, to the line each room starts on.
TEST_F(MapReader, ARefillAnywhereReadsAsFromMemory) {
  std::string rooms;
  for (int r = 1; r <= 300; ++r) {
    std::string text = std::string(200 + r % 7, static_cast<char>('a' + r % 26));
    if (r % 5 == 0) text += "\r\nsecond line";
    if (r % 3 == 0) text += "\" within";
    rooms += "\"" + text + "\",\"" + (r % 2 ? "N" : "") + "\"," + std::to_string(r % 300 + 1) +
             ",0," + std::to_string(r * 97 % 301) + ",0,0," + std::to_string(r) +
             (r % 4 == 0 ? "\n" : "\r\n");
  }
  ASSERT_GT(rooms.size(), FileBufferSize);
  struct Read {
    std::string text;
    std::vector<long> roomLines;
  };
  auto readOf = [](TextFile& file) {
    auto map = std::make_unique<MapModel>();
    Read read;
    MapReadProgress progress;
    progress.roomStarted = [&](int) { read.roomLines.push_back(file.linesEnded); };
    readMapFile(*map, file, "X.MAP", progress);
    read.text = mapFileText(*map);
    read.roomLines.push_back(file.linesEnded);
    return read;
  };
  // The title's length moves the buffer's end through every byte of a room's line.
  for (std::size_t shift = 0; shift < 300; ++shift) {
    const std::string bytes = "\"" + std::string(shift, 't') + "\",300\r\n" + rooms;
    testing::writeBytes("X.MAP", bytes);
    TextFile onDisk, inMemory = memoryFile(bytes);
    FailureState trap;
    ASSERT_TRUE(openMapFile(trap, onDisk, "X.MAP"));
    const Read fromDisk = readOf(onDisk), fromMemory = readOf(inMemory);
    ASSERT_TRUE(fromDisk.text == fromMemory.text) << "the texts differ at shift " << shift;
    ASSERT_EQ(fromDisk.roomLines, fromMemory.roomLines) << shift;
    ASSERT_EQ(fromMemory.roomLines.back(), 300 + 300 / 5 + 1) << shift;
  }
}

TEST_F(MapReader, HugeDamagedFileStopsEarly) {
  // A gigabyte of zero bytes after an opening quote, stored sparse.
  int fd = ::open("HUGE.MAP", O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "\"", 1), 1);
  ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);
  ::close(fd);
  TestEditor t({'x'});
  Editor& ed = t.ed;
  ed.state.roomCount = 30;
  TextFile file;
  ASSERT_TRUE(openFile(ed.failure, file, "HUGE.MAP", OpenMode::Read));
  std::string title;
  EXPECT_FALSE(readStringItem(ed.failure, file, title));
  EXPECT_LT(lseek(file.fd.get(), 0, SEEK_CUR), 1 << 20);
  readMapShowingProgress(ed, file, "HUGE.MAP");
  finishLoad(ed);
  EXPECT_EQ(ed.state.roomCount, 0);
  EXPECT_EQ(t.device.seen.size(), 1u);
  EXPECT_EQ(t.device.seen[0].prompt,
            "Error reading Line 1 from data file. Setting Maximum # of Rooms to 0 from  30.");
}

}  // namespace
}  // namespace tarvo
