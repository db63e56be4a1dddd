/*
 * Each function passes the name through Lower before touching the disk, so writer, checker and
 * eraser meet on one file. File errors come back as DOS codes: WriteFamilyMarker turns one into a
 * run-time error, while CheckMarker takes it to mean the marker is absent and halts.
 */
#include "kit/marker.h"

#include <algorithm>
#include <array>

#include "kit/console.h"
#include "kit/dospath.h"
#include "kit/errorscreen.h"
#include "kit/files.h"
#include "kit/program.h"

namespace kit {

int WriteMarker(std::string_view name) {
  const std::string file = Lower(name);
  std::array<char, 256> record{};
  record[0] = 5;
  std::copy_n("ESTOY", 5, record.begin() + 1);
  DosFile f;
  // Created and closed before the pause, so the name exists but the file stays empty until fill
  // reopens it.
  if (const int code = Rewrite(f, file, IoMode::kReturnCode)) return code;
  CloseFile(f, IoMode::kReturnCode);
  auto fill = [&] {
    if (const int code = Reset(f, file, IoMode::kReturnCode)) return code;
    WriteRecord(f, record.data(), record.size(), IoMode::kReturnCode);
    CloseFile(f, IoMode::kReturnCode);
    return 0;
  };
  try {
    Delay(500);
  } catch (...) {
    fill();  // a program ended during the pause leaves its marker whole
    throw;
  }
  return fill();
}

void WriteFamilyMarker(std::string_view name) {
  if (const int code = WriteMarker(name)) {
    InstallErrorScreen();
    RunError(code);
  }
}

void CheckMarker(std::string_view name) {
  DosFile f;
  // Opening is the whole test: the record is never read, so a marker still empty passes too.
  if (Reset(f, Lower(name), IoMode::kReturnCode) == 0) {
    // It stays open until the program ends.
    internal::Current().at_end.push_back([f]() mutable { CloseFile(f, IoMode::kReturnCode); });
    return;
  }
  ClrScr();
  WriteLn();
  Sound(60);
  Delay(250);
  NoSound();
  WriteLn("NO PUEDO CORRER , FALTA INICIALIZACION !");
  WriteLn();
  WriteLn();
  WriteLn();
  Halt(0);
}

void EraseMarker(std::string_view name) {
  EraseFile(Lower(name), IoMode::kReturnCode);
}

}  // namespace kit
