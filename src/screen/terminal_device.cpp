#include "screen/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/cp437.h"

// Where the linker put the key path's code (TARVO_KEY_PATH).
extern "C" const char __start_tarvo_key_path[];
extern "C" const char __stop_tarvo_key_path[];

namespace tarvo {
namespace {

// At typing pace the key path's code has left the caches by the time a key comes, and running
// it would bring it back a line at a time, each a wait on memory. Asked for all at once as the
// key arrives, the lines come in side by side: a few microseconds less for every key. Inline:
// a call of its own, with no effect the compiler must keep, would be dropped.
[[gnu::always_inline]] inline void fetchKeyPath() {
  // As addresses: the bounds are two symbols, not one array. Eight lines a turn; asking a
  // little past the end is harmless, as a prefetch never faults.
  const auto end = reinterpret_cast<std::uintptr_t>(__stop_tarvo_key_path);
  for (auto at = reinterpret_cast<std::uintptr_t>(__start_tarvo_key_path); at < end; at += 512) {
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 128));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 192));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 256));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 320));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 384));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 448));
  }
}

// Bracketed paste on, and no autowrap: a cell written in the last column of the last row must
// never scroll the screen, whatever the terminal does with its pending wrap. Alt keys as Esc and
// the key (xterm would otherwise set the top bit), the terminal's own choice saved first. Each
// only where the terminal takes it.
std::string setupBytes(const TerminalCaps& caps) {
  std::string out;
  if (caps.bracketedPaste) out += "\x1b[?2004h";
  if (caps.autowrapMode) out += "\x1b[?7l";
  if (caps.altSendsEscape) out += "\x1b[?1036s\x1b[?1036h";
  if (caps.glyphSet == GlyphSet::LineDrawing) out += caps.enableLineDrawing;
  return out;
}

// Ends a frame cut short, resets colours, paste mode and autowrap, shows the cursor, puts the
// saved Alt key choice back; a terminal that saved none is left with the usual one, off.
std::string restoreBytes(const TerminalCaps& caps) {
  std::string out;
  if (caps.syncOutput) out += SyncEnd;
  out += "\x1b[0m";
  if (caps.bracketedPaste) out += "\x1b[?2004l";
  if (caps.autowrapMode) out += "\x1b[?7h";
  if (caps.cursorVisibility) out += "\x1b[?25h";
  if (caps.altSendsEscape) out += "\x1b[?1036l\x1b[?1036r";
  return out;
}

// Keys read ahead beyond this stay in the kernel's buffer until the program catches up.
constexpr std::size_t MaxPendingKeys = 65536;

// Ctrl+L: no command or direction uses it, and line input takes no control code but its own.
constexpr Key RedrawKey = keys::ctrl('L');

bool isQuitKey(Key key) {
  return key == keys::Esc || key == 'q' || key == 'Q' || key == keys::ctrl('C');
}

// Signals from outside whose default ends the process: the main flow ends the program,
// so that unsaved work can be kept first.
constexpr int EndSignals[] = {SIGHUP,    SIGTERM, SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
// The program itself has failed: nothing it holds can be trusted, so the terminal is given
// back and the signal does the rest.
constexpr int CrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
// Job control from outside (the keyboard sends no such signal in raw mode).
constexpr int StopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// What a signal handler may reach: it can neither see the device nor call anything that is
// not async-signal-safe, so this is the one piece of state outside the Editor.
struct SignalSlot {
  int inFd = -1;
  int outFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  // The terminal opened again for the wait for a key, or -1; its flags without O_NONBLOCK.
  int keyFd = -1;
  int keyFlags = 0;
  termios saved{};
  // What gives the terminal back, made before the handlers are set.
  char restore[128] = {};
  std::size_t restoreLength = 0;
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t endSignal = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
  // A handler has made keyFd non-blocking since the main flow last made it block again.
  volatile sig_atomic_t woken = 0;
};
SignalSlot slot;

// Ends the main flow's wait: a read of keyFd that is about to block, or blocks, returns at
// once; so does a poll of the pipe.
void wake() {
  int saved = errno;
  if (slot.keyFd >= 0) {
    slot.woken = 1;
    fcntl(slot.keyFd, F_SETFL, slot.keyFlags | O_NONBLOCK);
  }
  if (slot.wakeWrite >= 0) {
    [[maybe_unused]] ssize_t n = write(slot.wakeWrite, "w", 1);
  }
  errno = saved;
}

// The keyboard's terminal opened afresh, for a wait in read that a signal handler can end
// by making it non-blocking: the description the shell shares keeps its flags. -1 where it
// cannot be opened; the wait then polls.
int openKeyFd(int in) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", in);
  int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat a = {}, b = {};
  if (!isatty(fd) || fstat(fd, &a) != 0 || fstat(in, &b) != 0 || a.st_rdev != b.st_rdev) {
    close(fd);
    return -1;
  }
  return fd;
}

