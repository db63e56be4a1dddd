#include "launcher/voxmar.h"

#include <cctype>
#include <string_view>

#include "kit/core/cp437.h"
#include "kit/core/settings.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace launcher {
namespace {

// Read once at start, for the usage report.
kit::TimeOfDay start_time;

struct MenuItem {
  const char* text;  // 28 columns, drawn in columns 6 to 33
  int hot;           // 1-based position of the hot letter in the text
  char letter;       // the hot letter, accepted in either case
};

constexpr MenuItem kItems[7] = {
    {"  KARVON SRL Series         ", 3, 'K'},  {"  Handy  LX-27              ", 10, 'L'},
    {"  Móbil  MT-318             ", 10, 'M'}, {"  Móbil  Q-415              ", 10, 'Q'},
    {"  Info del Sistema          ", 12, 'S'}, {"  Shell al DOS              ", 13, 'O'},
    {"  Fin del programa          ", 3, 'F'},
};
constexpr int kFirstItemRow = 11;

// The notice of the software house on the version line: exactly 23 columns.
constexpr std::string_view kHouseNotice = "(c) Kivra Software 1996";

// Item n (1-7) in its row: as the bar, or in normal video with its hot
// letter in high intensity.
void DrawItem(int n, bool bar) {
  const MenuItem& item = kItems[n - 1];
  if (bar) {
    kit::MenuItem(6, kFirstItemRow + n - 1, item.text, true);
    return;
  }
  kit::GotoXY(6, kFirstItemRow + n - 1);
  // One byte per cell once in the code page, so the hot letter is at its index.
  const std::string cells = kit::ToCp437(item.text);
  kit::NormVideo();
  kit::WriteCp437(std::string_view(cells).substr(0, item.hot - 1));
  kit::HighVideo();
  kit::WriteCp437(std::string_view(cells).substr(item.hot - 1, 1));
  kit::NormVideo();
  kit::WriteCp437(std::string_view(cells).substr(item.hot));
}

void DrawItems(int bar_item) {
  for (int n = 7; n >= 1; --n) DrawItem(n, n == bar_item);
}

void StartFamily(std::string_view program) {
  ShowLoadingNotice();
  kit::Exec(program);
}

// True when the user confirms leaving; false after N or Esc, with the
// question erased.
bool ConfirmExit() {
  kit::Tick(3000, 50);
  kit::GotoXY(1, 25);
  kit::NormVideo();
  kit::Write("Está seguro (s/n)? ");
  for (;;) {
    uint8_t key = kit::ReadKey();
    if (key == 'S' || key == 's') return true;
    if (key == 'N' || key == 'n' || key == kit::kEscKey) {
      kit::WriteAt(1, 25, kit::Repeat(" ", 20));
      return false;
    }
  }
}

}  // namespace

long SecondsOfDay(const kit::TimeOfDay& t) {
  return t.hour * 3600L + t.minute * 60L + t.second;
}

long ElapsedSeconds(const kit::TimeOfDay& start, const kit::TimeOfDay& now) {
  long elapsed = SecondsOfDay(now) - SecondsOfDay(start);
  if (elapsed < 0) elapsed += 24L * 3600;
  return elapsed;
}

// Whole-number division: splitting a real number of hours by repeated
// multiplication loses a second on about half the values (13 s gives 12).
UsageTime SplitElapsed(long elapsed_seconds) {
  UsageTime u;
  u.hours = static_cast<int16_t>(elapsed_seconds / 3600);
  u.minutes = static_cast<int16_t>(elapsed_seconds % 3600 / 60);
  u.seconds = static_cast<int16_t>(elapsed_seconds % 60);
  return u;
}

std::string UsageText(const UsageTime& u) {
  const char* hours_word = u.hours >= 2 ? " horas " : " hora ";
  const char* minutes_word = u.minutes == 1 ? " minuto " : " minutos ";
  const char* seconds_word = u.seconds == 1 ? " segundo." : " segundos.";
  std::string text;
  if (u.hours >= 1) text += std::to_string(u.hours) + hours_word;
  if (u.hours >= 1 || u.minutes >= 1) text += std::to_string(u.minutes) + minutes_word;
  text += std::to_string(u.seconds) + seconds_word;
  return text;
}

void DrawVersionScreen() {
  kit::ClrScr();
  kit::PlainColours();
  kit::DarkShadeBackdrop();
  kit::HelpBar(1, 1,
               "  VOXMAR - Versión 1.01" + kit::Repeat(" ", 11) + "<<<<>>>>" +
                   kit::Repeat(" ", 11) + std::string(kHouseNotice) + kit::Repeat(" ", 4));
}

