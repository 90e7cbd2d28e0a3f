#include "storage/posix_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "temp_folder.h"

namespace tarvo {
namespace {

bool isOpenDescriptor(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

FileDescriptor openDevNull() {
  FileDescriptor fd = openRetrying("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(fd.isOpen());
  return fd;
}

volatile sig_atomic_t interruptions = 0;
void countInterruption(int) { interruptions = interruptions + 1; }

// Interrupts this thread's system calls with SIGALRM every 200 microseconds while it lives:
// no SA_RESTART, so a call that is waiting fails with EINTR or returns short.
class Interruptions {
 public:
  Interruptions() {
    interruptions = 0;
    struct sigaction action {};
    action.sa_handler = countInterruption;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &old_);
    itimerval every{{0, 200}, {0, 200}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~Interruptions() {
    itimerval stop{};
    setitimer(ITIMER_REAL, &stop, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_;
};

// Threads the test starts take no SIGALRM: the interruptions are for the call under test.
void blockInterruptions() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

class PosixFile : public testing::TempFolder {};

TEST(FileDescriptor, ClosesWhenItGoesAway) {
  int number;
  {
    FileDescriptor fd = openDevNull();
    number = fd.get();
    EXPECT_TRUE(isOpenDescriptor(number));
  }
  EXPECT_FALSE(isOpenDescriptor(number));
}

TEST(FileDescriptor, AMoveHandsTheDescriptorOn) {
  FileDescriptor first = openDevNull();
  const int number = first.get();
  FileDescriptor second = std::move(first);
  EXPECT_FALSE(first.isOpen());
  EXPECT_EQ(second.get(), number);

  FileDescriptor third = openDevNull();
  const int replaced = third.get();
  third = std::move(second);
  EXPECT_FALSE(isOpenDescriptor(replaced)) << "the one it held is closed";
  EXPECT_EQ(third.get(), number);
  EXPECT_TRUE(isOpenDescriptor(number));
}

TEST(FileDescriptor, CloseReportsItsFailure) {
  FileDescriptor fd = openDevNull();
  ::close(fd.get());
  EXPECT_FALSE(fd.close());
  EXPECT_EQ(errno, EBADF);
  EXPECT_FALSE(fd.isOpen());
  EXPECT_TRUE(fd.close()) << "nothing left to close";
}

// Closing twice would close whatever file was given the number in between.
TEST(FileDescriptor, AClosedDescriptorIsNotClosedAgain) {
  int number;
  FileDescriptor reopened;
  {
    FileDescriptor fd = openDevNull();
    number = fd.get();
    ASSERT_TRUE(fd.close());
    reopened = openDevNull();
    ASSERT_EQ(reopened.get(), number) << "the lowest free number is reused";
  }
  EXPECT_TRUE(isOpenDescriptor(number));
}

TEST_F(PosixFile, AnInterruptedOpenIsTriedAgain) {
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // Opening a pipe for reading waits for a writer; this one comes after many interruptions.
  std::thread writer([&] {
    blockInterruptions();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    FileDescriptor end = openRetrying(fifo, O_RDWR | O_CLOEXEC);  // never waits
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });
  FileDescriptor fd;
  int error = 0;
  {
    Interruptions during;
    fd = openRetrying(fifo, O_RDONLY | O_CLOEXEC);
    error = errno;
  }
  writer.join();
  const int interrupted = interruptions;
  EXPECT_TRUE(fd.isOpen()) << "errno " << error;
  EXPECT_GT(interrupted, 0);
}

TEST(WriteAll, InterruptedAndShortWritesStillDeliverEveryByte) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
  std::string bytes(4 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    blockInterruptions();
    char chunk[4096];
    for (;;) {
      ssize_t n = ::read(readEnd.get(), chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      received.append(chunk, static_cast<std::size_t>(n));
    }
  });
  bool written;
  {
    Interruptions during;
    written = writeAll(writeEnd.get(), bytes);
  }
  writeEnd.close();
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == bytes) << received.size() << " of " << bytes.size() << " bytes";
}

TEST(WriteAll, AFailedWriteLeavesItsErrno) {
  FileDescriptor full = openRetrying("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full) {
    EXPECT_FALSE(writeAll(full.get(), "x"));
    EXPECT_EQ(errno, ENOSPC);
  }
  FileDescriptor closed = openDevNull();
  const int number = closed.get();
  closed.close();
  EXPECT_FALSE(writeAll(number, "x"));
  EXPECT_EQ(errno, EBADF);
  EXPECT_TRUE(writeAll(number, "")) << "nothing to write is no failure";
}

}  // namespace
}  // namespace tarvo
