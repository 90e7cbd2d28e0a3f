#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "screen/device.h"
#include "screen/frame_writer.h"
#include "screen/key_decoder.h"
#include "screen/terminal_caps.h"

namespace tarvo {

// How long a lone Esc waits for the rest of a sequence, as curses programs do: 100 ms, or the
// milliseconds ESCDELAY gives.
constexpr int DefaultEscDelayMs = 100;
constexpr int MinEscDelayMs = 1;
constexpr int MaxEscDelayMs = 1000;
// The delay a value of ESCDELAY asks for, kept between the two bounds; the default when there
// is no value or it is not a number.
int escDelayMs(const char* value);

// The smallest terminal the editor runs on: row 25 holds only the bottom border and the
// banner, so a terminal one row shorter loses nothing the user needs.
constexpr int MinTerminalRows = ScreenRows - 1;
constexpr int MinTerminalColumns = ScreenColumns;

// The real terminal: raw keyboard, frames as minimal diffs, restored on every way out.
// Only one may be started at a time (signal handlers reach it through one slot).
class TerminalDevice : public Device {
 public:
  explicit TerminalDevice(int inFd = 0, int outFd = 1);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Raw mode, signal handlers, bracketed paste, Esc-prefixed Alt keys; reads ESCDELAY. ""
  // once started; otherwise why it cannot start: the input or output is not a terminal, or
  // one the editor cannot draw on. Without caps, those of the terminal and locale the
  // environment names.
  [[nodiscard]] std::string start();
  [[nodiscard]] std::string start(const TerminalCaps& caps);
  // Cooked mode, colours reset, cursor shown, paste mode off, the terminal's own Alt key
  // setting back; the last screen stays. Safe to call more than once.
  void restore();

  void present(const Console& console) override;
  void fetchKeys(KeyQueue& queue, bool wait) override;
  void beep() override;
  TerminalSize size() const override { return {rows_, cols_}; }

  // Called on a signal that ends the program (SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1 ...)
  // or a lost terminal, from the main flow, before the terminal is restored and the process
  // ends. Its line is written below the last screen, and its status ends the process.
  struct Farewell {
    std::string line;
    int status = 0;
  };
  std::function<Farewell()> onHangup;
  // Whether the map has unsaved changes. Without them, Esc, q or Ctrl+C typed while the
  // terminal is too small ends the program at once; unset counts as having them.
  std::function<bool()> unsavedChanges;

 private:
  void serviceSignals();
  void drainWakeups();
  // Reads the terminal's input; `ready` says some is waiting, or that the read is the wait.
  void readInput(bool ready);
  // Takes Ctrl+L out of the keys from `first` on; true when there was one.
  bool takeRedrawKeys(std::size_t first);
  void redrawAll();
  // Keys typed while the screen is hidden would act unseen: dropped, or the quit keys obeyed.
  void dropHiddenKeys();
  bool hasUnsavedChanges() const;
  void updateSize();
  bool fits() const;
  int shownRows() const;
  int shownColumns() const;
  void repaint();
  void showNotice();
  void writeAll(std::string_view bytes);
  // Restores the terminal with the shell's prompt to come on a line of its own, after the
  // note when there is one, and ends.
  [[noreturn]] void leave(const std::string& note, int status);
  // Ends the program through onHangup: nothing unsaved is lost and nothing held is kept.
  [[noreturn]] void leaveThroughHangup();
  [[noreturn]] void hangUp();

  // What a key and a frame read comes first and together; the capabilities, the bytes of
  // start and end and the held frame after them.
  int in_;
  int out_;
  bool started_ = false;
  bool framePresented_ = false;
  bool noticeShown_ = false;
  bool hangingUp_ = false;
  bool beepPending_ = false;
  // The last read may have left input behind, so a fetch that does not wait should look.
  bool moreMayWait_ = true;
  bool holding_ = false;
  int rows_ = ScreenRows;
  int cols_ = ScreenColumns;
  int noticeRows_ = 0;
  int escDelay_ = DefaultEscDelayMs;
  // The last frame presented: its look and size; its cells are the writer's, or held here
  // when the terminal was too small to be sent them.
  FrameLook latestLook_;
  int latestRows_ = ScreenRows;
  int latestColumns_ = ScreenColumns;
  KeyDecoder decoder_;
  // Keys read but not handed over yet.
  KeyQueue pending_;
  FrameWriter writer_;
  Frame held_;
  TerminalCaps caps_;
  std::string setup_;
  std::string restore_;
};

}  // namespace tarvo
