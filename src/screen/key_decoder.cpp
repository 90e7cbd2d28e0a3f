#include "screen/key_decoder.h"

#include <array>
#include <string_view>

#include "text/cp437.h"

namespace tarvo {
namespace {

constexpr unsigned char EscByte = 27;

// Modifier bits as xterm encodes them in a parameter (the parameter is 1 + these).
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4;

// PC scan codes of the cursor block.
constexpr int Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79;
constexpr int PgUp = 73, PgDn = 81, Ins = 82, Del = 83, ShiftTab = 15;

Key ext(int scan) { return Key::extended(scan); }
Key ch(int code) { return Key::ordinary(code); }

// Ctrl has its own codes for a few cursor keys; every other modifier leaves the key as it is.
int cursorScan(int plain, int mods) {
  if (mods & CtrlBit) {
    switch (plain) {
      case Left: return 115;
      case Right: return 116;
      case End: return 117;
      case Home: return 119;
      case PgUp: return 132;
      case PgDn: return 118;
      default: break;
    }
  }
  return plain;
}

// Function key n (1-12) with its Shift, Ctrl or Alt form as a PC keyboard reports it.
int functionScan(int n, int mods) {
  if (n <= 10) {
    int base = 58 + n;
    if (mods & AltBit) return base + 45;
    if (mods & CtrlBit) return base + 35;
    if (mods & ShiftBit) return base + 25;
    return base;
  }
  int base = n == 11 ? 133 : 134;
  if (mods & AltBit) return base + 6;
  if (mods & CtrlBit) return base + 4;
  if (mods & ShiftBit) return base + 2;
  return base;
}

// Scan code of Alt plus a letter (either case) or digit, 0 for anything else.
int altScan(long c) {
  static constexpr std::string_view Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int RowStart[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'A' && c <= 'Z') {
    for (int r = 0; r < 3; ++r) {
      auto at = Rows[r].find(static_cast<char>(c));
      if (at != std::string_view::npos) return RowStart[r] + static_cast<int>(at);
    }
  }
  if (c >= '1' && c <= '9') return 120 + static_cast<int>(c - '1');
  if (c == '0') return 129;
  return 0;
}

// The numeric parameters of a control sequence; -1 for one left out.
struct Params {
  std::array<long, 4> v{-1, -1, -1, -1};
  int count = 0;
  bool marked = false;  // private marker (< = > ?) or intermediate bytes: a reply, not a key

