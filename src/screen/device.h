#pragma once

#include "screen/key.h"
#include "screen/key_queue.h"

namespace tarvo {

struct Console;

struct TerminalSize {
  int rows = 25;
  int columns = 80;
  bool operator==(const TerminalSize&) const = default;
};

// What the console needs from a terminal: show the cells, hand over keys, beep, and tell its
// size, which a view that takes the whole terminal follows.
class Device {
 public:
  virtual ~Device() = default;
  // Shows the console's cells and cursor. Called only when the program is about to wait;
  // the console's damage names the cells changed since the last call.
  virtual void present(const Console& console) = 0;
  // Appends the keys that have arrived, in order; with wait set, blocks until at least one has
  // or the terminal's size has changed.
  virtual void fetchKeys(KeyQueue& queue, bool wait) = 0;
  virtual void beep() = 0;
  virtual TerminalSize size() const { return {}; }
};

}  // namespace tarvo
