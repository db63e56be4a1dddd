// The console every program of the suite draws and reads through: text
// window, attributes, keys, line input, tones, clock, program starts, halt and
// exit procedures. The calls act on the current program's state (window,
// attribute, break check) and on the run's shared screen.
//
// Text arguments are UTF-8, as the sources hold the screens' texts; they are
// stored as code page 437. In text, '\r' returns to the window's first column,
// '\n' moves down a line (scrolling at the bottom), '\b' moves back one column
// and '\a' beeps; every other character is drawn, so "☺" or "↑" in a literal
// gives its glyph.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/core/attr.h"
#include "kit/core/backend.h"
#include "kit/core/keys.h"
#include "kit/dos/run.h"

namespace kit {

// ---- text window and cursor (positions 1-based, relative to the window)
void Window(int x1, int y1, int x2, int y2);  // ignored unless 1<=x1<=x2<=80, 1<=y1<=y2<=25
void GotoXY(int x, int y);                    // outside the window: ignored
int WhereX();
int WhereY();
void ClrScr();  // window to blanks in the current attribute, cursor to 1,1
void ClrEol();
void DelLine();
void InsLine();

// ---- writing
void Write(std::string_view utf8_text);
void WriteLn(std::string_view utf8_text = {});
void WriteChar(uint8_t cp437);                  // one code page 437 byte, drawn as its glyph
void WriteChars(uint8_t cp437, int count);      // the same byte count times
void WriteCp437(std::string_view cp437_bytes);  // bytes already in code page 437
void WriteInt(long long n, int width = 0);
void WriteReal(double v, int width, int decimals);

// ---- attributes
void TextColor(int c);
void TextBackground(int c);
void HighVideo();
void LowVideo();
void NormVideo();
uint8_t TextAttr();
void SetTextAttr(uint8_t attr);

// ---- keys and line input
uint8_t ReadKey();  // waits; an extended key gives 0, then its scan code
bool KeyPressed();
// One line, echoed: at most 126 characters, Backspace deletes one, Esc clears
// the line, Enter ends it (the cursor goes to the next line). Returns code
// page 437 bytes.
std::string ReadLine();
// A number from line input: blank and empty lines are skipped, the first word
// is the number, the rest of the line is dropped; no number is run-time error
// 106.
double ReadReal();
int16_t ReadInt();
void SetBreakCheck(bool on);

// ---- tones and time
void Sound(unsigned hz);
void NoSound();
void Delay(int ms);
TimeOfDay GetTime();
CalendarDate GetDate();

// ---- processes and environment
// Starts a program by file name from the suite's program folder
// ("mtpres.EXE"): case does not matter, .exe/.com is dropped when no file
// carries it. Waits for it; returns 0, 2 (not found) or 5 (not executable).
int Exec(std::string_view file_name);
// Runs an outside command interpreter (an empty path: the host's own).
int ExecShell(std::string_view path);
std::string GetEnv(std::string_view name);  // empty when absent
// Makes a DOS path current ("c:\equipos" is the suite directory); 0 or a code.
int ChangeDir(std::string_view dos_path);
// The suite directory: the workshop folder, where the user's files are kept.
std::string SuiteDir();
std::string ConfineDir();  // empty: not confined
std::string TerminalType();
std::pair<int, int> TerminalSize();

// ---- ending (Halt, RunError, the exit procedures and RunProgram: kit/run.h)
// Integer and real division that end with run-time error 200 on a zero divisor.
long long DivInt(long long a, long long b);
long long ModInt(long long a, long long b);
double DivReal(double a, double b);

}  // namespace kit
