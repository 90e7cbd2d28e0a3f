#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "test_editor.h"

namespace tarvo {
namespace {

using namespace keys;
using Keys = std::vector<Key>;
using testing::operator+;

// The keys of text as it arrives in a paste; "\r" stands for a line break.
Keys pasted(std::string_view text) {
  Keys out;
  for (char c : text) out.push_back(Key::pasted(static_cast<unsigned char>(c)));
  return out;
}

struct Decoded {
  Keys keys;
  int dropped = 0;
  bool pendingAfterFeed = false;
};

// Feeds `bytes` in pieces of at most `piece` bytes (0: all at once), then times out if needed.
Decoded decode(const std::string& bytes, std::size_t piece = 0) {
  KeyDecoder d;
  KeyQueue q;
  Decoded out;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    out.dropped += d.feed(bytes.data() + at, std::min(piece, bytes.size() - at), q);
  out.pendingAfterFeed = d.pending();
  if (d.pending()) d.timeout(q);
  EXPECT_FALSE(d.pending());
  out.keys.assign(q.begin(), q.end());
  return out;
}

struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
  int dropped = 0;
};

// Every sequence here is complete: nothing may wait for a timeout after it.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      // Cursor keys, CSI and SS3.
      {"xterm arrows", "\033[A\033[B\033[D\033[C", {Up, Down, Left, Right}},
      {"SS3 arrows", "\033OA\033OB\033OD\033OC", {Up, Down, Left, Right}},
      {"Home End letters", "\033[H\033[F\033OH\033OF", {Home, End, Home, End}},
      {"Home End tilde", "\033[1~\033[4~\033[7~\033[8~", {Home, End, Home, End}},
      {"Ins Del PgUp PgDn", "\033[2~\033[3~\033[5~\033[6~", {Ins, Del, PgUp, PgDn}},
      // Function keys.
      {"F1-F4 SS3", "\033OP\033OQ\033OR\033OS", {F1, F2, F3, F4}},
      {"F1-F5 VT220", "\033[11~\033[12~\033[13~\033[14~\033[15~", {F1, F2, F3, F4, F5}},
      {"F6-F12",
       "\033[17~\033[18~\033[19~\033[20~\033[21~\033[23~\033[24~",
       {F6, F7, F8, F9, F10, F11, F12}},
      {"Linux console F1-F5", "\033[[A\033[[B\033[[C\033[[D\033[[E", {F1, F2, F3, F4, F5}},
      {"F1-F4 CSI letter", "\033[P\033[Q\033[R\033[S", {F1, F2, F3, F4}},
      {"modified F keys",
       "\033[1;2P\033[1;5R\033[15;3~\033[24;2~\033[11^",
       {shiftFn(1), ctrlFn(3), altFn(5), shiftFn(12), ctrlFn(1)}},
      // Ctrl and other modifiers on cursor keys.
      {"Ctrl cursor xterm",
       "\033[1;5D\033[1;5C\033[1;5F\033[1;5H\033[5;5~\033[6;5~",
       {CtrlLeft, CtrlRight, CtrlEnd, CtrlHome, CtrlPgUp, CtrlPgDn}},
      {"Ctrl cursor rxvt",
       "\033Od\033Oc\033[8^\033[7^\033[5^\033[6^",
       {CtrlLeft, CtrlRight, CtrlEnd, CtrlHome, CtrlPgUp, CtrlPgDn}},
      {"Ctrl cursor old forms", "\033[5D\033O5C\033O1;5D", {CtrlLeft, CtrlRight, CtrlLeft}},
      {"Ctrl+Alt keeps Ctrl", "\033[1;7D\033[1;8C", {CtrlLeft, CtrlRight}},
      {"other modifiers give the plain key",
       "\033[1;2A\033[1;3B\033[1;5A\033[1;6B\033[3;5~\033[2;2~\033[1;2D",
       {Up, Down, Up, Down, Del, Ins, Left}},
      {"rxvt Shift and Ctrl+Shift",
       "\033[a\033[b\033[c\033[d\033[7$\033[8$\033[3$\033[7@",
       {Up, Down, Right, Left, Home, End, Del, CtrlHome}},
      {"rxvt Ctrl+Up/Down give plain", "\033Oa\033Ob", {Up, Down}},
      {"sub-parameters ignored", "\033[1;5:1D", {CtrlLeft}},
      {"Shift+Tab", "\033[Z", {ShiftTab}},
      {"keypad application mode", "\033Op\033Ox\033OM\033Ok\033Om", {'0', '8', Enter, '+', '-'}},
      {"the rest of the keypad",
       "\033Oq\033Or\033Os\033Ot\033Ou\033Ov\033Ow\033Oy\033Oj\033Ol\033On\033Oo\033OX\033OI",
       {'1', '2', '3', '4', '5', '6', '7', '9', '*', ',', '.', '/', '=', Tab}},
      // Alt as an Esc prefix.
      {"Alt letters lower",
       "\033q\033w\033e\033r\033t\033y\033u\033i\033o\033p",
       {alt('Q'), alt('W'), alt('E'), alt('R'), alt('T'), alt('Y'), alt('U'), alt('I'), alt('O'),
        alt('P')}},
      {"Alt letters middle row",
       "\033"
       "a\033s\033"
       "d\033"
       "f\033g\033h\033j\033k\033l",
       {alt('A'), alt('S'), alt('D'), alt('F'), alt('G'), alt('H'), alt('J'), alt('K'), alt('L')}},
      {"Alt letters bottom row",
       "\033z\033x\033"
       "c\033v\033"
       "b\033n\033m",
       {alt('Z'), alt('X'), alt('C'), alt('V'), alt('B'), alt('N'), alt('M')}},
      {"Alt capital letters",
       "\033N\033S\033W\033"
       "E\033U\033"
       "D\033Q\033X\033M",
       {AltN, AltS, AltW, AltE, AltU, AltD, alt('Q'), alt('X'), alt('M')}},
      {"Alt O and P followed by text", "\033O\x7f\033Px", {alt('O'), Backspace, alt('P'), 'x'}},
      {"Alt digits",
       "\033"
       "1\033"
       "5\033"
       "9\033"
       "0",
       {alt('1'), alt('5'), alt('9'), alt('0')}},
      {"Esc Esc letter", "\033\033n", {Esc, alt('N')}},
      {"Esc then Enter", "\033\r", {Esc, Enter}},
      {"Esc then punctuation", "\033.\033=", {Esc, '.', Esc, '='}},
      {"Esc Esc arrow (rxvt Alt+Up)", "\033\033[A", {Esc, Up}},
      {"high bytes are not Alt", "\xe1n", {'n'}, 1},
      // Control keys.
      {"Backspace both forms", "\x7f\x08", {Backspace, Backspace}},
      {"Enter CR and LF", "\r\n\r", {Enter, Enter, Enter}},
      {"Tab", "\t", {Tab}},
      {"Ctrl letters",
       "\x01\x03\x11\x13\x1a\x1c\x18",
       {ctrl('A'), ctrl('C'), ctrl('Q'), ctrl('S'), ctrl('Z'), Key::ordinary(28), ctrl('X')}},
      {"Ctrl+Space dropped", std::string("a\0b", 3), {'a', 'b'}},
      {"printable ASCII", " ~aZ09\"", {' ', '~', 'a', 'Z', '0', '9', '"'}},
      // UTF-8.
      {"e acute", "\xc3\xa9", {Key::ordinary(130)}},
      {"box drawing and beta", "\xe2\x95\x94\xc3\x9f", {Key::ordinary(201), Key::ordinary(225)}},
      {"no code page 437 form",
       "a\xe2\x82\xac"
       "b",
       {'a', 'b'},
       1},
      {"four-byte char has no form", "\xf0\x9f\x98\x80", {}, 1},
      {"control pictures are not control keys", "\xe2\x99\xaa\xe2\x8c\x82", {}, 2},
      {"stray continuation",
       "\x80"
       "a",
       {'a'},
       1},
      {"invalid lead bytes", "\xc0\xaf\xff", {}, 3},
      {"broken char then key",
       "\xc3"
       "a\xe2\x95\033[A",
       {'a', Up},
       2},
      {"overlong and surrogate", "\xe0\x80\xaf\xed\xa0\x80", {}, 2},
      // Bracketed paste.
      {"paste text", "\033[200~hi there\033[201~", pasted("hi there")},
      {"paste line ends", "\033[200~a\r\nb\nc\rd\r\r\n\033[201~", pasted("a\rb\rc\rd\r\r")},
      {"paste drops controls but Tab", "\033[200~\x01\t\x7f\x08x\033[201~", pasted("\tx")},
      {"paste maps UTF-8", "\033[200~\xc3\xa9\xe2\x82\xac\033[201~", {Key::pasted(130)}, 1},
      {"paste drops Esc bytes", "\033[200~\033[31mA\033[20x\033[200~\033[201~",
       pasted("[31mA[20x[200~")},
      {"paste arrow is text", "\033[200~\033[A\033[201~\033[A", pasted("[A") + Keys{Up}},
      {"keys after paste", "\033[200~x\033[201~\r\033n", pasted("x") + Keys{Enter, alt('N')}},
      // Swallowed whole.
      {"focus events", "\033[I\033[Oz", {'z'}},
      {"cursor position report", "\033[12;40R\033[1;1Ry", {'y'}},
      {"SGR mouse", "\033[<0;12;5M\033[<0;12;5mq", {'q'}},
      {"urxvt mouse", "\033[32;12;5Mq", {'q'}},
      {"X10 mouse", "\033[M !!\033[M\xff\033\033q", {'q'}},
      {"device attributes", "\033[?62;22c\033[>0;95;0cq", {'q'}},
      {"mode report", "\033[?2026;2$yq", {'q'}},
      {"unknown CSI and SS3", "\033[99~\033[5z\033O5Zq", {'q'}},
      {"keypad with parameters", "\033O2p\033O;5Mq", {'q'}},
      {"OSC with BEL", "\033]11;rgb:0000/0000/0000\aq", {'q'}},
      {"OSC with ST", "\033]10;rgb:ffff/ffff/ffff\033\\q", {'q'}},
      {"DCS reply", "\033P1+r544e=78746572\033\\q", {'q'}},
      {"APC reply", "\033_Gi=1;OK\033\\q", {'q'}},
      {"string cut by Esc", "\033]11;rgb\033[Aq", {Up, 'q'}},
      {"CSI cut by a control key", "\033[1;\rq", {Enter, 'q'}},
      {"CSI cut by Esc", "\033[1;5\033[B", {Down}},
      {"long CSI swallowed", "\033[" + std::string(500, '1') + "Aq", {'q'}},
      {"long SS3 swallowed", "\033O" + std::string(100, ';') + "Pq", {'q'}},
      {"modifyOtherKeys", "\033[27;5;105~\033[27;3;110~\033[27;2;33~", {Tab, alt('N'), '!'}},
      {"CSI u",
       "\033[97;5u\033[110;3u\033[233u\033[57399u",
       {ctrl('A'), alt('N'), Key::ordinary(130)}},
  };
  return table;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, OneShot) {
  const Case& c = GetParam();
  Decoded d = decode(c.bytes);
  EXPECT_FALSE(d.pendingAfterFeed);
  EXPECT_EQ(d.keys, c.keys);
  EXPECT_EQ(d.dropped, c.dropped);
}

