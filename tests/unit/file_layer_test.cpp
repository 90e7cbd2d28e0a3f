#include "storage/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "temp_folder.h"

namespace tarvo {
namespace {

class FileLayer : public testing::TempFolder {
 protected:
  std::string put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  }
  FailureState trap;
};

TEST(ErrorNumbers, FromErrno) {
  struct Case {
    int err, number;
  } cases[] = {{ENOENT, 53}, {ENOSPC, 61}, {EDQUOT, 61}, {EMFILE, 67}, {ENFILE, 67},
               {EACCES, 70}, {EPERM, 70},  {EROFS, 70},  {EISDIR, 75}, {ENOTDIR, 76},
               {EIO, 57},    {EEXIST, 58}, {EBUSY, 68},  {EINVAL, 57}, {ENAMETOOLONG, 64}};
  for (const Case& c : cases) EXPECT_EQ(errorNumberFor(c.err), c.number) << c.err;
}

TEST_F(FileLayer, ResolvesEachComponentIgnoringCase) {
  mkdir((dir + "/Maps").c_str(), 0777);
  put("Maps/Castle.map", "x");
  put("exact.MAP", "x");
  put("EXACT.map", "x");
  put("twin.map", "x");
  put("TWIN.MAP", "x");
  struct Case {
    std::string given, expected;
  } cases[] = {
      {"MAPS/CASTLE.MAP", "Maps/Castle.map"},
      {"maps/castle.MAP", "Maps/Castle.map"},
      {"exact.MAP", "exact.MAP"},          // the exact name wins over a case twin
      {"Twin.Map", "Twin.Map"},            // two candidates: none is chosen
      {"MAPS/NONE.MAP", "Maps/NONE.MAP"},  // the folder is found, the file kept
      {"NOWHERE/CASTLE.MAP", "NOWHERE/CASTLE.MAP"},
      {"MAPS/../MAPS/./CASTLE.MAP", "Maps/../Maps/./Castle.map"},
      {"MAPS//CASTLE.MAP", "Maps//Castle.map"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolvePath(dir + "/" + c.given), dir + "/" + c.expected) << c.given;
  }
  EXPECT_EQ(resolvePath(""), "");
}

TEST_F(FileLayer, RelativeNamesResolveInTheWorkingFolder) {
  put("Tiny.Map", "x");
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  EXPECT_EQ(resolvePath("TINY.MAP"), "Tiny.Map");
  ASSERT_EQ(chdir(old), 0);
}

TEST_F(FileLayer, OpenFailuresGiveTheirNumbers) {
  put("plain", "x");
  mkdir((dir + "/folder").c_str(), 0777);
  struct Case {
    std::string name;
    OpenMode mode;
    int number;
  } cases[] = {
      {"missing.map", OpenMode::Read, 53},     {"folder", OpenMode::Read, 75},
      {"folder", OpenMode::Write, 75},         {"plain/below", OpenMode::Read, 76},
      {"nofolder/x.map", OpenMode::Write, 53}, {std::string(300, 'n'), OpenMode::Read, 64},
  };
  for (const Case& c : cases) {
    TextFile f;
    trap = {};
    EXPECT_FALSE(openFile(trap, f, dir + "/" + c.name, c.mode)) << c.name;
    EXPECT_TRUE(trap.errorFlag);
    EXPECT_EQ(trap.errorNumber, c.number) << c.name;
    EXPECT_EQ(f.fd.get(), -1);
  }
}

// A pipe given as a map or log name: nobody at its other end, and no waiting for one.
TEST_F(FileLayer, APipeNeverWaitsForItsOtherEnd) {
  const std::string pipe = dir + "/PIPE.MAP";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
  alarm(10);  // the old way hung here
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, pipe, OpenMode::Read));
  EXPECT_TRUE(fileAtEnd(trap, f));
  EXPECT_FALSE(trap.errorFlag);
  EXPECT_TRUE(closeFile(trap, f));
  for (OpenMode mode : {OpenMode::Write, OpenMode::Append}) {
    trap = {};
    EXPECT_FALSE(openFile(trap, f, pipe, mode));
    EXPECT_EQ(trap.errorNumber, 68);
  }
  alarm(0);
}

