// Key codes as the programs read them, and the decoder that turns terminal
// input bytes into them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "kit/core/charset.h"

namespace kit {

// Scan codes of extended keys: ReadKey gives 0, then one of these.
namespace scan {
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                  kPgDn = 81, kIns = 82, kDel = 83, kShiftTab = 15;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
}  // namespace scan

// Plain key codes.
constexpr uint8_t kEnterKey = 13, kEscKey = 27, kBackspaceKey = 8, kBreakKey = 3, kTabKey = 9;

// How long a lone Esc waits for the rest of an escape sequence.
constexpr std::chrono::milliseconds kEscTimeout{50};

// Push parser from terminal bytes to PC key codes. It is fed bytes as they
// arrive, with the time since the previous byte, so the lone-Esc rule works
// on the caller's clock: no sleeping, no timers of its own. Keys come out as
// the byte sequence ReadKey hands out: a character code, or 0 and a scan code.
//
// Understood: xterm, VT220, rxvt and Linux console sequences for the cursor
// keys, Home, End, PgUp, PgDn, Ins, Del and F1-F12 (modifiers ignored);
// Enter (13), Backspace (127 or 8 give 8); characters that code page 437
// has, in UTF-8 or, from a terminal of a single-byte set (SetCharset), as
// its bytes. Bytes that are no UTF-8 (a Latin-1 terminal under an ASCII or
// UTF-8 locale) are read as Latin-1. A character the code page has not is
// refused (TakeRefused), never silently lost. Unknown escape sequences are
// dropped whole.
class KeyDecoder {
 public:
  // Feeds one byte that arrived `since_last` after the previous one.
  void Feed(uint8_t byte, std::chrono::milliseconds since_last, std::string& keys);
  void Feed(uint8_t byte, std::string& keys) { Feed(byte, std::chrono::milliseconds{0}, keys); }
  // No byte arrived for `idle`: a lone Esc that has waited kEscTimeout is a key.
  void Idle(std::chrono::milliseconds idle, std::string& keys);
  // True while an escape prefix or the first bytes of a UTF-8 character
  // wait for more; the reader must then wake after kEscTimeout at the latest.
  bool EscapePending() const { return state_ != State::kGround; }
  // Whether characters were refused since the last call; the reader sounds
  // the terminal's bell for them.
  bool TakeRefused();
  void Reset();
  // The set the terminal types in: Latin-1 and Latin-9 one byte a letter;
  // any other is read as UTF-8 (a terminal of an ASCII locale sends no
  // letter beyond ASCII, or is a UTF-8 one all the same).
  void SetCharset(Charset charset) {
    single_byte_ =
        charset == Charset::kLatin1 || charset == Charset::kLatin9 ? charset : Charset::kUtf8;
  }

 private:
  enum class State { kGround, kEsc, kCsi, kSs3, kLinuxF, kUtf8 };
  void Ground(uint8_t byte, std::string& keys);
  void FinishCsi(uint8_t final_byte, std::string& keys);
  void TypedCharacter(char32_t cp, std::string& keys);
  void SettleAsLatin1(std::string& keys);

  State state_ = State::kGround;
  std::string params_;  // CSI parameter and intermediate bytes
  std::string utf8_;    // bytes of a UTF-8 sequence so far
  int utf8_need_ = 0;
  int refused_ = 0;                       // characters typed that code page 437 has not
  Charset single_byte_ = Charset::kUtf8;  // kUtf8: multi-byte input
  std::chrono::milliseconds waited_{0};   // time the current escape prefix has waited
};

}  // namespace kit