TEST_P(KeyDecoderTable, ByteByByteAndInPieces) {
  const Case& c = GetParam();
  for (std::size_t piece : {1, 2, 3, 5}) {
    SCOPED_TRACE(piece);
    Decoded d = decode(c.bytes, piece);
    EXPECT_FALSE(d.pendingAfterFeed);
    EXPECT_EQ(d.keys, c.keys);
    EXPECT_EQ(d.dropped, c.dropped);
  }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* p = info.param.what; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, ::testing::ValuesIn(cases()), caseName);

TEST(KeyDecoder, AllCasesInOneStream) {
  std::string all;
  Keys expected;
  int dropped = 0;
  for (const Case& c : cases()) {
    all += c.bytes;
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    dropped += c.dropped;
  }
  for (std::size_t piece : {0, 1, 7}) {
    Decoded d = decode(all, piece);
    EXPECT_EQ(d.keys, expected);
    EXPECT_EQ(d.dropped, dropped);
  }
}

TEST(KeyDecoder, LoneEscWaitsForTimeout) {
  KeyDecoder d;
  KeyQueue q;
  d.feed("\033", 1, q);
  EXPECT_TRUE(q.empty());
  EXPECT_TRUE(d.pending());
  d.timeout(q);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(Keys(q.begin(), q.end()), Keys{Esc});
  // After the timeout a letter is a letter again.
  d.feed("n", 1, q);
  EXPECT_EQ(Keys(q.begin(), q.end()), (Keys{Esc, 'n'}));
}

