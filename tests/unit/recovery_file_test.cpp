// The recovery file kept while a map is edited: what it holds, where it goes, and that no
// cut, failed step or kill leaves anything but a whole state of the map in it.
#include "storage/recovery_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>

#include "model/map_names.h"
#include "storage/map_file.h"
#include "storage/rescue_file.h"
#include "temp_folder.h"

namespace tarvo {
namespace {

using testing::exists;
using testing::folderNames;
using testing::readBytes;
using testing::writeBytes;

// State n of a map of 300 rooms: each state changes a room or two, the title now and then,
// and the room count once in a while, as editing does.
void makeState(MapModel& map, int n) {
  map.state.mapName = "TOWN.MAP";
  map.state.changedFlag = true;
  map.state.mapTitle = "Town " + std::to_string(n / 7);
  map.state.roomCount = static_cast<std::int16_t>(n % 11 == 10 ? 250 : 300);
  for (int r = 1; r <= MaxRooms; ++r) {
    map.rooms.description[r] = "Room " + std::to_string(r) + ", a corridor with doors";
    map.rooms.exits[r] = "";
  }
  for (int k = 1; k <= n; ++k) {
    int r = (k * 37) % MaxRooms + 1;
    map.rooms.description[r] = "Changed in step " + std::to_string(k) + ",\r\n a quote \" too";
  }
}

std::string stateText(int n) {
  auto map = std::make_unique<MapModel>();
  makeState(*map, n);
  return mapFileText(*map);
}

class RecoveryFileTest : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    stateDir = dir + "/state/tarvo";
    makeState(*map, 1);
  }
  // The state the file gives, -1 when it gives none, -2 when it is none of the states.
  int stateIn(const std::string& path, int upTo) {
    std::optional<RecoveryContents> read = readRecoveryFile(path);
    if (!read) return -1;
    while (static_cast<int>(texts.size()) <= upTo)
      texts.push_back(stateText(static_cast<int>(texts.size())));
    for (int n = 0; n <= upTo; ++n) {
      if (read->mapText == texts[static_cast<std::size_t>(n)]) return n;
    }
    return -2;
  }
  std::vector<std::string> texts;
  RecoveryKeeper keeper;
  std::string stateDir;  // the state folder the keeper is given
  std::unique_ptr<MapModel> map = std::make_unique<MapModel>();
};

TEST_F(RecoveryFileTest, HoldsTheMapAsItStandsAndNothingOnceItIsUnchanged) {
  writeBytes("TOWN.MAP", "");
  const std::string beside = dir + "/TOWN.SAV";
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 1, stateDir).result, RecoveryWrite::Written);
  EXPECT_EQ(keeper.path, beside);
  struct stat st;
  ASSERT_EQ(stat(beside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  off_t size = st.st_size;

  // A pass that changes nothing writes nothing.
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 1, stateDir).result, RecoveryWrite::Unchanged);
  ASSERT_EQ(stat(beside.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, size);

  // A change adds only what changed.
  makeState(*map, 2);
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 2, stateDir).result, RecoveryWrite::Written);
  ASSERT_EQ(stat(beside.c_str(), &st), 0);
  EXPECT_LT(st.st_size - size, 400);
  std::optional<RecoveryContents> read = readRecoveryFile(beside);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->mapText, stateText(2));
  EXPECT_EQ(read->changes, 2);
  EXPECT_EQ(read->mapPath, dir + "/TOWN.MAP");
  EXPECT_TRUE(read->journal);
  // Its count can also be unknown.
  makeState(*map, 3);
  EXPECT_EQ(keepRecoveryFile(keeper, *map, -1, stateDir).result, RecoveryWrite::Written);
  EXPECT_EQ(readRecoveryFile(beside)->changes, -1);

  // Back to the saved map, or saved: nothing to keep.
  for (auto unchange : {+[](MapModel& m) { m.state.changedFlag = false; }, +[](MapModel&) {}}) {
    EXPECT_EQ(keepRecoveryFile(keeper, *map, 4, stateDir).result, RecoveryWrite::Written);
    unchange(*map);
    EXPECT_EQ(keepRecoveryFile(keeper, *map, 0, stateDir).result, RecoveryWrite::Removed);
    EXPECT_FALSE(exists(beside));
    map->state.changedFlag = true;
  }
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 4, stateDir).result, RecoveryWrite::Written);
  removeRecoveryFile(keeper);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"TOWN.MAP"}));
}

