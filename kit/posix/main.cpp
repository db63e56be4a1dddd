#include "kit/posix/main.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "kit/dos/console.h"
#include "kit/posix/locale_charset.h"
#include "kit/posix/screen_segment.h"
#include "kit/posix/signals.h"
#include "kit/posix/terminal.h"
#include "kit/posix/terminal_backend.h"
#include "kit/posix/terminal_database.h"
#include "kit/posix/workshop_folder.h"

namespace kit::posix {

namespace {

// A message on standard error, in the terminal's character set.
[[gnu::format(printf, 2, 3)]] void Complain(const char* program_name, const char* format, ...) {
  // A message longer than 511 bytes is cut. The conversion comes after the formatting, so it
  // covers the inserted arguments too.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::fprintf(stderr, "%s: %s\n", program_name, ForTheTerminal(text).c_str());
}

// Why the terminal TERM names cannot show a screen, in words for the user;
// empty when it can. The screens need a terminal that puts the cursor on
// any cell: "dumb", no TERM, or one the database does not know get no
// picture made of lines that scroll away.
std::string UnusableTerminal(const std::optional<TerminalTraits>& traits) {
  const std::string term = ReadTerminalDatabase().term;
  const char* needed =
      "se necesita una terminal de pantalla completa (por ejemplo TERM=xterm-256color).";
  if (term.empty()) return std::string("TERM no está definida; ") + needed;
  if (!traits) return "la terminal \"" + term + "\" no figura en la base de terminales; " + needed;
  if (!traits->addressable)
    return "la terminal \"" + term + "\" no puede ubicar el cursor; " + needed;
  return "";
}

}  // namespace

int Main(int argc, char** argv, const char* program_name, void (*body)()) {
  (void)argc;
  (void)argv;
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    Complain(program_name, "este programa necesita una terminal (entrada y salida).");
    return 1;
  }
  const JoinedScreen joined = JoinScreen();
  SharedScreen* screen = joined.screen;
  const bool root = joined.root;
  if (!screen) {
    Complain(program_name, "no se pudo crear la memoria de pantalla: %s", std::strerror(errno));
    return 1;
  }
  TerminalTraits traits;
  if (root) {
    const std::optional<TerminalTraits> found = FindTerminal();
    if (const std::string why = UnusableTerminal(found); !why.empty()) {
      Complain(program_name, "%s", why.c_str());
      return 1;
    }
    traits = *found;
  }
  // A run starts only on a terminal large enough; a program started inside
  // a run that has since shrunk shows the notice to enlarge it instead.
  auto [cols, lines] = QuerySize();
  if (root && (cols < kColumns || lines < kLines)) {
    Complain(program_name, "la terminal mide %dx%d; se necesitan al menos 80 columnas y 25 líneas.",
             cols, lines);
    return 1;
  }
  std::string workshop_error;
  std::string workshop = EnterWorkshop(workshop_error);
  if (workshop.empty()) {
    Complain(program_name, "no se pudo entrar en la carpeta de trabajo: %s",
             workshop_error.c_str());
    return 1;
  }
  ++screen->programs_started;

  // Set-up, undone in reverse order on the way out.
  struct termios found {};
  bool have_mode = ::tcgetattr(STDIN_FILENO, &found) == 0;
  if (root) {
    KeepRunMode(*screen, have_mode ? &found : nullptr);
    screen->repeat = RepeatOnThisTerminal(traits);
    screen->pending_wrap = traits.pending_wrap;
    screen->erase_in_colour = traits.erase_in_colour;
    screen->charset = DecideTerminalCharset(ChooseCharset(), traits);
  }
  if (!OpenSignalPipe()) {
    Complain(program_name, "%s", std::strerror(errno));
    return 1;
  }
  PrepareFatalRestore(screen, have_mode ? &found : nullptr);
  InstallSignalHandlers();

  int exit_code = 0;
  int terminate_signal = 0;
  {
    TerminalBackend backend(
        {program_name, screen, root, joined.fd, ProgramDir(), std::move(workshop)});
    if (have_mode) {
      backend.SetFoundMode(found);
      backend.TakeTerminal();
    }
    try {
      if (root) backend.Flush();  // a run starts on a cleared terminal
      exit_code = RunProgram(backend, program_name, body);
    } catch (const Terminated& t) {
      terminate_signal = t.signal;
    }
    backend.Release(terminate_signal != 0);
  }
  DefaultSignalHandlers();
  PrepareFatalRestore(nullptr, nullptr);
  if (terminate_signal) {
    ::signal(terminate_signal, SIG_DFL);
    ::raise(terminate_signal);
  }
  return exit_code & 0xFF;
}

}  // namespace kit::posix
