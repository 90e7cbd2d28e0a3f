#pragma once
#include <deque>
#include <functional>
#include <string>

#include "screen/device.h"
#include "screen/frame_writer.h"
#include "screen/key_decoder.h"

namespace tarvo {

// The real terminal: raw keyboard, frames as minimal diffs, restored on every way out.
// Only one may be started at a time (signal handlers reach it through one slot).
class TerminalDevice : public Device {
 public:
  explicit TerminalDevice(int inFd = 0, int outFd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Raw mode, signal handlers, bracketed paste. Throws std::runtime_error when the input
  // or output is not a terminal.
  void start();
  // Cooked mode, colours reset, cursor shown, paste mode off; the last screen stays.
  // Safe to call more than once.
  void restore();

  void present(const Console& console) override;
  void fetchKeys(std::deque<Key>& queue, bool wait) override;
  void beep() override;

  // Called on a signal that ends the program (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1 ...)
  // or a lost terminal, from the main flow, before the terminal is restored and the process
  // ends with status 0. What it returns is written to the terminal after the restore.
  std::function<std::string()> onHangup;

 private:
  void serviceSignals();
  void drainWakeups();
  // Reads the terminal's input; `ready` says a poll has just found some waiting.
  void readInput(bool ready);
  void updateSize();
  bool fits() const;
  void repaint();
  void showNotice();
  void writeAll(const std::string& bytes);
  [[noreturn]] void hangUp();

  int in_;
  int out_;
  bool started_ = false;
  int rows_ = ScreenRows;
  int cols_ = ScreenColumns;
  bool framePresented_ = false;
  bool noticeShown_ = false;
  bool hangingUp_ = false;
  bool beepPending_ = false;
  // The last read may have left input behind, so a fetch that does not wait should look.
  bool moreMayWait_ = true;
  Frame latest_;
  FrameWriter writer_;
  KeyDecoder decoder_;
  // Keys read but not handed over yet: while the terminal is too small the program waits.
  std::deque<Key> pending_;
};

}  // namespace tarvo
