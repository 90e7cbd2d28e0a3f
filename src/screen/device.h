#pragma once
#include <deque>
#include <string>

namespace tarvo {

struct Console;

// What the console needs from a terminal: show the cells, hand over keys, beep.
class Device {
 public:
  virtual ~Device() = default;
  // Shows the console's cells and cursor. Called only when the program is about to wait.
  virtual void present(const Console& console) = 0;
  // Appends the keys that have arrived, in order; with wait set, blocks until at least one has.
  // A key is "" never; one byte for an ordinary key, code 0 and the scan code for an extended one.
  virtual void fetchKeys(std::deque<std::string>& queue, bool wait) = 0;
  virtual void beep() = 0;
};

}  // namespace tarvo
