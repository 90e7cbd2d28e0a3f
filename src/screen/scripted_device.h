#pragma once
#include <vector>

#include "screen/device.h"
#include "screen/key.h"

namespace tarvo {

// Raised when a scripted run wants a key and the script has none left.
struct ScriptEnded {};

// A device for tests: keys come from a list, frames and beeps are counted.
class ScriptedDevice : public Device {
 public:
  explicit ScriptedDevice(std::vector<Key> keys = {}) : keys_(keys.begin(), keys.end()) {}

  void push(Key key) { keys_.push_back(key); }
  void present(const Console&) override { ++frames; }
  void fetchKeys(KeyQueue& queue, bool wait) override {
    if (keys_.empty()) {
      if (wait) throw ScriptEnded{};
      return;
    }
    while (!keys_.empty()) {
      queue.push_back(keys_.front());
      keys_.pop_front();
    }
  }
  void beep() override { ++beeps; }
  TerminalSize size() const override { return terminal; }
  std::size_t keysLeft() const { return keys_.size(); }

  int frames = 0;
  int beeps = 0;
  TerminalSize terminal;

 private:
  KeyQueue keys_;
};

}  // namespace tarvo
