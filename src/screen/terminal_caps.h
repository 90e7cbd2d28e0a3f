#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tarvo {

// How the code page 437 glyphs reach the terminal.
enum class GlyphSet {
  Unicode,      // the locale is UTF-8: every glyph as its UTF-8 form
  LineDrawing,  // box lines through the terminal's line-drawing set, the rest in the code set
  Ascii,        // box lines as + - |, the rest in the code set
};

// How many of the sixteen PC colours the terminal shows; the bright eight are shown bold
// where only eight are, and bold is all a terminal without colours gets.
enum class ColourDepth { Sixteen, Eight, None };

// What the terminal and the locale take, as the terminfo entry and the code set say. The
// default is the xterm-compatible UTF-8 terminal, what a terminal without an entry gets.
struct TerminalCaps {
  bool hasEntry = false;  // the terminfo entry was found
  std::string refusal;    // why the editor cannot run on it; "" when it can
  GlyphSet glyphSet = GlyphSet::Unicode;
  ColourDepth colours = ColourDepth::Sixteen;
  bool syncOutput = true;        // frames bracketed in ?2026
  bool bracketedPaste = true;    // ?2004
  bool altSendsEscape = true;    // ?1036, xterm's own
  bool autowrapMode = true;      // ?7 (autowrap off while the editor runs)
  bool cursorVisibility = true;  // ?25
  bool eraseCharacters = true;   // ECH
  bool cursorForward = true;     // CUF
  bool eraseLine = true;         // EL
  // The terminfo strings that enable, enter and leave the line-drawing set.
  std::string enableLineDrawing;
  std::string enterLineDrawing = "\x1b(0";
  std::string leaveLineDrawing = "\x1b(B";
  // Whether each code's glyph belongs to the line-drawing set, and its bytes; the flags come
  // first, beside the others a frame reads.
  std::array<bool, 256> inLineDrawing{};
  std::array<std::string, 256> glyphs;

  TerminalCaps();
};

// The capabilities of the terminal `term` names (as in TERM; null or "" for none) for a
// locale whose code set is `codeSet` (as nl_langinfo gives it).
TerminalCaps terminalCaps(const char* term, const std::string& codeSet);
// The code set of the locale the environment names (LC_ALL, LC_CTYPE, LANG), without
// changing the program's own locale.
std::string localeCodeSet();
// The capabilities of the terminal the environment names.
TerminalCaps environmentCaps();

// Fills the glyph table for a code set, with box lines as the glyph set says; `acsc` is the
// terminfo pairs of line-drawing characters (the VT100 letter, then what the terminal takes).
void fillGlyphs(TerminalCaps& caps, const std::string& codeSet, const std::string& acsc);

}  // namespace tarvo
