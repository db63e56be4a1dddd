// The divider step of a run: the numbers and their split come from the
// arithmetic; here the record is filled and either the cannot-program box or
// the result screen is drawn.
#include "kit/core/keys.h"
#include "kit/core/numbers.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"
#include "lx27/calculator_screen.h"
#include "lx27/draw.h"

namespace lx27 {

namespace {

// The divider cannot reach the channel with the chosen crystals: the box
// stays until Enter, then the run ends.
void ShowCannotProgram() {
  kit::BarColours();
  kit::DrawFrame(9, 7, 70, 15, kit::kDoubleFrame);
  kit::WriteAt(14, 9, "NO SE PUEDE PROGRAMAR EL HANDIE CON ESTOS CRISTALES");
  kit::WriteAt(14, 11, "POR FAVOR REELECCIONE LOS MISMOS .");
  kit::WriteAt(14, 14, "Pulse  <ENTER> para continuar . . .");
  kit::Tick(60, 2000);
  for (;;) {
    uint8_t key = kit::ReadKey();
    kit::Tick(500, 100);
    if (key == kit::kEnterKey) return;
  }
}

}  // namespace

// Simplex takes one divider from fop_khz for both directions, duplex one from each frequency; any
// other mode hands on the zeros set first. Until SplitThousands runs, n_tx and n_rx hold whole
// dividers, thousands included.
void ComputeDividers() {
  job.n_rx = 0;
  job.n_tx = 0;
  if (job.mode == 'S' || job.mode == 's') {
    job.n_rx = ChannelDivider(job.fop_khz, job.band_offset_khz, job.step_khz);
    job.n_tx = job.n_rx;
  } else if (job.mode == 'D' || job.mode == 'd') {
    // Receive uses the transmit crystal's offset too.
    job.n_rx = ChannelDivider(job.rx_khz, job.band_offset_khz, job.step_khz);
    job.n_tx = ChannelDivider(job.tx_khz, job.band_offset_khz, job.step_khz);
  }
  SplitThousands();
}

// Replaces the whole dividers in job by their remainders, so it must run once for each computed
// pair: a second call would split the remainders and overwrite the pin states. When the pair
// cannot be programmed, it waits for Enter in the box and leaves the numbers and pins as they
// were; cannot_program tells the two outcomes apart.
void SplitThousands() {
  const DividerPair pair = SplitOntoPins(job.n_tx, job.n_rx);
  job.cannot_program = pair.cannot_program;
  if (pair.cannot_program) {
    ShowCannotProgram();
    return;
  }
  job.n_tx = pair.tx.remainder;
  job.pin15_tx = pair.tx.pin15;
  job.pin16_tx = pair.tx.pin16;
  job.n_rx = pair.rx.remainder;
  job.pin15_rx = pair.rx.pin15;
  job.pin16_rx = pair.rx.pin16;
}

namespace {

// Positions count from 1, with 0 for no match: position 2 reads kSteps[1], and 0 must be caught
// before the subtraction.
const char* StepText(double step_khz) {
  int position = StepPosition(step_khz);
  return position ? kSteps[position - 1].result_text : "";
}

// The left half is 30 columns wide (10 to 39); the number is followed by as
// many blanks as keep the vertical line on column 40.
void WriteRemainder(int y, const char* label, int n) {
  Normal();
  kit::WriteAt(15, y, label);
  Bright();
  std::string digits = kit::FormatInt(n);
  kit::Write(digits);
  Normal();
  // The label starts in column 15 and must be six cells long, so the digits start in 21. For 453
  // that leaves 19 - 3 = 16 blanks, columns 24 to 39.
  kit::Write(std::string(40 - 21 - digits.size(), ' '));
}

// The record holds kilohertz, so 146520 becomes 146.52 before it is formatted.
void WriteFrequency(int y, const char* label, double khz) {
  Normal();
  kit::WriteAt(12, y, label);
  Bright();
  kit::Write(kit::FormatFixed(khz / 1000, 0, 4));
  kit::Write(" Mhz");
  Normal();
}

}  // namespace

// Call it after SplitThousands has succeeded, since it prints the remainders and pin states from
// job as they stand. The frequencies come from tx_khz and rx_khz in either mode, not from fop_khz.
void ShowResult() {
  const char* step_text = StepText(job.step_khz);
  kit::Tick(500, 100);

  Normal();
  kit::FillArea(3, 10, 8, 18, kit::kDarkShade);
  kit::FillArea(69, 5, 70, 22, kit::kDarkShade);
  kit::WriteAt(9, 5, "╔" + kit::Repeat("═", 17) + "╗");
  kit::WriteAt(9, 6, "║" + std::string(17, ' ') + "╚" + kit::Repeat("═", 39) + "╗");
  for (int y = 7; y <= 20; ++y)
    kit::WriteAt(9, y, "║" + std::string(30, ' ') + "│" + std::string(26, ' ') + "║");
  kit::WriteAt(9, 21, "╚" + kit::Repeat("═", 30) + "╧" + kit::Repeat("═", 26) + "╝");
  kit::CastShadow(9, 6, 67, 21, {kit::kLightShade});
  // This rule and the next two overwrite parts of rows the loop has just drawn, so they must
  // follow it. They meet the vertical line in column 9 + 1 + 30 = 40.
  kit::WriteAt(9, 7, "╟" + kit::Repeat("─", 30) + "┬" + kit::Repeat("─", 26) + "╢");
  kit::WriteAt(9, 13, "╟" + kit::Repeat("─", 30) + "┤");
  kit::WriteAt(40, 18, "├" + kit::Repeat("─", 26) + "╢");

  Bright();
  kit::WriteAt(10, 6, " ████ DATA █████");
  WriteFrequency(8, "Frec.TX = ", job.tx_khz);
  WriteFrequency(9, "Frec.RX = ", job.rx_khz);
  Bright();
  kit::WriteAt(41, 10, "   *  Xtals de Banda  *   ");
  WriteRemainder(11, "Ntx = ", job.n_tx);
  WriteRemainder(12, "Nrx = ", job.n_rx);
  Bright();
  kit::WriteAt(10, 14, "  Estado Lógico (IC 9122)");
  Normal();
  kit::WriteAt(46, 14, "TX = ");
  Bright();
  kit::Write(job.tx_crystal_text);
  Normal();
  kit::WriteAt(13, 16, "Modo");
  kit::GotoXY(19, 16);
  kit::WriteChar(26);
  kit::WriteAt(26, 16, "TX");
  kit::WriteAt(33, 16, "RX");
  kit::WriteAt(46, 16, "RX = ");
  Bright();
  kit::Write(job.rx_crystal_text);
  Normal();
  kit::WriteAt(12, 18, "Pata 15 :");
  Bright();
  kit::GotoXY(27, 18);
  kit::WriteChar(static_cast<uint8_t>(job.pin15_tx));
  kit::GotoXY(34, 18);
  kit::WriteChar(static_cast<uint8_t>(job.pin15_rx));
  Normal();
  kit::WriteAt(12, 19, "Pata 16 :");
  Bright();
  kit::GotoXY(27, 19);
  kit::WriteChar(static_cast<uint8_t>(job.pin16_tx));
  kit::GotoXY(34, 19);
  kit::WriteChar(static_cast<uint8_t>(job.pin16_rx));
  Normal();
  kit::WriteAt(44, 19, "Pasos de : ");
  Bright();
  kit::Write(step_text);
  kit::Write(" Khz");
  Normal();

  ShowEscBar();
  // Enter does not leave this screen, unlike the cannot-program box; the loop waits for Esc.
  for (;;) {
    uint8_t key = kit::ReadKey();
    kit::Tick(500, 50);
    if (key == kit::kEscKey) return;
  }
}

}  // namespace lx27