  long at(int i) const { return i < count ? v[static_cast<std::size_t>(i)] : -1; }
  // The modifier bits: from the second parameter, or from a lone first one (older forms).
  int mods() const {
    long m = count >= 2 ? v[1] : count == 1 ? v[0] : -1;
    return m >= 2 && m <= 256 ? static_cast<int>(m - 1) : 0;
  }
};

Params parseParams(const std::string& seq) {
  Params p;
  if (seq.empty()) return p;
  p.count = 1;
  bool sub = false;  // inside a colon sub-parameter, which is ignored
  for (char c : seq) {
    if (c >= '0' && c <= '9') {
      if (sub || p.count > 4) continue;
      long& v = p.v[static_cast<std::size_t>(p.count - 1)];
      if (v < 0) v = 0;
      if (v < 1000000) v = v * 10 + (c - '0');
    } else if (c == ';') {
      ++p.count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else {
      p.marked = true;
    }
  }
  if (p.count > 4) p.count = 4;
  return p;
}

// Keys of the tilde form, Esc [ n ~ (VT220, xterm, rxvt, Linux console).
int tildeScan(long code, int mods) {
  switch (code) {
    case 1:
    case 7: return cursorScan(Home, mods);
    case 2: return Ins;
    case 3: return Del;
    case 4:
    case 8: return cursorScan(End, mods);
    case 5: return cursorScan(PgUp, mods);
    case 6: return cursorScan(PgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return functionScan(static_cast<int>(code - 10), mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return functionScan(static_cast<int>(code - 11), mods);
    case 23:
    case 24: return functionScan(static_cast<int>(code - 12), mods);
    default: return 0;
  }
}

int letterCursor(unsigned char final) {
  switch (final) {
    case 'A': return Up;
    case 'B': return Down;
    case 'C': return Right;
    case 'D': return Left;
    case 'H': return Home;
    case 'F': return End;
    default: return 0;
  }
}

bool isDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

int KeyDecoder::feed(const char* data, std::size_t size, std::deque<Key>& keys) {
  dropped_ = 0;
  for (std::size_t i = 0; i < size; ++i) step(static_cast<unsigned char>(data[i]), keys);
  return dropped_;
}

bool KeyDecoder::pending() const {
  // A paste lasts until its end marker, however long the terminal pauses inside it.
  if (state_ == State::Paste || state_ == State::PasteEsc) return false;
  return state_ != State::Ground || utf8Left_ > 0;
}

void KeyDecoder::timeout(std::deque<Key>& keys) {
  if (!pending()) return;
  switch (state_) {
    case State::Esc: keys.push_back(ch(EscByte)); break;
    // Alt+O and Alt+P begin longer sequences too; only the quiet after them tells them apart.
    case State::Ss3:
      if (seq_.empty() && !overflow_) keys.push_back(ext(altScan('O')));
      break;
    case State::EscP: keys.push_back(ext(altScan('P'))); break;
    default: break;
  }
  state_ = State::Ground;
  seq_.clear();
  overflow_ = false;
  utf8Left_ = 0;
  pasteCr_ = false;
}

void KeyDecoder::step(unsigned char b, std::deque<Key>& keys) {
  switch (state_) {
    case State::Ground: ground(b, keys); break;
    case State::Esc: escape(b, keys); break;
    case State::Csi: csi(b, keys); break;
    case State::LinuxFn:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E')
        keys.push_back(ext(functionScan(b - 'A' + 1, 0)));
      else if (b < 0x20 || b >= 0x7F)
        ground(b, keys);
      break;
    case State::Ss3: ss3(b, keys); break;
    case State::EscP:
      if (b >= 0x20 && b <= 0x3F) {
        state_ = State::String;
      } else {
        keys.push_back(ext(altScan('P')));
        state_ = State::Ground;
        ground(b, keys);
      }
      break;
    case State::String:
      if (b == 0x07 || b == 0x18 || b == 0x1A)
        state_ = State::Ground;
      else if (b == EscByte)
        state_ = State::StringEsc;
      break;
    case State::StringEsc:
      if (b == '\\') {
        state_ = State::Ground;
      } else {
        // An Esc that does not end the string cuts it short and starts a sequence of its own.
        state_ = State::Esc;
        escape(b, keys);
      }
      break;
    case State::Mouse:
      if (--mouseLeft_ <= 0) state_ = State::Ground;
      break;
    case State::Paste: paste(b, keys); break;
    case State::PasteEsc: pasteEsc(b, keys); break;
  }
}

void KeyDecoder::ground(unsigned char b, std::deque<Key>& keys) {
  if (utf8(b, keys)) return;
  switch (b) {
    case 0: break;  // Ctrl+Space has no console key
    case 8:
    case 127: keys.push_back(ch(8)); break;
    case 10:
    case 13: keys.push_back(ch(13)); break;
    case EscByte: state_ = State::Esc; break;
    default: keys.push_back(ch(b)); break;
  }
}

void KeyDecoder::escape(unsigned char b, std::deque<Key>& keys) {
  switch (b) {
    case '[': startSequence(State::Csi); return;
    case 'O': startSequence(State::Ss3); return;
    case 'P': state_ = State::EscP; return;
    case ']':
    case '_':
    case '^': state_ = State::String; return;
    case EscByte: keys.push_back(ch(EscByte)); return;  // the first Esc stands alone
    default: break;
  }
  if (int scan = altScan(b)) {
    keys.push_back(ext(scan));
    state_ = State::Ground;
    return;
  }
  keys.push_back(ch(EscByte));
  state_ = State::Ground;
  ground(b, keys);
}

void KeyDecoder::startSequence(State s) {
  state_ = s;
  seq_.clear();
  overflow_ = false;
}

// Keeps a parameter byte; past MaxSequence the sequence is only followed to its end.
void KeyDecoder::collect(unsigned char b) {
  if (seq_.size() < MaxSequence) {
    seq_.push_back(static_cast<char>(b));
  } else {
    overflow_ = true;
  }
}

void KeyDecoder::csi(unsigned char b, std::deque<Key>& keys) {
  if (b == '[' && seq_.empty() && !overflow_) {
    state_ = State::LinuxFn;
  } else if (b == '$' && !overflow_ && isDigits(seq_)) {
    // rxvt ends Shift+key sequences with '$', otherwise an intermediate byte.
    state_ = State::Ground;
    dispatchCsi(b, keys);
  } else if (b >= 0x20 && b <= 0x3F) {
    collect(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = State::Ground;
    dispatchCsi(b, keys);
  } else {
    // A control byte or text cuts the sequence short; it is a key of its own.
    state_ = State::Ground;
    ground(b, keys);
  }
}

void KeyDecoder::ss3(unsigned char b, std::deque<Key>& keys) {
  if (b >= 0x30 && b <= 0x3F) {
    collect(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = State::Ground;
    dispatchSs3(b, keys);
  } else {
    if (seq_.empty() && !overflow_) keys.push_back(ext(altScan('O')));
    state_ = State::Ground;
    ground(b, keys);
  }
}

void KeyDecoder::dispatchCsi(unsigned char final, std::deque<Key>& keys) {
  if (overflow_) return;
  Params p = parseParams(seq_);
  if (p.marked) return;  // mouse in SGR form, mode and device reports
  int mods = p.mods();
  int scan = 0;
  switch (final) {
    case '~':
      if (p.count == 1 && p.at(0) == 200) {
        state_ = State::Paste;
        pasteCr_ = false;
        return;
      }
      if (p.count == 3 && p.at(0) == 27) {
        dispatchModifiedChar(p.at(2), mods, keys);
        return;
      }
      scan = p.count >= 1 ? tildeScan(p.at(0), p.count >= 2 ? mods : 0) : 0;
      break;
    case '$': scan = tildeScan(p.at(0), ShiftBit); break;
    case '^': scan = tildeScan(p.at(0), CtrlBit); break;
    case '@': scan = p.count == 1 ? tildeScan(p.at(0), CtrlBit | ShiftBit) : 0; break;
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F': scan = cursorScan(letterCursor(final), mods); break;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // Only the key forms; Esc [ row ; column R is a cursor position report.
      if (p.count == 0 || (p.count == 2 && p.at(0) == 1 && p.at(1) >= 2))
        scan = functionScan(final - 'O', mods);
      break;
    case 'Z': scan = ShiftTab; break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt Shift+arrows
      if (p.count == 0) scan = letterCursor(static_cast<unsigned char>(final - 'a' + 'A'));
      break;
    case 'u':
      if (p.count >= 1) dispatchModifiedChar(p.at(0), mods, keys);
      return;
    case 'M':
      if (seq_.empty()) {  // X10 mouse report: three raw bytes follow
        state_ = State::Mouse;
        mouseLeft_ = 3;
      }
      return;
    default: break;
  }
  if (scan) keys.push_back(ext(scan));
}

void KeyDecoder::dispatchSs3(unsigned char final, std::deque<Key>& keys) {
  if (overflow_) return;
  Params p = parseParams(seq_);
  if (p.marked) return;
  int mods = p.mods();
  if (int plain = letterCursor(final)) {
    keys.push_back(ext(cursorScan(plain, mods)));
    return;
  }
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S': keys.push_back(ext(functionScan(final - 'O', mods))); return;
    case 'a': keys.push_back(ext(Up)); return;  // rxvt Ctrl+arrows
    case 'b': keys.push_back(ext(Down)); return;
    case 'c': keys.push_back(ext(cursorScan(Right, CtrlBit))); return;
    case 'd': keys.push_back(ext(cursorScan(Left, CtrlBit))); return;
    default: break;
  }
  if (p.count != 0) return;
  // The numeric keypad in application mode gives its plain characters.
  if (final >= 'p' && final <= 'y') {
    keys.push_back(ch('0' + (final - 'p')));
    return;
  }
  static constexpr std::string_view Pad = "jklmnoXMI";
  static constexpr std::string_view PadChars = "*+,-./=\r\t";
  auto at = Pad.find(static_cast<char>(final));
  if (at != std::string_view::npos) keys.push_back(ch(PadChars[at]));
}

// A key given as a character code and modifiers (xterm modifyOtherKeys, fixterms/kitty CSI u).
void KeyDecoder::dispatchModifiedChar(long code, int mods, std::deque<Key>& keys) {
  if (code < 0) return;
  if (mods & AltBit) {
    if (int scan = altScan(code)) {
      keys.push_back(ext(scan));
      return;
    }
  }
  if (mods & CtrlBit) {
    long upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    if (upper >= 'A' && upper <= 'Z') {
      keys.push_back(ch(static_cast<int>(upper - 'A' + 1)));
      return;
    }
    if (code == ' ' || code == '@') return;
  }
  if ((mods & ShiftBit) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code < 0x80) {
    auto b = static_cast<unsigned char>(code);
    if (b == EscByte)
      keys.push_back(ch(EscByte));
    else
      ground(b, keys);
    return;
  }
  // Private-use codes name keys without a character (kitty's functional keys).
  if ((code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return;
  deliverCodePoint(static_cast<char32_t>(code), keys);
}

void KeyDecoder::deliverCodePoint(char32_t cp, std::deque<Key>& keys) {
  int code = cp437FromUnicode(cp);
  // The pictures of the control codes (☺, ♪, ⌂ …) are not typed as those codes.
  if (code < 32 || code == 127)
    ++dropped_;
  else
    keys.push_back(ch(code));
}

bool KeyDecoder::utf8(unsigned char b, std::deque<Key>& keys) {
  if (utf8Left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8Cp_ = (utf8Cp_ << 6) | (b & 0x3Fu);
      if (--utf8Left_ > 0) return true;
      static constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
      bool valid = utf8Cp_ >= Least[utf8Len_] && utf8Cp_ <= 0x10FFFF &&
                   !(utf8Cp_ >= 0xD800 && utf8Cp_ <= 0xDFFF);
      if (valid)
        deliverCodePoint(utf8Cp_, keys);
      else
        ++dropped_;
      return true;
    }
    utf8Left_ = 0;
    ++dropped_;  // a broken character; the byte that broke it counts on its own
  }
  if (b < 0x80) return false;
  if (b >= 0xC2 && b <= 0xDF) {
    utf8Len_ = 2;
    utf8Cp_ = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    utf8Len_ = 3;
    utf8Cp_ = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    utf8Len_ = 4;
    utf8Cp_ = b & 0x07u;
  } else {
    ++dropped_;  // a stray continuation byte or one that never starts a character
    return true;
  }
  utf8Left_ = utf8Len_ - 1;
  return true;
}

void KeyDecoder::paste(unsigned char b, std::deque<Key>& keys) {
  if (utf8(b, keys)) {
    pasteCr_ = false;
    return;
  }
  bool cr = false;
  switch (b) {
    case 13:
      keys.push_back(ch(13));
      cr = true;
      break;
    case 10:
      if (!pasteCr_) keys.push_back(ch(13));
      break;
    case 9: keys.push_back(ch(9)); break;
    case EscByte:
      state_ = State::PasteEsc;
      pasteMatched_ = 0;
      break;
    default:
      if (b >= 32 && b < 127) keys.push_back(ch(b));  // other control codes are not pasted
      break;
  }
  pasteCr_ = cr;
}

void KeyDecoder::pasteEsc(unsigned char b, std::deque<Key>& keys) {
  static constexpr std::string_view EndMarker = "[201~";
  if (static_cast<char>(b) == EndMarker[pasteMatched_]) {
    if (++pasteMatched_ == EndMarker.size()) state_ = State::Ground;
    return;
  }
  // Not the end marker: the Esc is dropped, what followed it is pasted text.
  state_ = State::Paste;
  for (std::size_t i = 0; i < pasteMatched_; ++i)
    keys.push_back(ch(static_cast<unsigned char>(EndMarker[i])));
  paste(b, keys);
}

}  // namespace tarvo
