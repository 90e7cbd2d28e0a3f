// The arrow key's path against its limit, on a map of 300 rooms. tarvo walks the map with
// arrow keys on a pty while every frame it writes is recorded; then tarvo and a minimal
// raw-mode program that answers the same keys with the same recorded bytes (one read and one
// write per key) run side by side, each key sent to one and then the other, so that the
// machine's noise falls on both alike. Keys come 0.5, 5 and 20 ms apart: at typing pace the
// caches have gone cold between keys. What tarvo takes beyond the replay is its own work.
// Then the instructions tarvo spends per arrow (perf counters where the machine has them,
// callgrind otherwise), and the map view: V opened and closed again, the same walk inside the
// view, against the walk on the main screen, and Z switching names and numbers; the view
// again on 120 by 40.
//   bench_keypath [TARVO_BINARY]
//   bench_keypath --against OTHER_TARVO_BINARY [TARVO_BINARY]: two builds side by side
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_output.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rooms = 300;
constexpr const char* FrameEnd = "\x1b[?2026l";
// A person's keys find the program back in its wait; so do the benchmark's.
constexpr auto KeyGap = std::chrono::microseconds(500);

const char* const Words[] = {"lobby",  "hallway", "stair",    "closet",  "kitchen",
                             "pantry", "office",  "lounge",   "terrace", "garden",
                             "cellar", "attic",   "ballroom", "library"};

// Rooms 1-300 in a line, each north of the one before, with descriptions of many lengths.
std::string longMap() {
  std::string map = "\"The Long Motel\"," + std::to_string(Rooms) + "\r\n";
  for (int i = 1; i <= Rooms; ++i) {
    int north = i < Rooms ? i + 1 : 0;
    int south = i > 1 ? i - 1 : 0;
    std::string desc =
        "Room " + std::to_string(i) + ", the " + Words[i % 14] + " by the " + Words[i * 7 % 14];
    for (int q = 0; q < i % 5; ++q) desc += ", quiet";
    map += "\"" + desc + "\",\"" + (north ? "N" : "") + (south ? "S" : "") + "\"," +
           std::to_string(north) + "," + std::to_string(south) + ",0,0,0,0\r\n";
  }
  return map;
}

// Up from room 1 to room 300 and back down.
std::vector<std::string> walk() {
  std::vector<std::string> keys(Rooms - 1, "\x1b[A");
  keys.insert(keys.end(), Rooms - 1, "\x1b[B");
  return keys;
}

struct Run {
  std::vector<double> latencies;  // microseconds, key written to frame end read
  std::vector<std::string> frames;
  double cpuPerKey = 0;  // microseconds
};

// Sends each key once the last frame is in, and times the frame it brings.
void drive(PtyChild& c, std::size_t at, const std::vector<std::string>& keys, Run& run) {
  for (const std::string& key : keys) {
    std::this_thread::sleep_for(KeyGap);
    auto t0 = Clock::now();
    c.send(key);
    std::size_t end = c.readUntil(FrameEnd, at);
    if (end == std::string::npos) return;
    run.latencies.push_back(micros(Clock::now() - t0));
    run.frames.push_back(c.out.substr(at, end - at));
    at = end;
  }
}

// Keys sent once the program has settled, with its CPU time per key.
void timedDrive(PtyChild& c, std::size_t at, const std::vector<std::string>& keys, Run& run) {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  long before = cpuNanos(c.pid);
  drive(c, at, keys, run);
  if (!run.latencies.empty()) {
    run.cpuPerKey = static_cast<double>(cpuNanos(c.pid) - before) / 1e3 /
                    static_cast<double>(run.latencies.size());
  }
}

Run tarvoWalk(const std::string& binary, const char* dir, const std::vector<std::string>& keys,
              int rows = 25, int cols = 80) {
  Run run;
  PtyChild c;
  c.rows = rows;
  c.cols = cols;
  if (!c.spawn({binary, "LONG"}, dir)) return run;
  std::size_t at = c.readUntil("Room 1, ");
  if (at != std::string::npos) at = c.readUntil(FrameEnd, at);
  if (at == std::string::npos) return run;
  timedDrive(c, at, keys, run);
  return run;
}

