/*
 * Turns the N, A and k of a programmed board back into frequencies. EntryMenu stores in g_reading
 * whether they are typed as diodes or as numbers, ReadSide asks for the three fields of TX and
 * then of RX, and ResultScreen computes and draws the board from the two sides. ReadField repeats
 * a question until the value is valid, so the result works on accepted values only. Esc in the
 * menu or a 0 at either N prompt ends the program.
 */
#include "mt318/inverse.h"

#include <optional>
#include <string>

#include "kit/core/numbers.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/errorscreen.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"
#include "mt318/calc/band.h"
#include "mt318/calc/inverse.h"
#include "mt318/calc/synth.h"
#include "mt318/screen.h"

namespace mt318 {

using kit::PadTo;
using kit::Repeat;

namespace {

BoardReading g_reading;

using mt318::Field;

constexpr mt318::ChoiceBox kEntryBox{" Modo de Ingreso:",
                                     {"   D I O D O S   ", "  N U M E R O S  "}};

void EntryMenu() {
  mt318::DrawChoiceScreen(kEntryBox);
  int item = 1;
  mt318::DrawChoiceItem(kEntryBox, 1, true);
  for (;;) {
    kit::GotoXY(80, 24);
    uint8_t key = kit::ReadKey();
    // 3 - item swaps 1 and 2, so with two items both arrows do the same.
    if (key == kit::scan::kUp || key == kit::scan::kDown) item = 3 - item;
    if (key == kit::kEscKey) {
      g_reading.mode = kit::kEscKey;
      return;
    }
    mt318::DrawChoiceItem(kEntryBox, 1, item == 1);
    mt318::DrawChoiceItem(kEntryBox, 2, item == 2);
    // 'D' stands for diodes here, not for duplex as in calculo's job.
    g_reading.mode = item == 1 ? 'D' : 'N';
    if (key == kit::kEnterKey) return;
  }
}

// The first word typed on a line (blank lines skipped), which must read as
// a number: anything else ends the program through the error screen.
std::string ReadNumberWord(double& value) {
  for (;;) {
    std::string line = kit::ReadLine();
    std::string_view word = kit::FirstWord(line);
    if (word.empty()) continue;
    auto v = kit::ParseReal(word);
    // Reading *v below relies on RunError not coming back.
    if (!v) kit::RunError(106);
    value = *v;
    // The typed word goes back along with its value because a diode column needs its leading
    // zeros: "000101" and "101" are the same number, but only the first has the six characters of
    // A.
    return std::string(word);
  }
}

void ClearPrompt() {
  for (int y : {8, 10}) kit::WriteAt(35, y, Repeat(" ", 45));
}

// Reads one field of one side until it is valid; false when the technician
// left with 0 (only the N field, the first of a side, offers that).
bool ReadField(Field field, bool tx, int& out) {
  const bool diodes = g_reading.mode == 'D';
  const std::string side = tx ? "t" : "r";
  std::string question;
  const char* hint = "";
  switch (field) {
    case Field::kN:
      question = diodes ? "\\ Diodos N" + side + "8..N" + side + "0 (1=colocado) ? "
                        : "\\ Número N" + side + " (1-511) ? ";
      hint = diodes ? "Nueve diodos: 1 ó 0" : "N entero de 1 a 511";
      break;
    case Field::kA:
      question = diodes ? "\\ Diodos A" + side + "5..A" + side + "0 (1=colocado) ? "
                        : "\\ Número A" + side + " (0-63) ? ";
      hint = diodes ? "Seis diodos: 1 ó 0" : "A entero de 0 a 63";
      break;
    case Field::kK:
      question = std::string("\\ Diodo k de ") + (tx ? "TX" : "RX") + " (1=colocado) ? ";
      hint = "k: 1 = colocado, 0 = no";
      break;
  }
  for (;;) {
    mt318::HelpLine(field == Field::kN ? PadTo("       INGRESE un  0 ( CERO ) para SALIR", 80)
                                       : PadTo("       Ingrese el valor y presione <ENTER>", 80));
    ClearPrompt();
    kit::GotoXY(35, 8);
    kit::Tick(700, 100);
    kit::HighVideo();
    kit::Write(question);
    kit::WriteAt(35, 10, " > ");
    kit::NormVideo();
    double value = 0;
    std::string word = ReadNumberWord(value);
    std::optional<int> got;
    // Diodes are parsed from the word, not the value: "010010101" gives N = 362, the inverse of
    // its bits. k goes through FieldFromNumber in both modes.
    if (diodes && field != Field::kK) {
      got =
          mt318::ParseDiodes(word, field == Field::kN ? mt318::kNTopBit + 1 : mt318::kATopBit + 1);
    } else {
      got = mt318::FieldFromNumber(field, value);
    }
    // A lone 0 leaves; nine typed zeros are a column (N = 511).
    if (field == Field::kN && value == 0 && !(diodes && got)) return false;
    // Tests that a value is there, not that it is nonzero: A = 0 and k = 0 are valid answers.
    if (got) {
      out = *got;
      return true;
    }
    mt318::ShowMessageBox("VALOR  NO  VALIDO !", hint);
  }
}

bool ReadSide(bool tx, SideReading& side) {
  if (!ReadField(Field::kN, tx, side.n)) return false;
  // The results of A and k can be ignored, since false comes only from the N field.
  ReadField(Field::kA, tx, side.a);
  ReadField(Field::kK, tx, side.k);
  kit::GotoXY(35, tx ? 12 : 13);
  kit::Write(std::string(tx ? "TX" : "RX") + ":  N=" + kit::FormatInt(side.n) +
             "  A=" + kit::FormatInt(side.a) + "  k=" + kit::FormatInt(side.k));
  return true;
}

void ShowFrequency(int y, const char* label, double khz, bool in_band) {
  kit::WriteAt(45, y, label);
  kit::WriteHigh(kit::FormatFixed(mt318::ShownMhz(khz), 0, 3) + " Mhz");
  if (!in_band) {
    // The mark takes the line below its frequency, 13 for TX and 15 for RX, which is why the two
    // frequencies stand two lines apart.
    kit::GotoXY(47, y + 1);
    kit::TextColor(143);
    kit::WriteHigh("** FUERA DE BANDA **");
  }
}

void ResultScreen() {
  // An out-of-band board is shown and marked, not refused: N = 511, A = 63, k = 0 for TX gives
  // 204400 + 630 = 205030 kHz, above the 175000 limit.
  const mt318::BoardResult r = mt318::ComputeBoard(g_reading.tx, g_reading.rx);
  kit::ClrScr();
  mt318::DrawBanner(mt318::kCalculoBanner);
  kit::Tick(700, 100);
  mt318::DrawDiodeTable(r.tx.n_column, r.tx.a_column, r.rx.n_column, r.rx.a_column);
  mt318::DrawLegendBox();
  ShowFrequency(12, "Frec.de TX = ", r.tx_khz, r.tx_in_band);
  ShowFrequency(14, "Frec.de RX = ", r.rx_khz, r.rx_in_band);
  kit::WriteAt(48, 7, "Diodo k de TX=");
  kit::WriteInt(r.tx.k);
  kit::WriteAt(48, 9, "Diodo k de RX=");
  kit::WriteInt(r.rx.k);
}

}  // namespace

void InverseProgram() {
  g_reading = BoardReading{};
  kit::CheckMarker("mt318.ini");
  kit::InstallErrorScreen();
  for (;;) {
    kit::Tick(500, 50);
    // Both sides start from zero in each round, so no value of the last board carries over.
    g_reading.tx = g_reading.rx = SideReading{};
    EntryMenu();
    if (g_reading.mode == kit::kEscKey) return;
    if (!ReadSide(true, g_reading.tx)) return;
    if (!ReadSide(false, g_reading.rx)) return;
    ResultScreen();
    kit::Tick(500, 50);
    g_reading.again_key = mt318::AskKey(
        PadTo(Repeat(" ", 19) + "Desea calcular otra frecuencia (S/N) ?", 78), "sSnN");
    kit::PlainColours();
    if (g_reading.again_key == 'n' || g_reading.again_key == 'N') return;
  }
}

}  // namespace mt318
