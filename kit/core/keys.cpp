#include "kit/core/keys.h"

#include "kit/core/charset.h"
#include "kit/core/cp437.h"

namespace kit {
namespace {

void Extended(std::string& keys, uint8_t code) {
  keys.push_back('\0');
  keys.push_back(static_cast<char>(code));
}

// Scan code of a "CSI n ~" key (VT220, rxvt, Linux console), 0 when unknown.
uint8_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return scan::kHome;
    case 2:
      return scan::kIns;
    case 3:
      return scan::kDel;
    case 4:
    case 8:
      return scan::kEnd;
    case 5:
      return scan::kPgUp;
    case 6:
      return scan::kPgDn;
    case 11:
      return scan::kF1;
    case 12:
      return scan::kF2;
    case 13:
      return scan::kF3;
    case 14:
      return scan::kF4;
    case 15:
      return scan::kF5;
    case 17:
      return scan::kF6;
    case 18:
      return scan::kF7;
    case 19:
      return scan::kF8;
    case 20:
      return scan::kF9;
    case 21:
      return scan::kF10;
    case 23:
      return scan::kF11;
    case 24:
      return scan::kF12;
    default:
      return 0;
  }
}

// Scan code of a letter-final key (CSI or SS3), 0 when unknown.
uint8_t LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return scan::kUp;
    case 'B':
      return scan::kDown;
    case 'C':
      return scan::kRight;
    case 'D':
      return scan::kLeft;
    case 'H':
      return scan::kHome;
    case 'F':
      return scan::kEnd;
    case 'P':
      return scan::kF1;
    case 'Q':
      return scan::kF2;
    case 'R':
      return scan::kF3;
    case 'S':
      return scan::kF4;
    case 'Z':
      return scan::kShiftTab;
    // rxvt's shifted (CSI) and control (SS3) cursor keys.
    case 'a':
      return scan::kUp;
    case 'b':
      return scan::kDown;
    case 'c':
      return scan::kRight;
    case 'd':
      return scan::kLeft;
    default:
      return 0;
  }
}

}  // namespace

void KeyDecoder::TypedCharacter(char32_t cp, std::string& keys) {
  if (const int pc = UnicodeToCp437(cp); pc >= 0x80)
    keys.push_back(static_cast<char>(pc));
  else if (cp >= 0xA0)
    ++refused_;  // a letter the screens' set has not: refused, with a tone
}

void KeyDecoder::SettleAsLatin1(std::string& keys) {
  const std::string bytes = utf8_;
  Reset();
  for (char b : bytes) {
    const auto byte = static_cast<uint8_t>(b);
    if (byte >= 0xA0) TypedCharacter(byte, keys);  // 0x80-0x9F: controls, not letters
  }
}

bool KeyDecoder::TakeRefused() {
  const bool any = refused_ > 0;
  refused_ = 0;
  return any;
}

void KeyDecoder::Reset() {
  state_ = State::kGround;
  params_.clear();
  utf8_.clear();
  utf8_need_ = 0;
  waited_ = std::chrono::milliseconds{0};
}

void KeyDecoder::Idle(std::chrono::milliseconds idle, std::string& keys) {
  if (!EscapePending()) return;
  waited_ += idle;
  if (waited_ < kEscTimeout) return;
  // A UTF-8 terminal sends a character's bytes at once: ones left waiting
  // came one by one from a terminal of a single-byte set.
  if (state_ == State::kUtf8) {
    SettleAsLatin1(keys);
    return;
  }
  // Whatever prefix has arrived was typed by hand: a lone Esc, or Esc
  // followed by '[' or 'O' (Alt+key); hand the keys out as typed.
  State was = state_;
  std::string params = params_;
  Reset();
  keys.push_back(static_cast<char>(kEscKey));
  if (was == State::kCsi || was == State::kLinuxF) keys.push_back('[');
  if (was == State::kSs3) keys.push_back('O');
  if (was == State::kLinuxF) keys.push_back('[');
  keys += params;
}

