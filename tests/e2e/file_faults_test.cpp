// The real program with its file calls made to fail (a shim preloaded into it) and on a small
// real file system that fills up: every save either finishes or is refused with the files as
// they were, the user stays in the editor, and a rescue file once written stays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "harness.h"
#include "map_text.h"
#include "storage/recovery_file.h"

#ifndef TARVO_FAULT_SHIM
#define TARVO_FAULT_SHIM ""
#endif

namespace tarvo::e2e {
namespace {

using Names = std::vector<std::string>;

// The sanitizers' runtime wants to be the first library; the shim comes before it.
std::string asanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string(given ? given : "") + (given ? ":" : "") + "verify_asan_link_order=0";
}

class Faulty : public testing::Test {
 protected:
  void SetUp() override {
    // The harness hands the test's own ASAN_OPTIONS on first; they must allow the shim too.
    setenv("ASAN_OPTIONS", asanOptions().c_str(), 1);
  }
  // The title change writes the recovery file before anything else: one call of every kind
  // the faults name. A fault is given as counted without it.
  static std::string afterRecoveryFile(const std::string& faults) {
    std::string shifted;
    std::size_t start = 0;
    while (start < faults.size()) {
      std::size_t end = faults.find(',', start);
      if (end == std::string::npos) end = faults.size();
      const std::string item = faults.substr(start, end - start);
      const std::size_t first = item.find(':'), second = item.find(':', first + 1);
      const int n = std::stoi(item.substr(first + 1, second - first - 1));
      // Start-up closes the map it read (close 1 below) before the recovery file's close.
      const bool close = item.compare(0, first, "close") == 0;
      const int skip = close && n == 1 ? 0 : 1;
      shifted += (shifted.empty() ? "" : ",") + item.substr(0, first + 1) +
                 std::to_string(n + skip) + item.substr(second);
      start = end + 1;
    }
    return shifted;
  }
  // Starts on TINY.MAP with these calls failing, and changes the title.
  void startTiny(const std::string& givenFaults, const std::string& args = "tiny") {
    const std::string faults = afterRecoveryFile(givenFaults);
    if (!dir.exists(args == "tiny" ? "TINY.MAP" : "fs/TINY.MAP")) dir.copyFixture("TINY.MAP");
    StartOptions o;
    o.args = {args};
    o.dir = dir.path();
    o.env = {{"LD_PRELOAD", TARVO_FAULT_SHIM}, {"TARVO_FAULTS", faults}};
    s.start(o);
    ASSERT_TRUE(s.waitForText(1, "[Tiny Inn]")) << s.dump();
    s.send("t");
    ASSERT_TRUE(s.waitForText(23, "Enter new Description for the current Map")) << s.dump();
    s.send("Big Inn\r");
    ASSERT_TRUE(s.waitForText(1, "[Big Inn]")) << s.dump();
    ASSERT_TRUE(waitForIdle(s)) << s.dump();
  }
  // [S] and Enter; the rows the save stops at with a key to press.
  void save(const std::string& name = "TINY.MAP") {
    s.send("s");
    ASSERT_TRUE(s.waitForText(23, "or Enter for " + name)) << s.dump();
    s.send("\r");
  }
  void pressOn() {
    s.send("x");
    ASSERT_TRUE(waitForIdle(s)) << s.dump();
  }
  // The map in memory still counts as changed: the user can save it again.
  void expectStillChanged() {
    s.send("q");
    ASSERT_TRUE(waitForRow(s, 23, "Changes have been made. Save changes? (Y/n)?")) << s.dump();
    s.send("n");
    ASSERT_TRUE(waitForRow(s, 24, "Quit to DOS (Y/n)?")) << s.dump();
    s.send("n");
    ASSERT_TRUE(waitForIdle(s)) << s.dump();
    EXPECT_TRUE(s.running());
  }
  std::string log() const { return dir.read("TARVO.LOG"); }

  TempDir dir;
  PtySession s;
};

struct RefusedCase {
  const char* name;
  const char* faults;
  const char* message;
  const char* cause;   // the system's words on the row below
  const char* logged;  // the log's last item; "" when the log could not be written either
};

class RefusedBackup : public Faulty, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedBackup, LeavesEverythingAsItWas) {
  const RefusedCase& c = GetParam();
  startTiny(c.faults);
  save();
  ASSERT_TRUE(waitForRow(s, 23, c.message)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 24), std::string(c.cause) + ": the map was not saved.");
  pressOn();
  EXPECT_NE(s.rowText(1).find("TINY.MAP [Big Inn]"), std::string::npos) << s.dump();
  expectStillChanged();
  EXPECT_EQ(dir.read("TINY.MAP"), fixtureBytes("TINY.MAP"));
  // The changes stay in the recovery file until they are saved.
  EXPECT_EQ(dir.namesBesideLocks(), (Names{"TARVO.LOG", "TINY.MAP", "TINY.SAV"}));
  if (*c.logged) {
    EXPECT_NE(log().find(std::string(",\"") + c.logged + "\"\r\n"), std::string::npos) << log();
  } else {
    EXPECT_EQ(log(), "");
  }
}