TEST_F(FileLayer, ReadsLinesWithEveryLineEnd) {
  std::string path = put("lines", "one\r\ntwo\nthree\rfour\r\n\r\nlast");
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Read));
  std::vector<std::string> lines;
  std::string line;
  while (readFileLine(trap, f, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four", "", "last"}));
  EXPECT_FALSE(f.lineEnded);  // the last line had none
  EXPECT_EQ(trap.errorNumber, 62);
  EXPECT_TRUE(fileAtEnd(trap, f));
  EXPECT_TRUE(closeFile(trap, f));
}

// Lines are taken from the buffer a stretch at a time: the same lines, line ends and line
// count as taking them a byte at a time, across refills, for any mix of line ends.
TEST_F(FileLayer, ReadsLinesAsByteByByteReadingDoes) {
  std::mt19937 rng(27);
  const char pieces[] = {'a', 'b', ' ', '\r', '\n', '\x1a'};
  for (int round = 0; round < 40; ++round) {
    std::string bytes;
    const int size = static_cast<int>(rng() % 3 == 0 ? FileBufferSize + rng() % 300 : rng() % 300);
    for (int i = 0; i < size; ++i) {
      const unsigned pick = rng() % 40;
      bytes += pick < 6 ? pieces[pick] : static_cast<char>('c' + pick % 20);
    }
    const std::string path = put("mixed" + std::to_string(round), bytes);
    TextFile fast, slow;
    ASSERT_TRUE(openFile(trap, fast, path, OpenMode::Read));
    ASSERT_TRUE(openFile(trap, slow, path, OpenMode::Read));
    for (;;) {
      std::string line;
      const bool got = readFileLine(trap, fast, line);
      // As it was read before: byte by byte.
      std::string expected;
      bool expectedGot = peekFileByte(trap, slow) >= 0;
      while (expectedGot) {
        const int byte = readFileByte(trap, slow);
        if (byte < 0 || byte == '\n') break;
        if (byte == '\r') {
          if (peekFileByte(trap, slow) == '\n') readFileByte(trap, slow);
          break;
        }
        expected += static_cast<char>(byte);
      }
      ASSERT_EQ(got, expectedGot) << "round " << round;
      if (!got) break;
      ASSERT_EQ(line, expected) << "round " << round;
      ASSERT_EQ(fast.linesEnded, slow.linesEnded) << "round " << round;
    }
    closeFile(trap, fast);
    closeFile(trap, slow);
  }
}

TEST_F(FileLayer, ByteOneAEndsTheFile) {
  TextFile f = memoryFile(
      "ab\r\nc\x1A"
      "d\r\n");
  std::string line;
  ASSERT_TRUE(readFileLine(trap, f, line));
  EXPECT_EQ(line, "ab");
  EXPECT_TRUE(f.lineEnded);
  ASSERT_TRUE(readFileLine(trap, f, line));
  EXPECT_EQ(line, "c");
  EXPECT_TRUE(fileAtEnd(trap, f));
  EXPECT_EQ(peekFileByte(trap, f), -1);
  EXPECT_FALSE(readFileLine(trap, f, line));
}

TEST_F(FileLayer, EmptyFileIsAtEndAtOnce) {
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, put("empty", ""), OpenMode::Read));
  EXPECT_TRUE(fileAtEnd(trap, f));
  std::string line;
  EXPECT_FALSE(readFileLine(trap, f, line));
  EXPECT_EQ(trap.errorNumber, 62);
  closeFile(trap, f);
}

TEST_F(FileLayer, ReadsAcrossBufferBoundaries) {
  std::string big(FileBufferSize - 1, 'a');
  big += "\r\nb";  // the CR LF straddles the first refill
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, put("big", big), OpenMode::Read));
  std::string line;
  ASSERT_TRUE(readFileLine(trap, f, line));
  EXPECT_EQ(line.size(), FileBufferSize - 1);
  ASSERT_TRUE(readFileLine(trap, f, line));
  EXPECT_EQ(line, "b");
  EXPECT_LE(f.buffer.capacity(), FileBufferSize * 2);
  closeFile(trap, f);
}

// A small file is read in reads of its own size; one that grows once it is open is still
// read to its end, in reads that grow with it.
TEST_F(FileLayer, AFileThatGrowsWhileOpenIsReadWhole) {
  TextFile f;
  const std::string path = put("growing", "first\r\n");
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Read));
  EXPECT_LT(f.readSize, 100u);
  const std::string more(3 * FileBufferSize, 'x');
  {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << more << "\r\nlast";
  }
  std::vector<std::string> lines;
  std::string line;
  while (readFileLine(trap, f, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"first", more, "last"}));
  EXPECT_EQ(f.readSize, FileBufferSize);
  closeFile(trap, f);
}

TEST_F(FileLayer, WriteAppendAndReopen) {
  std::string path = dir + "/out";
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Write));
  ASSERT_TRUE(writeFile(trap, f, "first\r\n"));
  ASSERT_TRUE(syncFile(trap, f));
  ASSERT_TRUE(closeFile(trap, f));
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Append));
  ASSERT_TRUE(writeFile(trap, f, "second\r\n"));
  ASSERT_TRUE(closeFile(trap, f));
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Read));
  std::string a, b;
  ASSERT_TRUE(readFileLine(trap, f, a));
  ASSERT_TRUE(readFileLine(trap, f, b));
  EXPECT_EQ(a + "|" + b, "first|second");
  closeFile(trap, f);
  // Writing empties the file.
  ASSERT_TRUE(openFile(trap, f, path, OpenMode::Write));
  closeFile(trap, f);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_FALSE(trap.errorFlag);
}

TEST_F(FileLayer, InjectedFaultFailsTheNthWrite) {
  TextFile f = memoryFile("");
  FileFaults faults{3, 61};
  {
    InjectedFaults injected(faults);
    EXPECT_TRUE(writeFile(trap, f, "a"));
    EXPECT_TRUE(writeFile(trap, f, "b"));
    EXPECT_FALSE(writeFile(trap, f, "c"));
    EXPECT_EQ(trap.errorNumber, 61);
    trap = {};
    EXPECT_TRUE(writeFile(trap, f, "d"));  // only the one write fails
    EXPECT_EQ(f.buffer, "abd");
    EXPECT_FALSE(trap.errorFlag);
  }
  // A plan holds only while its InjectedFaults lives: it never reaches the next test.
  faults = {1, 61};
  { InjectedFaults injected(faults); }
  EXPECT_TRUE(writeFile(trap, f, "e"));
  EXPECT_EQ(faults.failAt, 1);
}

TEST_F(FileLayer, WriteToClosedFileFails) {
  TextFile f;
  EXPECT_FALSE(writeFile(trap, f, "x"));
  EXPECT_EQ(trap.errorNumber, 52);
}

TEST_F(FileLayer, FullDeviceReportsDiskFull) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TextFile f;
  ASSERT_TRUE(openFile(trap, f, "/dev/full", OpenMode::Write));
  EXPECT_FALSE(writeFile(trap, f, "x"));
  EXPECT_EQ(trap.errorNumber, 61);
  closeFile(trap, f);
}

}  // namespace
}  // namespace tarvo