// The limit: a raw-mode program that reads each key and writes its recorded frame.
bool startReplay(PtyChild& c, const std::vector<std::string>& frames, std::size_t& at) {
  if (!c.fork()) return false;
  if (c.pid == 0) {
    termios mode;
    tcgetattr(0, &mode);
    cfmakeraw(&mode);
    tcsetattr(0, TCSANOW, &mode);
    if (write(1, "READY", 5) != 5) _exit(1);
    char buf[64];
    for (const std::string& frame : frames) {
      if (read(0, buf, sizeof buf) <= 0) _exit(1);
      if (write(1, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) _exit(1);
    }
    // Stays until killed, as tarvo does.
    for (;;) pause();
  }
  at = c.readUntil("READY");
  return at != std::string::npos;
}

bool startTarvo(PtyChild& c, const std::string& binary, const char* dir, std::size_t& at) {
  if (!c.spawn({binary, "LONG"}, dir)) return false;
  at = c.readUntil("Room 1, ");
  if (at != std::string::npos) at = c.readUntil(FrameEnd, at);
  return at != std::string::npos;
}

// One program's side of a lockstep run.
struct Side {
  PtyChild child;
  std::size_t at = 0;
  std::vector<double> latencies;
  std::vector<std::string> frames;
  long cpuBefore = 0;
  double cpuPerKey = 0;

  bool press(const std::string& key) {
    auto t0 = Clock::now();
    child.send(key);
    std::size_t end = child.readUntil(FrameEnd, at);
    if (end == std::string::npos) return false;
    latencies.push_back(micros(Clock::now() - t0));
    frames.push_back(child.out.substr(at, end - at));
    at = end;
    return true;
  }
};

struct Lockstep {
  Run tarvo;
  Run replay;
};

// tarvo and the replay of `recorded` side by side: before each key the gap, then the key to
// one and, once its frame is in, to the other; who goes first alternates.
bool lockstep(const std::string& binary, const char* dir, const std::vector<std::string>& keys,
              const std::vector<std::string>& recorded, std::chrono::microseconds gap,
              Lockstep& out) {
  Side t, r;
  std::vector<std::string> frames(recorded.begin(), recorded.begin() + keys.size());
  if (!startTarvo(t.child, binary, dir, t.at) || !startReplay(r.child, frames, r.at)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  t.cpuBefore = cpuNanos(t.child.pid);
  r.cpuBefore = cpuNanos(r.child.pid);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    std::this_thread::sleep_for(gap);
    Side& first = i % 2 ? r : t;
    Side& second = i % 2 ? t : r;
    if (!first.press(keys[i]) || !second.press(keys[i])) return false;
  }
  for (Side* s : {&t, &r}) {
    s->cpuPerKey = static_cast<double>(cpuNanos(s->child.pid) - s->cpuBefore) / 1e3 /
                   static_cast<double>(keys.size());
  }
  if (t.frames != frames) {
    std::printf("Key path: tarvo's frames differ from the recording\n");
    return false;
  }
  if (r.frames != frames) {
    std::printf("Key path: the replay did not come back byte for byte\n");
    return false;
  }
  out.tarvo.latencies.insert(out.tarvo.latencies.end(), t.latencies.begin(), t.latencies.end());
  out.replay.latencies.insert(out.replay.latencies.end(), r.latencies.begin(), r.latencies.end());
  out.tarvo.cpuPerKey += t.cpuPerKey;
  out.replay.cpuPerKey += r.cpuPerKey;
  return true;
}

// The instructions of a whole run with `keys` arrows, then quit by a signal: valgrind's
// callgrind (the program runs inside valgrind's own process, which ends it as tarvo ends),
// or perf's counters. -1 when neither can count.
long countInstructions(const std::string& tool, const std::string& binary, const char* dir,
                       int keys) {
  const std::string out = std::string(dir) + "/count.out";
  std::remove(out.c_str());
  std::vector<std::string> argv;
  if (tool == "perf") {
    argv = {"perf", "stat", "-x,", "-e", "instructions:u", "-o", out, "--", binary, "LONG"};
  } else {
    argv = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, binary, "LONG"};
  }
  {
    PtyChild c;
    if (!c.spawn(argv, dir)) return -1;
    std::size_t at = c.readUntil("Room 1, ", 0, 60000);
    if (at != std::string::npos) at = c.readUntil(FrameEnd, at, 60000);
    for (int i = 0; i < keys && at != std::string::npos; ++i) {
      c.send(i < keys / 2 ? "\x1b[A" : "\x1b[B");
      at = c.readUntil(FrameEnd, at, 60000);
    }
    if (at == std::string::npos) return -1;
    // q and y leave an unchanged map; the exit screen is the end.
    c.send("qy");
    c.readUntil("\x1b[?2026l", at, 60000);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
      ended = waitpid(c.pid, &status, WNOHANG) == c.pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) return -1;
    c.pid = -1;
  }
  std::ifstream f(out);
  std::string line;
  while (std::getline(f, line)) {
    if (tool == "perf") {
      if (line.find("instructions") != std::string::npos) return std::atol(line.c_str());
    } else if (line.rfind("summary: ", 0) == 0) {
      return std::atol(line.c_str() + 9);
    }
  }
  return -1;
}

