// The little the suite needs from the terminal database, read from a
// terminal description as the database stores it (a compiled terminfo
// entry), without the terminal library: a plain function over the file's
// bytes, and the files to look for.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A short text kept in place, as the shared screen holds it: one that does
// not fit (longer than any terminal's) is kept as none.
template <size_t N>
struct FixedText {
  char text[N] = {};
  FixedText& operator=(std::string_view s) {
    std::fill(std::begin(text), std::end(text), '\0');
    if (s.size() < N) std::copy(s.begin(), s.end(), text);
    return *this;
  }
  std::string_view view() const { return text; }
  bool empty() const { return text[0] == '\0'; }
  bool operator==(const FixedText&) const = default;
};

struct TerminalTraits {
  bool addressable = false;      // "cup": the cursor goes to any cell (a screen terminal)
  bool can_repeat = false;       // REP, "rep"
  bool pending_wrap = false;     // "xenl": writing the last column leaves the cursor there
  bool erase_in_colour = false;  // "bce": a clear takes the current background
  // The alternate character set, for a terminal outside UTF-8: "smacs" and
  // "rmacs" switch it on and off, "enacs" makes it ready, "acsc" pairs
  // each VT100 line-drawing character with the terminal's byte for it.
  FixedText<16> enter_acs, leave_acs;
  FixedText<32> enable_acs;
  FixedText<256> acs_pairs;
  bool operator==(const TerminalTraits&) const = default;
};

// What a compiled description says; nullopt when the bytes are not one
// (wrong magic number, counts or offsets outside the file). Both the 16-bit
// and the 32-bit number formats are read. Only the standard part is looked
// at: the capabilities read are standard ones, never extended ones.
std::optional<TerminalTraits> ParseTerminfo(std::string_view bytes);

// Which characters a terminal repeats when sent REP (CSI n b) after one.
enum class RepeatReach : uint8_t { kNone, kAscii, kAny };

// What tells the terminal apart beyond its description: a multiplexer
// passes TERM through from outside, so its own variables say more.
struct TerminalSigns {
  std::string_view term;   // TERM
  bool in_tmux = false;    // $TMUX set
  bool in_screen = false;  // $STY set (GNU screen)
  bool xterm = false;      // $XTERM_VERSION set: xterm itself, which repeats any character
};

// What REP may be used for. A description that lists "rep" is trusted for
// printable ASCII only: tmux repeats nothing else whatever TERM says, and
// GNU screen has no REP at all. Any character is repeated only on xterm
// itself, outside both.
RepeatReach ReachOfRepeat(const TerminalTraits& traits, const TerminalSigns& signs);

// Where the database may hold `term`'s description, in the terminal
// library's order: $TERMINFO, ~/.terminfo, each folder of $TERMINFO_DIRS (an
// empty entry stands for the system folders), then the system folders; in
// each folder under the name's first letter, then under its hexadecimal
// code. No file for a name that is empty or holds a '/'.
std::vector<std::string> TerminfoCandidates(std::string_view term, std::string_view terminfo,
                                            std::string_view home, std::string_view terminfo_dirs);

}  // namespace kit
