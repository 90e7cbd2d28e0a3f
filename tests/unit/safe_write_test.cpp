#include "storage/safe_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "commands/save_map.h"
#include "storage/map_file.h"
#include "temp_folder.h"
#include "test_editor.h"

namespace tarvo {
namespace {

using testing::fixtureBytes;
using testing::folderNames;
using testing::readBytes;
using testing::writeBytes;

// A full map whose every line says which version it is.
void fillBigMap(Editor& ed, int version) {
  ed.state.mapTitle = "Version " + std::to_string(version);
  ed.state.roomCount = MaxRooms;
  clearRooms(ed.rooms, 1, MaxRooms);
  for (int r = 1; r <= MaxRooms; ++r) {
    ed.rooms.description[r] = "Room " + std::to_string(r) + " of version " +
                              std::to_string(version) + ", a corridor with doors on both sides";
    ed.rooms.links[r][1] = static_cast<std::int16_t>(r % MaxRooms + 1);
    rebuildExits(ed.rooms, r);
  }
}

std::string bigMapText(int version) {
  auto ed = std::make_unique<Editor>();
  fillBigMap(*ed, version);
  return mapFileText(*ed);
}

class SafeWriteTest : public testing::TempFolder {
 protected:
  void TearDown() override {
    for (const std::string& m : mounts) umount2(m.c_str(), MNT_DETACH);
    TempFolder::TearDown();
  }
  // Mounts or skips: only where the test may mount (as root in CI).
  bool mountOrSkip(const char* source, const std::string& target, const char* type,
                   unsigned long flags, const char* options) {
    if (geteuid() != 0) return false;
    if (mount(source, target.c_str(), type, flags, options) != 0) return false;
    mounts.insert(mounts.begin(), target);
    return true;
  }
  testing::TestEditor t;
  bool save(std::initializer_list<testing::ScriptPart> keys) {
    bool written = false;
    EXPECT_FALSE(t.drive([&] { written = saveMap(t.ed, SaveVariant::Save); }, keys));
    return written;
  }
  std::vector<std::string> mounts;
};

TEST_F(SafeWriteTest, AFullDiskLeavesTheOldFileWhole) {
  mkdir("fs", 0777);
  if (!mountOrSkip("tmpfs", "fs", "tmpfs", 0, "size=64k")) GTEST_SKIP() << "cannot mount";
  writeBytes("fs/TINY.MAP", fixtureBytes("TINY.MAP"));
  loadMap(t.ed, "fs/TINY.MAP", false);
  fillBigMap(t.ed, 1);
  t.ed.state.changedFlag = true;
  // Fill the disk, then give back room for the backup but not for the map.
  std::string block(4096, 'f');
  {
    std::ofstream filler("fs/filler", std::ios::binary);
    for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), 4096);
  }
  struct stat st;
  ASSERT_EQ(stat("fs/filler", &st), 0);
  ASSERT_EQ(truncate("fs/filler", st.st_size - 8192), 0);
  ASSERT_GT(mapFileText(t.ed).size(), 8192u);

  EXPECT_FALSE(save({"\r", "x"}));
  EXPECT_TRUE(t.showed(23, "Unable to write fs/TINY.MAP. Press any key."));
  EXPECT_EQ(readBytes("fs/TINY.MAP"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(readBytes("fs/TINY.BAK"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(folderNames("fs"), (std::vector<std::string>{"TINY.BAK", "TINY.MAP", "filler"}));
  EXPECT_TRUE(t.ed.state.changedFlag);
  EXPECT_EQ(t.ed.state.mapName, "fs/TINY.MAP");
}

TEST_F(SafeWriteTest, AFileMountedOnItsOwnIsRewrittenInPlace) {
  writeBytes("TINY.MAP", fixtureBytes("TINY.MAP"));
  writeBytes("elsewhere.map", fixtureBytes("TINY.MAP"));
  if (!mountOrSkip("elsewhere.map", dir + "/TINY.MAP", nullptr, MS_BIND, nullptr)) {
    GTEST_SKIP() << "cannot mount";
  }
  loadMap(t.ed, "TINY.MAP", false);
  t.ed.state.newMapFlag = true;
  fillBigMap(t.ed, 2);
  EXPECT_TRUE(save({"\r", "x"}));
  EXPECT_EQ(readBytes("elsewhere.map"), bigMapText(2));
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"TINY.MAP", "elsewhere.map"}));

  // In place, a failure is still noticed and reported.
  fillBigMap(t.ed, 3);
  t.ed.state.changedFlag = t.ed.state.newMapFlag = true;
  t.ed.failure.faults = {7, 57};
  EXPECT_FALSE(save({"\r", "x"}));
  EXPECT_TRUE(t.showed(23, "Unable to write TINY.MAP. Press any key."));
  EXPECT_TRUE(t.ed.state.changedFlag);
}

TEST_F(SafeWriteTest, TheWriterFailingRemovesTheTemporaryFile) {
  writeBytes("T.MAP", "old");
  chmod("T.MAP", 0604);
  t.ed.failure.faults = {1, 61};
  EXPECT_FALSE(writeFileSafely(t.ed.failure, "T.MAP",
                               [&](TextFile& f) { return writeFile(t.ed.failure, f, "new"); }));
  EXPECT_EQ(t.ed.failure.errorNumber, 61);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"T.MAP"}));
  EXPECT_EQ(readBytes("T.MAP"), "old");

  EXPECT_TRUE(writeFileSafely(t.ed.failure, "T.MAP",
                              [&](TextFile& f) { return writeFile(t.ed.failure, f, "new"); }));
  EXPECT_EQ(readBytes("T.MAP"), "new");
  struct stat st;
  ASSERT_EQ(stat("T.MAP", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Killed at any moment of a save, the map file is the old one or the new one, whole.
TEST_F(SafeWriteTest, AKilledSaveLeavesTheOldOrTheNewFile) {
  writeBytes("BIG.MAP", bigMapText(0));
  std::mt19937 random(12345);
  int last = 0;
  for (int round = 0; round < 25; ++round) {
    // The child reports each finished save, so every round kills a saver that is under way
    // however slow the machine is.
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      testing::TestEditor saver({}, testing::Pace::AllAtOnce);
      saver.ed.state.mapName = "BIG.MAP";
      for (int version = last + 1;; ++version) {
        fillBigMap(saver.ed, version);
        saver.ed.state.changedFlag = true;
        saver.key(keys::Enter);
        saver.key('x');
        if (!saveMap(saver.ed, SaveVariant::Save)) _exit(3);
        if (version == last + 1 && write(saved[1], "s", 1) != 1) _exit(4);
      }
    }
    close(saved[1]);
    char done = 0;
    ASSERT_EQ(read(saved[0], &done, 1), 1) << "the saving child never finished a save";
    close(saved[0]);
    usleep(std::uniform_int_distribution<int>(0, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";

    std::string text = readBytes("BIG.MAP");
    int version = -1;
    ASSERT_EQ(std::sscanf(text.c_str(), "\"Version %d\"", &version), 1) << "round " << round;
    ASSERT_GE(version, last);
    ASSERT_EQ(text, bigMapText(version)) << "round " << round;
    last = version;
  }
  testing::TestEditor check;
  loadMap(check.ed, "BIG.MAP", false);
  EXPECT_EQ(check.ed.state.roomCount, MaxRooms);
  EXPECT_EQ(check.ed.state.mapTitle, "Version " + std::to_string(last));
  EXPECT_GT(last, 0) << "no save finished in any round";
}

}  // namespace
}  // namespace tarvo
