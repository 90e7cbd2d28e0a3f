// System calls the editor makes, counted with ptrace on a real pseudo-terminal: per arrow key
// in the main loop, for one resize, and while idle after it. Counts, not times: the tracing
// slows the program down, so bench_pty has the latencies.
//   bench_syscalls [TARVO_BINARY]
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "pty_output.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::atomic<bool> counting{false};
std::mutex countsLock;
std::map<long, long> counts;  // system call number -> entries while counting

// A key's calls are counted once its frame is in; that may take up to 10 s under ptrace.
struct Pty : PtyOutput {
  std::size_t readUntil(const std::string& needle, std::size_t from = 0) {
    return PtyOutput::readUntil(needle, from, 10000);
  }
};

// Counts the calls made while `during` runs and until the program is back in its wait.
std::map<long, long> window(const std::function<void()>& during) {
  counting = true;
  during();
  // Lets the program reach its next wait, so that the wait's own call is in the count.
  std::this_thread::sleep_for(100ms);
  counting = false;
  std::this_thread::sleep_for(10ms);
  std::lock_guard<std::mutex> hold(countsLock);
  std::map<long, long> got;
  got.swap(counts);
  return got;
}

const char* nameOf(long nr) {
  switch (nr) {
    case SYS_read: return "read";
    case SYS_write: return "write";
    case SYS_poll: return "poll";
    case SYS_ppoll: return "ppoll";
    case SYS_select: return "select";
    case SYS_pselect6: return "pselect6";
    case SYS_ioctl: return "ioctl";
    case SYS_rt_sigreturn: return "rt_sigreturn";
    case SYS_rt_sigaction: return "rt_sigaction";
    case SYS_rt_sigprocmask: return "rt_sigprocmask";
    default: return nullptr;
  }
}

void report(const char* what, const std::map<long, long>& got, double per) {
  long total = 0;
  for (auto [nr, n] : got) total += n;
  std::printf("  %-34s %6.2f  (", what, static_cast<double>(total) / per);
  bool first = true;
  for (auto [nr, n] : got) {
    const char* name = nameOf(nr);
    if (name) {
      std::printf("%s%s %.2f", first ? "" : ", ", name, static_cast<double>(n) / per);
    } else {
      std::printf("%s#%ld %.2f", first ? "" : ", ", nr, static_cast<double>(n) / per);
    }
    first = false;
  }
  std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = argc > 1 ? argv[1] : TARVO_BINARY;
  const char* dir = "/tmp/tarvo-bench-syscalls";
  mkdir(dir, 0700);
  std::ofstream(std::string(dir) + "/TINY.MAP", std::ios::binary)
      << "\"Tiny Inn\",2\r\n\"Front desk, lobby\",\"N\",2,0,0,0,0,0\r\n"
      << "\"Hallway\",\"S\",0,1,0,0,0,0\r\n";

  Pty pty;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_t pid = forkpty(&pty.master, nullptr, nullptr, &ws);
  if (pid < 0) return 1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    if (chdir(dir) != 0) _exit(126);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(125);
    execl(binary.c_str(), binary.c_str(), "TINY", static_cast<char*>(nullptr));
    _exit(127);
  }

  // The keys are typed and the screen read on a thread of their own; this one, the tracer,
  // must answer every stop of the traced program.
  const int keys = 200;
  std::map<long, long> perKey, resize, idle;
  bool ok = false;
  std::thread driver([&] {
    std::size_t at = pty.readUntil("Hallway");
    if (at != std::string::npos) at = pty.readUntil("\x1b[?2026l", at);
    if (at == std::string::npos) {
      kill(pid, SIGKILL);
      return;
    }
    std::this_thread::sleep_for(100ms);  // the program is waiting for its first key
    window([] {});
    perKey = window([&] {
      for (int i = 0; i < keys && at != std::string::npos; ++i) {
        // As a person types: each key finds the program back in its wait.
        std::this_thread::sleep_for(5ms);
        pty.send(i % 2 ? "\x1b[B" : "\x1b[A");
        at = pty.readUntil("\x1b[?2026l", at);
      }
    });
    resize = window([&] {
      winsize big{};
      big.ws_row = 30;
      big.ws_col = 100;
      ioctl(pty.master, TIOCSWINSZ, &big);
      at = pty.readUntil("\x1b[2J", at);
      if (at != std::string::npos) at = pty.readUntil("\x1b[?2026l", at);
    });
    idle = window([] { std::this_thread::sleep_for(1s); });
    ok = at != std::string::npos;
    kill(pid, SIGKILL);
  });

  int status = 0;
  bool options = false;
  while (waitpid(pid, &status, __WALL) == pid) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    int sig = WSTOPSIG(status);
    int deliver = 0;
    if (!options) {
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
      options = true;
    } else if (sig == (SIGTRAP | 0x80)) {
      __ptrace_syscall_info info{};
      if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0 &&
          info.op == PTRACE_SYSCALL_INFO_ENTRY && counting) {
        std::lock_guard<std::mutex> hold(countsLock);
        ++counts[static_cast<long>(info.entry.nr)];
      }
    } else {
      deliver = sig;  // a signal for the program: pass it on
    }
    ptrace(PTRACE_SYSCALL, pid, nullptr, deliver);
  }
  driver.join();
  close(pty.master);
  if (!options) {
    std::printf("System calls: not counted, ptrace is not permitted here\n");
    return 0;
  }
  if (!ok) {
    std::printf("System calls: the session did not run through\n");
    return 1;
  }
  std::printf("System calls (ptrace count of call entries, %s)\n", binary.c_str());
  report("per arrow key (room view redrawn)", perKey, keys);
  report("one resize to 100x30", resize, 1);
  report("idle for 1 s after the resize", idle, 1);
  return 0;
}
