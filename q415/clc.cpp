/*
 * Runs the calculator as rounds of menus, prompts and a drawn matrix over one job record that the
 * steps share. RunMenus fills the record, Left looks for a value that means leaving, and
 * ComputeAndShow draws both rows and asks whether to go on. Leaving has no status of its own: a
 * step of 0, a mode of 27 or a frequency of 0 carries it, so the record is zeroed before each
 * round.
 */
#include "q415/clc.h"

#include <string>

#include "kit/core/numbers.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "q415/text.h"

namespace q415 {

namespace {

void LowTone() {
  kit::Tick(65, 2000);
}

// Adding 16 to a colour asks for blinking. With the high intensity of WriteHigh, light gray 7 ends
// up as attribute 0x8F: blink 0x80, bright 0x08 and gray 0x07.
void BlinkingError(const char* text) {
  kit::TextColor(kit::kLightGray + 16);
  kit::WriteHigh(text);
}

// One line inside an error box: text (in high intensity when it is a
// message) between blanks.
void BoxLine(int y, const char* before, const char* text, const char* after, bool message) {
  // Column 6 is the first cell inside the frame, so the three parts must fill the inner width
  // exactly: 2 + 16 + 1 cells for the 19 of the range box. A longer line would run over the right
  // edge.
  kit::WriteAt(6, y, before);
  if (message) kit::HighVideo();
  kit::Write(text);
  kit::NormVideo();
  kit::Write(after);
}

// The frame of an error box at (5, 11), `inner` cells wide: the word blinks
// in the top edge after `lead` normal blanks.
void BoxFrame(int inner, const char* lead, const char* word) {
  const int right = 5 + inner + 1;
  kit::DrawFrame(5, 11, right, 15, kit::kDoubleSideFrame, false);
  kit::WriteAt(12, 11, lead);
  BlinkingError(word);
  kit::WriteAt(right + 1, 11, " ");
}

}  // namespace

void ShowRefusal(Refusal why) {
  kit::NormVideo();
  int inner = 0;
  switch (why) {
    case Refusal::kNone:
      return;
    case Refusal::kOutOfBand:
      inner = 19;
      BoxFrame(inner, " ", "ERROR ");
      BoxLine(12, "", "       -----       ", "", false);
      BoxLine(13, "  ", "FUERA de RANGO !", " ", true);
      BoxLine(14, "  ", "(400 a 520 Mhz)", "  ", true);
      break;
    case Refusal::kOffStep10:
    case Refusal::kOffStep125:
      inner = 21;
      if (why == Refusal::kOffStep10) {
        BoxFrame(inner, "", "  ERROR  ");
      } else {
        BoxFrame(inner, "  ", "ERROR  ");
      }
      BoxLine(12, "", "        -----        ", "", false);
      BoxLine(13, "  ", "No es múltiplo de", "  ", true);
      if (why == Refusal::kOffStep10) {
        BoxLine(14, "    ", "5 o 10.0 khz", "     ", true);
      } else {
        BoxLine(14, "      ", "12.5 khz", "       ", true);
      }
      break;
  }
  // Drawn last: the cursor waits after it during the tone.
  kit::CastShadow(5, 11, 5 + inner + 1, 15, {kit::kLightShade, 2, "  "});
  LowTone();
}

// A pass writes just its own row and frequency, so the RX row is still on screen after pass 2. The
// frame goes round digits already written and must not fill its inside.
void ShowMatrix(int pass, const MatrixColumn& n, const MatrixColumn& a, double khz) {
  const int row = pass == 1 ? 9 : 7;
  // Highest bit first, two columns per digit: N9 in column 11 to N0 in 29, then A5 in 34 to A0 in
  // 44. The entries are already inverted: N = 535 has bits 9, 4, 2, 1 and 0 set and reads 0 1 1 1
  // 1 0 1 0 0 0.
  for (int i = 9; i >= 0; --i) {
    kit::GotoXY(11 + 2 * (9 - i), row);
    kit::WriteInt(n[i]);
  }
  for (int i = 5; i >= 0; --i) {
    kit::GotoXY(34 + 2 * (5 - i), row);
    kit::WriteInt(a[i]);
  }
  kit::HighVideo();
  kit::WriteAt(11, 4, "N N N N N N N N N N    A A A A A A");
  kit::WriteAt(11, 5, "9 8 7 6 5 4 3 2 1 0    5 4 3 2 1 0");
  kit::WriteAt(5, 7, "TX");
  kit::WriteAt(5, 9, "RX");
  kit::NormVideo();
  kit::DrawFrame(8, 6, 48, 10, kit::kSingleFrame, false);
  kit::HelpBar(8, 12, "   \" 1 \" Conectar , \" 0 \" No Conectar    ");
  kit::HighVideo();
  kit::WriteAt(50, row, pass == 1 ? "FRx  " : "FTx  ");
  kit::Write(kit::FormatFixed(ShownMhz(khz), 0, 4) + " Mhz");
  kit::NormVideo();
}

namespace {

CalcJob g_job;

// The frame of the whole screen, in high intensity with the title line in
// the bar colours.
void DrawScreenFrame() {
  kit::Window(1, 1, 80, 25);
  kit::ClrScr();
  kit::HighVideo();
  kit::WriteAt(1, 1, kit::FrameLine("╔", "═", 76, "╗"));
  kit::WriteAt(1, 2, "║");
  kit::HelpBar(2, 2,
               "           ZOLAN Two Way Radios . . .              Q - 4 1 5  Versión 1.2   ");
  kit::HighVideo();
  kit::Write("║");
  kit::DrawFrame(1, 3, 78, 23, kit::kDoubleFrameBody);
  kit::NormVideo();
  kit::GotoXY(1, 24);
  const kit::CalendarDate d = kit::GetDate();
  kit::Write("  Fecha de hoy : ");
  kit::WriteInt(d.day);
  kit::Write("/");
  kit::WriteInt(d.month);
  kit::Write("/");
  kit::WriteInt(d.year);
}

// Runs one two-item box drawn at column x; returns 1 or 2, or 0 on Esc.
// Keys count by their code alone, so the 0 before an extended key redraws.
int SelectItem(int x, const char* first, const char* second) {
  // The caller must have drawn the box: until the first key, the second item is as TwoChoiceBox
  // left it. Esc returns before the redraw, Enter after it.
  int item = 1;
  kit::MenuItem(x + 1, 9, first, true);
  for (;;) {
    kit::GotoXY(1, 18);
    const uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) item = item == 1 ? 2 : 1;
    if (key == kit::scan::kDown) item = item == 2 ? 1 : 2;
    if (key == kit::kEscKey) return 0;
    kit::MenuItem(x + 1, 9, first, item == 1);
    kit::MenuItem(x + 1, 10, second, item == 2);
    if (key == kit::kEnterKey) return item;
  }
}

constexpr const char* kStepItems[2] = {"    12.5   KHz   ", "    10.0   KHz   "};
constexpr const char* kModeItems[2] = {"  S I M P L E X  ", "   D U P L E X   "};

// One frequency prompt, repeated until the entry is valid or 0.
double AskFrequency(const char* question) {
  for (;;) {
    kit::ClrScr();
    kit::RisingSweep();
    kit::GotoXY(1, 5);
    kit::HighVideo();
    kit::WriteLn(question);
    kit::NormVideo();
    kit::WriteAt(1, 7, " >");
    kit::HelpBar(1, 18, PadTo("  Ingrese cero para volver al Menú Principal", 73));
    kit::GotoXY(5, 7);
    const double khz = kit::ReadReal();
    // Zero is tested before the check, which would refuse it as out of band. The check uses the
    // step already chosen: 450010 passes at 10.0 and is refused at 12.5.
    if (khz == 0) return 0;
    const Refusal why = CheckFrequency(khz, g_job.step);
    if (why == Refusal::kNone) return khz;
    ShowRefusal(why);
  }
}

void RunMenus() {
  kit::RisingSweep();
  kit::ClrScr();
  kit::HelpBar(1, 18, "    Cursores  ↑↓  Scan Menú        <ENTER>  Ejecuta        <ESC> Salir    ");
  kit::TwoChoiceBox(5, "    PASOS de :", kStepItems[0], kStepItems[1]);
  const int step_item = SelectItem(5, kStepItems[0], kStepItems[1]);
  if (step_item == 0) {
    g_job.step = 0;
    return;
  }
  g_job.step = step_item == 1 ? kStep125Khz : kStep10Khz;
  kit::RisingSweep();
  kit::TwoChoiceBox(35, " Modo Operación: ", kModeItems[0], kModeItems[1]);
  const int mode_item = SelectItem(35, kModeItems[0], kModeItems[1]);
  if (mode_item == 0) {
    g_job.mode = kit::kEscKey;
    return;
  }
  g_job.mode = mode_item == 1 ? 'S' : 'D';
  if (g_job.mode == 'S') {
    g_job.simplex_khz = AskFrequency(" FREQ.DE OPERACION  (en khz) ? ");
    return;
  }
  g_job.rx_khz = AskFrequency(" FREQ.DE RX (en khz) ?  ");
  if (g_job.rx_khz == 0) return;
  g_job.tx_khz = AskFrequency(" FREQ.DE TX (en khz) ? ");
}

// Only the fields of the chosen mode are looked at: after a simplex entry the RX and TX
// frequencies are still 0 and would read as leaving.
bool Left() {
  if (g_job.step == 0 || g_job.mode == kit::kEscKey) return true;
  if (g_job.mode == 'S') return g_job.simplex_khz == 0;
  return g_job.rx_khz == 0 || g_job.tx_khz == 0;
}

bool Answered(char c) {
  return c == 's' || c == 'S' || c == 'n' || c == 'N';
}

void ComputeAndShow() {
  // 'k' is none of the accepted answers, so the question is put at least once even when the round
  // before ended with 's'.
  g_job.answer = 'k';
  kit::ClrScr();
  const bool simplex = g_job.mode == 'S';
  // A simplex channel feeds one frequency to both rows, which still differ: 450000 at 12.5 gives
  // 428600 / 12.5 = 34288 = 64 x 535 + 48 for RX and 36000 = 64 x 562 + 32 for TX.
  const double rx = simplex ? g_job.simplex_khz : g_job.rx_khz;
  const double tx = simplex ? g_job.simplex_khz : g_job.tx_khz;
  // One pair of columns serves both passes: the receiver's is shown, then
  // overwritten by the transmitter's.
  const MatrixRow rx_row = ReceiveRow(rx, g_job.step);
  g_job.n_column = rx_row.n_column;
  g_job.a_column = rx_row.a_column;
  ShowMatrix(1, g_job.n_column, g_job.a_column, rx);
  const MatrixRow tx_row = TransmitRow(tx, g_job.step);
  g_job.n_column = tx_row.n_column;
  g_job.a_column = tx_row.a_column;
  ShowMatrix(2, g_job.n_column, g_job.a_column, tx);
  kit::Tick(3000, 50);
  while (!Answered(g_job.answer)) {
    kit::GotoXY(35, 18);
    kit::PlainColours();
    kit::Write("Desea calcular otra frecuencia (S/N) ?");
    g_job.answer = static_cast<char>(kit::ReadKey());
  }
}

}  // namespace

void Clc415Program() {
  g_job = CalcJob{};
  // Without the marker the program ends here with a message. The error screen must be in place
  // before the first ReadReal, since letters at a prompt end the program through it.
  kit::CheckMarker("q-415.ini");
  kit::InstallErrorScreen();
  kit::SetBreakCheck(false);
  DrawScreenFrame();
  kit::Window(3, 5, 77, 22);
  for (;;) {
    g_job.step = 0;
    g_job.mode = 0;
    g_job.simplex_khz = g_job.rx_khz = g_job.tx_khz = 0;
    RunMenus();
    if (Left()) return;
    ComputeAndShow();
    if (g_job.answer == 'n' || g_job.answer == 'N') return;
  }
}

}  // namespace q415