// perf where its counters work here, else callgrind where valgrind is installed, else "".
std::string instructionCounter() {
  if (std::system("perf stat -x, -e instructions:u true 2>&1 | grep -q '^[0-9]'") == 0) {
    return "perf";
  }
  if (std::system("valgrind --version >/dev/null 2>&1") == 0) return "callgrind";
  return "";
}

// V and Q, again and again: the view opened on room 1 and closed.
std::vector<std::string> openAndClose(int times) {
  std::vector<std::string> keys;
  for (int i = 0; i < times; ++i) {
    keys.push_back("v");
    keys.push_back("q");
  }
  return keys;
}

// In the view, Z again and again: names, numbers, names ...
std::vector<std::string> switchNames(int times) {
  std::vector<std::string> keys = {"v"};
  keys.insert(keys.end(), static_cast<std::size_t>(times), "z");
  return keys;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Two builds of tarvo side by side at typing pace, each on a copy of the map in a folder of its
// own, both ways round (which starts first, which folder it has), so that neither gains from
// its place: what a change to the key path is worth, often a percent or less, which the
// ratios against the replay, a few hundredths apart from one run to the next, cannot show.
int compareBuilds(const std::string& other, const std::string& binary, const std::string& folder,
                  const std::vector<std::string>& keys) {
  const std::string folders[2] = {folder + "-a", folder + "-b"};
  for (const std::string& f : folders) {
    mkdir(f.c_str(), 0700);
    std::ofstream(f + "/LONG.MAP", std::ios::binary) << longMap();
  }
  constexpr int Rounds = 6;
  std::vector<double> theirs, mine, paired;
  for (int round = 0; round < Rounds; ++round) {
    const bool swapped = round % 2 != 0;
    Side a, b;  // a the other build, b this one
    const bool started = swapped ? startTarvo(b.child, binary, folders[0].c_str(), b.at) &&
                                       startTarvo(a.child, other, folders[1].c_str(), a.at)
                                 : startTarvo(a.child, other, folders[0].c_str(), a.at) &&
                                       startTarvo(b.child, binary, folders[1].c_str(), b.at);
    if (!started) {
      std::printf("Builds side by side: a build did not start\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (std::size_t i = 0; i < keys.size(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Side& first = (i + static_cast<std::size_t>(round)) % 2 ? a : b;
      Side& second = &first == &a ? b : a;
      if (!first.press(keys[i]) || !second.press(keys[i])) {
        std::printf("Builds side by side: a build did not answer a key with a frame\n");
        return 1;
      }
      paired.push_back(b.latencies.back() / a.latencies.back());
    }
    theirs.insert(theirs.end(), a.latencies.begin(), a.latencies.end());
    mine.insert(mine.end(), b.latencies.begin(), b.latencies.end());
  }
  const double t = percentile(theirs, 0.5), m = percentile(mine, 0.5);
  std::printf("Two builds side by side at 5 ms, %zu keys each, both ways round\n", mine.size());
  std::printf("  %-40s %8.1f us\n", other.c_str(), t);
  std::printf("  %-40s %8.1f us\n", binary.c_str(), m);
  std::printf("  ratio of medians %.3f, median of paired ratios %.3f\n", t > 0 ? m / t : 0,
              percentile(paired, 0.5));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool against = !args.empty() && args[0] == "--against" && args.size() >= 2;
  const std::size_t binaryAt = against ? 2 : 0;
  // Besides --against, its one argument is a binary to run; anything that looks like an
  // option is not.
  if (args.size() > binaryAt + 1 || (args.size() == binaryAt + 1 && args[binaryAt][0] == '-')) {
    const bool help = args.size() == 1 && (args[0] == "-h" || args[0] == "--help");
    std::fprintf(help ? stdout : stderr,
                 "usage: bench_keypath [TARVO_BINARY]\n"
                 "       bench_keypath --against OTHER_TARVO_BINARY [TARVO_BINARY]\n");
    return help ? 0 : 2;
  }
  std::string binary = args.size() > binaryAt ? args[binaryAt] : TARVO_BINARY;
  // A folder of its own: another run at the same time would hold the map's lock.
  const std::string folder = "/tmp/tarvo-bench-keypath-" + std::to_string(getpid());
  if (against) return compareBuilds(args[1], binary, folder, walk());
  const char* dir = folder.c_str();
  mkdir(dir, 0700);
  std::ofstream(std::string(dir) + "/LONG.MAP", std::ios::binary) << longMap();
  const std::vector<std::string> keys = walk();

  // The frames the walk brings, recorded once; every run after must bring the same bytes.
  Run recorded = tarvoWalk(binary, dir, keys);
  if (recorded.frames.size() != keys.size()) {
    std::printf("Key path: tarvo answered %zu of %zu keys with a frame\n", recorded.frames.size(),
                keys.size());
    return 1;
  }
  std::size_t frameBytes = 0;
  for (const std::string& f : recorded.frames) frameBytes += f.size();

  // At typing pace a median of a few hundred keys moves by a few hundredths from one run to
  // the next, as much as the difference looked for: the whole walk, more than once.
  struct Pace {
    const char* name;
    std::chrono::microseconds gap;
    std::size_t keys;
    int rounds;
  };
  const Pace paces[] = {
      {"0.5 ms", std::chrono::microseconds(500), keys.size(), 4},
      {"5 ms", std::chrono::microseconds(5000), keys.size(), 3},
      {"20 ms", std::chrono::microseconds(20000), keys.size(), 2},
  };
  std::printf(
      "Arrow key to end of frame, %d-room map, tarvo and the replay of its frames side by "
      "side (%s)\n",
      Rooms, binary.c_str());
  std::printf("  %-8s %6s %11s %11s %6s %11s %11s %6s %11s %11s\n", "spacing", "keys", "tarvo med",
              "replay med", "ratio", "tarvo p99", "replay p99", "ratio", "tarvo CPU", "replay CPU");
  for (const Pace& pace : paces) {
    Lockstep both;
    const std::vector<std::string> paced(keys.begin(), keys.begin() + pace.keys);
    for (int round = 0; round < pace.rounds; ++round) {
      if (!lockstep(binary, dir, paced, recorded.frames, pace.gap, both)) {
        std::printf("Key path: the side-by-side run at %s failed\n", pace.name);
        return 1;
      }
    }
    const double tm = percentile(both.tarvo.latencies, 0.5);
    const double rm = percentile(both.replay.latencies, 0.5);
    const double tp = percentile(both.tarvo.latencies, 0.99);
    const double rp = percentile(both.replay.latencies, 0.99);
    std::printf("  %-8s %6zu %8.1f us %8.1f us %6.2f %8.1f us %8.1f us %6.2f %8.1f us %8.1f us\n",
                pace.name, both.tarvo.latencies.size(), tm, rm, rm > 0 ? tm / rm : 0, tp, rp,
                rp > 0 ? tp / rp : 0, both.tarvo.cpuPerKey / pace.rounds,
                both.replay.cpuPerKey / pace.rounds);
  }
  std::printf("  (CPU: user and system time per arrow)\n");
  std::printf("  frame size                     %8.0f bytes on average\n",
              static_cast<double>(frameBytes) / static_cast<double>(keys.size()));

  // Two runs that differ only in their number of arrows: the difference is the arrows' own.
  const std::string counter = instructionCounter();
  if (counter.empty()) {
    std::printf("Instructions per arrow: not counted (no perf counters, no valgrind)\n");
  } else {
    const int fewer = 40, more = 240;
    long a = countInstructions(counter, binary, dir, fewer);
    long b = countInstructions(counter, binary, dir, more);
    if (a < 0 || b < 0) {
      std::printf("Instructions per arrow: %s could not count them\n", counter.c_str());
    } else {
      std::printf("Instructions per arrow (%s, %d against %d arrows): %.1fk\n", counter.c_str(),
                  more, fewer, static_cast<double>(b - a) / (more - fewer) / 1000.0);
    }
  }

  // The figures so far stand even when the view below fails, as an older tarvo's does.
  std::fflush(stdout);

  const int rounds = 6;
  std::vector<double> opening, viewArrow, mainArrow, names, largeArrow, largeOpening;
  std::size_t viewBytes = 0;
  double viewCpu = 0, mainCpu = 0, largeCpu = 0;
  std::vector<std::string> inView = keys;
  inView.insert(inView.begin(), "v");
  for (int r = 0; r < rounds; ++r) {
    Run m = tarvoWalk(binary, dir, keys);
    Run o = tarvoWalk(binary, dir, openAndClose(50));
    Run v = tarvoWalk(binary, dir, inView);
    Run z = tarvoWalk(binary, dir, switchNames(50));
    // The view on a terminal of 120 by 40, the whole of which it takes.
    Run lv = tarvoWalk(binary, dir, inView, 40, 120);
    Run lo = tarvoWalk(binary, dir, openAndClose(50), 40, 120);
    if (m.latencies.size() != keys.size() || o.latencies.size() != 100 ||
        v.latencies.size() != inView.size() || z.latencies.size() != 51 ||
        lv.latencies.size() != inView.size() || lo.latencies.size() != 100) {
      std::printf("Map view: tarvo did not answer every key with a frame\n");
      return 1;
    }
    mainArrow.insert(mainArrow.end(), m.latencies.begin(), m.latencies.end());
    for (std::size_t i = 0; i < o.latencies.size(); i += 2) opening.push_back(o.latencies[i]);
    for (std::size_t i = 0; i < lo.latencies.size(); i += 2)
      largeOpening.push_back(lo.latencies[i]);
    viewArrow.insert(viewArrow.end(), v.latencies.begin() + 1, v.latencies.end());
    largeArrow.insert(largeArrow.end(), lv.latencies.begin() + 1, lv.latencies.end());
    names.insert(names.end(), z.latencies.begin() + 1, z.latencies.end());
    for (std::size_t i = 1; i < v.frames.size(); ++i) viewBytes += v.frames[i].size();
    viewCpu += v.cpuPerKey / rounds;
    mainCpu += m.cpuPerKey / rounds;
    largeCpu += lv.cpuPerKey / rounds;
  }

  const double mMedian = percentile(mainArrow, 0.5), vMedian = percentile(viewArrow, 0.5);
  std::printf("Map view on the same map, key to end of frame\n");
  std::printf("  %-30s %6.1f us %6.1f us\n", "V, opening the view", percentile(opening, 0.5),
              percentile(opening, 0.99));
  std::printf("  %-30s %6.1f us %6.1f us %7.1f us\n", "arrow in the view", vMedian,
              percentile(viewArrow, 0.99), viewCpu);
  std::printf("  %-30s %6.1f us %6.1f us %7.1f us\n", "arrow on the main screen", mMedian,
              percentile(mainArrow, 0.99), mainCpu);
  std::printf("  frame size in the view         %8.0f bytes on average\n",
              static_cast<double>(viewBytes) / static_cast<double>(viewArrow.size()));
  std::printf("  view / main screen            %8.2f\n", mMedian > 0 ? vMedian / mMedian : 0);
  const double zMedian = percentile(names, 0.5), oMedian = percentile(opening, 0.5);
  std::printf("  %-30s %6.1f us %6.1f us\n", "Z, names or numbers", zMedian,
              percentile(names, 0.99));
  std::printf("  Z / arrow on the main screen   %8.2f\n", mMedian > 0 ? zMedian / mMedian : 0);
  std::printf("  V / arrow on the main screen   %8.2f\n", mMedian > 0 ? oMedian / mMedian : 0);
  const double lMedianArrow = percentile(largeArrow, 0.5);
  std::printf("Map view on a terminal of 120 by 40\n");
  std::printf("  %-30s %6.1f us %6.1f us\n", "V, opening the view", percentile(largeOpening, 0.5),
              percentile(largeOpening, 0.99));
  std::printf("  %-30s %6.1f us %6.1f us %7.1f us\n", "arrow in the view", lMedianArrow,
              percentile(largeArrow, 0.99), largeCpu);
  std::printf("  view / main screen (80x25)     %8.2f\n", mMedian > 0 ? lMedianArrow / mMedian : 0);
  return 0;
}
