/*
 * Runs the calculator as a loop of mode menu, frequency prompts, diode table and two yes/no
 * questions. The steps share their data through g_job: the entry functions store the typed kHz
 * and, once it is accepted, call ComputeDiodes, whose columns ResultScreen then draws. A frequency
 * left at 0 is the sign to quit, so CalculoProgram clears all three before each menu and asks Left
 * before showing a result.
 */
#include "mt318/calculo.h"

#include "kit/core/numbers.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "mt318/calc/band.h"
#include "mt318/calc/channel.h"
#include "mt318/screen.h"

namespace mt318 {

void ComputeDiodes(CalcJob& job) {
  // Any mode but 'S' is taken as duplex. A refused channel has all-zero sides, so the job then
  // holds zeros, not the columns of the channel before.
  const ChannelResult r =
      job.mode == 'S' ? ComputeSimplex(job.simplex_khz) : ComputeDuplex(job.rx_khz, job.tx_khz);
  job.nt = r.tx.n_column;
  job.at = r.tx.a_column;
  job.nr = r.rx.n_column;
  job.ar = r.rx.a_column;
  job.k_tx = r.tx.k;
  job.k_rx = r.rx.k;
}

namespace {

CalcJob g_job;

constexpr ChoiceBox kModeBox{" Modo Operación: ", {"  S I M P L E X  ", "   D U P L E X   "}};

void ExitHint() {
  HelpLine(PadTo("       INGRESE un  0 ( CERO ) para SALIR", 80));
}

// Tone, prompt at (35, 8) and the " > " mark at (35, 10), in high intensity.
void Prompt(const char* question, const char* mark) {
  kit::GotoXY(35, 8);
  kit::Tick(700, 100);
  kit::HighVideo();
  kit::Write(question);
  kit::WriteAt(35, 10, mark);
  kit::NormVideo();
}

// Starts on the blank behind the '>' of the mark, so the mark itself stays.
void WipeEntry(int width) {
  kit::WriteAt(37, 10, Repeat(" ", width));
}

// False when the entry was rejected (its box shown and the entry wiped).
bool Acceptable(double khz, int wipe) {
  switch (CheckFrequency(khz)) {
    case Refusal::kNone:
      return true;
    case Refusal::kOutOfBand:
      ShowOutOfRangeBox();
      break;
    case Refusal::kOffStep:
      ShowRasterBox();
      break;
  }
  WipeEntry(wipe);
  return false;
}

void SimplexEntry() {
  for (;;) {
    g_job.simplex_khz = 0;
    ExitHint();
    Prompt("\\ Frecuencia de Operación (en KHz) ? ", " > ");
    double f = kit::ReadReal();
    g_job.simplex_khz = f;
    // 0 has to be caught before Acceptable, which would refuse it as out of band and ask again.
    if (f == 0) return;
    if (!Acceptable(f, 12)) continue;
    ComputeDiodes(g_job);
    return;
  }
}

void DuplexEntry() {
  for (;;) {
    g_job.rx_khz = 0;
    ExitHint();
    Prompt("\\ Frecuencia de RX (en KHz) ? ", " > ");
    g_job.rx_khz = kit::ReadReal();
    if (g_job.rx_khz == 0) return;
    if (Acceptable(g_job.rx_khz, 16)) break;
  }
  // A refused TX repeats only this loop; the RX accepted above is kept.
  for (;;) {
    g_job.tx_khz = 0;
    Prompt("\\ Frecuencia de TX (en KHz) ? ", (" >" + Repeat(" ", 24)).c_str());
    kit::GotoXY(37, 10);
    g_job.tx_khz = kit::ReadReal();
    if (g_job.tx_khz == 0) return;
    if (Acceptable(g_job.tx_khz, 16)) break;
  }
  ComputeDiodes(g_job);
}

void ModeMenu() {
  DrawChoiceScreen(kModeBox);
  int item = 1;
  DrawChoiceItem(kModeBox, 1, true);
  for (;;) {
    kit::GotoXY(80, 24);
    uint8_t key = kit::ReadKey();
    if (key == kit::scan::kUp) item = item == 1 ? 2 : 1;
    if (key == kit::scan::kDown) item = item == 2 ? 1 : 2;
    if (key == kit::kEscKey) {
      g_job.mode = kit::kEscKey;
      return;
    }
    DrawChoiceItem(kModeBox, 1, item == 1);
    DrawChoiceItem(kModeBox, 2, item == 2);
    // Stored on every key, not just Enter, so Enter pressed at once picks item 1 and gives 'S'.
    g_job.mode = item == 1 ? 'S' : 'D';
    if (key == kit::kEnterKey) break;
  }
  if (g_job.mode == 'S') {
    SimplexEntry();
  } else {
    DuplexEntry();
  }
}

void ShowFrequency(int y, const char* label, double khz) {
  kit::WriteAt(45, y, label);
  kit::WriteHigh(kit::FormatFixed(ShownMhz(khz), 0, 3) + " Mhz");
}

void ResultScreen() {
  // In simplex rx_khz and tx_khz are still 0, so both lines must show simplex_khz.
  const bool simplex = g_job.mode == 'S';
  const double tx = simplex ? g_job.simplex_khz : g_job.tx_khz;
  const double rx = simplex ? g_job.simplex_khz : g_job.rx_khz;
  kit::ClrScr();
  DrawBanner(kCalculoBanner);
  kit::Tick(700, 100);
  DrawDiodeTable(g_job.nt, g_job.at, g_job.nr, g_job.ar);
  DrawLegendBox();
  ShowFrequency(12, "Frec.de TX = ", tx);
  ShowFrequency(14, "Frec.de RX = ", rx);
  kit::WriteAt(48, 7, "Diodo k de TX=");
  kit::WriteInt(g_job.k_tx);
  kit::WriteAt(48, 9, "Diodo k de RX=");
  kit::WriteInt(g_job.k_rx);
}

bool Left() {
  switch (g_job.mode) {
    case kit::kEscKey:
      return true;
    case 'S':
      return g_job.simplex_khz == 0;
    default:
      // Covers a good RX followed by 0 at the TX prompt, where no diodes were computed.
      return g_job.rx_khz == 0 || g_job.tx_khz == 0;
  }
}

}  // namespace

void CalculoProgram() {
  // g_job outlives the call, so a second run in one process must start from the defaults.
  g_job = CalcJob{};
  kit::CheckMarker("mt318.ini");
  kit::InstallErrorScreen();
  for (;;) {
    kit::Tick(500, 50);
    g_job.simplex_khz = g_job.rx_khz = g_job.tx_khz = 0;
    ModeMenu();
    if (Left()) return;
    ResultScreen();
    g_job.board_key =
        AskKey(PadTo(Repeat(" ", 6) + "Desea ver la plaqueta de programación (S/N)?", 78), "SNsn");
    if (g_job.board_key == 'S' || g_job.board_key == 's') {
      kit::Exec("diodos.exe");
      while (kit::ReadKey() != kit::kEscKey) {
      }
    }
    kit::Tick(500, 50);
    g_job.again_key =
        AskKey(PadTo(Repeat(" ", 19) + "Desea calcular otra frecuencia (S/N) ?", 78), "sSnN");
    kit::PlainColours();
    if (g_job.again_key == 'n' || g_job.again_key == 'N') return;
  }
}

}  // namespace mt318
