// Every key screen of the MT-318 family, whole, against its golden in
// goldens/ (kit/testing/golden.h; ZOLAN_UPDATE_GOLDENS=1 records them anew).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/golden.h"
#include "kit/testing/workshop_fixture.h"
#include "mt318/calculo.h"
#include "mt318/diodos.h"
#include "mt318/info.h"
#include "mt318/inverse.h"
#include "mt318/menu.h"
#include "mt318/mtpres.h"

namespace mt318 {
namespace {

using namespace kit::testing;

// Scenes that need the family marker in place pass this. The menu scenes pass nullptr because
// MenuProgram writes the marker itself, and calculo_refused passes it to get the refusal.
constexpr const char* kMarker = marker::kMt318;

// The board picture calculo starts when asked for it.
void WithTheBoard(HeadlessConsole& con) {
  // Gives the console a real program behind the name calculo starts, so that the board is drawn on
  // the screen being captured.
  con.Register("diodos.exe", DiodosProgram);
}

// Each row names the scene, describes it, and gives the program name, its entry point, the marker
// and the keys that lead to the screen. The box scenes add 1500, the length of the silent pause in
// LowToneAndPause, when the box still stands before being blanked. The diode scene of inverse
// enters the columns calculo shows for 145005 simplex, so the two programs can be compared. The
// numbers scene gives the same TX side as 362, 21 and 1, which are the inverted values of
// 010010101 and 101010 with k = 1.
const std::vector<GoldenScene> kScenes = {
    {"menu", "mt-318: the family menu, its first item on the bar", "mt-318", MenuProgram, nullptr,
     ""},
    {"menu_last_item", "mt-318: the bar on \"Salir del Programa\"", "mt-318", MenuProgram, nullptr,
     "Up"},
    {"menu_goodbye", "mt-318: the screen it leaves behind", "mt-318", MenuProgram, nullptr,
     "Up Ent"},
    {"calculo_mode_menu", "calculo: the operating mode menu", "calculo", CalculoProgram, kMarker,
     ""},
    {"calculo_simplex_prompt", "calculo: the simplex frequency prompt", "calculo", CalculoProgram,
     kMarker, "Ent"},
    {"calculo_duplex_tx_prompt", "calculo: duplex, the TX prompt after the RX frequency", "calculo",
     CalculoProgram, kMarker, "Dn Ent 146000 Ent"},
    {"calculo_simplex_result", "calculo: the diodes of 145.005 MHz simplex, the board question",
     "calculo", CalculoProgram, kMarker, "Ent 145005 Ent"},
    {"calculo_duplex_result",
     "calculo: the diodes of RX 146.000 / TX 150.005 MHz, the last question", "calculo",
     CalculoProgram, kMarker, "Dn Ent 146000 Ent 150005 Ent n"},
    {"calculo_board", "calculo: the board of 145.005 MHz drawn by diodos, waiting for Esc",
     "calculo", CalculoProgram, kMarker, "Ent 145005 Ent s", 0, WithTheBoard},
    {"calculo_out_of_range", "calculo: the box of a frequency out of the band", "calculo",
     CalculoProgram, kMarker, "Ent 134995 Ent", 1500},
    {"calculo_off_raster", "calculo: the box of a frequency off the 5 kHz raster", "calculo",
     CalculoProgram, kMarker, "Ent 145002 Ent", 1500},
    {"calculo_letters_error", "calculo: letters typed for a number end in the error screen",
     "calculo", CalculoProgram, kMarker, "Ent ciento Ent"},
    {"calculo_refused", "calculo: started without its menu", "calculo", CalculoProgram, nullptr,
     ""},
    {"inverse_entry_menu", "inverse: the entry mode menu", "inverse", InverseProgram, kMarker, ""},
    {"inverse_diodes_prompt", "inverse: diodes, the At prompt after the Nt column", "inverse",
     InverseProgram, kMarker, "Ent 010010101 Ent"},
    {"inverse_diodes_result", "inverse: the frequencies of a board given as diodes", "inverse",
     InverseProgram, kMarker, "Ent 010010101 Ent 101010 Ent 1 Ent 011001010 Ent 111110 Ent 1 Ent"},
    {"inverse_numbers_result", "inverse: numbers, RX out of the band (blinking)", "inverse",
     InverseProgram, kMarker, "Dn Ent 362 Ent 21 Ent 1 Ent 100 Ent 63 Ent 0 Ent"},
    {"inverse_not_valid", "inverse: the box of a value not valid", "inverse", InverseProgram,
     kMarker, "Dn Ent 512 Ent", 1500},
    {"diodos", "diodos: the programming board", "diodos", DiodosProgram, kMarker, ""},
    {"mtpres", "mtpres: the presentation", "mtpres", MtpresProgram, kMarker, ""},
    {"info", "info: the credits", "info", InfoProgram, kMarker, ""},
};

// The macro takes the whole table, so a new scene needs only its row in kScenes and a recorded
// golden, with no test body of its own.
ZOLAN_GOLDEN_TESTS(Mt318, kScenes, GOLDENS_DIR)

}  // namespace
}  // namespace mt318
