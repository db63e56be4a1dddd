/*
 * Runs the calculator's dialogue on an 80 by 25 text screen, with messages in Spanish. MainProgram
 * clears the shared job record, and each screen then writes its answers there for the next one to
 * read, so the order of calls matters. Leaving early is also told through job: kEsc in mode or
 * band, or 0 in the step or a frequency, makes MainProgram stop. Each refused entry shows a
 * message, sounds a tone, covers the message and asks again.
 */
#include "lx27/calculator_screen.h"

#include "kit/core/keys.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "lx27/draw.h"

namespace lx27 {

CalcJob job;

// Must stay in the order of kStepsKhz: the list cursor and StepPosition use one position for both
// tables.
const StepChoice kSteps[4] = {
    {"   5.00 Khz    ", " ERROR !,No es múltiplo de 5.00 khz ", "5.00"},
    {"   6.25 Khz    ", " ERROR !,No es múltiplo de 6.25 khz ", "6.25"},
    {"   10.0 Khz    ", " ERROR !,No es múltiplo de 10.0 khz ", "10.0"},
    {"   12.5 Khz    ", " ERROR !,No es múltiplo de 12.5 khz ", "12.5"},
};

namespace {

constexpr char kRangeMessage[] = " ERROR ,fuera de rango ! (135 - 175 Mhz) ";
constexpr char kConfirmQuestion[] = " Son estos datos correctos (s/n)? ";

using kit::Cells;

// A message is taken off the screen by covering it with the backdrop.
void Unshow(int x, int y, std::string_view utf8) {
  // Pass the same position and text that were shown. The width goes through Cells because the
  // letter ú takes two bytes in UTF-8 but one column.
  Normal();
  kit::ShadeRow(x, y, kit::kDarkShade, Cells(utf8));
}

void LowTone(int ms) {
  kit::Tick(60, ms);
}

bool IsSimplex(char mode) {
  return mode == 'S' || mode == 's';
}

// The entry box with its tab, shadow and the dark-shade surround that
// matches the menu's backdrop; `right` is the frame's right column and the
// surround reaches `shade_right`.
void DrawEntryBox(int right, int shade_right) {
  Normal();
  kit::WriteAt(10, 8, "┌────────┐");
  kit::WriteAt(10, 9, "│        └" + kit::Repeat("─", right - 20) + "┐");
  for (int y = 10; y <= 16; ++y) {
    kit::WriteAt(10, y, "│" + std::string(right - 11, ' ') + "│");
  }
  kit::WriteAt(10, 11, "├" + kit::Repeat("─", right - 11) + "┤");
  kit::WriteAt(10, 17, "└" + kit::Repeat("─", right - 11) + "┘");
  kit::CastShadow(10, 9, right, 17, {kit::kMediumShade, 1});
  kit::ShadeRow(10, 18, kit::kDarkShade, 1);
  kit::ShadeRow(20, 8, kit::kDarkShade, shade_right - 19);
  if (shade_right > right) kit::ShadeRow(right + 1, 9, kit::kDarkShade, shade_right - right);
  // With 51 and 55 this covers columns 53 to 55; with 50 and 51 it would start at column 52, past
  // its own right edge, so it is skipped.
  if (shade_right > right + 1) kit::FillArea(right + 2, 10, shade_right, 18, kit::kDarkShade);
  kit::ShadeRow(10, 19, kit::kDarkShade, shade_right - 9);
}

// selected runs from 1 to 4; 0 draws the list with no bar, as when the box first appears.
void DrawStepCells(int selected) {
  for (int i = 0; i < 4; ++i) {
    if (i + 1 == selected) {
      kit::BarColours();
    } else {
      Normal();
    }
    kit::WriteAt(59, 14 + i, kSteps[i].cell);
  }
  Normal();
}

void DrawStepBox() {
  Normal();
  kit::DrawFrame(58, 10, 74, 18, kit::kDoubleFrame);
  kit::CastShadow(58, 10, 74, 18, {kit::kLightShade, 1});
  Bright();
  kit::WriteAt(61, 11, "PASOS de :");
  Normal();
  kit::WriteAt(61, 12, "(opciones)");
  kit::WriteAt(58, 13, "╠" + kit::Repeat("═", 15) + "╣");
  DrawStepCells(0);
}

// The frequency entries take away the step box, so only the entry box is
// left on the backdrop.
void RemoveStepBox() {
  Normal();
  kit::FillArea(58, 10, 75, 19, kit::kDarkShade);
  kit::ShadeRow(58, 21, kit::kDarkShade, 18);
}

// Asks again until the key is S, s, D, d or ESC, so callers need to handle no other value.
char ReadModeKey() {
  for (;;) {
    Bright();
    kit::GotoXY(39, 13);
    uint8_t key = kit::ReadKey();
    kit::WriteChar(key);
    Normal();
    if (key == 'S' || key == 's' || key == 'D' || key == 'd' || key == kit::kEscKey)
      return static_cast<char>(key);
    Bright();
    kit::WriteAt(25, 20, " ERROR ");
    LowTone(1000);
    Unshow(25, 20, " ERROR ");
  }
}

// Step list; returns false when the user left it with ESC.
bool ReadStep() {
  int selected = 1;
  kit::BarColours();
  kit::WriteAt(59, 14, kSteps[0].cell);
  Normal();
  kit::GotoXY(80, 24);
  for (;;) {
    uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) {
      // The bar wraps round: up from 1 goes to 4, and down from 4 to 1.
      selected = selected == 1 ? 4 : selected - 1;
    } else if (key == kit::scan::kDown) {
      selected = selected == 4 ? 1 : selected + 1;
    } else if (key == kit::kEscKey) {
      // The 0 overwrites a step chosen in an earlier round, and MainProgram takes it as a sign to
      // stop.
      job.step_khz = 0;
      return false;
    }
    // Stored after every key but ESC, so ENTER on the untouched list still leaves 5 kHz in job.
    job.step_khz = kStepsKhz[selected - 1];
    DrawStepCells(selected);
    kit::GotoXY(80, 24);
    if (key == kit::kEnterKey) return true;
  }
}

// One 7-column field: reads until the value is 0 or valid.
double ReadFrequencyField(int x, int y, double step_khz) {
  for (;;) {
    double khz = 0;
    Bright();
    kit::Window(x, y, x + 6, y + 1);
    kit::ClrScr();
    khz = kit::ReadReal();
    kit::GotoXY(1, 1);
    kit::WriteReal(khz, 6, 0);
    // The full window comes back before any way out of the field, the zero one included.
    kit::Window(1, 1, 80, 25);
    // Tested before the range, since 0 lies below 135000 and would otherwise be refused, leaving
    // no way out.
    if (khz == 0) return 0;
    Normal();
    if (!InBand(khz)) {
      Bright();
      kit::WriteAt(15, 20, kRangeMessage);
      Normal();
      LowTone(2000);
      Unshow(15, 20, kRangeMessage);
      continue;
    }
    if (CheckStepMultiple(khz, step_khz)) {
      // CheckStepMultiple leaves its message standing, so it is covered here at the same position,
      // 18, 20.
      if (int position = StepPosition(step_khz)) Unshow(18, 20, kSteps[position - 1].not_multiple);
      continue;
    }
    return khz;
  }
}

}  // namespace

