// Whole-program figures on a real pseudo-terminal: key-to-frame latency against the pty's
// own echo, the CPU an idle editor uses, and 10,000 keys typed ahead in one write.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pty_output.h"
#include "screen/key.h"
#include "screen/terminal_device.h"

namespace {

using Clock = std::chrono::steady_clock;

using Child = PtyChild;

bool spawn(Child& c, std::vector<std::string> argv, const char* dir = "/tmp") {
  return c.spawn(std::move(argv), dir);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// From a key written to the terminal to the end of the frame it causes: here the key that
// leaves the help screen, answered by the exit screen.
std::vector<double> tarvoLatency(int runs) {
  std::vector<double> out;
  for (int i = 0; i < runs; ++i) {
    Child c;
    if (!spawn(c, {TARVO_BINARY})) break;
    std::size_t at = c.readUntil("Press any key.");
    at = c.readUntil("\x1b[?2026l", at == std::string::npos ? 0 : at);
    if (at == std::string::npos) continue;
    auto t0 = Clock::now();
    c.send("x");
    std::size_t shown = c.readUntil("Thank you", at);
    if (shown != std::string::npos) shown = c.readUntil("\x1b[?2026l", shown);
    if (shown != std::string::npos) out.push_back(micros(Clock::now() - t0));
  }
  return out;
}

// From an arrow key to the end of the frame that shows the room it leads to, on a map of
// two rooms joined north and south. Also the editor's own CPU time per key, in microseconds.
std::vector<double> moveLatency(int runs, double& cpuPerKey) {
  std::vector<double> out;
  const char* dir = "/tmp/tarvo-bench-latency";
  mkdir(dir, 0700);
  std::ofstream(std::string(dir) + "/TINY.MAP", std::ios::binary)
      << "\"Tiny Inn\",2\r\n\"Front desk, lobby\",\"N\",2,0,0,0,0,0\r\n"
      << "\"Hallway\",\"S\",0,1,0,0,0,0\r\n";
  Child c;
  if (!spawn(c, {TARVO_BINARY, "TINY"}, dir)) return out;
  std::size_t at = c.readUntil("Hallway");
  at = at == std::string::npos ? at : c.readUntil("\x1b[?2026l", at);
  long cpuBefore = cpuNanos(c.pid);
  for (int i = 0; i < runs && at != std::string::npos; ++i) {
    auto t0 = Clock::now();
    c.send(i % 2 ? "\x1b[B" : "\x1b[A");
    at = c.readUntil("\x1b[?2026l", at);
    if (at != std::string::npos) out.push_back(micros(Clock::now() - t0));
  }
  cpuPerKey = out.empty() ? 0
                          : static_cast<double>(cpuNanos(c.pid) - cpuBefore) / 1e3 /
                                static_cast<double>(out.size());
  return out;
}

// A byte written and read back through the pty: echoed by the kernel, or by a raw `cat`.
std::vector<double> echoLatency(const std::string& shell, int runs) {
  std::vector<double> out;
  Child c;
  if (!spawn(c, {"/bin/sh", "-c", shell})) return out;
  std::size_t at = c.readUntil("READY");
  for (int i = 0; i < runs && at != std::string::npos; ++i) {
    auto t0 = Clock::now();
    c.send("x");
    at = c.readUntil("x", at);
    if (at != std::string::npos) out.push_back(micros(Clock::now() - t0));
  }
  return out;
}

void latencyFigures() {
  const int runs = 40;
  double cpuPerKey = 0;
  double move = median(moveLatency(runs * 5, cpuPerKey));
  double tarvo = median(tarvoLatency(runs));
  double kernel = median(echoLatency("echo READY; exec cat", runs * 5));
  double cat = median(echoLatency("stty raw -echo; echo READY; exec cat", runs * 5));
  std::printf("Key-to-frame latency through a pty (median)\n");
  std::printf("  tarvo arrow -> room view      %8.1f us\n", move);
  std::printf("  tarvo key -> exit screen      %8.1f us\n", tarvo);
  std::printf("  kernel echo round trip        %8.1f us   move/echo %.2f\n", kernel,
              kernel > 0 ? move / kernel : 0);
  std::printf("  raw cat round trip            %8.1f us   move/cat  %.2f\n", cat,
              cat > 0 ? move / cat : 0);
  std::printf("  tarvo CPU per arrow key       %8.1f us\n\n", cpuPerKey);
}

void idleFigure() {
  Child c;
  if (!spawn(c, {TARVO_BINARY})) return;
  if (c.readUntil("Press any key.") == std::string::npos) return;
  c.readUntil("\x1b[?2026l");
  long before = cpuNanos(c.pid);
  // Deliberate: CPU use while nothing happens can only be seen over a stretch of time.
  usleep(1000 * 1000);
  long after = cpuNanos(c.pid);
  std::printf("Idle editor at the help screen: %.3f ms of CPU in 1 s\n\n",
              static_cast<double>(after - before) / 1e6);
}

// A key as it crosses the report pipe: a kind byte, then the code or scan code.
std::string reported(tarvo::Key key) {
  if (key.isExtended()) return {'E', static_cast<char>(key.scanCode())};
  return {'O', static_cast<char>(key.code())};
}

// The device alone, in a child on the pty's far side, collecting keys as the program would.
void typeaheadFigure() {
  const int count = 10000;
  std::string bytes;
  std::string expected;
  for (int i = 0; i < count; ++i) {
    tarvo::Key key;
    if (i % 10 == 0) {
      bytes += "\x1b[A";
      key = tarvo::keys::Up;
    } else if (i % 10 == 5) {
      bytes += "\xc3\xa9";  // é, code page 437 130
      key = tarvo::Key::ordinary(130);
    } else {
      char ch = static_cast<char>('a' + i % 26);
      bytes += ch;
      key = ch;
    }
    expected += reported(key);
  }

  int report[2];
  if (pipe(report) != 0) return;
  Child c;
  if (!c.fork()) return;
  if (c.pid == 0) {
    close(report[0]);
    tarvo::TerminalDevice dev;
    if (!dev.start().empty()) _exit(1);
    tarvo::KeyQueue keys;
    while (static_cast<int>(keys.size()) < count) dev.fetchKeys(keys, true);
    dev.restore();
    std::string got;
    for (tarvo::Key k : keys) got += reported(k);
    std::size_t done = 0;
    while (done < got.size()) {
      ssize_t n = write(report[1], got.data() + done, got.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(report[1]);
  c.readUntil("\x1b[?2004h");  // raw mode is on
  auto t0 = Clock::now();
  c.send(bytes);
  std::string got;
  char buf[65536];
  for (;;) {
    pollfd fds[2] = {{report[0], POLLIN, 0}, {c.master, POLLIN, 0}};
    if (poll(fds, 2, 10000) <= 0) break;
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(c.master, buf, sizeof buf);
      (void)n;
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(report[0], buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  double ms = micros(Clock::now() - t0) / 1000;
  close(report[0]);
  std::printf("Typeahead: %d keys (%zu bytes) in one write: %s, all decoded in %.1f ms\n", count,
              bytes.size(), got == expected ? "all arrived, in order" : "MISMATCH", ms);
}

}  // namespace

int main() {
  latencyFigures();
  idleFigure();
  typeaheadFigure();
  return 0;
}
