/*
 * Collects the host's figures, turns them into Spanish text and shows them in one box until Enter
 * or Esc. SystemProgram takes its single reading of facts, date and time before it draws, so the
 * figures stand still while it waits for a key. A figure the host could not tell travels as an
 * empty string, and Row puts "desconocido" in its place. Row also cuts each value to its column
 * with FitText.
 */
#include "launcher/system.h"

#include <cstdio>
#include <tuple>
#include <vector>

#include "kit/core/cp437.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"

namespace launcher {

SystemInfo ReadSystemInfo(HostFactsReader read_host) {
  SystemInfo info;
  info.workshop_dir = kit::SuiteDir();
  // Fills only the HostFacts part, so the fields SystemInfo adds are untouched. workshop_dir must
  // be set before this, as it is the folder the reader is asked about.
  static_cast<kit::HostFacts&>(info) = read_host(info.workshop_dir);
  info.terminal_type = kit::TerminalType();
  std::tie(info.columns, info.lines) = kit::TerminalSize();
  return info;
}

std::string FormatMegabytes(uint64_t bytes) {
  // The shift rounds down: one byte less than 2^20 gives 0.
  std::string digits = std::to_string(bytes >> 20);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in where the digits left are a multiple of three: "15873" gets it at i = 2, with
    // three left. The i > 0 test keeps "999" from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out + " MB";
}

std::string FormatDateTime(const kit::CalendarDate& d, const kit::TimeOfDay& t) {
  static const char* const kDays[7] = {"domingo", "lunes",   "martes", "miércoles",
                                       "jueves",  "viernes", "sábado"};
  char buf[64];
  // Day 0 is Sunday, and the remainder keeps the index inside the table.
  std::snprintf(buf, sizeof buf, "%s %02u/%02u/%04u  %02u:%02u:%02u", kDays[d.day_of_week % 7],
                d.day, d.month, d.year, t.hour, t.minute, t.second);
  return buf;
}

std::string FitText(std::string_view utf8, int width) {
  // Code points one by one, so the cut falls between characters.
  std::vector<std::string> chars;
  while (!utf8.empty()) {
    int len = 1;
    char32_t cp = kit::DecodeUtf8(utf8, len);
    // A control character would act on the screen instead of showing.
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0))
      chars.emplace_back("?");
    else
      chars.emplace_back(utf8.substr(0, len));
    utf8.remove_prefix(len);
  }
  size_t first = 0;
  std::string out;
  // A cut text keeps its last width - 3 characters: with 21 characters and width 10, first is 14
  // and seven follow the dots.
  if (static_cast<int>(chars.size()) > width) {
    out = "...";
    first = chars.size() - (width > 3 ? width - 3 : 0);
  }
  for (size_t i = first; i < chars.size(); ++i) out += chars[i];
  return out;
}

namespace {

// Values take columns 30 to 74, which keeps them inside the frame's right edge at column 76.
constexpr int kLabelColumn = 8, kValueColumn = 30, kValueWidth = 45;

void Row(int y, const char* label, const std::string& value) {
  kit::WriteAt(kLabelColumn, y, label);
  kit::GotoXY(kValueColumn, y);
  kit::HighVideo();
  kit::Write(FitText(value.empty() ? "desconocido" : value, kValueWidth));
  kit::LowVideo();
}

}  // namespace

void SystemProgram(HostFactsReader read_host) {
  const SystemInfo info = ReadSystemInfo(read_host);
  const kit::CalendarDate date = kit::GetDate();
  const kit::TimeOfDay time = kit::GetTime();

  kit::ClrScr();
  kit::PlainColours();
  kit::DarkShadeBackdrop();
  kit::ShadowedBox(26, 2, 54, 4, false);
  kit::GotoXY(29, 3);
  kit::HighVideo();
  kit::Write("Información del Sistema");
  kit::LowVideo();

  kit::ShadowedBox(5, 7, 76, 21, true, " DATOS DEL EQUIPO ");
  Row(9, "Sistema operativo  :", info.os_name);
  Row(10, "Versión del núcleo :", info.os_release);
  Row(11, "Compilación        :", info.os_build);
  Row(12, "Arquitectura       :", info.machine);
  Row(13, "Nombre del equipo  :", info.node);
  Row(14, "Procesadores       :", info.processors > 0 ? std::to_string(info.processors) : "");
  Row(15, "Memoria total      :", info.memory_known ? FormatMegabytes(info.memory_total) : "");
  Row(16, "Memoria libre      :", info.memory_known ? FormatMegabytes(info.memory_free) : "");
  Row(17, "Espacio libre      :",
      info.disk_known ? FormatMegabytes(info.disk_free) + " en la carpeta de trabajo" : "");
  // The missing type is replaced here because the joined text is never empty, so Row would not do
  // it.
  Row(18, "Terminal           :",
      (info.terminal_type.empty() ? std::string("desconocido") : info.terminal_type) + ", " +
          std::to_string(info.columns) + " x " + std::to_string(info.lines));
  Row(19, "Carpeta de trabajo :", info.workshop_dir);
  Row(20, "Fecha y hora       :", FormatDateTime(date, time));

  kit::GotoXY(1, 25);
  kit::BarColours();
  kit::Write(" <ENTER> o <ESC> Salir ");
  kit::PlainColours();

  kit::Tick(700, 50);
  for (;;) {
    kit::GotoXY(1, 25);
    uint8_t key = kit::ReadKey();
    if (key == 0) {
      kit::ReadKey();  // the scan code of an extended key is no Enter or Esc
      continue;
    }
    if (key == kit::kEnterKey || key == kit::kEscKey) break;
  }
}

}  // namespace launcher
