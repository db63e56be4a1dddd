// voxmar: the suite's entry program. It announces itself with zolan.ini,
// shows the opening screen, then loops on the main menu that starts the
// family menus, the system information program and the command interpreter,
// and at the end reports how long the suite was in use.
#pragma once

#include <cstdint>
#include <string>

#include "kit/core/backend.h"

namespace launcher {

// How long the suite was in use, split the way the report shows it.
struct UsageTime {
  int16_t hours = 0, minutes = 0, seconds = 0;
  bool operator==(const UsageTime&) const = default;
};

// Seconds of the day of a time of day; hundredths are not counted.
long SecondsOfDay(const kit::TimeOfDay& t);
// Seconds from start to now; a run that passed midnight gets its day back.
long ElapsedSeconds(const kit::TimeOfDay& start, const kit::TimeOfDay& now);
UsageTime SplitElapsed(long elapsed_seconds);
// What follows "estuvo activo durante :" in the report: the largest unit
// that is not zero and every smaller one after it ("1 hora 0 minutos 5 segundos.").
std::string UsageText(const UsageTime& u);

// The pieces the main loop calls; public so tests can drive them one by one.
void DrawVersionScreen();
void DrawBanner();
char RunMenu();  // the choice, '1' to '7'
void ShowLoadingNotice();
void RunShell();
[[noreturn]] void ReportUsageAndEnd();

// The program body.
void VoxmarProgram();

}  // namespace launcher