void KeyDecoder::Feed(uint8_t byte, std::chrono::milliseconds since_last, std::string& keys) {
  if (EscapePending()) {
    Idle(since_last, keys);
  }
  switch (state_) {
    case State::kGround:
      Ground(byte, keys);
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        // Not UTF-8 after all: the bytes so far are what a Latin-1 terminal
        // sends (an "ñ" typed as 0xF1 under LANG=C), kept as such.
        SettleAsLatin1(keys);
        Ground(byte, keys);
        return;
      }
      utf8_.push_back(static_cast<char>(byte));
      if (static_cast<int>(utf8_.size()) == utf8_need_) {
        int len = 0;
        const char32_t cp = DecodeUtf8(utf8_, len);
        if (len != utf8_need_ || cp < 0x80) {  // malformed (overlong, beyond U+10FFFF)
          SettleAsLatin1(keys);
          return;
        }
        Reset();
        TypedCharacter(cp, keys);
      }
      return;
    case State::kEsc:
      if (byte == '[') {
        state_ = State::kCsi;
        params_.clear();
      } else if (byte == 'O') {
        state_ = State::kSs3;
        params_.clear();
      } else if (byte == 0x1B) {
        keys.push_back(static_cast<char>(kEscKey));  // Esc Esc: the first is a key
        waited_ = std::chrono::milliseconds{0};
      } else {
        Reset();  // Alt+key: Esc, then the key
        keys.push_back(static_cast<char>(kEscKey));
        Ground(byte, keys);
      }
      return;
    case State::kSs3: {
      // Some terminals put a modifier between SS3 and the letter ("SS3 2 P"
      // for a shifted F1); the letter alone names the key.
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        if (params_.size() < 32) params_.push_back(static_cast<char>(byte));
        return;
      }
      Reset();
      if (byte == 'M') {
        keys.push_back(static_cast<char>(kEnterKey));  // keypad Enter
      } else if (uint8_t code = LetterKey(byte)) {
        Extended(keys, code);
      }
      return;
    }
    case State::kLinuxF:
      Reset();
      if (byte >= 'A' && byte <= 'E')
        Extended(keys, static_cast<uint8_t>(scan::kF1 + (byte - 'A')));
      return;
    case State::kCsi:
      if (byte == '[' && params_.empty()) {
        state_ = State::kLinuxF;
      } else if (byte == '$' && !params_.empty() && params_.back() >= '0' &&
                 params_.back() <= '9') {
        FinishCsi(byte, keys);  // rxvt's shifted keys end in '$'
      } else if (byte >= 0x20 && byte <= 0x3F) {
        if (params_.size() < 32) params_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(byte, keys);
      } else {
        Reset();  // a control byte inside a sequence: drop the sequence
        Ground(byte, keys);
      }
      return;
  }
}

void KeyDecoder::FinishCsi(uint8_t final_byte, std::string& keys) {
  // The first parameter tells "CSI n ~" keys apart; a modifier after ';'
  // (xterm's CSI 1;5A, CSI 15;2~) is ignored.
  int first = 0;
  for (char c : params_) {
    if (c < '0' || c > '9') break;
    first = first * 10 + (c - '0');
    if (first > 1000) break;
  }
  const bool plain = params_.find_first_not_of("0123456789;") == std::string::npos;
  Reset();
  if (!plain) return;  // private sequences (mouse, replies): not keys
  uint8_t code = 0;
  if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
    code = TildeKey(first);
  } else {
    code = LetterKey(final_byte);
  }
  if (code) Extended(keys, code);
}

void KeyDecoder::Ground(uint8_t byte, std::string& keys) {
  if (byte == 0x1B) {
    state_ = State::kEsc;
    waited_ = std::chrono::milliseconds{0};
  } else if (byte == 127 || byte == 8) {
    keys.push_back(static_cast<char>(kBackspaceKey));
  } else if (byte == 0) {
    // Ctrl-Space: no key of ours, and a 0 would make the next key read as
    // the scan code of an extended key.
  } else if (byte < 0x80) {
    keys.push_back(static_cast<char>(byte));
  } else if (single_byte_ != Charset::kUtf8) {
    if (const int pc = SingleByteKey(byte, single_byte_); pc >= 0)
      keys.push_back(static_cast<char>(pc));
    else if (byte >= 0xA0)
      ++refused_;
  } else {
    int need = (byte & 0xE0) == 0xC0   ? 2
               : (byte & 0xF0) == 0xE0 ? 3
               : (byte & 0xF8) == 0xF0 ? 4
                                       : 0;
    state_ = State::kUtf8;
    utf8_.assign(1, static_cast<char>(byte));
    utf8_need_ = need;
    waited_ = std::chrono::milliseconds{0};
    if (need == 0) SettleAsLatin1(keys);  // no UTF-8 lead byte: a Latin-1 one
  }
}

}  // namespace kit
