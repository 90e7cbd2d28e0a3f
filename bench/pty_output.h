#pragma once
// The master side of a pseudo-terminal a benchmark drives: what the program wrote so far, and
// the keys sent to it.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

struct PtyOutput {
  int master = -1;
  std::string out;

  // Reads until `needle` appears at or after `from`; the position after it, or npos.
  std::size_t readUntil(const std::string& needle, std::size_t from = 0, int timeoutMs = 5000) {
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      std::size_t at = out.find(needle, from);
      if (at != std::string::npos) return at + needle.size();
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) return std::string::npos;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char buf[65536];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return std::string::npos;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }

  void send(const std::string& s) {
    std::size_t done = 0;
    while (done < s.size()) {
      ssize_t n = write(master, s.data() + done, s.size() - done);
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
};
