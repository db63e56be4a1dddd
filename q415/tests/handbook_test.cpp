/*
 * Drives RunHandbook with scripted keys on a headless console and compares the screen cells,
 * colours and tones it leaves with the tables below. Keys are queued before Run starts; when they
 * run out the handbook is still waiting, Run throws ScriptExhausted, and the last screen drawn
 * stays in the console for the checks. The Esc test is the exception: there the handbook must
 * return by itself. Table positions are window coordinates starting at 1, turned into screen
 * positions by adding kX and kY. Each page or key script gets a new console, so tone counts never
 * carry over from an earlier case.
 */
#include "q415/handbook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dos/console.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"
#include "q415/tests/row.h"
#include "q415/text.h"

namespace q415 {
namespace {

using namespace kit::testing;

// Window line l, column c of a page is screen line l + 3, column c + 2.
constexpr int kX = 2, kY = 3;

// A whole window line: text is padded to 76 cells before it is compared, so anything drawn after
// its end fails too. high selects the expected attribute, 0x0F when true and 0x07 when false, and
// is checked at window column 1 alone.
struct Listed {
  int section, page, line;
  const char* text;
  bool high;
};

// The pages of the radio's data and of the tone board, line by line.
const Listed kListed[] = {
    {2, 1, 3, " \\ GENERAL", true},
    {2, 1, 5, " Tipo de modulación                            En Frecuencia", false},
    {2, 1, 7, " Rangos de frec. (1)                           400 a 470 Mhz", false},
    {2, 1, 8, "                 (2)                           450 a 520 Mhz", false},
    {2, 1, 10, " Incremento de frec.                           10.0 Khz o 12.5 Khz", false},
    {2, 1, 12, " Número de canales                             2 ,10 (opcional)", false},
    {2, 1, 14, " Separación máx.entre canales (TX & RX)             6 Mhz      ", false},
    {2, 2, 3, " \\ GENERAL", true},
    {2, 2, 5, " Suministro de tensión                   ", false},
    {2, 2, 6, "           Rango de operación               10.8 a 16 volts DC ", false},
    {2, 2, 7, "           Tensión standard de test         13.8 volts         ", false},
    {2, 2, 8, "           Polaridad                        Negativo a masa solamente", false},
    {2, 2, 9, "           Protección de polaridad          Diodo interno ", false},
    {2, 2, 11, " Suministro de corriente                 ", false},
    {2, 2, 12, "           Receptor silenciado              175 mA   ", false},
    {2, 2, 13, "           Receptor máx.Audio               700 mA   ", false},
    {2, 2, 14, "           Transmisor                       5.5 A    ", false},
    {2, 2, 16, " Impedancia de Antena                       50 ohms (nominal)", false},
    {2, 3, 3, " \\ RECEPTOR ", true},
    {2, 3, 5, " Tipo                                  Doble conversión SuperHeterodino", false},
    {2, 3, 7, " Sensibilidad a 12 dB Sinad             -117 dBm   (0.32 µV)", false},
    {2, 3, 9, " Amplificadores de F.I :", false},
    {2, 3, 10, "               Frecuencias               21.4 Mhz y 455 Khz ", false},
    {2, 3, 11, "               Ancho de banda : ", false},
    {2, 3, 12, "                   Narrow                7.5 Khz", false},
    {2, 3, 13, "                   Wide                  15 Khz", false},
    {2, 3, 15, " Relación señal + ruido - señal  :", false},
    {2, 3, 16, "               Banda Angosta             28 dB", false},
    {2, 3, 17, "               Banda Ancha               33 dB", false},
    {2, 4, 3, " \\ RECEPTOR ", true},
    {2, 4, 5, " Selectividad (canal adyacente)                          75 dB", false},
    {2, 4, 7, " Atenuación de espurias                                  70 dB", false},
    {2, 4, 9, " Atenuación de intermodulación                           75 dB", false},
    {2, 4, 11, " Emisión de espurias :", false},
    {2, 4, 12, "              Conducidas                               - 60 dBm ", false},
    {2, 4, 13, "              Irradiadas ( dipolo ½ long.de onda)      - 57 dBm ", false},
    {2, 4, 15, " Audio :", false},
    {2, 4, 16, "        Salida con parlante interno 8 ohms               2 watts", false},
    {2, 4, 17, "        Salida con parlante externo 4 ohms               4 watts", false},
    {2, 5, 3, " \\ RECEPTOR ", true},
    {2, 5, 5, "  Audio :  ", false},
    {2, 5, 6, "     Distorsión                                     2 %   ", false},
    {2, 5, 7, "     Impedancia mínima de carga                     2 ohms", false},
    {2, 5, 9, "     Respuesta en frecuencia         dentro de +1 ,-3dB de una 6dB/octava ", false},
    {2, 5, 10, "                                     características de-énfasis(ref.1 Khz)", false},
    {2, 5, 12, "       Ancho de banda                          300 Hz a 3 Khz ", false},
    {2, 5, 14, "  Squelch :    ", false},
    {2, 5, 15, "       Umbral                          -117 dBm (0.32 µV pd) / 3 dB sinad ", false},
    {2, 5, 16, "       Hard setting                    -110 dBm (0.71 µV pd) / 6 dB sinad ", false},
    {2, 5, 17, "       Relación                         70 dB ", false},
    {2, 6, 3, " \\ TRANSMISOR ", true},
    {2, 6, 5, "  Potencia de salida                             25 a 30 watts  ", false},
    {2, 6, 7, "  Emisión de espurias :", false},
    {2, 6, 8, "         Conducidas                              -26 dBm ", false},
    {2, 6, 9, "         Irradiadas (dipolo ½ long.de onda)      -26 dBm ", false},
    {2, 6, 11, "  Potencia del canal adyacente :   ", false},
    {2, 6, 12, "         Banda angosta                           -70 dBc ", false},
    {2, 6, 13, "         Banda ancha                             -80 dBc ", false},
    {2, 6, 15, "  Sistema de modulación :", false},
    {2, 6, 16, "         Tipo                                    Frecuencia Modulada ", false},
    {2, 6, 17, "         Límite de desviación                    ± 5 Khz (pico) máx. ", false},
    {2, 6, 18, "         Ancho de banda                          300 Hz a 3 Khz ", false},
    {2, 7, 3, " \\ TRANSMISOR ", true},
    {2, 7, 5, "   Respuestas (sist.de mod.):  ", false},
    {2, 7, 6, "        En el límite                          dentro de +0 dB ,-4 dB  ", false},
    {2, 7, 7, "                                              del máx. sist.de desviación", false},
    {2, 7, 9, "        Debajo del límite               dentro de +1 ,-3 dB de 6 dB/octava", false},
    {2, 7, 10, "                                        pre-énfasis (ref.1 Khz)           ", false},
    {2, 7, 12, "        Frecuencias arriba de 3 Khz              mejor que 25 dB/octava  ", false},
    {2, 7, 14, "   Audio :       ", false},
    {2, 7, 15, "        Nivel p/máx.desviación (1 Khz)           1 mV rms ", false},
    {2, 7, 16, "        Distorsión                               2%       ", false},
    {2, 7, 17, "        Zumbido & Ruido                          45 dB    ", false},
    {2, 8, 3, " \\ Frecuencia de referencia", true},
    {2, 8, 5, "   Estabilidad :  ", false},
    {2, 8, 7, "       ± 5 ppm (-10°C a +60°C)                  TE/9     ", false},
    {2, 8, 8, "       ± 5 ppm (-30°C a +60°C)                  TE/9 + calentador de xtal.", false},
    {2, 8, 9, "                                                (después de 1 minuto)     ", false},
    {2, 8, 10, "       ± 3 ppm (-10°C a +60°C)                  TCXO     ", false},
    {2, 8, 12, "   Frecuencia del oscilador :", false},
    {2, 8, 14, "   Separación mínima entre canales 12.5 Khz       12.800 Mhz  ", false},
    {3, 1, 4, " Introducción :", true},
    {3, 1, 6, " La unidad SQ-210 de subtonos es una opción `plug-in'(enchufable),", false},
    {3, 1, 7, " que no necesita cableado para instalarla.   ", false},
    {3, 1, 8, " Esta codifica y decodifica  frecuencias de tonos CTCSS dentro del ", false},
    {3, 1, 9, " rango de 67 Hz a 250.3 Hz ,con un ajuste separado para cada canal.", false},
    {3, 1, 10, " Se puede seleccionar monitoreo ( Hook switch ) e inhibición de TX ", false},
    {3, 1, 11, " cuando está el canal ocupado (Busy).", false},
    {3, 1, 13, " La unidad puede ser  instalada en el  equipo  usando los  pines y ", false},
    {3, 1, 14, " zócalos  A y B. Los  pilares de  metal la previenen  de  posibles ", false},
    {3, 1, 15, " vibraciones.       ", false},
    {3, 2, 3, " Especificaciones :", true},
    {3, 2, 5, " Completamente sintonizable            Todas las frec.de los grupos A & B", false},
    {3, 2, 7, " Estabilidad de codificación           ± 0.125 % típico", false},
    {3, 2, 9, " Rango de temperatura                  (-30°C a +60°C) ±0.5 % máx.", false},
    {3, 2, 11, " Tensión de alimentación               8.1 a 9.9 volts DC ", false},
    {3, 2, 13, " Apertura de Sinad                     4 dB típico ", false},
    {3, 2, 14, "                                       6 dB máximo ", false},
    {3, 2, 16, " Tiempo de apertura(Sinad >20 dB)      130 ms típico ", false},
    {3, 2, 17, "                                       250 ms máximo ", false},
    {3, 3, 4, " Distorsión de tono codificado ", true},
    {3, 3, 6, "           a 67  Hz                                3.4 % típico ", false},
    {3, 3, 7, "           a 250 Hz                                1.0 % típico ", false},
    {3, 3, 8, "           máx.todas las frec.                     10 %         ", false},
    {3, 3, 10, " Ancho de banda del decodificador                  8 Hz  típico ", false},
    {3, 3, 13, " La SQ-210 se puede usar con frecs.de tono intercaladas ,cambiando ", false},
    {3, 3, 14, " R423 a 1 Mohm (1% ±50 ppm MF) y R430 a 270 Kohm. ", false},
    {3, 3, 15, " Esto reduce el ancho de banda  del  decodificador a  3 Hz  típico ", false},
    {3, 3, 16, " e incrementa el tiempo de apertura a 190 ms típico .", false},
};

// Indexed by section, with the page number appended by the test: section 3, page 2 ends in
// "Pág.2". The first two entries are empty because there is no section 0 and section 1 is checked
// by its labels instead of a title line.
const char* kTitles[4] = {"", "",
                          "                 E S P E C I F I C A C I O N E S                Pág.",
                          "                      S Q - 2 1 0  / C T C S S                 Pág."};

// Last page of each section, indexed from 1, so slot 0 is a filler. It ends the page loop and also
// tells which page must sound the 800 Hz tone; a page added to section 2 or 3 has to be counted
// here as well as listed above.
constexpr int kPages[4] = {0, 5, 8, 3};
// Hot letter that opens each section from the pop-up menu, by the same index as kPages. The
// lower-case forms are tried in HotLettersAndTheBar.
constexpr char kHot[4] = {0, 'A', 'E', 'C'};

// n must not be negative: the cast would turn it into a huge size and the string constructor would
// throw.
std::string Blank(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// Text placed at window columns on an otherwise blank line.
std::string Placed(std::vector<std::pair<int, std::string>> parts) {
  // Parts must come in rising column order without overlap, since the gap passed to Blank is the
  // column minus the next free one.
  std::string out;
  // Next free window column. With parts at 9 and 17, each one cell wide, 8 blanks come first, at
  // becomes 10, and 7 more blanks lead up to column 17.
  int at = 1;
  for (auto& [column, text] : parts) {
    out += Blank(column - at) + text;
    // Advances by screen cells, not by size(), because a character such as "½" or "ó" takes
    // several bytes in UTF-8 but one column.
    at = column + Cells(text);
  }
  return PadTo(out, 76);
}

// Opens `section` and pages down to `page`; the handbook then waits for a key.
void OpenAt(HeadlessConsole& con, int section, int page) {
  // The letter opens the section on page 1 without Enter, so the loop below queues page - 1 Downs,
  // none at all for page 1.
  con.Key(static_cast<uint8_t>(kHot[section]));
  for (int p = 1; p < page; ++p) con.Down();
  // The exception is the expected end here, not a failure. A normal return would mean that the
  // handbook left the section without an Esc.
  EXPECT_THROW(con.Run("q-415", RunHandbook), ScriptExhausted);
}

constexpr const char* kKeyBar =
    "               Cursores ↑↓ Scan pantallas               <ESC> Menú        ";

// Compares these pages in full: a line missing from kListed is expected to be blank, so stray text
// fails as surely as wrong text.
TEST(Handbook, RadioDataAndToneBoardPages) {
  for (int section : {2, 3}) {
    for (int page = 1; page <= kPages[section]; ++page) {
      SCOPED_TRACE("section " + std::to_string(section) + " page " + std::to_string(page));
      HeadlessConsole con;
      OpenAt(con, section, page);
      std::vector<std::string> want(20, Blank(76));
      std::vector<bool> high(20, false);
      want[1] = PadTo(kTitles[section] + std::to_string(page), 76);
      high[1] = true;
      for (const Listed& l : kListed) {
        if (l.section != section || l.page != page) continue;
        want[static_cast<size_t>(l.line)] = PadTo(l.text, 76);
        high[static_cast<size_t>(l.line)] = l.high;
      }
      if (section == 2 && page == 8) {
        want[15] = Placed(
            {{9, "\""}, {17, "\""}, {24, "\""}, {31, "\""}, {36, "10.0 Khz"}, {51, "10.240 Mhz"}});
      }
      for (int line = 1; line <= 19; ++line) {
        EXPECT_EQ(con.Text(1 + kX, line + kY, 76), want[static_cast<size_t>(line)])
            << "line " << line << "\n"
            << con.Snapshot();
        // Blank lines are left out of the colour check, so the tables make no claim about the
        // attribute of empty lines.
        if (want[static_cast<size_t>(line)] != Blank(76)) {
          EXPECT_EQ(con.AttrAt(1 + kX, line + kY), high[static_cast<size_t>(line)] ? 0x0F : 0x07)
              << line;
        }
      }
      EXPECT_EQ(con.Text(1 + kX, 20 + kY, 76), PadTo(kKeyBar, 76));
      // Reaching the last page sounds the tone once and the pages before it stay silent: in
      // section 3, pages 1 and 2 expect 0 and page 3 expects 1.
      EXPECT_EQ(CountRuns(con.Tones(), TickTones(800, 50)), page == kPages[section] ? 1 : 0);
    }
  }
}

// A piece of text inside a drawing. In contrast to Listed, just the cells of the text are
// compared, so the rest of the line may hold anything.
struct Label {
  int page, line, column;
  const char* text;
};

// Where the board views, the connectors and the adjustment table put their
// labels (window positions).
const Label kLabels[] = {
    {1, 6, 43, "cv269"}, {1, 8, 23, "cv284"},   {1, 15, 46, "ooo TP3"}, {1, 16, 22, "rv253"},
    {2, 5, 41, "cv106"}, {2, 5, 48, "cv110"},   {2, 6, 20, "c100"},     {2, 6, 27, "cv104"},
    {2, 6, 36, "cv105"}, {2, 7, 46, "ooo TP3"}, {2, 8, 44, "rx G tx"},  {2, 10, 30, "L23"},
    {2, 10, 35, "L21"},  {2, 11, 42, "cv190"},  {2, 13, 48, "cv232"},   {2, 15, 46, "ooo  TP2"},
    {3, 6, 9, "rv79"},   {3, 10, 39, "L30"},    {4, 6, 15, "█"},        {4, 6, 20, "█"},
    {4, 6, 25, "█"},     {4, 6, 47, "█"},       {4, 6, 52, "█"},        {4, 6, 57, "█"},
    {5, 6, 13, "│"},     {5, 6, 26, "│"},       {5, 6, 37, "│"},        {5, 6, 52, "│"},
};

// Bright labels, kept apart because their attribute is checked on every cell and not on the first
// alone.
const Label kHighLabels[] = {
    {1, 4, 61, "Vista parcial"}, {1, 5, 64, "de la"},          {1, 6, 62, "Main Board"},
    {1, 9, 64, "[ 1 ]"},         {2, 4, 61, "Vista parcial"},  {2, 5, 64, "de la"},
    {2, 6, 62, "Main Board"},    {2, 9, 64, "[ 2 ]"},          {3, 4, 61, "Vista parcial"},
    {3, 5, 64, "de la"},         {3, 6, 62, "Main Board"},     {3, 9, 64, "[ 3 ]"},
    {5, 6, 5, "` TX `"},         {5, 6, 17, "` RX `"},         {5, 6, 29, "` FI `"},
    {5, 6, 41, "` VCO `"},       {5, 6, 53, "` MODULACION `"},
};

// Whole lines of the connector page and the adjustment table, reusing Listed. The section is 1
// throughout and the loop that reads the table matches on the page only.
const Listed kAdjustmentLines[] = {
    {1, 4, 9, "         8 volts  Loop   Ground             RX  Ground   TX ", false},
    {1, 4, 12, "                 T P 2                           T P 3      ", true},
    {1, 5, 3, "\\   PUNTOS DE AJUSTE : ", true},
    {1, 5, 7, "    ────────┼────────────┼──────────┼──────────────┼──────────────", false},
    {1, 5, 8, "    cv 269  │   cv 110   │   L 21   │  tx  cv 190  │    rv 79     ", false},
    {1, 5, 9, "    cv 284  │   cv 106   │   L 23   │  rx  cv 232  │              ", false},
    {1, 5, 10, "    rv 253  │   cv 105   │          │  frec. L 30  │              ", false},
    {1, 5, 11, "            │   cv 104   │          │              │              ", false},
    {1, 5, 12, "            │   cv 100   │          │              │              ", false},
    {1, 5, 15, " Para mayor información referirse al Manual de Servicio .", true},
};

// Samples the drawn pages instead of comparing them whole: a change between the labels goes
// unnoticed here. Every table is filtered by page, so a page can be covered by several of them.
TEST(Handbook, BoardViewsConnectorsAndAdjustmentPoints) {
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    HeadlessConsole con;
    OpenAt(con, 1, page);
    for (const Label& l : kLabels) {
      if (l.page != page) continue;
      EXPECT_EQ(con.Text(l.column + kX, l.line + kY, Cells(l.text)), l.text) << con.Snapshot();
      EXPECT_EQ(con.AttrAt(l.column + kX, l.line + kY), 0x07) << l.text;
    }
    for (const Label& l : kHighLabels) {
      if (l.page != page) continue;
      EXPECT_EQ(con.Text(l.column + kX, l.line + kY, Cells(l.text)), l.text) << con.Snapshot();
      for (int i = 0; i < Cells(l.text); ++i)
        EXPECT_EQ(con.AttrAt(l.column + kX + i, l.line + kY), 0x0F) << l.text;
    }
    for (const Listed& l : kAdjustmentLines) {
      if (l.page != page) continue;
      EXPECT_EQ(con.Text(1 + kX, l.line + kY, 76), PadTo(l.text, 76));
      EXPECT_EQ(con.AttrAt(1 + kX, l.line + kY), l.high ? 0x0F : 0x07);
    }
    // Window columns 58 and 59 are the gap between the drawing and the captions, the leftmost of
    // which starts at 61. Page 5 cannot be held to this, as its "` MODULACION `" heading runs from
    // column 53 to 66.
    if (page <= 3) {
      // The captions stand clear of the drawing.
      for (int line = 1; line <= 19; ++line)
        EXPECT_EQ(con.Text(58 + kX, line + kY, 2), "  ") << line;
    }
    EXPECT_EQ(con.Text(1 + kX, 20 + kY, 76), PadTo(kKeyBar, 76));
    EXPECT_EQ(CountRuns(con.Tones(), TickTones(800, 50)), page == 5 ? 1 : 0);
  }
}

TEST(Handbook, PopUpMenu) {
  HeadlessConsole con;
  // No key is queued, so the run stops at the menu's first wait and shows it as it opens.
  EXPECT_THROW(con.Run("q-415", RunHandbook), ScriptExhausted);
  // The box is 27 columns wide, from 27 to 53. Its shadow lies one row lower and reaches one
  // column further right, so the top row ends in a blank, the rows below in "░", and row 20 has
  // two blanks before its 26 shadow cells.
  EXPECT_EQ(con.Text(27, 15, 28), "╔" + Repeat("═", 25) + "╗ ");
  EXPECT_EQ(con.Text(27, 16, 28), "║ Ajuste General          ║░");
  EXPECT_EQ(con.Text(27, 17, 28), "║ Especificaciones        ║░");
  EXPECT_EQ(con.Text(27, 18, 28), "║ CTCSS Tone Board        ║░");
  EXPECT_EQ(con.Text(27, 19, 28), "╚" + Repeat("═", 25) + "╝░");
  EXPECT_EQ(con.Text(27, 20, 28), "  " + Repeat("░", 26));
  // The bar covers all 25 inner columns of the first item, its hot letter included; the letters of
  // the other two items stay bright at column 29.
  for (int x = 28; x < 53; ++x) EXPECT_EQ(con.AttrAt(x, 16), 0x70) << x;
  EXPECT_EQ(con.AttrAt(28, 17), 0x07);
  EXPECT_EQ(con.AttrAt(29, 17), 0x0F);  // hot letters
  EXPECT_EQ(con.AttrAt(29, 18), 0x0F);
  EXPECT_EQ(con.AttrAt(30, 17), 0x07);
  EXPECT_EQ(con.Cursor(), (std::pair{80, 24}));
  // Opening the menu is silent; the falling sweep belongs to opening a section.
  EXPECT_TRUE(con.Tones().empty());
}

// Which section a script opens: the first page tells them apart.
TEST(Handbook, HotLettersAndTheBar) {
  // "^\r" gives 3 and "vvv\r" gives 1 because the bar wraps at both ends. "P" and "H" have the
  // character codes 80 and 72, the same as the second codes of Down and Up, and are expected to
  // move the bar likewise. "x" is ignored, and "va" shows that a hot letter wins over the bar's
  // position.
  const struct {
    const char* keys;  // "v" Down, "^" Up, "\r" Enter, others as typed
    int section;
  } cases[] = {{"a", 1},   {"A", 1},   {"e", 2},    {"E", 2},   {"c", 3},
               {"C", 3},   {"\r", 1},  {"v\r", 2},  {"^\r", 3}, {"vvv\r", 1},
               {"P\r", 2}, {"H\r", 3}, {"xv\r", 2}, {"va", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    HeadlessConsole con;
    for (const char* k = c.keys; *k; ++k) {
      if (*k == 'v') {
        con.Down();
      } else if (*k == '^') {
        con.Up();
      } else {
        con.Key(static_cast<uint8_t>(*k));
      }
    }
    EXPECT_THROW(con.Run("q-415", RunHandbook), ScriptExhausted);
    const std::string first = con.Line(4) + con.Line(12);
    EXPECT_EQ(first.find("[ 1 ]") != std::string::npos, c.section == 1) << con.Snapshot();
    EXPECT_EQ(first.find("E S P E C") != std::string::npos, c.section == 2);
    EXPECT_EQ(first.find("S Q - 2 1 0") != std::string::npos, c.section == 3);
  }
}

TEST(Handbook, FrameAndFallingSweep) {
  HeadlessConsole con;
  OpenAt(con, 3, 1);
  // The frame takes columns 1 to 79 and leaves column 80 blank on every row, hence the blank after
  // each right-hand border.
  EXPECT_EQ(con.Line(1), "╔" + Repeat("═", 77) + "╗ ");
  EXPECT_EQ(con.Line(2),
            "║██████ ZOLAN Two Way Radios   *  MANUAL DE AYUDA  *  Q-415 Versión 1.2 ██████║ ");
  EXPECT_EQ(con.AttrAt(2, 2), 0x07);
  // Columns 9 and 71 are the first and last characters of the heading; the blocks and blanks
  // around it keep the normal attribute.
  EXPECT_EQ(con.AttrAt(9, 2), 0x0F);
  EXPECT_EQ(con.AttrAt(71, 2), 0x0F);
  EXPECT_EQ(con.AttrAt(72, 2), 0x07);
  EXPECT_EQ(con.Line(3), "╠" + Repeat("═", 77) + "╣ ");
  EXPECT_EQ(con.Line(24), "╚" + Repeat("═", 77) + "╝ ");
  for (int y = 4; y <= 23; ++y) {
    EXPECT_EQ(con.Text(1, y, 2), "║ ") << y;
    EXPECT_EQ(con.Text(78, y, 3), " ║ ") << y;
  }
  // The inverse key bar spans its own 74 cells, columns 3 to 76; column 77 is already normal.
  EXPECT_EQ(con.AttrAt(3, 23), 0x70);
  EXPECT_EQ(con.AttrAt(76, 23), 0x70);
  EXPECT_EQ(con.AttrAt(77, 23), 0x07);
  const auto& t = con.Tones();
  // Stops the test before the loop and the index 1001 below could read past the end of the log.
  ASSERT_GE(t.size(), 1002u);
  // 1001 sounds in a row, from 1500 Hz down to 500 Hz in steps of 1 with no pause logged between
  // them, and then the speaker is switched off.
  for (unsigned i = 0; i <= 1000; ++i) {
    ASSERT_EQ(t[i], (kit::testing::ToneEvent{kit::testing::ToneEvent::kSound, 1500 - i}));
  }
  EXPECT_EQ(t[1001].kind, kit::testing::ToneEvent::kNoSound);
}

// An arrow key arrives as two codes, a 0 and then its own, and the 0 alone already redraws the
// page. The tone counts follow from this: in section 3, two of six Downs reach page 3 for one tone
// and the other four add one each, making 5. With three Downs and an Up, the Up's 0 sounds the
// third tone before page 2 appears.
TEST(Handbook, PagesClampAtBothEnds) {
  const struct {
    int section;
    int downs, ups;
    const char* other;  // typed after the arrows
    const char* shown;  // on the title line, or a view's caption
    int tones;          // 800 Hz on the last page
  } cases[] = {
      {2, 0, 1, "", "Pág.1", 0},  // Up on page 1: the 0 redraws, 72 is clamped
      {2, 0, 5, "", "Pág.1", 0},
      {3, 2, 0, "", "Pág.3", 1},
      {3, 3, 0, "", "Pág.3", 2},  // Down on the last page: one more tone, from the 0
      {3, 6, 0, "", "Pág.3", 5},
      {3, 3, 1, "", "Pág.2", 3},    // back up from the clamp at once
      {3, 2, 0, "x ", "Pág.3", 3},  // other keys redraw the last page with its tone
      {2, 7, 0, "", "Pág.8", 1},
      {1, 4, 0, "", "PUNTOS DE AJUSTE", 1},
      {1, 9, 0, "", "PUNTOS DE AJUSTE", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.section) + ": " + std::to_string(c.downs) + " down, " +
                 std::to_string(c.ups) + " up");
    HeadlessConsole con;
    con.Key(static_cast<uint8_t>(kHot[c.section]));
    for (int i = 0; i < c.downs; ++i) con.Down();
    for (int i = 0; i < c.ups; ++i) con.Up();
    con.Type(c.other);
    EXPECT_THROW(con.Run("q-415", RunHandbook), ScriptExhausted);
    EXPECT_NE((con.Line(4) + con.Line(6)).find(c.shown), std::string::npos) << con.Snapshot();
    EXPECT_EQ(CountRuns(con.Tones(), TickTones(800, 50)), c.tones);
  }
}

// Esc leaves the pop-up menu without sweep or frame, clearing the screen; a
// section leaves from any page with its frame around a cleared window.
// Either way the window is the whole screen again.
TEST(Handbook, EscReturnsWithTheWholeScreenAsWindow) {
  // The lambdas capture nothing, so they convert to plain function pointers and each case can
  // queue its own keys. section tells whether a section was opened, and with it whether a frame
  // and a sweep are expected.
  const struct {
    const char* what;
    void (*keys)(HeadlessConsole&);
    bool section;
  } cases[] = {
      {"Esc in the menu", [](HeadlessConsole& c) { c.Esc(); }, false},
      {"Esc on page 1", [](HeadlessConsole& c) { c.Type("E").Esc(); }, true},
      {"Esc on page 4", [](HeadlessConsole& c) { c.Type("e").Down().Down().Down().Esc(); }, true},
      {"Esc on the last page", [](HeadlessConsole& c) { c.Type("c").Down().Down().Esc(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessConsole con;
    c.keys(con);
    // Run has to return 0 here: if Esc did not end the handbook, ScriptExhausted would escape and
    // fail the test.
    EXPECT_EQ(con.Run("q-415",
                      [] {
                        // Fills rows 1 to 24 beforehand, so that any cell the handbook fails to
                        // clear shows up as "▓".
                        kit::Write(Repeat("▓", 80 * 24));
                        RunHandbook();
                        // GotoXY counts from the window's corner, so the "z" lands on screen row
                        // 25 only if the full-screen window is back.
                        kit::GotoXY(1, 25);
                        kit::Write("z");
                      }),
              0);
    // Proves that the handbook read the whole script and left on the Esc, not on an earlier key.
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.CharAt(1, 25), 'z') << con.Snapshot();
    for (int y = 4; y <= 23; ++y) EXPECT_EQ(con.Text(3, y, 76), Blank(76)) << y << con.Snapshot();
    EXPECT_EQ(con.Text(1, 1, 80), c.section ? "╔" + Repeat("═", 77) + "╗ " : Blank(80));
    // 1500 Hz is the first note of the sweep and occurs once in it, so this counts sweeps. The
    // page 4 case still expects 1: turning pages does not repeat it.
    EXPECT_EQ(Count(con.Tones(), {ToneEvent::kSound, 1500}), c.section ? 1 : 0);
  }
}

}  // namespace
}  // namespace q415
