#include "screen/terminal_caps.h"

#include <gtest/gtest.h>

#include "screen/frame_writer.h"

namespace tarvo {
namespace {

struct CapsCase {
  const char* term;
  bool hasEntry;
  bool refused;
  ColourDepth colours;
  bool sync, paste, cursorModes, erase;
};

void PrintTo(const CapsCase& c, std::ostream* os) { *os << (*c.term ? c.term : "(none)"); }

class TermCaps : public testing::TestWithParam<CapsCase> {};

TEST_P(TermCaps, ComeFromTheTerminfoEntry) {
  const CapsCase& c = GetParam();
  TerminalCaps caps = terminalCaps(c.term, "UTF-8");
  EXPECT_EQ(caps.hasEntry, c.hasEntry);
  EXPECT_EQ(!caps.refusal.empty(), c.refused) << caps.refusal;
  EXPECT_EQ(caps.colours, c.colours);
  EXPECT_EQ(caps.syncOutput, c.sync);
  EXPECT_EQ(caps.bracketedPaste, c.paste);
  EXPECT_EQ(caps.cursorVisibility, c.cursorModes);
  EXPECT_EQ(caps.eraseCharacters, c.erase);
  EXPECT_EQ(caps.glyphSet, GlyphSet::Unicode);
}

INSTANTIATE_TEST_SUITE_P(
    Terms, TermCaps,
    testing::Values(
        CapsCase{"xterm-256color", true, false, ColourDepth::Sixteen, true, true, true, true},
        CapsCase{"tmux-256color", true, false, ColourDepth::Sixteen, true, true, true, true},
        CapsCase{"linux", true, false, ColourDepth::Eight, false, false, true, true},
        CapsCase{"vt100", true, false, ColourDepth::None, false, false, false, false},
        CapsCase{"dumb", true, true, ColourDepth::None, false, false, false, false},
        CapsCase{"vt52", true, true, ColourDepth::None, false, false, false, false},
        CapsCase{"no-such-terminal", false, false, ColourDepth::Sixteen, true, true, true, true},
        CapsCase{"", false, false, ColourDepth::Sixteen, true, true, true, true}));

struct GlyphCase {
  const char* codeSet;
  int code;
  std::string glyph;
  bool lineDrawing;
};

class CodeSetGlyph : public testing::TestWithParam<GlyphCase> {};

// Through the line-drawing set of xterm (the VT100's letters), and the code set for the rest.
TEST_P(CodeSetGlyph, IsWhatTheCodeSetHolds) {
  const GlyphCase& c = GetParam();
  TerminalCaps caps = terminalCaps("xterm-256color", c.codeSet);
  EXPECT_EQ(caps.glyphs[static_cast<std::size_t>(c.code)], c.glyph);
  EXPECT_EQ(caps.inLineDrawing[static_cast<std::size_t>(c.code)], c.lineDrawing);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CodeSetGlyph,
    testing::Values(GlyphCase{"ANSI_X3.4-1968", 'A', "A", false},
                    GlyphCase{"ANSI_X3.4-1968", 0x82, "?", false},  // é
                    GlyphCase{"ANSI_X3.4-1968", 1, "?", false},     // ☺
                    GlyphCase{"ANSI_X3.4-1968", 127, "?", false},   // ⌂
                    GlyphCase{"ANSI_X3.4-1968", 201, "l", true},    // ╔ drawn single
                    GlyphCase{"ANSI_X3.4-1968", 186, "x", true},    // ║
                    GlyphCase{"ANSI_X3.4-1968", 207, "v", true},    // ╧
                    GlyphCase{"ISO-8859-1", 0x82, "\xe9", false},   // é is Latin-1's own
                    GlyphCase{"ISO-8859-1", 0xe1, "\xdf", false},   // ß
                    GlyphCase{"ISO-8859-1", 0xb0, "?", false},      // ░
                    GlyphCase{"UTF-8", 201, "╔", false}));

TEST(CodeSetGlyph, WithoutLineDrawingBoxLinesArePlainAscii) {
  TerminalCaps caps = terminalCaps("xterm-r5", "ANSI_X3.4-1968");
  EXPECT_EQ(caps.glyphSet, GlyphSet::Ascii);
  EXPECT_EQ(caps.glyphs[205], "-");
  EXPECT_EQ(caps.glyphs[179], "|");
  EXPECT_EQ(caps.glyphs[204], "+");
  EXPECT_FALSE(caps.inLineDrawing[204]);
}

// A frame of two cells in the given colours, the rest blank.
Frame twoCells(int firstFg, int secondFg) {
  Frame f;
  f.cells[0][0] = Cell{'A', static_cast<std::uint8_t>(firstFg), 0};
  f.cells[0][1] = Cell{'B', static_cast<std::uint8_t>(secondFg), 0};
  f.cursorRow = 1;
  f.cursorColumn = 3;
  return f;
}

struct PenCase {
  const char* name;
  ColourDepth colours;
  int firstFg, secondFg;
  std::string cells;  // the bytes that write the two cells
};

class BoldPen : public testing::TestWithParam<PenCase> {};

// Only a reset takes bold away on every terminal of the kind, and it takes the colours too.
TEST_P(BoldPen, MarksTheBrightColours) {
  const PenCase& c = GetParam();
  TerminalCaps caps;
  caps.colours = c.colours;
  caps.syncOutput = false;
  caps.cursorVisibility = false;
  FrameWriter w(caps);
  std::string clear = c.colours == ColourDepth::None ? "\x1b[0m" : "\x1b[0;40m";
  EXPECT_EQ(w.update(twoCells(c.firstFg, c.secondFg)), clear + "\x1b[H\x1b[2J" + c.cells);
}

INSTANTIATE_TEST_SUITE_P(
    Pens, BoldPen,
    testing::Values(PenCase{"EightBrightOn", ColourDepth::Eight, 3, 14, "\x1b[36mA\x1b[1;33mB"},
                    PenCase{"EightBrightOff", ColourDepth::Eight, 14, 3,
                            "\x1b[1;33mA\x1b[0;36;40mB"},
                    PenCase{"EightSameHue", ColourDepth::Eight, 11, 3, "\x1b[1;36mA\x1b[0;36;40mB"},
                    PenCase{"NoneBrightOn", ColourDepth::None, 3, 14, "A\x1b[1mB"},
                    PenCase{"NoneBrightOff", ColourDepth::None, 14, 3, "\x1b[1mA\x1b[0mB"},
                    PenCase{"Sixteen", ColourDepth::Sixteen, 3, 14, "\x1b[36mA\x1b[93mB"}),
    [](const testing::TestParamInfo<PenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo
