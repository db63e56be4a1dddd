/*
 * Feeds terminal bytes to a KeyDecoder and compares the PC keys it appends to a string. The table
 * test uses a fresh decoder for each case through Decode; the later tests drive Feed and Idle by
 * hand, because there the time between bytes decides the result. Times are passed in as arguments,
 * so nothing here sleeps.
 */
#include "kit/core/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace kit {
namespace {

using std::chrono::milliseconds;

// The closing Idle is longer than the 50 ms an Esc waits, so a lone Esc at the end of the input
// comes out as a key and does not stay pending.
std::string Decode(std::string_view bytes) {
  KeyDecoder d;
  std::string keys;
  for (char c : bytes) d.Feed(static_cast<uint8_t>(c), keys);
  d.Idle(milliseconds{60}, keys);
  return keys;
}

// An extended key is two characters, a NUL and then the scan code. The braces list the characters
// one by one, so the NUL is kept and does not end the text.
std::string Ext(uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// The last case shows why a typed NUL must be dropped: 'H' is code 72, so a NUL let through before
// it would read as Ext(72), the up arrow.
TEST(KeyDecoder, TerminalSequencesBecomePcKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string keys;
  } cases[] = {
      {"xterm up", "\x1b[A", Ext(72)},
      {"xterm down", "\x1b[B", Ext(80)},
      {"xterm right", "\x1b[C", Ext(77)},
      {"xterm left", "\x1b[D", Ext(75)},
      {"app-mode up", "\x1bOA", Ext(72)},
      {"xterm home", "\x1b[H", Ext(71)},
      {"xterm end", "\x1b[F", Ext(79)},
      {"ss3 home", "\x1bOH", Ext(71)},
      {"vt220 home", "\x1b[1~", Ext(71)},
      {"vt220 end", "\x1b[4~", Ext(79)},
      {"rxvt home", "\x1b[7~", Ext(71)},
      {"rxvt end", "\x1b[8~", Ext(79)},
      {"ins", "\x1b[2~", Ext(82)},
      {"del", "\x1b[3~", Ext(83)},
      {"pgup", "\x1b[5~", Ext(73)},
      {"pgdn", "\x1b[6~", Ext(81)},
      {"xterm f1", "\x1bOP", Ext(59)},
      {"xterm f4", "\x1bOS", Ext(62)},
      {"vt220 f1", "\x1b[11~", Ext(59)},
      {"vt220 f4", "\x1b[14~", Ext(62)},
      {"f5", "\x1b[15~", Ext(63)},
      {"f6", "\x1b[17~", Ext(64)},
      {"f9", "\x1b[20~", Ext(67)},
      {"f10", "\x1b[21~", Ext(68)},
      {"linux f1", "\x1b[[A", Ext(59)},
      {"linux f5", "\x1b[[E", Ext(63)},
      {"modified up", "\x1b[1;5A", Ext(72)},
      {"modified f5", "\x1b[15;2~", Ext(63)},
      {"rxvt shift del", "\x1b[3$", Ext(83)},
      {"enter", "\r", "\r"},
      {"backspace 127", "\x7f", "\b"},
      {"backspace 8", "\b", "\b"},
      {"ctrl-c", "\x03", "\x03"},
      {"letters", "aZ5", "aZ5"},
      {"n tilde", "ñ", "\xa4"},
      {"upper a acute", "Á", ""},  // no byte in the code page
      {"a acute", "á", "\xa0"},
      {"euro dropped", "€x", "x"},
      {"lone esc", "\x1b", "\x1b"},
      {"esc esc", "\x1b\x1b", "\x1b\x1b"},
      {"alt-x", "\x1bx", "\x1bx"},
      {"unknown csi dropped", "\x1b[99~x", "x"},
      {"mouse report dropped", "\x1b[<0;1;2Mz", "z"},
      {"keys in a row", "\x1b[A\x1b[Bq", Ext(72) + Ext(80) + "q"},
      {"rxvt shift up", "\x1b[a", Ext(72)},
      {"rxvt shift down", "\x1b[b", Ext(80)},
      {"rxvt ctrl left", "\x1bOd", Ext(75)},
      {"ss3 shifted f1", "\x1bO2P", Ext(59)},
      {"ss3 modified f4", "\x1bO1;5S", Ext(62)},
      {"ctrl-space dropped", std::string("\0H", 2), "H"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.keys) << c.what;
}

TEST(KeyDecoder, LoneEscWaitsFiftyMilliseconds) {
  KeyDecoder d;
  std::string keys;
  d.Feed(0x1b, keys);
  EXPECT_TRUE(d.EscapePending());
  d.Idle(milliseconds{49}, keys);
  EXPECT_EQ(keys, "");
  // Idle times add up: 49 + 1 reaches 50 ms, and the limit itself already counts as expired.
  d.Idle(milliseconds{1}, keys);
  EXPECT_EQ(keys, "\x1b");
  EXPECT_FALSE(d.EscapePending());
}

// Each gap of 10 ms is below the limit, so the decoder must keep its partial sequence from one
// Feed to the next.
TEST(KeyDecoder, SequenceSplitAcrossReadsStillDecodes) {
  KeyDecoder d;
  std::string keys;
  d.Feed(0x1b, keys);
  d.Feed('[', milliseconds{10}, keys);
  d.Feed('B', milliseconds{10}, keys);
  EXPECT_EQ(keys, Ext(80));
}

TEST(KeyDecoder, EscFollowedLateByBracketIsTwoKeys) {
  KeyDecoder d;
  std::string keys;
  d.Feed(0x1b, keys);
  // The 80 ms count before the bracket is taken up: Esc is settled as a key first, and '[' then
  // stands as an ordinary character.
  d.Feed('[', milliseconds{80}, keys);  // typed by hand, long after Esc
  d.Idle(milliseconds{60}, keys);
  EXPECT_EQ(keys, "\x1b[");
}

}  // namespace
}  // namespace kit