void ShowEscBar() {
  kit::KeyBar(24, "  ESC ", " Salir ");
}

void ShowZeroBar() {
  kit::KeyBar(24, "  Ingrese un CERO para ", " Salir ");
}

bool CheckStepMultiple(double khz, double step_khz) {
  if (OnStep(khz, step_khz)) return false;
  Bright();
  // An unlisted step has position 0, which would index kSteps at -1; then only the tone tells of
  // the refusal.
  if (int position = StepPosition(step_khz))
    kit::WriteAt(18, 20, kSteps[position - 1].not_multiple);
  Normal();
  LowTone(2000);
  return true;
}

void AskModeAndStep() {
  for (;;) {
    kit::Tick(500, 50);
    DrawEntryBox(51, 55);
    Bright();
    kit::WriteAt(11, 10, " Ingrese los sig. datos");
    Normal();
    kit::WriteAt(14, 13, "Simplex(S) o Duplex(D) : -");
    kit::WriteAt(14, 15, "Pasos de : ----");
    DrawStepBox();

    job.mode = ReadModeKey();
    if (job.mode == kEsc) return;
    // Both early returns skip the frequency screens, so rx_khz and tx_khz keep the 0 from
    // MainProgram's reset.
    if (!ReadStep()) return;

    Bright();
    kit::Window(25, 15, 29, 16);
    kit::WriteReal(job.step_khz, 0, 2);
    kit::Window(1, 1, 80, 25);

    kit::WriteAt(15, 20, kConfirmQuestion);
    kit::GotoXY(48, 20);
    uint8_t answer = kit::ReadKey();
    Normal();
    Unshow(15, 20, kConfirmQuestion);
    // n, N and ESC start the questions over; any other key accepts the answers.
    if (answer != 'n' && answer != 'N' && answer != kit::kEscKey) break;
  }
  if (IsSimplex(job.mode)) {
    AskSimplexFrequency();
  } else {
    AskDuplexFrequencies();
  }
}

void AskSimplexFrequency() {
  kit::Tick(500, 50);
  ShowZeroBar();
  DrawEntryBox(50, 51);
  Bright();
  kit::WriteAt(11, 10, " Ingrese los sig. datos");
  Normal();
  kit::WriteAt(12, 14, "Frec.de operación (en Khz):");
  RemoveStepBox();
  job.fop_khz = ReadFrequencyField(41, 14, job.step_khz);
  // rx_khz and tx_khz are still 0 here, which ends the run.
  if (job.fop_khz == 0) return;
  if (IsSimplex(job.mode)) {
    job.rx_khz = job.fop_khz;
    job.tx_khz = job.rx_khz;
  }
}

void AskDuplexFrequencies() {
  kit::Tick(500, 50);
  ShowZeroBar();
  DrawEntryBox(51, 55);
  Bright();
  kit::WriteAt(11, 10, " Ingrese los sig. datos ");
  Normal();
  kit::WriteAt(13, 13, "Frec.de RX (en Khz) :");
  kit::WriteAt(13, 15, "Frec.de TX (en Khz) :");
  RemoveStepBox();
  job.rx_khz = ReadFrequencyField(35, 13, job.step_khz);
  // TX is not asked after a zero RX. A zero TX needs no test of its own, since MainProgram checks
  // both.
  if (job.rx_khz == 0) return;
  job.tx_khz = ReadFrequencyField(35, 15, job.step_khz);
}

void MainProgram() {
  // The reset has to come first: zeros in the record mean that the user left, so values from an
  // earlier run would hide that.
  job = CalcJob{};
  kit::CheckMarker("lx-27.ini");
  kit::SetBreakCheck(false);
  kit::InstallErrorScreen();
  ShowEscBar();
  AskModeAndStep();
  // One test serves both modes, since the simplex screen copies its single frequency into both
  // fields.
  if (job.mode == kEsc || job.step_khz == 0 || job.rx_khz == 0 || job.tx_khz == 0) return;
  ChooseCrystalBand();
  if (job.band == kEsc) return;
  ComputeDividers();
  if (job.cannot_program) return;
  ShowResult();
}

}  // namespace lx27