// A power cut keeps a prefix of what was written: every prefix reads as a whole state, the
// newest whole one, and a damaged record is not trusted.
TEST_F(RecoveryFileTest, EveryCutOfTheFileReadsAsTheLastWholeState) {
  constexpr int States = 12;
  std::vector<std::size_t> ends;  // the file's size after each state
  for (int n = 1; n <= States; ++n) {
    makeState(*map, n);
    ASSERT_EQ(keepRecoveryFile(keeper, *map, n, stateDir).result, RecoveryWrite::Written);
    ends.push_back(readBytes(keeper.path).size());
  }
  const std::string whole = readBytes(keeper.path);
  int last = -1;
  // Every cut near the end of a record, and a byte in every 61 elsewhere.
  auto nearAnEnd = [&](std::size_t cut) {
    return std::any_of(ends.begin(), ends.end(),
                       [&](std::size_t end) { return cut + 40 >= end && cut <= end + 40; });
  };
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    if (!nearAnEnd(cut) && cut % 61 != 0) continue;
    writeBytes("CUT.SAV", whole.substr(0, cut));
    int expected = -1;
    for (int n = 1; n <= States; ++n) {
      if (ends[static_cast<std::size_t>(n - 1)] <= cut) expected = n;
    }
    int got = stateIn("CUT.SAV", States);
    ASSERT_EQ(got, expected) << "cut at " << cut;
    ASSERT_GE(got, last);
    last = got;
  }
  // A byte changed in the last record: the one before it holds.
  for (std::size_t at : {ends[States - 2] + 3, whole.size() - 1}) {
    std::string damaged = whole;
    damaged[at] ^= 0x20;
    writeBytes("CUT.SAV", damaged);
    EXPECT_EQ(stateIn("CUT.SAV", States), States - 1) << at;
  }
  // Not a recovery file: a rescue in one piece is read whole; a folder or a pipe not at all.
  writeBytes("PLAIN.SAV", stateText(5));
  EXPECT_EQ(stateIn("PLAIN.SAV", States), 5);
  EXPECT_FALSE(readRecoveryFile("PLAIN.SAV")->journal);
  mkdir("FOLDER.SAV", 0700);
  mkfifo("PIPE.SAV", 0600);
  EXPECT_FALSE(readRecoveryFile("FOLDER.SAV"));
  EXPECT_FALSE(readRecoveryFile("PIPE.SAV"));
  EXPECT_FALSE(readRecoveryFile("MISSING.SAV"));
}

