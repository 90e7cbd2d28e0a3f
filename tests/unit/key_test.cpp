#include "screen/key.h"

#include <gtest/gtest.h>

#include <sstream>
#include <type_traits>

namespace tarvo {
namespace {

using namespace keys;

// A number has to say which it is; a char is the key that types it.
static_assert(!std::is_convertible_v<int, Key>);
static_assert(!std::is_convertible_v<unsigned char, Key>);
static_assert(std::is_convertible_v<char, Key>);

TEST(Key, OrdinaryAndExtendedAreApart) {
  EXPECT_EQ(Key('H'), Key::ordinary(72));
  EXPECT_NE(Key::ordinary(72), Key::extended(72));
  EXPECT_TRUE(Key('H').isOrdinary());
  EXPECT_FALSE(Key('H').isExtended());
  EXPECT_TRUE(Up.isExtended());
  EXPECT_FALSE(Up.isOrdinary());
  EXPECT_EQ(Key('H').code(), 72);
  EXPECT_EQ(Key('H').scanCode(), 0);
  EXPECT_EQ(Up.code(), 0);
  EXPECT_EQ(Up.scanCode(), 72);
  EXPECT_EQ(Key::ordinary(130).code(), 130);
  EXPECT_EQ(Key(static_cast<char>(0xE9)).code(), 0xE9);
  EXPECT_LT(Key('a'), Key('b'));
}

// The names against the codes a PC keyboard gives.
TEST(Key, NamedKeysHaveTheirCodes) {
  struct Case {
    Key key;
    bool extended;
    int code;
  } cases[] = {
      {Backspace, false, 8},   {Tab, false, 9},          {Enter, false, 13},
      {Esc, false, 27},        {ctrl('A'), false, 1},    {ctrl('c'), false, 3},
      {ctrl('Z'), false, 26},  {ShiftTab, true, 15},     {Home, true, 71},
      {Up, true, 72},          {PgUp, true, 73},         {Left, true, 75},
      {Right, true, 77},       {End, true, 79},          {Down, true, 80},
      {PgDn, true, 81},        {Ins, true, 82},          {Del, true, 83},
      {CtrlLeft, true, 115},   {CtrlRight, true, 116},   {CtrlEnd, true, 117},
      {CtrlPgDn, true, 118},   {CtrlHome, true, 119},    {CtrlPgUp, true, 132},
      {F1, true, 59},          {F5, true, 63},           {F10, true, 68},
      {F11, true, 133},        {F12, true, 134},         {shiftFn(1), true, 84},
      {shiftFn(10), true, 93}, {shiftFn(12), true, 136}, {ctrlFn(1), true, 94},
      {ctrlFn(3), true, 96},   {ctrlFn(11), true, 137},  {altFn(5), true, 108},
      {altFn(10), true, 113},  {altFn(12), true, 140},   {AltN, true, 49},
      {AltS, true, 31},        {AltW, true, 17},         {AltE, true, 18},
      {AltU, true, 22},        {AltD, true, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.key, c.extended ? Key::extended(c.code) : Key::ordinary(c.code));
  }
}

TEST(Key, AltLettersFollowTheKeyboardRows) {
  const char* letters = "QWERTYUIOPASDFGHJKLZXCVBNM1234567890";
  const int scanCodes[] = {16, 17, 18,  19,  20,  21,  22,  23,  24,  25,  30,  31,
                           32, 33, 34,  35,  36,  37,  38,  44,  45,  46,  47,  48,
                           49, 50, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129};
  for (int i = 0; letters[i]; ++i) {
    char c = letters[i];
    SCOPED_TRACE(c);
    EXPECT_EQ(alt(c), Key::extended(scanCodes[i]));
    EXPECT_EQ(altKey(c), Key::extended(scanCodes[i]));
    if (c >= 'A' && c <= 'Z') {
      EXPECT_EQ(altKey(c - 'A' + 'a'), Key::extended(scanCodes[i]));
    }
  }
  for (long c : std::initializer_list<long>{'@', '[', '`', '{', ' ', '.', '\0', 27, 0x130, -1})
    EXPECT_EQ(altKey(c), std::nullopt);
}

TEST(Key, OutOfRangeNamesAreRefused) {
  EXPECT_THROW(ctrl('1'), std::invalid_argument);
  EXPECT_THROW(ctrl('@'), std::invalid_argument);
  EXPECT_THROW(alt('-'), std::invalid_argument);
  EXPECT_THROW(fn(0), std::out_of_range);
  EXPECT_THROW(altFn(13), std::out_of_range);
}

TEST(Key, Printed) {
  struct Case {
    Key key;
    const char* shown;
  } cases[] = {{'a', "'a'"}, {Enter, "code 13"}, {' ', "code 32"}, {Up, "scan code 72"}};
  for (const Case& c : cases) {
    std::ostringstream out;
    out << c.key;
    EXPECT_EQ(out.str(), c.shown);
  }
}

}  // namespace
}  // namespace tarvo
