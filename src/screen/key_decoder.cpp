#include "screen/key_decoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/cp437.h"

namespace tarvo {
namespace {

constexpr unsigned char EscByte = 27;

// Modifier bits as xterm encodes them in a parameter (the parameter is 1 + these).
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4;

using namespace keys;

// Function key n (1-12) as the modifiers make it; Alt wins over Ctrl, Ctrl over Shift.
Key functionKey(int n, int mods) {
  if (mods & AltBit) return altFn(n);
  if (mods & CtrlBit) return ctrlFn(n);
  if (mods & ShiftBit) return shiftFn(n);
  return fn(n);
}

// Ctrl has its own codes for a few cursor keys.
struct CtrlForm {
  Key plain, ctrl;
};
constexpr CtrlForm CtrlForms[] = {
    {Left, CtrlLeft}, {Right, CtrlRight}, {End, CtrlEnd},
    {Home, CtrlHome}, {PgUp, CtrlPgUp},   {PgDn, CtrlPgDn},
};

// The key a sequence names, with the modifiers it gave: function keys have a form for each,
// a few cursor keys one for Ctrl, and every other key stays as it is.
Key modified(Key plain, int mods) {
  for (int n = 1; n <= 12; ++n) {
    if (plain == fn(n)) return functionKey(n, mods);
  }
  if (mods & CtrlBit) {
    for (const CtrlForm& f : CtrlForms) {
      if (f.plain == plain) return f.ctrl;
    }
  }
  return plain;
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

// Esc [ n ~ (VT220, xterm, rxvt, Linux console): the key each n names.
struct TildeKey {
  long code;
  Key key;
};
constexpr TildeKey TildeKeys[] = {
    {1, Home}, {2, Ins}, {3, Del}, {4, End},  {5, PgUp}, {6, PgDn}, {7, Home},
    {8, End},  {11, F1}, {12, F2}, {13, F3},  {14, F4},  {15, F5},  {17, F6},
    {18, F7},  {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
};

std::optional<Key> tildeKey(long code) {
  for (const TildeKey& t : TildeKeys) {
    if (t.code == code) return t.key;
  }
  return std::nullopt;
}

// Which parameters a final letter takes and still names its key.
enum class Takes : std::uint8_t {
  Any,      // modifiers or none
  KeyForm,  // none, or 1 and modifiers: Esc [ row ; column R is a cursor position report
  None,     // no parameters at all
};

struct FinalKey {
  char final;
  Key key;
  Takes takes = Takes::Any;
};

// The letters that end Esc [ sequences of keys; a to d are rxvt's Shift+arrows.
constexpr FinalKey CsiFinals[] = {
    {'A', Up},
    {'B', Down},
    {'C', Right},
    {'D', Left},
    {'H', Home},
    {'F', End},
    {'P', F1, Takes::KeyForm},
    {'Q', F2, Takes::KeyForm},
    {'R', F3, Takes::KeyForm},
    {'S', F4, Takes::KeyForm},
    {'Z', ShiftTab},
    {'a', Up, Takes::None},
    {'b', Down, Takes::None},
    {'c', Right, Takes::None},
    {'d', Left, Takes::None},
};

// The letters that end Esc O sequences of keys; a to d are rxvt's Ctrl+arrows, and Ctrl+Up and
// Ctrl+Down have no codes of their own.
constexpr FinalKey Ss3Finals[] = {
    {'A', Up},  {'B', Down}, {'C', Right},     {'D', Left},     {'H', Home},
    {'F', End}, {'P', F1},   {'Q', F2},        {'R', F3},       {'S', F4},
    {'a', Up},  {'b', Down}, {'c', CtrlRight}, {'d', CtrlLeft},
};

// The numeric keypad in application mode: Esc O and a letter for each of its plain characters.
constexpr FinalKey KeypadFinals[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'},   {'t', '4'}, {'u', '5'}, {'v', '6'},
    {'w', '7'}, {'x', '8'}, {'y', '9'}, {'j', '*'},   {'k', '+'}, {'l', ','}, {'m', '-'},
    {'n', '.'}, {'o', '/'}, {'X', '='}, {'M', Enter}, {'I', Tab},
};

bool takes(Takes t, const Params& p) {
  switch (t) {
    case Takes::Any: return true;
    case Takes::KeyForm: return p.count == 0 || (p.count == 2 && p.at(0) == 1 && p.at(1) >= 2);
    case Takes::None: return p.count == 0;
  }
  return false;
}

template <std::size_t N>
std::optional<Key> finalKey(const FinalKey (&table)[N], unsigned char final, const Params& p) {
  for (const FinalKey& f : table) {
    if (static_cast<unsigned char>(f.final) == final) {
      if (!takes(f.takes, p)) return std::nullopt;
      return f.key;
    }
  }
  return std::nullopt;
}

// The key of a sequence, if it names one, with the modifiers it gave.
void push(std::optional<Key> key, int mods, KeyQueue& keys) {
  if (key) keys.push_back(modified(*key, mods));
}

bool isDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A cursor key as a person types it comes alone in one read, Esc [ or Esc O and a letter A to
// D: the key is known from its last byte, as both of the tables above give it.
TARVO_KEY_PATH const Key* loneCursorKey(const char* data, std::size_t size) {
  static constexpr Key CursorKeys[] = {Up, Down, Right, Left};
  if (size != 3 || data[0] != static_cast<char>(EscByte) || (data[1] != '[' && data[1] != 'O'))
    return nullptr;
  if (data[2] < 'A' || data[2] > 'D') return nullptr;
  return &CursorKeys[data[2] - 'A'];
}

}  // namespace

TARVO_KEY_PATH int KeyDecoder::feed(const char* data, std::size_t size, KeyQueue& keys) {
  dropped_ = 0;
  if (state_ == State::Ground && utf8Left_ == 0) {
    if (const Key* key = loneCursorKey(data, size)) {
      keys.push_back(*key);
      return 0;
    }
  }
  for (std::size_t i = 0; i < size; ++i) step(static_cast<unsigned char>(data[i]), keys);
  return dropped_;
}

TARVO_KEY_PATH bool KeyDecoder::pending() const {
  // A paste lasts until its end marker, however long the terminal pauses inside it.
  if (state_ == State::Paste || state_ == State::PasteEsc) return false;
  return state_ != State::Ground || utf8Left_ > 0;
}

void KeyDecoder::timeout(KeyQueue& keys) {
  if (!pending()) return;
  switch (state_) {
    case State::Esc: keys.push_back(Esc); break;
    // Alt+O and Alt+P begin longer sequences too; only the quiet after them tells them apart.
    case State::Ss3:
      if (seq_.empty() && !overflow_) keys.push_back(alt('O'));
      break;
    case State::EscP: keys.push_back(alt('P')); break;
    default: break;
  }
  state_ = State::Ground;
  seq_.clear();
  overflow_ = false;
  utf8Left_ = 0;
  pasteCr_ = false;
}

void KeyDecoder::step(unsigned char b, KeyQueue& keys) {
  switch (state_) {
    case State::Ground: ground(b, keys); break;
    case State::Esc: escape(b, keys); break;
    case State::Csi: csi(b, keys); break;
    case State::LinuxFn:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E')
        keys.push_back(fn(b - 'A' + 1));
      else if (b < 0x20 || b >= 0x7F)
        ground(b, keys);
      break;
    case State::Ss3: ss3(b, keys); break;
    case State::EscP:
      if (b >= 0x20 && b <= 0x3F) {
        state_ = State::String;
      } else {
        keys.push_back(alt('P'));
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

void KeyDecoder::ground(unsigned char b, KeyQueue& keys) {
  if (utf8(b, keys)) return;
  switch (b) {
    case 0: break;  // Ctrl+Space has no console key
    case 8:
    case 127: keys.push_back(Backspace); break;
    case 10:
    case 13: keys.push_back(Enter); break;
    case EscByte: state_ = State::Esc; break;
    default: keys.push_back(Key::ordinary(b)); break;
  }
}

void KeyDecoder::escape(unsigned char b, KeyQueue& keys) {
  switch (b) {
    case '[': startSequence(State::Csi); return;
    case 'O': startSequence(State::Ss3); return;
    case 'P': state_ = State::EscP; return;
    case ']':
    case '_':
    case '^': state_ = State::String; return;
    case EscByte: keys.push_back(Esc); return;  // the first Esc stands alone
    default: break;
  }
  if (std::optional<Key> key = altKey(b)) {
    keys.push_back(*key);
    state_ = State::Ground;
    return;
  }
  keys.push_back(Esc);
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

void KeyDecoder::csi(unsigned char b, KeyQueue& keys) {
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

void KeyDecoder::ss3(unsigned char b, KeyQueue& keys) {
  if (b >= 0x30 && b <= 0x3F) {
    collect(b);
  } else if (b >= 0x40 && b <= 0x7E) {
    state_ = State::Ground;
    dispatchSs3(b, keys);
  } else {
    if (seq_.empty() && !overflow_) keys.push_back(alt('O'));
    state_ = State::Ground;
    ground(b, keys);
  }
}

void KeyDecoder::dispatchCsi(unsigned char final, KeyQueue& keys) {
  if (overflow_) return;
  Params p = parseParams(seq_);
  if (p.marked) return;  // mouse in SGR form, mode and device reports
  int mods = p.mods();
  switch (final) {
    case '~':
      if (p.count == 1 && p.at(0) == 200) {
        state_ = State::Paste;
        pasteCr_ = false;
      } else if (p.count == 3 && p.at(0) == 27) {
        dispatchModifiedChar(p.at(2), mods, keys);
      } else if (p.count >= 1) {
        push(tildeKey(p.at(0)), p.count >= 2 ? mods : 0, keys);
      }
      return;
    // rxvt ends a tilde key with its modifiers instead.
    case '$': push(tildeKey(p.at(0)), ShiftBit, keys); return;
    case '^': push(tildeKey(p.at(0)), CtrlBit, keys); return;
    case '@':
      if (p.count == 1) push(tildeKey(p.at(0)), CtrlBit | ShiftBit, keys);
      return;
    case 'u':
      if (p.count >= 1) dispatchModifiedChar(p.at(0), mods, keys);
      return;
    case 'M':
      if (seq_.empty()) {  // X10 mouse report: three raw bytes follow
        state_ = State::Mouse;
        mouseLeft_ = 3;
      }
      return;
    default: push(finalKey(CsiFinals, final, p), mods, keys); return;
  }
}

void KeyDecoder::dispatchSs3(unsigned char final, KeyQueue& keys) {
  if (overflow_) return;
  Params p = parseParams(seq_);
  if (p.marked) return;
  std::optional<Key> key = finalKey(Ss3Finals, final, p);
  if (!key && p.count == 0) key = finalKey(KeypadFinals, final, p);
  push(key, p.mods(), keys);
}

// A key given as a character code and modifiers (xterm modifyOtherKeys, fixterms/kitty CSI u).
void KeyDecoder::dispatchModifiedChar(long code, int mods, KeyQueue& keys) {
  if (code < 0) return;
  if (mods & AltBit) {
    if (std::optional<Key> key = altKey(code)) {
      keys.push_back(*key);
      return;
    }
  }
  if (mods & CtrlBit) {
    if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) {
      keys.push_back(ctrl(static_cast<char>(code)));
      return;
    }
    if (code == ' ' || code == '@') return;
  }
  if ((mods & ShiftBit) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code < 0x80) {
    auto b = static_cast<unsigned char>(code);
    if (b == EscByte)
      keys.push_back(Esc);
    else
      ground(b, keys);
    return;
  }
  // Private-use codes name keys without a character (kitty's functional keys).
  if ((code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF) return;
  deliverCodePoint(static_cast<char32_t>(code), keys);
}

void KeyDecoder::deliverCodePoint(char32_t cp, KeyQueue& keys) {
  int code = cp437FromUnicode(cp);
  // The pictures of the control codes (☺, ♪, ⌂ …) are not typed as those codes.
  bool inPaste = state_ == State::Paste || state_ == State::PasteEsc;
  if (code < 32 || code == 127)
    ++dropped_;
  else
    keys.push_back(inPaste ? Key::pasted(code) : Key::ordinary(code));
}

bool KeyDecoder::utf8(unsigned char b, KeyQueue& keys) {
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

void KeyDecoder::paste(unsigned char b, KeyQueue& keys) {
  if (utf8(b, keys)) {
    pasteCr_ = false;
    return;
  }
  bool cr = false;
  switch (b) {
    case 13:
      keys.push_back(Key::pasted(13));
      cr = true;
      break;
    case 10:
      if (!pasteCr_) keys.push_back(Key::pasted(13));
      break;
    case 9: keys.push_back(Key::pasted(9)); break;
    case EscByte:
      state_ = State::PasteEsc;
      pasteMatched_ = 0;
      break;
    default:
      if (b >= 32 && b < 127) keys.push_back(Key::pasted(b));  // other control codes are not pasted
      break;
  }
  pasteCr_ = cr;
}

void KeyDecoder::pasteEsc(unsigned char b, KeyQueue& keys) {
  static constexpr std::string_view EndMarker = "[201~";
  if (static_cast<char>(b) == EndMarker[pasteMatched_]) {
    if (++pasteMatched_ == EndMarker.size()) state_ = State::Ground;
    return;
  }
  // Not the end marker: the Esc is dropped, what followed it is pasted text.
  state_ = State::Paste;
  for (std::size_t i = 0; i < pasteMatched_; ++i) keys.push_back(Key::pasted(EndMarker[i]));
  paste(b, keys);
}

}  // namespace tarvo