// Each step that can fail leaves the file as the last whole state, and the next change
// tries again.
TEST_F(RecoveryFileTest, AFailedStepLeavesTheLastWholeState) {
  struct Case {
    const char* what;
    FileStep step;
    bool afresh;  // the failure is in writing the file afresh rather than adding to it
  } cases[] = {
      {"adding: the write", FileStep::Write, false},
      {"adding: the sync", FileStep::Sync, false},
      {"afresh: the write", FileStep::Write, true},
      {"afresh: the sync", FileStep::Sync, true},
      {"afresh: the temporary", FileStep::Create, true},
      {"afresh: its name", FileStep::Link, true},
      {"afresh: the rename", FileStep::Rename, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    removeRecoveryFile(keeper);
    std::filesystem::remove_all("state");
    makeState(*map, 1);
    if (!c.afresh) {
      ASSERT_EQ(keepRecoveryFile(keeper, *map, 1, stateDir).result, RecoveryWrite::Written);
    }
    const std::string before = exists("TOWN.SAV") ? readBytes("TOWN.SAV") : "";
    // Beside the map and in the state folder alike.
    FileFaults faults{1, 61, c.step};
    InjectedFaults injected(faults);
    makeState(*map, 2);
    RecoveryKept first = keepRecoveryFile(keeper, *map, 2, stateDir);
    if (c.afresh) {
      // The state folder took it when the map's folder failed.
      EXPECT_EQ(first.result, RecoveryWrite::Written);
      EXPECT_EQ(keeper.path, stateDir + "/" + stateFolderLeaf(dir + "/TOWN.MAP"));
      EXPECT_FALSE(exists("TOWN.SAV"));
      EXPECT_EQ(stateIn(keeper.path, 2), 2);
    } else {
      EXPECT_EQ(first.result, RecoveryWrite::Failed);
      EXPECT_EQ(first.errorNumber, 61);
      EXPECT_EQ(readBytes("TOWN.SAV"), before);
      EXPECT_EQ(stateIn("TOWN.SAV", 2), 1);
      EXPECT_EQ(keepRecoveryFile(keeper, *map, 2, stateDir).result, RecoveryWrite::Written);
      EXPECT_EQ(stateIn("TOWN.SAV", 2), 2);
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{c.afresh ? "state" : "TOWN.SAV"}));
  }
  // Neither place can take it: said, and tried again at the next change.
  removeRecoveryFile(keeper);
  std::filesystem::remove_all("state");
  FileFaults faults{1, 61, FileStep::Create};
  InjectedFaults injected(faults);
  stateDir = dir + "/state";
  writeBytes("state", "a file where the state folder should be");
  RecoveryKept failed = keepRecoveryFile(keeper, *map, 2, stateDir);
  EXPECT_EQ(failed.result, RecoveryWrite::Failed);
  EXPECT_EQ(failed.errorNumber, 61);
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 2, stateDir).result, RecoveryWrite::Written);
}

TEST_F(RecoveryFileTest, TheStateFolderTakesItWhenTheMapsFolderCannot) {
  map->state.mapName = "NOWHERE/TOWN.MAP";
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 3, stateDir).result, RecoveryWrite::Written);
  const std::string inState = stateDir + "/" + stateFolderLeaf(dir + "/NOWHERE/TOWN.MAP");
  EXPECT_EQ(keeper.path, inState);
  std::string named = dir + "/NOWHERE/TOWN.MAP.SAV";
  std::replace(named.begin(), named.end(), '/', '%');
  EXPECT_EQ(leafOf(inState), named);
  struct stat st;
  ASSERT_EQ(stat(stateDir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::vector<RescueFile> found = findRescues("NOWHERE/TOWN.MAP", stateDir, {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, inState);
  EXPECT_EQ(found[0].changes, 3);
  // Another map of that name in another folder has its own.
  EXPECT_TRUE(findRescues("ELSEWHERE/TOWN.MAP", stateDir, {}).empty());

  // A rescue file beside the map that this run did not write is never replaced.
  removeRecoveryFile(keeper);
  map->state.mapName = "TOWN.MAP";
  writeBytes("TOWN.SAV", "an earlier run's");
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 3, stateDir).result, RecoveryWrite::Written);
  EXPECT_EQ(readBytes("TOWN.SAV"), "an earlier run's");
  EXPECT_EQ(folderOf(keeper.path), stateDir);
  // Unless the map was opened from it.
  removeRecoveryFile(keeper);
  adoptRecoveryFile(keeper, dir + "/TOWN.SAV");
  EXPECT_EQ(keepRecoveryFile(keeper, *map, 3, stateDir).result, RecoveryWrite::Written);
  EXPECT_EQ(keeper.path, dir + "/TOWN.SAV");
  EXPECT_EQ(stateIn("TOWN.SAV", 3), 1);
}

