// Every key screen of the LX-27 family, whole, against its golden in
// goldens/ (kit/testing/golden.h; ZOLAN_UPDATE_GOLDENS=1 records them anew):
// the menu with its credits, choices and every help page, and the calculator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/golden.h"
#include "kit/testing/workshop_fixture.h"
#include "lx27/calculator_screen.h"
#include "lx27/choices.h"
#include "lx27/kivra.h"
#include "lx27/menu.h"

namespace lx27 {
namespace {

using namespace kit::testing;

// Needed by the scenes that start main or menu alone. The lx-27 scenes pass nullptr because
// Lx27Program writes the marker itself, and main_refused passes nullptr to get the refusal.
constexpr const char* kMarker = marker::kLx27;

// The programs lx-27 starts, so its screens are the family's together.
void RegisterFamily(HeadlessConsole& con) {
  // The names must match the strings Lx27Program gives to kit::Exec. The opening scene registers
  // nothing, so no child starts and nothing is drawn over the opening screen.
  con.Register("kivra.exe", KivraProgram);
  con.Register("menu.exe", Lx27MenuProgram);
  con.Register("main.exe", MainProgram);
}

// Built when the tests are listed: the page counts are another file's.
std::vector<GoldenScene> Scenes() {
  // Each key script goes just far enough to bring up the screen wanted. In the family scenes it
  // begins with Spc, which ends the credits; the credits scene itself sends no key and so stays on
  // them.
  std::vector<GoldenScene> scenes = {
      {"opening", "lx-27: the opening screen, alone", "lx-27", Lx27Program, nullptr, ""},
      {"credits", "lx-27: the credits of kivra over the opening screen", "lx-27", Lx27Program,
       nullptr, "", 0, RegisterFamily},
      {"menu", "lx-27: the family menu, the choices box of menu.exe", "lx-27", Lx27Program, nullptr,
       "Spc", 0, RegisterFamily},
      {"help_menu", "lx-27: the help's topics", "lx-27", Lx27Program, nullptr, "Spc F2", 0,
       RegisterFamily},
      {"goodbye", "lx-27: the screen it leaves behind", "lx-27", Lx27Program, nullptr, "Spc F10", 0,
       RegisterFamily},
      {"choices_box", "menu: the choices box alone", "menu", Lx27MenuProgram, kMarker, ""},
      {"main_mode", "main: simplex or duplex", "main", MainProgram, kMarker, ""},
      {"main_step_list", "main: the step list", "main", MainProgram, kMarker, "S"},
      {"main_confirmation", "main: simplex at 5 kHz, right?", "main", MainProgram, kMarker,
       "S Ent"},
      {"main_frequency_prompt", "main: the frequency prompt", "main", MainProgram, kMarker,
       "S Ent s"},
      {"main_crystal_menu", "main: the crystal band menu after 150 MHz", "main", MainProgram,
       kMarker, "S Ent s 150000 Ent"},
      {"main_simplex_result", "main: the divider and crystals of 150.0125 MHz at 12.5 kHz", "main",
       MainProgram, kMarker, "S Up Ent s 150012.5 Ent Dn Dn Ent"},
      {"main_duplex_result", "main: duplex RX 145.005 / TX 135.5 MHz", "main", MainProgram, kMarker,
       "d Ent s 145005 Ent 135500 Ent Ent"},
      {"main_cannot_program", "main: the box of crystals that cannot make the channel", "main",
       MainProgram, kMarker, "S Ent s 150005 Ent Ent"},
      {"main_out_of_range", "main: the message of a frequency out of the band", "main", MainProgram,
       kMarker, "D Up Ent s 150000 Ent 175001 Ent", 2000},
      {"main_off_step", "main: the message of a frequency off the step", "main", MainProgram,
       kMarker, "D Up Ent s 150000 Ent 150006.25 Ent", 2000},
      {"main_letters_error", "main: letters typed for a frequency end in the error screen", "main",
       MainProgram, kMarker, "S Ent s abc Ent"},
      {"main_refused", "main: started without its menu", "main", MainProgram, nullptr, ""},
  };
  // Every page of the three help topics, reached from the menu.
  const char* const topic_keys[] = {"Ent", "Dn Ent", "Dn Dn Ent"};
  // Topic numbers follow HelpTopic, 1 to 3, and index topic_keys from 0; a new topic needs an
  // entry in both.
  for (int topic = 1; topic <= 3; ++topic) {
    std::string keys = std::string("Spc F2 ") + topic_keys[topic - 1];
    // Asking PageCount means that a page added to a topic gets its own scene without a change
    // here.
    const int pages = PageCount(static_cast<HelpTopic>(topic));
    for (int page = 1; page <= pages; ++page) {
      const std::string n = std::to_string(topic) + "_" + std::to_string(page);
      scenes.push_back(
          {"help_" + n,
           "lx-27: help topic " + std::to_string(topic) + ", page " + std::to_string(page), "lx-27",
           Lx27Program, nullptr, keys, 0, RegisterFamily});
      // Added after the scene is stored, so page 1 has no PgDn and each later page has one more
      // than the last. Topic 2, page 3 is reached with "Spc F2 Dn Ent PgDn PgDn" and named
      // help_2_3.
      keys += " PgDn";
    }
  }
  return scenes;
}

ZOLAN_GOLDEN_TESTS(Lx27, Scenes(), GOLDENS_DIR)

}  // namespace
}  // namespace lx27
