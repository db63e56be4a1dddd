// Every key screen of the Q-415 family, whole, against its golden in
// goldens/ (kit/testing/golden.h; ZOLAN_UPDATE_GOLDENS=1 records them anew):
// the menu, every page of its handbook, the calculator, the presentation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/golden.h"
#include "kit/testing/workshop_fixture.h"
#include "q415/clc.h"
#include "q415/menu.h"
#include "q415/pages.h"
#include "q415/qscr.h"

namespace q415 {
namespace {

using namespace kit::testing;

constexpr const char* kMarker = marker::kQ415;

// Built when the tests are listed, not at start-up: the handbook's pages are
// another file's statics.
std::vector<GoldenScene> Scenes() {
  std::vector<GoldenScene> scenes = {
      {"menu", "q-415: the family menu, its first item on the bar", "q-415", MenuProgram, nullptr,
       ""},
      {"menu_goodbye", "q-415: the screen it leaves behind", "q-415", MenuProgram, nullptr, "f"},
      {"handbook_menu", "q-415: the handbook's menu over the family menu", "q-415", MenuProgram,
       nullptr, "i"},
      {"clc_step_menu", "415clc: the step menu", "415clc", Clc415Program, kMarker, ""},
      {"clc_mode_menu", "415clc: the mode menu beside the step box", "415clc", Clc415Program,
       kMarker, "Ent"},
      {"clc_simplex_prompt", "415clc: the operating frequency prompt", "415clc", Clc415Program,
       kMarker, "Ent Ent"},
      {"clc_duplex_tx_prompt", "415clc: duplex at 10.0 kHz, the TX prompt", "415clc", Clc415Program,
       kMarker, "Dn Ent Dn Ent 450000 Ent"},
      {"clc_simplex_result", "415clc: the N/A matrix of 450 MHz, the last question", "415clc",
       Clc415Program, kMarker, "Ent Ent 450000 Ent"},
      {"clc_duplex_result", "415clc: the N/A matrix of RX 450 / TX 455 MHz at 10.0 kHz", "415clc",
       Clc415Program, kMarker, "Dn Ent Dn Ent 450000 Ent 455000 Ent"},
      {"clc_out_of_band", "415clc: the box of a frequency out of the band", "415clc", Clc415Program,
       kMarker, "Ent Ent 399995 Ent", 2000},
      {"clc_off_step_125", "415clc: the box of a frequency off the 12.5 kHz step", "415clc",
       Clc415Program, kMarker, "Ent Ent 450010 Ent", 2000},
      {"clc_off_step_10", "415clc: the box of a frequency off the 5 or 10 kHz step", "415clc",
       Clc415Program, kMarker, "Dn Ent Ent 450002.5 Ent", 2000},
      {"clc_letters_error", "415clc: letters typed for a number end in the error screen", "415clc",
       Clc415Program, kMarker, "Ent Ent abc Ent"},
      {"clc_refused", "415clc: started without its menu", "415clc", Clc415Program, nullptr, ""},
      {"qscr", "qscr: the presentation", "qscr", QscrProgram, kMarker, ""},
  };
  // Every page of the three sections of the handbook, reached from the menu
  // by the hot letters of "Info del Equipo" and of the section.
  const char* const hot[] = {"a", "e", "c"};
  for (int section = 1; section <= 3; ++section) {
    std::string keys = std::string("i ") + hot[section - 1];
    const int pages = static_cast<int>(Section(section).pages.size());
    for (int page = 1; page <= pages; ++page) {
      const std::string n = std::to_string(section) + "_" + std::to_string(page);
      scenes.push_back({"handbook_" + n,
                        "q-415: the handbook, section " + std::to_string(section) + ", page " +
                            std::to_string(page),
                        "q-415", MenuProgram, nullptr, keys});
      keys += " Dn";
    }
  }
  return scenes;
}

ZOLAN_GOLDEN_TESTS(Q415, Scenes(), GOLDENS_DIR)

}  // namespace
}  // namespace q415