// Before the backup's temporary is closed, the map read at the start and the check that the
// target may be written have each closed a file.
INSTANTIATE_TEST_SUITE_P(
    Faults, RefusedBackup,
    testing::Values(
        RefusedCase{"DiskStaysFull", "write:1:ENOSPC:0", "Unable to write TINY.BAK. Press any key.",
                    "No space left on device", ""},
        RefusedCase{"DiskFullOnce", "write:1:ENOSPC", "Unable to write TINY.BAK. Press any key.",
                    "No space left on device", "Disk full error writing to TINY.BAK in Copyfile."},
        RefusedCase{"OneTimeIoError", "write:1:EIO", "Unable to write TINY.BAK. Press any key.",
                    "Input/output error", "Error  57"},
        RefusedCase{"SyncFails", "fsync:1:EIO", "Unable to write TINY.BAK. Press any key.",
                    "Input/output error", "Error  57"},
        RefusedCase{"CloseFails", "close:3:EIO", "Unable to write TINY.BAK. Press any key.",
                    "Input/output error", "Error  57"},
        RefusedCase{"RenameFails", "rename:1:EIO", "Unable to write TINY.BAK. Press any key.",
                    "Input/output error", "Error  57"},
        RefusedCase{"LinkFails", "linkat:1:EIO", "Unable to write TINY.BAK. Press any key.",
                    "Input/output error", "Error  57"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(Faulty, AFailingMapWriteKeepsTheOldMapAndTheNewBackup) {
  // Write 1 copies the map to the backup, in one pass.
  startTiny("write:2:ENOSPC");
  save();
  ASSERT_TRUE(waitForRow(s, 23, "Unable to write TINY.MAP. Press any key.")) << s.dump();
  EXPECT_EQ(trimmedRow(s, 24), "No space left on device: the map was not saved.");
  pressOn();
  expectStillChanged();
  EXPECT_EQ(dir.read("TINY.MAP"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(dir.read("TINY.BAK"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(dir.namesBesideLocks(), (Names{"TINY.BAK", "TINY.MAP", "TINY.SAV"}));
}

TEST_F(Faulty, AFolderNotSyncedAfterTheRenameStillFinishesTheSave) {
  // The first folder sync is the backup's.
  startTiny("fsyncdir:2:EIO");
  save();
  ASSERT_TRUE(waitForRow(s, 24, "Save Finished. Press any Key to Continue.")) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "Saved, but the disk has not confirmed it (Error  57).");
  pressOn();
  EXPECT_EQ(dir.read("TINY.MAP").rfind("\"Big Inn\",2\r\n", 0), 0u);
  EXPECT_EQ(dir.read("TINY.BAK"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(dir.namesBesideLocks(), (Names{"TINY.BAK", "TINY.MAP"}));
  // Saved: quitting asks nothing about changes.
  s.send("q");
  ASSERT_TRUE(waitForRow(s, 23, "Are you sure you want to quit (y/N)?")) << s.dump();
}

TEST_F(Faulty, WithoutUnnamedFilesTheTemporariesHaveNamesAndGo) {
  startTiny("tmpfile:1:EOPNOTSUPP:0");
  save();
  ASSERT_TRUE(waitForRow(s, 24, "Save Finished. Press any Key to Continue.")) << s.dump();
  pressOn();
  EXPECT_EQ(dir.read("TINY.BAK"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(dir.namesBesideLocks(), (Names{"TINY.BAK", "TINY.MAP"}));
}

// A rescue written and synced is kept, whatever its close says: unnamed, and named from the
// start as where the file system has no unnamed files. The map read at the start is close 1.
class RescueClose : public Faulty, public testing::WithParamInterface<const char*> {};

TEST_P(RescueClose, FailingAfterTheSyncKeepsTheRescue) {
  startTiny(GetParam());
  s.signal(SIGTERM);
  ASSERT_EQ(s.waitExit(), 0) << s.dump();
  EXPECT_NE(s.output().find("Unsaved map written to TINY.SAV."), std::string::npos);
  // The recovery file the title change made is the rescue.
  std::optional<RecoveryContents> rescued = readRecoveryFile(dir / "TINY.SAV");
  ASSERT_TRUE(rescued);
  EXPECT_EQ(rescued->mapText.rfind("\"Big Inn\",2\r\n", 0), 0u);
  EXPECT_EQ(dir.namesBesideLocks(), (Names{"TINY.MAP", "TINY.SAV"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, RescueClose,
                         testing::Values("close:2:EIO:0", "tmpfile:1:EOPNOTSUPP:0,close:2:EIO:0"));

// Every write failing: the recovery file cannot be kept (said once), and on a signal no
// rescue can be written anywhere; the terminal says so and the status is a failure.
TEST_F(Faulty, NoRescueWrittenEndsWithAFailure) {
  dir.copyFixture("TINY.MAP");
  StartOptions o;
  o.args = {"tiny"};
  o.dir = dir.path();
  o.env = {{"LD_PRELOAD", TARVO_FAULT_SHIM}, {"TARVO_FAULTS", "write:1:EIO:0"}};
  s.start(o);
  ASSERT_TRUE(s.waitForText(1, "[Tiny Inn]")) << s.dump();
  s.send("tBig Inn\r");
  ASSERT_TRUE(waitForRow(s, 23, "Unable to keep the rescue file TINY.SAV. Press any key."))
      << s.dump();
  pressOn();
  EXPECT_NE(s.rowText(1).find("TINY.MAP [Big Inn]"), std::string::npos) << s.dump();
  s.signal(SIGTERM);
  EXPECT_EQ(s.waitExit(), 1) << s.dump();
  EXPECT_NE(s.output().find("Unsaved map could not be written."), std::string::npos);
  EXPECT_EQ(dir.read("TINY.MAP"), fixtureBytes("TINY.MAP"));
}

// A real file system of 64 KiB, full: the backup does not fit and the save is refused; once
// there is room, the same session saves.
TEST_F(Faulty, ARealFullDisk) {
  std::filesystem::path fs = dir.path() / "fs";
  std::filesystem::create_directory(fs);
  if (geteuid() != 0 || mount("tmpfs", fs.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root)";
  }
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{fs.string()};
  dir.copyFixture("TINY.MAP", "fs/TINY.MAP");
  {
    std::ofstream filler(fs / "filler", std::ios::binary);
    std::string block(4096, 'f');
    for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), 4096);
  }
  s.start({"fs/tiny"}, dir.path());
  ASSERT_TRUE(s.waitForText(1, "[Tiny Inn]")) << s.dump();
  // The change cannot reach the recovery file: said once, and editing goes on.
  s.send("tBig\r");
  ASSERT_TRUE(waitForRow(s, 23, "Unable to keep the rescue file TINY.SAV. Press any key."))
      << s.dump();
  pressOn();
  EXPECT_NE(s.rowText(1).find("FS/TINY.MAP [Big]"), std::string::npos) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "");
  s.send("tBig Inn\r");
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "") << "said only the first time";
  save("FS/TINY.MAP");
  ASSERT_TRUE(waitForRow(s, 23, "Unable to write fs/TINY.BAK. Press any key.")) << s.dump();
  pressOn();
  EXPECT_NE(log().find(",\"Disk full error writing to fs/TINY.BAK in Copyfile.\"\r\n"),
            std::string::npos)
      << log();
  EXPECT_EQ(dir.read("fs/TINY.MAP"), fixtureBytes("TINY.MAP"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fs)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{"TINY.MAP", "filler"}));

  std::filesystem::remove(fs / "filler");
  save("FS/TINY.MAP");
  ASSERT_TRUE(waitForRow(s, 24, "Save Finished. Press any Key to Continue.")) << s.dump();
  pressOn();
  EXPECT_EQ(dir.read("fs/TINY.BAK"), fixtureBytes("TINY.MAP"));
  EXPECT_EQ(dir.read("fs/TINY.MAP").rfind("\"Big Inn\",2\r\n", 0), 0u);
  // With room again, the next change is kept.
  s.send("tRoomy Inn\r");
  ASSERT_TRUE(s.waitForText(1, "[Roomy Inn]")) << s.dump();
  ASSERT_TRUE(waitForIdle(s)) << s.dump();
  EXPECT_EQ(trimmedRow(s, 23), "");
  EXPECT_TRUE(s.waitFor([&] { return dir.exists("fs/TINY.SAV"); }));
  s.signal(SIGKILL);
  s.waitExit();
}

}  // namespace
}  // namespace tarvo::e2e
