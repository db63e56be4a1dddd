/*
 * Runs a program in memory against a scripted keyboard, a screen buffer and a clock that moves
 * only when told to. Key, Type, Extended and Keys append bytes to one queue that ReadKeyByte
 * consumes; once it is empty, a waiting read throws ScriptExhausted with a Snapshot of the screen,
 * which gets control back out of a program that would wait forever. Programs started by other
 * programs run in the same process on the same console, so they share its screen, clock and
 * remaining keys. AsOrdinaryUser and TempDir change the state of the whole process and put it back
 * in their destructors.
 */
#include "kit/testing/headless.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <sstream>

#include "kit/core/cp437.h"
#include "kit/core/dospath.h"

namespace kit::testing {

std::string ToString(const ToneEvent& e) {
  switch (e.kind) {
    case ToneEvent::kSound:
      return "sound " + std::to_string(e.value);
    case ToneEvent::kNoSound:
      return "nosound";
    case ToneEvent::kDelay:
      return "delay " + std::to_string(e.value);
  }
  return "?";
}

void PrintTo(const ToneEvent& e, std::ostream* os) {
  *os << ToString(e);
}

HeadlessConsole::HeadlessConsole() {
  screen_.video.Fill(Cell{' ', kNormalAttr});
  screen_.shown.Fill(Cell{' ', kNormalAttr});
  screen_.shown_valid = 1;
  char buf[4096];
  // Taken once, so a later change of directory does not move it; "." stands in when getcwd fails.
  suite_dir_ = ::getcwd(buf, sizeof buf) ? buf : ".";
}

HeadlessConsole& HeadlessConsole::Type(std::string_view utf8_text) {
  for (char c : ToCp437(utf8_text)) keys_.push_back(static_cast<uint8_t>(c));
  return *this;
}
HeadlessConsole& HeadlessConsole::Key(uint8_t code) {
  keys_.push_back(code);
  return *this;
}
// As on the PC, such a key arrives as a zero byte and then its scan code, so a program needs two
// reads to get it.
HeadlessConsole& HeadlessConsole::Extended(uint8_t scan) {
  keys_.push_back(0);
  keys_.push_back(scan);
  return *this;
}

// Words are split at spaces: "Dn Ent ab" queues 0 and the scan code of Down, the Enter key, then a
// and b. Names are case-sensitive, so "up" is typed as two letters, and a space itself has to be
// written Spc.
HeadlessConsole& HeadlessConsole::Keys(std::string_view script) {
  static const std::map<std::string_view, uint8_t, std::less<>> kExtended = {
      {"Up", scan::kUp},     {"Dn", scan::kDown},   {"Lt", scan::kLeft},   {"Rt", scan::kRight},
      {"PgUp", scan::kPgUp}, {"PgDn", scan::kPgDn}, {"Home", scan::kHome}, {"End", scan::kEnd},
      {"F1", scan::kF1},     {"F2", scan::kF2},     {"F3", scan::kF3},     {"F4", scan::kF4},
      {"F5", scan::kF5},     {"F6", scan::kF6},     {"F7", scan::kF7},     {"F8", scan::kF8},
      {"F9", scan::kF9},     {"F10", scan::kF10},
  };
  static const std::map<std::string_view, uint8_t, std::less<>> kPlain = {
      {"Ent", kEnterKey}, {"Esc", kEscKey}, {"Spc", ' '}, {"Brk", kBreakKey}};
  while (!script.empty()) {
    const size_t end = std::min(script.find(' '), script.size());
    const std::string_view word = script.substr(0, end);
    if (auto e = kExtended.find(word); e != kExtended.end())
      Extended(e->second);
    else if (auto p = kPlain.find(word); p != kPlain.end())
      Key(p->second);
    else
      Type(word);
    script.remove_prefix(std::min(end + 1, script.size()));
  }
  return *this;
}

int HeadlessConsole::Run(std::string_view name, void (*body)()) {
  return RunProgram(*this, name, body);
}

namespace {
// Lets "MENU.EXE" and "menu" name the same program. The length test keeps a bare ".exe" from
// becoming an empty key.
std::string ProgramKey(std::string_view name) {
  std::string key = Lower(name);
  if (key.size() > 4 && (key.ends_with(".exe") || key.ends_with(".com")))
    key.resize(key.size() - 4);
  return key;
}
}  // namespace

void HeadlessConsole::Register(std::string_view name, void (*body)()) {
  programs_[ProgramKey(name)] = body;
}

std::optional<uint8_t> HeadlessConsole::ReadKeyByte(bool wait) {
  // A break already seen holds back all further keys, even from a waiting read, until TakeBreak
  // collects it.
  if (break_pending_) return std::nullopt;
  // Bytes in the screen's typeahead are older than the script's and go first. The rest move down
  // one place; std::copy allows this overlap because the destination starts before the source.
  if (screen_.typeahead_len > 0) {
    uint8_t k = screen_.typeahead[0];
    std::copy(screen_.typeahead + 1, screen_.typeahead + screen_.typeahead_len, screen_.typeahead);
    --screen_.typeahead_len;
    return k;
  }
  while (next_key_ < keys_.size()) {
    uint8_t k = keys_[next_key_++];
    idle_polls_ = 0;
    // With break checking off, the break key is handed to the program as an ordinary byte.
    if (break_check_ && k == kBreakKey) {
      break_pending_ = true;
      return std::nullopt;
    }
    return k;
  }
  if (!wait) {
    // A program polling for a key that will never come would spin forever.
    if (++idle_polls_ > 1'000'000) throw ScriptExhausted("no key left to poll for:\n" + Snapshot());
    // A million empty polls in a row get this answer; the next one throws.
    return std::nullopt;
  }
  throw ScriptExhausted("the program waits for a key and the script has none left:\n" + Snapshot());
}

bool HeadlessConsole::TakeBreak() {
  // A Ctrl-Break typed ahead is noticed by the next console call, as on the
  // PC, where the keyboard interrupt saw it at once.
  if (break_check_ && !break_pending_ && next_key_ < keys_.size() &&
      keys_[next_key_] == kBreakKey && screen_.typeahead_len == 0) {
    // The key is consumed here, so ReadKeyByte will not report the same break again. It counts
    // only as the next byte due, which is why the typeahead has to be empty.
    ++next_key_;
    break_pending_ = true;
  }
  // Reading clears the flag, so one break is reported once.
  bool b = break_pending_;
  break_pending_ = false;
  return b;
}

// No real time passes. The event is stored before the hook runs because ScreenAtScriptEnd's hook
// looks for this pause at the end of the list.
void HeadlessConsole::Delay(std::chrono::milliseconds ms) {
  tones_.push_back({ToneEvent::kDelay, static_cast<unsigned>(ms.count())});
  now_ms_ += ms.count();
  if (on_delay) on_delay();
}

void HeadlessConsole::SetTime(TimeOfDay t) {
  // 01:02:03.04 becomes (62 * 60 + 3) * 1000 + 40 = 3723040 ms, which Time takes apart again.
  now_ms_ = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.hundredths * 10;
}

TimeOfDay HeadlessConsole::Time() {
  // The clock itself runs on past midnight and wraps only here: two seconds after 23:59:59 it
  // reads 00:00:01.
  long long ms = now_ms_ % (24LL * 3600 * 1000);
  TimeOfDay t;
  t.hour = static_cast<uint16_t>(ms / 3'600'000);
  t.minute = static_cast<uint16_t>(ms / 60'000 % 60);
  t.second = static_cast<uint16_t>(ms / 1000 % 60);
  t.hundredths = static_cast<uint16_t>(ms / 10 % 100);
  return t;
}

// The result tells whether the program could be started, 0 or missing_code_; its own exit code
// goes to exit_codes under the normalized name. Failed starts are listed in starts_ too.
int HeadlessConsole::StartProgram(std::string_view name) {
  starts_.emplace_back(name);
  auto it = programs_.find(ProgramKey(name));
  if (it == programs_.end()) return missing_code_;
  // The child runs on this same console and may switch break checking, so the parent's setting is
  // put back afterwards.
  bool parent_break = break_check_;
  int code = RunProgram(*this, ProgramKey(name), it->second);
  break_check_ = parent_break;
  exit_codes[ProgramKey(name)] = code;
  return 0;
}

// Nothing is run: the path is noted and the preset result returned.
int HeadlessConsole::StartShell(std::string_view path) {
  shell_starts_.emplace_back(path);
  return shell_result_;
}

std::string HeadlessConsole::GetEnv(std::string_view name) {
  auto it = env_.find(std::string(name));
  return it == env_.end() ? "" : it->second;
}

// Only noted; the process stays in its directory.
int HeadlessConsole::ChangeDir(const std::string& path) {
  dir_changes_.push_back(path);
  return 0;
}

// Coordinates are 1-based and x and y are not checked. The width is cut at the right edge: x = 78
// with width 10 gives 3 cells.
std::string HeadlessConsole::Text(int x, int y, int width) const {
  std::string out;
  for (int i = 0; i < width && x - 1 + i < kColumns; ++i)
    AppendUtf8(out, screen_.video.cells[y - 1][x - 1 + i].ch);
  return out;
}

std::string HeadlessConsole::Line(int y) const {
  return Text(1, y, kColumns);
}
uint8_t HeadlessConsole::AttrAt(int x, int y) const {
  return screen_.video.cells[y - 1][x - 1].attr;
}
uint8_t HeadlessConsole::CharAt(int x, int y) const {
  return screen_.video.cells[y - 1][x - 1].ch;
}
std::pair<int, int> HeadlessConsole::Cursor() const {
  return {screen_.video.cursor_x + 1, screen_.video.cursor_y + 1};
}

std::string HeadlessConsole::ScreenText() const {
  std::string out;
  for (int y = 1; y <= kLines; ++y) out += Line(y) + "\n";
  return out;
}

std::string HeadlessConsole::Snapshot() const {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::map<uint8_t, char> legend;
  std::string attrs;
  for (int y = 0; y < kLines; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      uint8_t a = screen_.video.cells[y][x].attr;
      char c = '.';
      if (a != kNormalAttr) {
        auto it = legend.find(a);
        if (it == legend.end())
          it = legend.emplace(a, kLetters[legend.size() % (sizeof kLetters - 1)]).first;
        c = it->second;
      }
      attrs.push_back(c);
    }
    attrs.push_back('\n');
  }
  std::ostringstream out;
  out << ScreenText() << "--\n" << attrs << "legend:";
  // The map is ordered by attribute, so the legend is too, whatever letters were given.
  for (auto [a, c] : legend) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", a);
    out << ' ' << c << '=' << hex;
  }
  out << "\ncursor: " << screen_.video.cursor_x + 1 << ',' << screen_.video.cursor_y + 1 << '\n';
  return out.str();
}

AsOrdinaryUser::AsOrdinaryUser() {
  constexpr uid_t kNobody = 65534;
  // Root passes file permission checks, so a test of an unwritable file needs another user. Only
  // the effective id changes, which leaves the way back to root open.
  if (::geteuid() == 0) dropped_ = ::seteuid(kNobody) == 0;
}

AsOrdinaryUser::~AsOrdinaryUser() {
  // The negation uses the result, as a cast to void alone does not quiet GCC's unused-result
  // warning.
  if (dropped_) (void)!::seteuid(0);
}

TempDir::TempDir() {
  previous_ = std::filesystem::current_path();
  std::string templ = (std::filesystem::temp_directory_path() / "zolan-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
  // mkdtemp makes the folder for its owner alone; without these bits a test under AsOrdinaryUser
  // could not enter it.
  std::filesystem::permissions(
      path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                 std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                 std::filesystem::perms::others_exec);
  // The current directory belongs to the whole process, so overlapping TempDirs must be destroyed
  // in reverse order.
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // Leaves the folder before it is deleted.
  std::filesystem::current_path(previous_, ec);
  // A test may have made files read-only; give write back before removing.
  for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The iterator visits what is inside the folder, not the folder itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

}  // namespace kit::testing