void DrawBanner() {
  kit::DrawFrame(23, 2, 54, 4, kit::kSingleFrame, false);
  kit::WriteAt(24, 3, "  ");
  kit::HighVideo();
  kit::Write("ZOLAN . . . Two way radios");
  kit::LowVideo();
  kit::Write("  ");
  kit::CastShadow(23, 2, 54, 4, {kit::kLightShade, 2, "▓▓"});
}

char RunMenu() {
  kit::WriteHighAt(7, 9, " MAIN MENU ");
  kit::ShadowedFrame(5, 10, 34, 18, kit::kDoubleFrame, {kit::kLightShade});
  for (int n = 1; n <= 7; ++n) DrawItem(n, false);

  int current = 1;
  DrawItem(current, true);
  char choice = '1';
  for (;;) {
    kit::GotoXY(1, 25);
    // Compared by code alone: the 0 before an extended key is a key of its
    // own, and H and P move the bar like Up and Down.
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp)
      current = current == 1 ? 7 : current - 1;
    else if (key == kit::scan::kDown)
      current = current == 7 ? 1 : current + 1;
    const int upper = std::toupper(key);
    for (int n = 1; n <= 6; ++n)
      if (upper == kItems[n - 1].letter) return static_cast<char>('0' + n);
    if (upper == 'F') {
      DrawItems(7);
      return '7';
    }
    choice = static_cast<char>('0' + current);
    DrawItems(current);
    if (key == kit::kEnterKey) return choice;
  }
}

void ShowLoadingNotice() {
  kit::ClrScr();
  kit::GotoXY(1, 1);
  kit::TextColor(135);
  kit::WriteHigh("CARGANDO ! ");
  kit::Write("Espere un momento . . .");
  kit::Delay(1000);
}

void RunShell() {
  kit::ClrScr();
  kit::Tick(500, 100);
  kit::WriteLn();
  kit::NormVideo();
  kit::Write(" Tipée ");
  kit::WriteHigh("`EXIT`");
  kit::Write(" para volver al programa ... ");
  kit::WriteLn();
  kit::WriteLn();
  // An empty path makes the kit start the host's own interpreter.
  const std::string comspec = kit::ReadComspec(kit::GetEnv);
  if (kit::ExecShell(comspec) != 0) {
    kit::ClrScr();
    kit::Tick(60, 100);
    kit::WriteLn();
    kit::TextColor(143);
    kit::WriteHigh("ERROR !");
    kit::Write(", No puedo correr el COMMAND.COM .");
    kit::WriteLn();
    kit::WriteLn();
    kit::WriteLn();
  }
  // Whatever the user did with cd, later starts look in the suite directory;
  // if it cannot be made current the launcher carries on where it is.
  kit::ChangeDir("c:\\equipos");
}

void ReportUsageAndEnd() {
  kit::ClrScr();
  const UsageTime used = SplitElapsed(ElapsedSeconds(start_time, kit::GetTime()));
  kit::EraseMarker("zolan.ini");
  kit::ClrScr();
  kit::TextColor(135);
  kit::WriteHigh("« VOXMAR v1.01 » ");
  kit::Write("estuvo activo durante :");
  kit::Write(UsageText(used));
  kit::WriteLn();
  kit::WriteLn();
  kit::WriteLn("Gracias por usar Kivra Software !");
  kit::GotoXY(1, 10);
  kit::Halt(0);
}

void VoxmarProgram() {
  start_time = kit::GetTime();
  kit::WriteMarker("zolan.ini");
  kit::Exec("screen.exe");
  // The first banner and menu go over what the opening screen left; after
  // every start from the menu the version screen is the background.
  for (;;) {
    kit::PlainColours();
    DrawBanner();
    bool menu_again;
    do {
      menu_again = false;
      switch (RunMenu()) {
        case '1':
          StartFamily("karvon.exe");
          break;
        case '2':
          StartFamily("lx-27.exe");
          break;
        case '3':
          StartFamily("mt-318.exe");
          break;
        case '4':
          StartFamily("q-415.exe");
          break;
        case '5':
          kit::Exec("system.exe");
          break;
        case '6':
          RunShell();
          break;
        case '7':
          if (ConfirmExit()) ReportUsageAndEnd();
          menu_again = true;
          break;
      }
    } while (menu_again);
    DrawVersionScreen();
  }
}

}  // namespace launcher