extern "C" void onEndSignal(int sig) {
  slot.endSignal = sig;
  wake();
}

extern "C" void onResize(int) {
  slot.resized = 1;
  wake();
}

extern "C" void onContinue(int) {
  slot.continued = 1;
  wake();
}

// The program is about to die: give the terminal back, then die the way the signal says.
extern "C" void onCrash(int sig) {
  if (slot.active) {
    [[maybe_unused]] ssize_t n = write(slot.outFd, slot.restore, slot.restoreLength);
    tcsetattr(slot.inFd, TCSANOW, &slot.saved);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void handle(int sig, void (*handler)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

// Stopped, the program must not leave the shell a raw terminal without autowrap: give it back,
// stop, and have the main flow take it again (raw mode, full repaint) on the way on.
extern "C" void onStop(int sig) {
  int saved = errno;
  // In the background the terminal belongs to someone else: leave it alone.
  if (slot.active && tcgetpgrp(slot.inFd) == getpgrp()) {
    [[maybe_unused]] ssize_t n = write(slot.outFd, slot.restore, slot.restoreLength);
    tcsetattr(slot.inFd, TCSANOW, &slot.saved);
  }
  handle(sig, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // Stops here; returns at once when the kernel discards the stop (an orphaned process group).
  raise(sig);
  handle(sig, onStop, SA_RESTART);
  slot.continued = 1;
  wake();
  errno = saved;
}

termios rawFrom(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP |
                                      INPCK | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void appendCup(std::string& out, int row, int col) {
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

}  // namespace

int escDelayMs(const char* value) {
  if (!value || !*value) return DefaultEscDelayMs;
  long ms = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9') return DefaultEscDelayMs;
    if (ms <= MaxEscDelayMs) ms = ms * 10 + (*p - '0');
  }
  if (ms < MinEscDelayMs) return MinEscDelayMs;
  return ms > MaxEscDelayMs ? MaxEscDelayMs : static_cast<int>(ms);
}

TerminalDevice::TerminalDevice(int inFd, int outFd) : in_(inFd), out_(outFd) {}

TerminalDevice::~TerminalDevice() { restore(); }

std::string TerminalDevice::start() { return start(environmentCaps()); }

std::string TerminalDevice::start(const TerminalCaps& caps) {
  if (started_) return "";
  if (!isatty(in_) || !isatty(out_)) return "the keyboard and the screen must be a terminal";
  if (!caps.refusal.empty()) return caps.refusal;
  caps_ = caps;
  writer_ = FrameWriter(caps_);
  setup_ = setupBytes(caps_);
  restore_ = restoreBytes(caps_);
  termios saved{};
  if (tcgetattr(in_, &saved) != 0) {
    return std::string("cannot read the terminal mode: ") + std::strerror(errno);
  }
  int wakePipe[2];
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    return std::string("cannot make a pipe: ") + std::strerror(errno);
  }
  slot.inFd = in_;
  slot.outFd = out_;
  slot.saved = saved;
  slot.restoreLength = std::min(restore_.size(), sizeof slot.restore);
  std::memcpy(slot.restore, restore_.data(), slot.restoreLength);
  slot.wakeRead = wakePipe[0];
  slot.wakeWrite = wakePipe[1];
  slot.keyFd = openKeyFd(in_);
  slot.keyFlags = slot.keyFd >= 0 ? fcntl(slot.keyFd, F_GETFL) & ~O_NONBLOCK : 0;
  slot.woken = 0;
  slot.endSignal = 0;
  slot.resized = 0;
  slot.continued = 0;
  slot.active = 1;
  started_ = true;
  moreMayWait_ = true;  // keys typed before the start
  escDelay_ = escDelayMs(std::getenv("ESCDELAY"));

  for (int sig : EndSignals) handle(sig, onEndSignal, SA_RESTART);
  for (int sig : CrashSignals) handle(sig, onCrash, SA_RESETHAND | SA_NODEFER);
  for (int sig : StopSignals) handle(sig, onStop, SA_RESTART);
  // Only the terminal is written to; a closed one shows up as a failed write, not a death.
  handle(SIGPIPE, SIG_IGN, 0);
  handle(SIGWINCH, onResize, SA_RESTART);
  handle(SIGCONT, onContinue, SA_RESTART);

  termios raw = rawFrom(saved);
  tcsetattr(in_, TCSANOW, &raw);
  writeAll(setup_);
  updateSize();
  return "";
}

void TerminalDevice::restore() {
  if (!started_) return;
  started_ = false;
  writeAll(beepPending_ ? "\a" + restore_ : restore_);
  beepPending_ = false;
  tcsetattr(in_, TCSANOW, &slot.saved);
  slot.active = 0;
  for (int sig : EndSignals) handle(sig, SIG_DFL, 0);
  for (int sig : CrashSignals) handle(sig, SIG_DFL, 0);
  for (int sig : StopSignals) handle(sig, SIG_DFL, 0);
  handle(SIGPIPE, SIG_DFL, 0);
  handle(SIGWINCH, SIG_DFL, 0);
  handle(SIGCONT, SIG_DFL, 0);
  close(slot.wakeRead);
  close(slot.wakeWrite);
  slot.wakeRead = slot.wakeWrite = -1;
  if (slot.keyFd >= 0) close(slot.keyFd);
  slot.keyFd = -1;
}

TARVO_KEY_PATH void TerminalDevice::present(const Console& console) {
  latestLook_ = lookOf(console);
  latestRows_ = screenRows(console);
  latestColumns_ = screenColumns(console);
  framePresented_ = true;
  serviceSignals();
  if (!fits()) {
    // Kept for the terminal's return: the writer will not see these cells.
    copyFrame(console, held_);
    holding_ = true;
    showNotice();
    if (beepPending_) writeAll("\a");
    beepPending_ = false;
    return;
  }
  noticeShown_ = false;
  holding_ = false;
  // The console's own cells, where they are; the damage names those changed since the
  // last frame, and a writer that has not shown that frame repaints all.
  std::string_view bytes =
      writer_.write(viewOf(console), console.damage, shownRows(), shownColumns());
  if (beepPending_) {
    beepPending_ = false;
    writeAll(std::string(bytes) + '\a');
  } else if (!bytes.empty()) {
    writeAll(bytes);
  }
}

TARVO_KEY_PATH void TerminalDevice::fetchKeys(KeyQueue& queue, bool wait) {
  std::size_t before = queue.size();
  const TerminalSize sizeBefore = size();
  bool inputReady = false;  // input is waiting, or the read is the wait
  for (;;) {
    serviceSignals();
    // A view that takes the whole terminal draws itself again at the new size.
    if (wait && size() != sizeBefore) return;
    readInput(inputReady);
    inputReady = false;
    if (fits()) {
      while (!pending_.empty()) {
        queue.push_back(pending_.front());
        pending_.pop_front();
      }
    } else {
      dropHiddenKeys();
    }
    if (!wait || queue.size() > before || !started_) return;
    // A typed character dropped while waiting brings no frame to ring with.
    if (beepPending_) {
      beepPending_ = false;
      writeAll("\a");
    }

    // The usual wait, as a person types: a read that a key or a signal handler ends.
    if (slot.keyFd >= 0 && !decoder_.pending() && pending_.size() < MaxPendingKeys) {
      inputReady = true;
      continue;
    }
    // One wait for both: a key, or a signal handler's wake-up byte.
    pollfd fds[2] = {{slot.wakeRead, POLLIN, 0}, {in_, POLLIN, 0}};
    if (pending_.size() >= MaxPendingKeys) fds[1].fd = -1;
    int timeout = decoder_.pending() ? escDelay_ : -1;
    int n = poll(fds, 2, timeout);
    if (n == 0 && decoder_.pending()) decoder_.timeout(pending_);
    if (n <= 0) continue;  // a signal interrupted it: its flag is seen at the top
    if (fds[0].revents) drainWakeups();
    if (fds[1].revents & POLLIN) {
      inputReady = true;
    } else if (fds[1].revents) {
      hangUp();  // the terminal has gone
    }
  }
}

// Rings with the next frame: a paste far past a line's limit rings once, not once a key.
void TerminalDevice::beep() { beepPending_ = true; }

TARVO_KEY_PATH void TerminalDevice::serviceSignals() {
  // The handlers set these flags before they write the wake-up byte, so the flags alone say
  // what happened; the pipe is only there to end a wait.
  if (!started_) return;
  if (slot.woken) {
    // Blocking again before the flags are read: a signal after this makes it non-blocking
    // once more, so no signal is left for a wait that has begun.
    slot.woken = 0;
    fcntl(slot.keyFd, F_SETFL, slot.keyFlags);
    drainWakeups();
  }
  if (slot.endSignal) hangUp();
  if (slot.continued) {
    // Whoever stopped us may have changed the terminal mode and the screen.
    slot.continued = 0;
    termios raw = rawFrom(slot.saved);
    tcsetattr(in_, TCSANOW, &raw);
    writeAll(setup_);
    slot.resized = 1;
  }
  if (slot.resized) {
    slot.resized = 0;
    updateSize();
    redrawAll();
  }
}

TARVO_KEY_PATH bool TerminalDevice::takeRedrawKeys(std::size_t first) {
  std::size_t kept = first;
  for (std::size_t i = first; i < pending_.size(); ++i) {
    if (pending_[i] == RedrawKey) continue;
    if (kept != i) pending_[kept] = std::move(pending_[i]);
    ++kept;
  }
  bool taken = kept != pending_.size();
  pending_.truncate(kept);
  return taken;
}

void TerminalDevice::redrawAll() {
  writer_.forget();
  noticeShown_ = false;
  repaint();
}

void TerminalDevice::dropHiddenKeys() {
  while (!pending_.empty()) {
    bool quits = isQuitKey(pending_.front());
    pending_.pop_front();
    if (quits && !hasUnsavedChanges()) leaveThroughHangup();
    beep();
  }
}

bool TerminalDevice::hasUnsavedChanges() const { return !unsavedChanges || unsavedChanges(); }

void TerminalDevice::drainWakeups() {
  // A short read has emptied the pipe.
  char drain[64];
  while (read(slot.wakeRead, drain, sizeof drain) == static_cast<ssize_t>(sizeof drain)) {
  }
}

TARVO_KEY_PATH void TerminalDevice::readInput(bool ready) {
  while (started_ && pending_.size() < MaxPendingKeys) {
    if (!ready) {
      // Nothing known to be waiting: look only when the last read left a burst unfinished.
      // Whatever else arrives is seen by the wait that follows the next frame.
      if (!moreMayWait_) return;
      pollfd p{in_, POLLIN, 0};
      int n = poll(&p, 1, 0);
      if (n < 0) return;
      if (n == 0) {
        moreMayWait_ = false;
        return;
      }
      if (!(p.revents & POLLIN)) hangUp();  // the terminal has gone
    }
    ready = false;
    // A key is a few bytes; a paste larger than this is read on in the same loop. Kept small,
    // the calls below it stay on the stack pages above.
    char buf[1024];
    ssize_t got = read(slot.keyFd >= 0 ? slot.keyFd : in_, buf, sizeof buf);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
      moreMayWait_ = true;  // look again
      continue;
    }
    if (got <= 0) hangUp();
    fetchKeyPath();
    std::size_t keysBefore = pending_.size();
    int dropped = decoder_.feed(buf, static_cast<std::size_t>(got), pending_);
    for (int i = 0; i < dropped; ++i) beep();
    std::size_t decoded = pending_.size() - keysBefore;
    if (takeRedrawKeys(keysBefore)) redrawAll();
    // One whole key is a person typing: the next comes long after the frame. A full buffer,
    // several keys or part of one is a burst (typeahead, a paste) whose rest may be waiting
    // already; looking again before drawing spares a frame nobody would see.
    moreMayWait_ =
        static_cast<std::size_t>(got) == sizeof buf || decoded != 1 || decoder_.pending();
  }
}

void TerminalDevice::updateSize() {
  winsize ws{};
  if (ioctl(out_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows_ = ws.ws_row;
    cols_ = ws.ws_col;
  } else {
    rows_ = ScreenRows;
    cols_ = ScreenColumns;
  }
}

TARVO_KEY_PATH bool TerminalDevice::fits() const {
  return rows_ >= MinTerminalRows && cols_ >= MinTerminalColumns;
}

TARVO_KEY_PATH int TerminalDevice::shownRows() const { return std::min(rows_, latestRows_); }

TARVO_KEY_PATH int TerminalDevice::shownColumns() const { return std::min(cols_, latestColumns_); }

void TerminalDevice::repaint() {
  if (!framePresented_) return;
  if (!fits()) {
    showNotice();
    return;
  }
  // The last frame: the cells the writer showed, unless the terminal was too small for it.
  if (!holding_) {
    held_.cells = writer_.shownCells();
    static_cast<FrameLook&>(held_) = latestLook_;
  }
  holding_ = false;
  writer_.forget();
  std::string_view bytes = writer_.write(viewOf(held_), Damage(), shownRows(), shownColumns());
  if (!bytes.empty()) writeAll(bytes);
}

void TerminalDevice::showNotice() {
  if (noticeShown_) return;
  noticeShown_ = true;
  writer_.forget();
  std::vector<std::string> lines = {
      "The terminal is " + std::to_string(cols_) + "x" + std::to_string(rows_) + ".",
      "Tarvo needs at least " + std::to_string(MinTerminalColumns) + "x" +
          std::to_string(MinTerminalRows) + ".",
  };
  if (hasUnsavedChanges()) {
    lines.insert(lines.end(), {"The map has unsaved changes:", "make the terminal larger",
                               "to return to the map."});
  } else {
    lines.insert(lines.end(), {"Make it larger to go on,", "or press Esc, q or Ctrl+C to quit."});
  }
  // A terminal too short for the whole notice gets the two lines that matter, each cut to
  // its width, so that no line lands on another or wraps.
  if (static_cast<int>(lines.size()) > rows_) {
    lines = {lines[1], hasUnsavedChanges() ? "Unsaved changes: make it larger."
                                           : "Make it larger, or press q to quit."};
  }
  if (static_cast<int>(lines.size()) > rows_)
    lines.resize(static_cast<std::size_t>(std::max(rows_, 1)));
  for (std::string& line : lines) {
    if (static_cast<int>(line.size()) > cols_)
      line.resize(static_cast<std::size_t>(std::max(cols_, 1)));
  }
  std::string text = caps_.syncOutput ? SyncBegin : "";
  text += "\x1b[0m\x1b[H\x1b[2J";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) appendCup(text, static_cast<int>(i) + 1, 1);
    text += lines[i];
  }
  if (caps_.syncOutput) text += SyncEnd;
  noticeRows_ = static_cast<int>(lines.size());
  writeAll(text);
}

TARVO_KEY_PATH void TerminalDevice::writeAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(out_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{out_, POLLOUT, 0};
      poll(&p, 1, -1);
    } else {
      return;  // the terminal has gone; the next read finds out
    }
  }
}

void TerminalDevice::leave(const std::string& note, int status) {
  std::string freshLine;
  appendCup(freshLine, noticeShown_ ? noticeRows_ : shownRows(), 1);
  freshLine += "\r\n";
  // The note names files: a byte of a name shows as its glyph, as on the screen.
  if (!note.empty()) freshLine += cp437Text(note) + "\r\n";
  restore();
  writeAll(freshLine);
  std::exit(status);
}

void TerminalDevice::hangUp() {
  if (hangingUp_) std::_Exit(0);
  hangingUp_ = true;
  leaveThroughHangup();
}

void TerminalDevice::leaveThroughHangup() {
  Farewell farewell = onHangup ? onHangup() : Farewell{};
  leave(farewell.line, farewell.status);
}

}  // namespace tarvo
