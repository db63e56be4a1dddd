// The help pages: a menu of three topics and a browser that pages through
// each topic with PgUp and PgDn. The figures are the handbook's own and in
// places differ from the calculator's tables on purpose; they are not to be
// derived from them.
#include <string>

#include "kit/core/keys.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"
#include "lx27/draw.h"
#include "lx27/menu.h"

namespace lx27 {

namespace {

// One run of text on a page, in window coordinates; col 0 continues where
// the previous piece ended.
struct Piece {
  // Counts from 1 and must not exceed the topic's page count in kTopics, or PageBrowser will not
  // reach the piece.
  int page;
  // Has no effect when col is 0, because DrawPage then writes at the cursor instead of placing the
  // text.
  int line;
  int col;
  bool bright;
  const char* text;
};

const Piece kProgramacion[] = {
    {1, 4, 1, false, " La forma de programar el handy LX-27 consiste"},
    {1, 5, 1, false, " en calcular un número N , el que deberá colo_"},
    {1, 6, 1, false, " carse en la matriz de diodos como se verá más"},
    {1, 7, 1, false, " adelante. Cálculo de N :"},
    {1, 9, 1, true, "       N = (Fop - (Xtal TX * 4)) / Pasos"},
    {1, 11, 1, false, " Todos los valores en Mhz !"},
    {2, 4, 1, false, " Si N es mayor a 1000 o a 2000  se debe restar"},
    {2, 5, 1, false, " a N 1000 o 2000 respect. y el resultado es el"},
    {2, 6, 1, false, " que se programará en la matriz."},
    {2, 7, 1, false, " La matriz está formada por 12 columnas(1 para"},
    {2, 8, 1, false, " c/canal de RX y 1 para c/canal de TX)  por 12"},
    {2, 9, 1, false, " filas;cada una de estas filas tienen un valor"},
    {2, 10, 1, false, " con el cual se formará el número N."},
    {3, 4, 1, false, " El valor de las filas es el siguiente:"},
    {3, 5, 1, true, "    800 , 400 , 200 , 100 , 80 , 40"},
    {3, 6, 1, true, "     20 ,  10 ,   8 ,   4 ,  2 ,  1"},
    {3, 8, 1, false, " Supongamos que obtuvimos un N = 453 ,entonces"},
    {3, 9, 1, false, " tendremos que colocar un diodo en la fila 400"},
    {3, 10, 1, false, " en la 40, la 10, la 2 y la 1,lo que nos da un"},
    {3, 11, 1, false, " total de 453 ."},
    {4, 4, 1, false, " Para el caso en que N sea mayor a 1000 o 2000"},
    {4, 5, 1, false, " el divisor programable TC9122 posee dos patas"},
    {4, 6, 1, false, " en las que se puede lograr este valor , estas"},
    {4, 7, 1, false, " son la pata 15 y 16 respectivamente."},
    {4, 8, 1, false, " Deben tener un estado lógico alto ( +5 volt )"},
    {4, 9, 1, false, " para dividir por dichos números."},
    {4, 10, 1, false, " Recuerde que en la matriz se  puede programar"},
    {4, 11, 1, false, " hasta 999."},
    {5, 4, 1, true, "                ■ IMPORTANTE ■"},
    {5, 5, 1, false, " El valor máximo de  N  que soporta el divisor"},
    {5, 6, 1, false, " programable es `2999' ( pata 16 en uno lógico"},
    {5, 7, 1, false, " y 999 programado en la matriz )."},
    {5, 8, 1, false, " Las patas 15 y 16 NO! pueden estar las dos en"},
    {5, 9, 1, false, " estado  lógico alto  simultáneamente , ya que"},
    {5, 10, 1, false, " daría un N=3000."},
};

// Page 1 introduces the topic, pages 2 to 8 hold bands 1 to 7 (the page is the band plus one) and
// page 9 closes it.
const Piece kRango[] = {
    {1, 4, 1, false, " El rango de los handies además de depender de"},
    {1, 5, 1, false, " el valor de los cristales de banda,también lo"},
    {1, 6, 1, false, " hace del xtal de referencia del preescaler,el"},
    {1, 7, 1, false, " que a su vez  establece la separación  mínima"},
    {1, 8, 1, false, " entre canales.(ver dicho punto en el Menú)"},
    {1, 10, 1, false, " Veamos los rangos según la banda y los pasos:"},
    {2, 4, 1, true, " BANDA 1:   TX = 33.7513 , RX = 29.5623"},
    {2, 6, 1, false, " Límite Inferior ------------  135.000 Mhz"},
    {2, 7, 1, false, " Límite Superior"},
    {2, 8, 1, false, " con pasos de: 5.00 khz -----  150.000 Mhz"},
    {2, 9, 1, false, "               6.25 Khz -----  153.745 Mhz"},
    {2, 10, 1, false, "               10.0 khz -----  165.000 Mhz"},
    {2, 11, 1, false, "               12.5 khz -----  172.940 Mhz"},
    {3, 4, 1, true, " BANDA 2:   TX = 35.0013 , RX = 30.7763"},
    {3, 6, 1, false, " Límite Inferior ------------  140.000 Mhz"},
    {3, 7, 1, false, " Límite Superior"},
    {3, 8, 1, false, " con pasos de: 5.00 khz -----  155.000 Mhz"},
    {3, 9, 1, false, "               6.25 Khz -----  158.745 Mhz"},
    {3, 10, 1, false, "               10.0 khz -----  170.000 Mhz"},
    {3, 11, 1, false, "               12.5 khz -----  177.940 Mhz"},
    {4, 4, 1, true, " BANDA 3:   TX = 37.0000 , RX = 32.7750"},
    {4, 6, 1, false, " Límite Inferior ------------  148.000 Mhz"},
    {4, 7, 1, false, " Límite Superior"},
    {4, 8, 1, false, " con pasos de: 5.00 khz -----  163.000 Mhz"},
    {4, 9, 1, false, "               6.25 Khz -----  166.745 Mhz"},
    {4, 10, 1, false, "               10.0 khz -----  178.000 Mhz"},
    {4, 11, 1, false, "               12.5 khz -----  185.940 Mhz"},
    {5, 4, 1, true, " BANDA 4:   TX = 37.5013 , RX = 33.2763"},
    {5, 6, 1, false, " Límite Inferior ------------  150.000 Mhz"},
    {5, 7, 1, false, " Límite Superior"},
    {5, 8, 1, false, " con pasos de: 5.00 khz -----  165.000 Mhz"},
    {5, 9, 1, false, "               6.25 Khz -----  168.745 Mhz"},
    {5, 10, 1, false, "               10.0 khz -----  180.000 Mhz"},
    {5, 11, 1, false, "               12.5 khz -----  187.940 Mhz"},
    {6, 4, 1, true, " BANDA 5:   TX = 38.1351 , RX = 33.9100"},
    {6, 6, 1, false, " Límite Inferior ------------  152.540 Mhz"},
    {6, 7, 1, false, " Límite Superior"},
    {6, 8, 1, false, " con pasos de: 5.00 khz -----  167.540 Mhz"},
    {6, 9, 1, false, "               6.25 Khz -----  171.285 Mhz"},
    {6, 10, 1, false, "               10.0 khz -----  182.540 Mhz"},
    {6, 11, 1, false, "               12.5 khz -----  190.480 Mhz"},
    {7, 4, 1, true, " BANDA 6:   TX = 39.0000 , RX = 34.7750"},
    {7, 6, 1, false, " Límite Inferior ------------  156.000 Mhz"},
    {7, 7, 1, false, " Límite Superior"},
    {7, 8, 1, false, " con pasos de: 5.00 khz -----  171.000 Mhz"},
    {7, 9, 1, false, "               6.25 Khz -----  174.745 Mhz"},
    {7, 10, 1, false, "               10.0 khz -----  186.000 Mhz"},
    {7, 11, 1, false, "               12.5 khz -----  193.940 Mhz"},
    {8, 4, 1, true, " BANDA 7:   TX = 40.0000 , RX = 35.7750"},
    {8, 6, 1, false, " Límite Inferior ------------  160.000 Mhz"},
    {8, 7, 1, false, " Límite Superior"},
    {8, 8, 1, false, " con pasos de: 5.00 khz -----  175.000 Mhz"},
    {8, 9, 1, false, "               6.25 Khz -----  178.745 Mhz"},
    {8, 10, 1, false, "               10.0 khz -----  190.000 Mhz"},
    {8, 11, 1, false, "               12.5 khz -----  197.940 Mhz"},
    {9, 4, 1, false, " Está de más aclarar que el handy NO FUNCIONA!"},
    {9, 5, 1, false, " en frecuencias superiores a 175.000 Mhz ."},
    {9, 6, 1, false, " Los valores mostrados superiores a este valor"},
    {9, 7, 1, false, " son supuestos."},
};

const Piece kSeparacion[] = {
    {1, 5, 1, false, " La separación mínima entre  canales está dada"},
    {1, 6, 1, false, " por el cristal  de  referencia del preescaler"},
    {1, 7, 1, false, " ( TC 5082 AP )."},
    {1, 8, 1, false, " Los cristales pueden ser de : "},
    {1, 8, 0, true, "2.560 Mhz"},
    {1, 9, 32, true, "5.120 Mhz"},
    {1, 10, 32, true, "6.400 Mhz"},
    {2, 4, 1, false, " Con los cristales antes  nombrados  se logran"},
    {2, 5, 1, false, " pasos de "},
    {2, 5, 0, true, "2.5 Khz ,5.0 Khz "},
    {2, 5, 0, false, "y"},
    {2, 5, 0, true, " 6.25 Khz"},
    {2, 5, 0, false, " respec."},
    {2, 6, 1, false, " Para obtener el doble de los pasos antes nom_"},
    {2, 7, 1, false, " brados hay que conectar la pata 8  del Detec_"},
    {2, 8, 1, false, " tor de fase  ( TC 5081 AP ) a la  pata 7  del"},
    {2, 9, 1, false, " preescaler en lugar de a la pata 6."},
    {2, 10, 1, false, " Para cualquiera de los casos se debe abrir la"},
    {2, 11, 1, false, " pata no usada !."},
};

struct TopicPages {
  const char* menu_text;  // as the menu first draws it
  const char* cell;       // the 39-column cell that redraws it
  // Must equal the highest page number among the pieces: a larger count would show pages with a
  // title and no text, a smaller one would hide the last pages.
  int pages;
  const char* title;  // the page digit is the last character but one
  const Piece* pieces;
  int piece_count;
};

// Taking the array by reference lets the compiler deduce its length. TopicPages keeps just a
// pointer, which has lost that length, so the count has to be stored beside it.
template <size_t N>
constexpr int CountOf(const Piece (&)[N]) {
  return static_cast<int>(N);
}

// The order ties three things together: the HelpTopic values from 1, the menu items from top to
// bottom and the entries here. Moving one entry means moving the enumerator with it.
const TopicPages kTopics[3] = {
    {"■ PROGRAMACION ", "  ■ PROGRAMACION                       ", 5,
     " \\ Programación :                          (1)", kProgramacion, CountOf(kProgramacion)},
    {"■ RANGO de los XTALS ", "  ■ RANGO de los XTALS                 ", 9,
     " \\ Rango de los cristales :                (1)", kRango, CountOf(kRango)},
    {"■ SEPARACION MINIMA entre CANALES ", "  ■ SEPARACION MINIMA entre CANALES    ", 2,
     " \\ Separación entre Canales :              (1)", kSeparacion, CountOf(kSeparacion)},
};
// Written at column 12, its leading blank puts the dashes in column 13, where the twelve blanks of
// kLeaveCell put them too, so the text does not shift when the cell is redrawn.
constexpr char kLeaveText[] = " -- SALIR --";
constexpr char kLeaveCell[] = "            -- SALIR --                ";

// HelpTopic counts from 1 and the table from 0. There is no range check, so a caller must not pass
// the leave item, number 4.
const TopicPages& Topic(HelpTopic t) {
  return kTopics[static_cast<int>(t) - 1];
}

// Each form is 46 cells long: 37 + 6 + 3 at the ends and 16 + 6 + 2 + 6 + 16 between them. That is
// one less than the window's width, so the last cell of its bottom line stays unwritten.
std::string NavigationBar(int page, int pages) {
  if (page == 1) return kit::Repeat("█", 37) + " PgDn " + kit::Repeat("█", 3);
  if (page == pages) return kit::Repeat("█", 37) + " PgUp " + kit::Repeat("█", 3);
  return kit::Repeat("█", 16) + " PgUp " + kit::Repeat("█", 2) + " PgDn " + kit::Repeat("█", 16);
}

// A double frame with " H E L P " in the middle of its top edge.
void HelpFrame(int x1, int y1, int x2, int y2) {
  // The 9 is the length of the title and must change with it. For the menu box, 18 to 58, this
  // gives (40 - 1 - 9) / 2 = 15, so the title starts in column 34.
  const int left = (x2 - x1 - 1 - 9) / 2;
  kit::DrawFrame(x1, y1, x2, y2, kit::kDoubleFrame);
  kit::WriteAt(x1 + 1 + left, y1, " H E L P ");
}

void DrawMenuCells(int selected) {
  for (int item = 1; item <= 4; ++item) {
    if (item == selected) {
      kit::BarColours();
    } else {
      Normal();
    }
    kit::WriteAt(1, 3 + 2 * item, item == 4 ? kLeaveCell : kTopics[item - 1].cell);
  }
  Normal();
}

// Draws in screen coordinates, so the full-screen window must be active. The strips shaded beside
// the box cover what the wider page frame, columns 14 to 62, leaves behind when the menu returns
// after a topic. The shadow comes after the side strips, which would otherwise paint over it.
void DrawHelpMenuBox() {
  Bright();
  HelpFrame(18, 6, 58, 20);
  Normal();
  kit::FillArea(14, 6, 17, 20, kit::kDarkShade);
  kit::ShadeRow(59, 6, kit::kDarkShade, 4);
  kit::FillArea(60, 7, 63, 20, kit::kDarkShade);
  kit::CastShadow(18, 6, 58, 20, {kit::kLightShade});
  kit::ShadeRow(16, 21, kit::kDarkShade, 4);
  kit::ShadeRow(60, 21, kit::kDarkShade, 4);
}

}  // namespace

int PageCount(HelpTopic topic) {
  return Topic(topic).pages;
}

// Each pass of the outer loop draws the menu afresh, because a topic's frame has covered it, and
// the selection starts at item 1 again. Esc in the menu or Enter on the leave item ends the help;
// Esc inside a topic just comes back here.
void HelpMenu() {
  for (;;) {
    kit::FallingSweep();
    DrawHelpMenuBox();
    kit::Window(19, 7, 57, 19);
    Normal();
    kit::ClrScr();
    kit::WriteAt(1, 3, " Sobre :");
    for (int item = 1; item <= 3; ++item)
      kit::WriteAt(3, 3 + 2 * item, kTopics[item - 1].menu_text);
    kit::WriteAt(12, 11, kLeaveText);
    int selected = 1;
    kit::BarColours();
    kit::WriteAt(1, 5, kTopics[0].cell);
    Normal();
    kit::GotoXY(9, 3);
    uint8_t key = 0;
    for (;;) {
      key = kit::ReadKey();
      if (key == kit::scan::kUp) {
        // The selection wraps over four items, the three topics and the leave item: up from 1
        // gives 4, down from 4 gives 1.
        selected = selected == 1 ? 4 : selected - 1;
      } else if (key == kit::scan::kDown) {
        selected = selected == 4 ? 1 : selected + 1;
      } else if (key == kit::kEscKey) {
        break;
      }
      DrawMenuCells(selected);
      kit::GotoXY(9, 3);
      // Enter is tested after the redraw and Esc before it; other keys simply redraw the same
      // selection.
      if (key == kit::kEnterKey) break;
    }
    // The leave item must be caught before the cast below, since 4 has no entry in kTopics.
    if (key == kit::kEscKey || selected == 4) break;
    // PageFrame uses screen coordinates, so the menu window has to be given up first.
    kit::Window(1, 1, 80, 25);
    PageFrame();
    PageBrowser(static_cast<HelpTopic>(selected));
    kit::Window(1, 1, 80, 25);
  }
  // Leaving by break skips the reset at the end of the loop, so the window is still the menu's;
  // the shading below needs screen coordinates.
  kit::Window(1, 1, 80, 25);
  Normal();
  kit::FillArea(18, 4, 59, 19, kit::kDarkShade);
}

void PageFrame() {
  kit::FallingSweep();
  Bright();
  HelpFrame(14, 6, 62, 20);
  Normal();
  kit::CastShadow(14, 6, 62, 20, {kit::kLightShade});
  kit::Window(15, 7, 61, 19);
}

// Walks the topic's whole piece table and writes the pieces of one page in table order. The page
// must lie between 1 and the topic's count, which PageBrowser checks before calling.
void DrawPage(HelpTopic topic, int page) {
  const TopicPages& t = Topic(topic);
  Normal();
  kit::ClrScr();
  Bright();
  std::string title = t.title;
  // The digit is found from the end of the string, so accented letters earlier in the title do not
  // matter, however many bytes they take. Page 3 turns "(1)" into "(3)". One character is
  // replaced, so a topic can have at most nine pages, as many as kRango has.
  title[title.size() - 2] = static_cast<char>('0' + page);
  kit::WriteAt(1, 2, title);
  Normal();
  for (int i = 0; i < t.piece_count; ++i) {
    const Piece& p = t.pieces[i];
    if (p.page != page) continue;
    if (p.bright) {
      Bright();
    } else {
      Normal();
    }
    if (p.col == 0) {
      kit::Write(p.text);
    } else {
      kit::WriteAt(p.col, p.line, p.text);
    }
  }
  Normal();
  kit::WriteAt(1, 13, NavigationBar(page, t.pages));
}

// Expects the window from PageFrame and leaves it open for HelpMenu to reset. Keys other than
// PgUp, PgDn and Esc draw the current page again.
void PageBrowser(HelpTopic topic) {
  const int pages = PageCount(topic);
  int page = 1;
  for (;;) {
    // A page number run past either end is drawn no more: the page on the
    // screen stays until the number is brought back.
    if (page >= 1 && page <= pages) DrawPage(topic, page);
    // The clamp follows the drawing test on purpose of order: on page 5 of 5, PgDn gives 6,
    // nothing is drawn and the number returns to 5, so the next PgUp shows page 4 at once.
    if (page > pages) page = pages;
    if (page < 1) page = 1;
    uint8_t key = kit::ReadKey();
    if (key == kit::scan::kPgUp) {
      --page;
    } else if (key == kit::scan::kPgDn) {
      ++page;
    } else if (key == kit::kEscKey) {
      return;
    }
  }
}

}  // namespace lx27
