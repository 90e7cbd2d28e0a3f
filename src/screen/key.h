#pragma once
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarvo {

// One key as the console hands it over: an ordinary key is the code page 437 byte it types, an
// extended key (cursor block, function keys, Alt with a letter or digit) its PC scan code.
class Key {
 public:
  // Ordinary code 0, which no keyboard gives; it only fills fixed tables.
  constexpr Key() = default;
  // The ordinary key that types c, so that 'x' can stand in a list of keys.
  constexpr Key(char c) : value_(static_cast<unsigned char>(c)) {}
  // A bare number would not say whether it is a code or a scan code.
  template <std::integral T>
  requires(!std::same_as<T, char>) Key(T)
  = delete;

  static constexpr Key ordinary(int code) { return Key(static_cast<std::uint8_t>(code), false); }
  static constexpr Key extended(int scanCode) {
    return Key(static_cast<std::uint8_t>(scanCode), true);
  }
  // A character that arrived inside a bracketed paste: text, never a command or an answer.
  static constexpr Key pasted(int code) {
    Key key = ordinary(code);
    key.value_ |= PastedBit;
    return key;
  }

  constexpr bool isExtended() const { return (value_ & ExtendedBit) != 0; }
  constexpr bool isOrdinary() const { return !isExtended(); }
  constexpr bool isPasted() const { return (value_ & PastedBit) != 0; }
  // The code page 437 byte of an ordinary key; 0 for an extended key, as the keyboard gives it.
  constexpr std::uint8_t code() const {
    return isExtended() ? 0 : static_cast<std::uint8_t>(value_);
  }
  // The scan code of an extended key; 0 for an ordinary key.
  constexpr std::uint8_t scanCode() const {
    return isExtended() ? static_cast<std::uint8_t>(value_ & 0xFF) : 0;
  }

  constexpr bool operator==(const Key&) const = default;
  constexpr auto operator<=>(const Key&) const = default;

 private:
  static constexpr std::uint16_t ExtendedBit = 0x100;
  static constexpr std::uint16_t PastedBit = 0x200;
  constexpr Key(std::uint8_t value, bool extended)
      : value_(static_cast<std::uint16_t>(extended ? ExtendedBit | value : value)) {}

  std::uint16_t value_ = 0;
};

// The key as a test failure or a log shows it: 'a', code 13, or scan code 72.
std::ostream& operator<<(std::ostream& out, Key key);

// Every key the program knows by name.
namespace keys {

constexpr Key Backspace = Key::ordinary(8);
constexpr Key Tab = Key::ordinary(9);
constexpr Key Enter = Key::ordinary(13);
constexpr Key Esc = Key::ordinary(27);

// Ctrl with a letter, either case: codes 1 to 26.
constexpr Key ctrl(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') throw std::invalid_argument("Ctrl goes with a letter");
  return Key::ordinary(letter - 'A' + 1);
}

constexpr Key ShiftTab = Key::extended(15);
constexpr Key Home = Key::extended(71);
constexpr Key Up = Key::extended(72);
constexpr Key PgUp = Key::extended(73);
constexpr Key Left = Key::extended(75);
constexpr Key Right = Key::extended(77);
constexpr Key End = Key::extended(79);
constexpr Key Down = Key::extended(80);
constexpr Key PgDn = Key::extended(81);
constexpr Key Ins = Key::extended(82);
constexpr Key Del = Key::extended(83);
constexpr Key CtrlLeft = Key::extended(115);
constexpr Key CtrlRight = Key::extended(116);
constexpr Key CtrlEnd = Key::extended(117);
constexpr Key CtrlPgDn = Key::extended(118);
constexpr Key CtrlHome = Key::extended(119);
constexpr Key CtrlPgUp = Key::extended(132);

namespace detail {
// Scan codes of F1-F12: alone, with Shift, with Ctrl, with Alt. F11 and F12 came later and
// sit apart from the others.
inline constexpr std::uint8_t FunctionScanCodes[4][12] = {
    {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
    {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
    {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
    {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
};
constexpr Key functionKey(int row, int n) {
  if (n < 1 || n > 12) throw std::out_of_range("function keys run from F1 to F12");
  return Key::extended(FunctionScanCodes[row][n - 1]);
}
}  // namespace detail

// Function key n, 1 to 12, alone or with one modifier.
constexpr Key fn(int n) { return detail::functionKey(0, n); }
constexpr Key shiftFn(int n) { return detail::functionKey(1, n); }
constexpr Key ctrlFn(int n) { return detail::functionKey(2, n); }
constexpr Key altFn(int n) { return detail::functionKey(3, n); }

constexpr Key F1 = fn(1), F2 = fn(2), F3 = fn(3), F4 = fn(4), F5 = fn(5), F6 = fn(6);
constexpr Key F7 = fn(7), F8 = fn(8), F9 = fn(9), F10 = fn(10), F11 = fn(11), F12 = fn(12);

// Alt with a letter (either case) or a digit; none for any other character. The scan codes
// follow the rows of the keyboard.
constexpr std::optional<Key> altKey(long c) {
  constexpr std::string_view Rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr int RowStart[] = {16, 30, 44};
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'A' && c <= 'Z') {
    for (int r = 0; r < 3; ++r) {
      auto at = Rows[r].find(static_cast<char>(c));
      if (at != std::string_view::npos) return Key::extended(RowStart[r] + static_cast<int>(at));
    }
  }
  if (c >= '1' && c <= '9') return Key::extended(120 + static_cast<int>(c - '1'));
  if (c == '0') return Key::extended(129);
  return std::nullopt;
}

constexpr Key alt(char c) {
  if (std::optional<Key> key = altKey(c)) return *key;
  throw std::invalid_argument("Alt goes with a letter or a digit");
}

constexpr Key AltN = alt('N'), AltS = alt('S'), AltW = alt('W'), AltE = alt('E');
constexpr Key AltU = alt('U'), AltD = alt('D');

}  // namespace keys

}  // namespace tarvo
