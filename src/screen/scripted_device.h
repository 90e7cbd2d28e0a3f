#pragma once
#include <deque>
#include <string>
#include <vector>

#include "screen/device.h"

namespace tarvo {

// Raised when a scripted run wants a key and the script has none left.
struct ScriptEnded {};

// A device for tests: keys come from a list, frames and beeps are counted.
class ScriptedDevice : public Device {
 public:
  explicit ScriptedDevice(std::vector<std::string> keys = {}) : keys_(keys.begin(), keys.end()) {}

  void push(const std::string& key) { keys_.push_back(key); }
  void present(const Console&) override { ++frames; }
  void fetchKeys(std::deque<std::string>& queue, bool wait) override {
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
  std::size_t keysLeft() const { return keys_.size(); }

  int frames = 0;
  int beeps = 0;

 private:
  std::deque<std::string> keys_;
};

// Key codes as the console delivers them.
namespace keys {
inline std::string ext(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
inline std::string ch(int code) { return std::string(1, static_cast<char>(code)); }
inline const std::string Up = ext(72), Down = ext(80), Left = ext(75), Right = ext(77);
inline const std::string PgUp = ext(73), PgDn = ext(81), Home = ext(71), End = ext(79);
inline const std::string Ins = ext(82), Del = ext(83), CtrlLeft = ext(115), CtrlRight = ext(116);
inline const std::string CtrlEnd = ext(117), CtrlHome = ext(119);
inline const std::string Enter = ch(13), Esc = ch(27), Backspace = ch(8), Tab = ch(9);
}  // namespace keys

}  // namespace tarvo