TEST(KeyDecoder, EscLetterNeedsNoTimeout) {
  KeyDecoder d;
  KeyQueue q;
  d.feed("\033", 1, q);
  d.feed("s", 1, q);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(Keys(q.begin(), q.end()), Keys{alt('S')});
}

TEST(KeyDecoder, TimeoutEndsWhatIsPending) {
  struct T {
    std::string bytes;
    Keys keys;
  };
  const std::vector<T> table = {
      {"\033\033", {Esc, Esc}},
      {"\033O", {alt('O')}},  // Alt+O
      {"\033P", {alt('P')}},  // Alt+P
      {"\033[", {}},
      {"\033[1;5", {}},
      {"\033[[", {}},
      {"\033O5", {}},
      {"\033]11;rgb", {}},
      {"\033[M!", {}},
      {"\xc3", {}},
  };
  for (const T& t : table) {
    SCOPED_TRACE(t.bytes);
    Decoded d = decode(t.bytes + "");
    EXPECT_TRUE(d.pendingAfterFeed);
    EXPECT_EQ(d.keys, t.keys);
    // Decoding starts afresh after the timeout.
    KeyDecoder k;
    KeyQueue q;
    k.feed(t.bytes.data(), t.bytes.size(), q);
    k.timeout(q);
    q.clear();
    k.feed("\033[Ax", 4, q);
    EXPECT_EQ(Keys(q.begin(), q.end()), (Keys{Up, 'x'}));
  }
}