// A map name may give a recovery file: opened once, it reads as the map its records hold,
// with no stamp, since it is not the map's own file; anything else reads as a map, stamped.
TEST_F(RecoveryFileTest, AMapFileOrARecoveryFileNamedAsTheMapOpensOnce) {
  const std::string journal = recoveryFileText(dir + "/TOWN.MAP", *map, 4);
  struct Case {
    const char* name;
    std::string bytes;
    bool journal;
    std::string mapText;  // what the map read gives
  };
  const std::string cut = journal.substr(0, journal.size() - 5);
  const Case cases[] = {
      {"PLAIN.MAP", stateText(5), false, stateText(5)},
      {"JOURNAL.MAP", journal, true, stateText(1)},
      // Not whole: not a recovery file, so its bytes are a (damaged) map.
      {"CUT.MAP", cut, false, normalMapText(cut)},
      {"SHORT.MAP", "TARVO RECOV", false, normalMapText("TARVO RECOV")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(c.name, c.bytes);
    FailureState trap;
    TextFile file;
    bool isJournal = !c.journal;
    ASSERT_TRUE(openMapOrRecoveryFile(trap, file, resolveName(c.name), nullptr, isJournal));
    EXPECT_EQ(isJournal, c.journal);
    auto read = std::make_unique<MapModel>();
    readMapFile(*read, file, c.name);
    EXPECT_EQ(mapFileText(*read), c.mapText);
    EXPECT_EQ(read->diskStamp.known, !c.journal);
  }
  mkdir("FOLDER.MAP", 0700);
  for (const char* name : {"MISSING.MAP", "FOLDER.MAP"}) {
    FailureState trap;
    TextFile file;
    bool isJournal = true;
    EXPECT_FALSE(openMapOrRecoveryFile(trap, file, resolveName(name), nullptr, isJournal));
    EXPECT_FALSE(isJournal);
    EXPECT_EQ(trap.errorNumber, std::string(name) == "MISSING.MAP" ? errors::FileNotFound
                                                                   : errors::PathFileAccessError);
  }
}

// The base a recovery file keeps is the checksum of the map's text, made or not.
TEST(RecoveryBase, IsTheChecksumOfTheMapsText) {
  auto map = std::make_unique<MapModel>();
  for (int n : {0, 3, 10}) {
    makeState(*map, n);
    EXPECT_EQ(mapTextChecksum(*map), mapTextChecksum(mapFileText(*map))) << n;
  }
  map->rooms.link(2, Direction::Down) = -32768;
  map->rooms.exits[2] = "NSEWUD";
  EXPECT_EQ(mapTextChecksum(*map), mapTextChecksum(mapFileText(*map)));
  for (std::int16_t count : {0, -1, 301}) {
    map->state.roomCount = count;
    EXPECT_EQ(mapTextChecksum(*map), mapTextChecksum(mapFileText(*map))) << count;
  }
}

TEST(StateFolder, NamesSayWhichMap) {
  EXPECT_EQ(stateFolderLeaf("/a/b%c^/T.MAP"), "%a%b^%c^^%T.MAP.SAV");
  EXPECT_EQ(formerStateFolderLeaf("/a/b%c/T.MAP"), "%a%b%%c%T.MAP.SAV");
  EXPECT_EQ(stateFolderLeaf("/a/T.MAP", ".lock"), "%a%T.MAP.lock");
  const std::string deep(300, 'd');
  std::string one = stateFolderLeaf("/one/" + deep + "/T.MAP");
  std::string two = stateFolderLeaf("/two/" + deep + "/T.MAP");
  EXPECT_EQ(one.size(), MaxLeafLength);
  EXPECT_NE(one, two);
  EXPECT_EQ(one.substr(one.size() - 11), "d%T.MAP.SAV");

  struct Case {
    const char *state, *home, *folder;
  } cases[] = {{"/s", "/h", "/s/tarvo"},
               {nullptr, "/h", "/h/.local/state/tarvo"},
               {"relative", "/h", "/h/.local/state/tarvo"},
               {nullptr, nullptr, ""}};
  std::string savedState = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  for (const Case& c : cases) {
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(stateFolder(), c.folder);
  }
  savedState.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}

// Killed at a random moment, the file holds the last state the keeper finished, or the one
// it was writing when that had reached the disk: never a torn or an older one.
TEST_F(RecoveryFileTest, AKillAtAnyMomentLeavesTheLastFinishedState) {
  std::mt19937 random(1234);
  constexpr int Rounds = 100;
  for (int round = 0; round < Rounds; ++round) {
    removeRecoveryFile(keeper);
    ::unlink("TOWN.SAV");
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      RecoveryKeeper own;
      auto m = std::make_unique<MapModel>();
      for (int n = 1;; ++n) {
        makeState(*m, n);
        if (keepRecoveryFile(own, *m, n, stateDir).result != RecoveryWrite::Written) _exit(3);
        if (write(report[1], &n, sizeof n) != sizeof n) _exit(4);
      }
    }
    close(report[1]);
    usleep(static_cast<useconds_t>(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
    int finished = 0, n = 0;
    while (read(report[0], &n, sizeof n) == sizeof n) finished = n;
    close(report[0]);
    if (finished == 0 && !exists("TOWN.SAV")) continue;
    int got = stateIn("TOWN.SAV", finished + 1);
    EXPECT_TRUE(got == finished || got == finished + 1)
        << "round " << round << ": finished " << finished << ", found " << got;
  }
}

TEST_F(RecoveryFileTest, TheRescueOfAKeptMapIsItsRecoveryFile) {
  map->rescueFolders = {dir + "/home"};
  ASSERT_EQ(keepRecoveryFile(keeper, *map, 1, stateDir).result, RecoveryWrite::Written);
  makeState(*map, 2);
  EXPECT_EQ(writeRescueFile(*map, keeper, 2, stateDir).name, dir + "/TOWN.SAV");
  EXPECT_EQ(stateIn("TOWN.SAV", 2), 2);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"TOWN.SAV"}));
  // Where it cannot be written, a rescue in one piece is made as before.
  FileFaults faults{1, 61, FileStep::Write};
  InjectedFaults injected(faults);
  makeState(*map, 3);
  removeRecoveryFile(keeper);
  stateDir = dir + "/TOWN.SAV/nothing";
  writeBytes("TOWN.SAV", "another run's");
  EXPECT_EQ(writeRescueFile(*map, keeper, 3, stateDir).name, "TOWN.SAV1");
  EXPECT_EQ(readBytes("TOWN.SAV1"), stateText(3));
}

// In a folder anyone may write, names planted there block nothing: the rescue gets one
// nobody could guess.
TEST_F(RecoveryFileTest, PlantedNamesInASharedFolderBlockNoRescue) {
  mkdir("shared", 01777);
  chmod("shared", 01777);
  writeBytes("shared/TOWN.SAV", "planted");
  for (int i = 1; i <= 999; ++i) writeBytes("shared/TOWN.SAV" + std::to_string(i), "planted");
  map->state.mapName = "NOWHERE/TOWN.MAP";
  map->rescueFolders = {dir + "/shared"};
  RescueWrite rescue = writeRescueFile(*map);
  ASSERT_TRUE(rescue.written);
  const std::string& written = rescue.name;
  EXPECT_EQ(folderOf(written), dir + "/shared");
  EXPECT_EQ(leafOf(written).substr(0, 9), "TOWN.SAV.");
  EXPECT_EQ(leafOf(written).size(), 15u);
  ASSERT_TRUE(readRecoveryFile(written));
  EXPECT_EQ(readRecoveryFile(written)->mapText, stateText(1));
  EXPECT_NE(writeRescueFile(*map).name, written);
}

}  // namespace
}  // namespace tarvo
