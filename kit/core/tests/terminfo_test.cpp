#include "kit/core/terminfo.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/testing/printers.h"

namespace kit {
namespace {

// A compiled description with `bools` booleans (the given ones set), no
// numbers but `nums` absent ones, and string 121 (rep) at `rep_offset`.
std::string Entry(int magic, std::vector<int> set, int nums, int rep_offset,
                  std::string table = std::string("\x1b[%p1%c\0", 9)) {
  auto put = [](std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8 & 0xFF));
  };
  const std::string names = std::string("test|made up", 12) + '\0';
  const int bools = 30, strs = 122;
  std::string b;
  for (int v :
       {magic, static_cast<int>(names.size()), bools, nums, strs, static_cast<int>(table.size())})
    put(b, v);
  b += names;
  std::string flags(bools, '\0');
  for (int i : set) flags[i] = 1;
  b += flags;
  if (b.size() % 2) b.push_back('\0');
  b.append(static_cast<size_t>(nums) * (magic == 01036 ? 4 : 2), '\xff');
  for (int i = 0; i < strs; ++i) put(b, i == 121 ? rep_offset : 0xFFFF);
  return b + table;
}

TerminalTraits Traits(bool repeat, bool wrap, bool bce) {
  TerminalTraits t;
  t.can_repeat = repeat;
  t.pending_wrap = wrap;
  t.erase_in_colour = bce;
  return t;
}

TEST(Terminfo, ReadsTheThreeCapabilities) {
  struct Case {
    std::string bytes;
    std::optional<TerminalTraits> traits;
  } cases[] = {
      {Entry(0432, {4, 28}, 3, 0), Traits(true, true, true)},
      {Entry(01036, {4}, 3, 0), Traits(true, true, false)},        // 32-bit numbers
      {Entry(0432, {28}, 0, 0xFFFF), Traits(false, false, true)},  // rep absent
      {Entry(0432, {}, 1, 0xFFFE), TerminalTraits{}},              // rep cancelled
      {Entry(0432, {}, 1, 9), TerminalTraits{}},                   // rep past the table
      {Entry(0432, {}, 1, 4, "abcdefgh"), TerminalTraits{}},       // rep without its NUL
      {Entry(0433, {4}, 1, 0), std::nullopt},                      // no terminal description
      {"", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParseTerminfo(c.bytes), c.traits) << testing::PrintToString(c.bytes);
}

// REP is used as far as the terminal is known to follow it: ASCII where the
// description lists it, anything only on xterm itself, nothing inside GNU
// screen, whatever TERM the multiplexer passed on.
TEST(Terminfo, WhatRepMayRepeat) {
  const TerminalTraits rep = Traits(true, true, true), none = Traits(false, true, true);
  struct Case {
    TerminalTraits traits;
    TerminalSigns signs;
    RepeatReach reach;
  } cases[] = {
      {rep, {"xterm-256color", false, false, true}, RepeatReach::kAny},
      {rep, {"xterm-256color", false, false, false}, RepeatReach::kAscii},
      {rep, {"xterm-256color", true, false, true}, RepeatReach::kAscii},  // in tmux
      {rep, {"xterm", false, true, true}, RepeatReach::kNone},            // in GNU screen
      {rep, {"xterm", true, true, false}, RepeatReach::kNone},
      {rep, {"screen.xterm-256color", false, false, false}, RepeatReach::kNone},
      {rep, {"tmux-256color", false, false, false}, RepeatReach::kNone},
      {rep, {"vte", false, false, true}, RepeatReach::kAscii},
      {none, {"xterm", false, false, true}, RepeatReach::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReachOfRepeat(c.traits, c.signs), c.reach)
        << c.signs.term << " tmux " << c.signs.in_tmux << " screen " << c.signs.in_screen;
}

TEST(Terminfo, TruncatedDescriptionIsNone) {
  const std::string whole = Entry(0432, {4, 28}, 3, 0);
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_EQ(ParseTerminfo(whole.substr(0, n)), std::nullopt) << n;
}

// The descriptions installed here read as the terminal library reads them,
// the strings of the alternate character set among them.
TEST(Terminfo, AgreesWithTheTerminalLibrary) {
  int checked = 0;
  for (const char* term : {"xterm", "xterm-256color", "linux", "rxvt", "rxvt-unicode",
                           "rxvt-unicode-256color", "screen", "screen-256color", "tmux-256color",
                           "vt100", "vt220", "ansi", "dumb", "putty", "konsole", "gnome"}) {
    int err = 0;
    if (setupterm(const_cast<char*>(term), 1, &err) != OK) continue;
    auto string = [](const char* name) -> std::optional<std::string> {
      char* s = tigetstr(const_cast<char*>(name));
      if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::nullopt;
      return s;
    };
    TerminalTraits library =
        Traits(string("rep").has_value(), tigetflag(const_cast<char*>("xenl")) > 0,
               tigetflag(const_cast<char*>("bce")) > 0);
    // The alternate character set, which a terminal outside UTF-8 draws with.
    library.addressable = string("cup").has_value();
    library.enter_acs = string("smacs").value_or("");
    library.leave_acs = string("rmacs").value_or("");
    library.enable_acs = string("enacs").value_or("");
    library.acs_pairs = string("acsc").value_or("");
    del_curterm(cur_term);
    std::optional<TerminalTraits> ours;
    for (const std::string& path : TerminfoCandidates(term, "", "", "")) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      ours = ParseTerminfo(std::string(std::istreambuf_iterator<char>(in), {}));
      break;
    }
    EXPECT_EQ(ours, library) << term;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(Terminfo, LooksWhereTheTerminalLibraryLooks) {
  EXPECT_EQ(
      TerminfoCandidates("xterm", "/t", "/home/u", "/a::/b"),
      (std::vector<std::string>{
          "/t/x/xterm", "/t/78/xterm", "/home/u/.terminfo/x/xterm", "/home/u/.terminfo/78/xterm",
          "/a/x/xterm", "/a/78/xterm", "/etc/terminfo/x/xterm", "/etc/terminfo/78/xterm",
          "/lib/terminfo/x/xterm", "/lib/terminfo/78/xterm", "/usr/share/terminfo/x/xterm",
          "/usr/share/terminfo/78/xterm", "/b/x/xterm", "/b/78/xterm"}));
  EXPECT_EQ(TerminfoCandidates("vt100", "", "", "").front(), "/etc/terminfo/v/vt100");
  EXPECT_TRUE(TerminfoCandidates("", "", "/home/u", "").empty());
  EXPECT_TRUE(TerminfoCandidates("../../etc/passwd", "", "", "").empty());
}

}  // namespace
}  // namespace kit