// A terminal may pause anywhere in a long paste, even inside the end marker: the rest is
// still pasted text, never commands.
TEST(KeyDecoder, PasteOutlastsTheEscTimeout) {
  KeyDecoder d;
  KeyQueue q;
  for (std::string piece : {"\033[200~ab", "\033", "[20", "1~x\033[A"}) {
    d.feed(piece.data(), piece.size(), q);
    if (piece != "1~x\033[A") {
      EXPECT_FALSE(d.pending()) << piece;
    }
    d.timeout(q);
  }
  EXPECT_EQ(Keys(q.begin(), q.end()), (pasted("ab") + Keys{'x', Up}));
}

TEST(KeyDecoder, LargePasteStreamsThrough) {
  KeyDecoder d;
  KeyQueue q;
  d.feed("\033[200~", 6, q);
  std::string chunk(4096, 'x');
  chunk[100] = '\n';
  for (int i = 0; i < 256; ++i) {
    d.feed(chunk.data(), chunk.size(), q);
    ASSERT_EQ(q.size(), chunk.size());  // every byte is a key at once, nothing held back
    EXPECT_EQ(q[100], Key::pasted(13));
    q.clear();
  }
  d.feed("\033[201~\033[B", 9, q);
  EXPECT_FALSE(d.pending());
  EXPECT_EQ(Keys(q.begin(), q.end()), Keys{Down});
}

TEST(KeyDecoder, RandomBytesDecodeAlikeInAnySplit) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(std::uniform_int_distribution<int>(0, 400)(rng), '\0');
    // Bias towards the bytes that start and shape sequences.
    static const std::string Interesting = "\033[O;P]\\~$^@0125789ACDHMR\a\r\n\x7f\xc3\xa9\xe2";
    for (char& b : bytes) {
      if (rng() % 2)
        b = Interesting[rng() % Interesting.size()];
      else
        b = static_cast<char>(rng() % 256);
    }
    Decoded whole = decode(bytes);
    for (Key k : whole.keys) {
      ASSERT_NE(k, Key::ordinary(0));
      ASSERT_NE(k, Key::extended(0));
    }
    std::size_t piece = 1 + rng() % 9;
    Decoded split = decode(bytes, piece);
    ASSERT_EQ(split.keys, whole.keys);
    ASSERT_EQ(split.dropped, whole.dropped);
  }
}

}  // namespace
}  // namespace tarvo
