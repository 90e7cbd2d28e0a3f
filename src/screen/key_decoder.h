#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "screen/key.h"
#include "screen/key_queue.h"

namespace tarvo {

// Turns the bytes a terminal sends into console keys.
class KeyDecoder {
 public:
  // Decodes as much as the bytes allow; keys go to the back of `keys`. A sequence split across
  // calls decodes exactly as if it came in one call. Returns the number of typed characters
  // dropped because code page 437 has no form of them (the caller beeps).
  int feed(const char* data, std::size_t size, KeyQueue& keys);
  // True while an incomplete sequence (a lone Esc, a partial CSI, a partial UTF-8 char) waits
  // for the timeout. Inside a bracketed paste nothing times out: only the end marker ends it.
  bool pending() const;
  // Called when the Esc delay passed with pending() true and no new byte: a lone Esc becomes the
  // Esc key (27); Esc + letter already arrived is handled in feed; any other partial sequence
  // is dropped whole. Does nothing when pending() is false.
  void timeout(KeyQueue& keys);

 private:
  // Longest control sequence kept; a longer one is swallowed up to its end without being kept.
  static constexpr std::size_t MaxSequence = 64;

  enum class State : std::uint8_t {
    Ground,
    Esc,        // Esc seen
    Csi,        // Esc [ ...
    LinuxFn,    // Esc [ [ (Linux console F1-F5)
    Ss3,        // Esc O ...
    EscP,       // Esc P: Alt+P, or the start of a device control string
    String,     // OSC, DCS, APC, PM body, up to BEL or Esc backslash
    StringEsc,  // Esc inside such a body
    Mouse,      // the three raw bytes of an X10 mouse report
    Paste,      // inside bracketed paste
    PasteEsc,   // Esc inside bracketed paste, matching the end marker
  };

  void step(unsigned char b, KeyQueue& keys);
  void ground(unsigned char b, KeyQueue& keys);
  void escape(unsigned char b, KeyQueue& keys);
  void collect(unsigned char b);
  void csi(unsigned char b, KeyQueue& keys);
  void ss3(unsigned char b, KeyQueue& keys);
  void paste(unsigned char b, KeyQueue& keys);
  void pasteEsc(unsigned char b, KeyQueue& keys);
  // Feeds one byte of UTF-8 text; returns false when the byte is not part of one (it is then
  // left for the caller after any broken character before it was dropped).
  bool utf8(unsigned char b, KeyQueue& keys);
  void startSequence(State s);
  void dispatchCsi(unsigned char final, KeyQueue& keys);
  void dispatchSs3(unsigned char final, KeyQueue& keys);
  void dispatchModifiedChar(long code, int mods, KeyQueue& keys);
  void deliverCodePoint(char32_t cp, KeyQueue& keys);

  State state_ = State::Ground;
  std::string seq_;        // parameter and intermediate bytes of the current sequence
  bool overflow_ = false;  // the current sequence outgrew MaxSequence
  int mouseLeft_ = 0;
  std::size_t pasteMatched_ = 0;
  bool pasteCr_ = false;  // last paste byte was CR, so a following LF is the same line end
  // UTF-8 character in progress.
  int utf8Left_ = 0;
  int utf8Len_ = 0;
  char32_t utf8Cp_ = 0;
  int dropped_ = 0;
};

}  // namespace tarvo
