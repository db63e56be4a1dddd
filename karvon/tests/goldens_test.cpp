// Every key screen of the KARVON family, whole, against its golden in
// goldens/ (kit/testing/golden.h; ZOLAN_UPDATE_GOLDENS=1 records them anew).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "karvon/generator.h"
#include "karvon/menu.h"
#include "kit/testing/golden.h"
#include "kit/testing/workshop_fixture.h"

namespace karvon {
namespace {

using namespace kit::testing;

// The generator scenes below name this marker, so each starts as if its menu had left the file in
// place. The menu's own scenes pass nullptr because the menu writes the marker itself, and
// "5913_refused" passes nullptr to reach the screen of a generator started by hand.
constexpr const char* kMarker = marker::kKarvon;
// The four models are instances of one template, so a scene picks its model by the program it
// names and by nothing in its keys.
constexpr auto k5913 = ModelProgram<Model::k5913>;
constexpr auto k5986a = ModelProgram<Model::k5986a>;
constexpr auto k5986b = ModelProgram<Model::k5986b>;
constexpr auto k5907 = ModelProgram<Model::k5907>;

// A folder where the data file is to go, so writing it fails.
void FolderInTheWay(HeadlessConsole&) {
  // A file cannot be opened for writing where a directory of that name stands. The name must stay
  // the same as the one typed in "5913_file_error", or that scene would write its file and show no
  // error.
  std::filesystem::create_directory("carpeta");
}

// The keys of one simplex channel of 450 MHz at 12.5 kHz on the 5913, up to
// its data table.
#define KARVON_5913_TABLE "1 Ent Dn Ent s s 450000 Ent"

// Keys are words parted by spaces, so a string joined to KARVON_5913_TABLE must begin with a
// space, or "Ent" and "Ent" would fuse into one word. On the 5913 the spacing bar starts on 10 kHz
// and "Dn" moves it to 12.5 kHz; frequencies are typed in kHz. 450000 / 12.5 = 36000 is on the
// step, while 450010 / 12.5 = 36000.8 is not, hence the off-step box. Fields go by position, so
// "5913_file_error" spells out the 0 in order to reach the set-up function after it.
const std::vector<GoldenScene> kScenes = {
    {"menu", "karvon: the series menu, its first item on the bar", "karvon", KarvonMenuProgram,
     nullptr, ""},
    {"menu_goodbye", "karvon: the screen it leaves behind", "karvon", KarvonMenuProgram, nullptr,
     "Up Ent"},
    // Each model: the channel count, the spacing menu, a data table.
    {"5913_count", "karvon5913: how many channels", "karvon5913", k5913, kMarker, ""},
    {"5913_spacing", "karvon5913: the channel spacing menu", "karvon5913", k5913, kMarker, "1 Ent"},
    {"5913_table", "karvon5913: the data table of 450 MHz", "karvon5913", k5913, kMarker,
     KARVON_5913_TABLE},
    {"5986a_spacing", "karvon5986a: the channel spacing menu", "karvon5986a", k5986a, kMarker,
     "1 Ent"},
    {"5986a_table", "karvon5986a: the data table of 150 MHz", "karvon5986a", k5986a, kMarker,
     "1 Ent Ent s s 150000 Ent"},
    {"5986b_spacing", "karvon5986b: the channel spacing menu", "karvon5986b", k5986b, kMarker,
     "1 Ent"},
    {"5986b_table", "karvon5986b: the data table of 40 MHz", "karvon5986b", k5986b, kMarker,
     "1 Ent Ent s s 40000 Ent"},
    {"5907_spacing", "karvon5907: the channel spacing menu", "karvon5907", k5907, kMarker, "1 Ent"},
    {"5907_table", "karvon5907: the data table of 250.00625 MHz", "karvon5907", k5907, kMarker,
     "1 Ent Ent s s 250006.25 Ent"},
    // The 5913's questions, boxes and file dialog.
    {"5913_plan_confirmation", "karvon5913: twelve channels at 10 kHz, right?", "karvon5913", k5913,
     kMarker, "12 Ent Ent"},
    {"5913_mode_question", "karvon5913: simplex or duplex", "karvon5913", k5913, kMarker,
     "1 Ent Ent s"},
    {"5913_duplex_tx_prompt", "karvon5913: duplex, the TX prompt", "karvon5913", k5913, kMarker,
     "1 Ent Dn Ent s d 450000 Ent"},
    {"5913_out_of_range", "karvon5913: the box of a frequency out of the band", "karvon5913", k5913,
     kMarker, "1 Ent Dn Ent s s 399999 Ent", 2000},
    {"5913_off_step", "karvon5913: the box of a frequency off the step", "karvon5913", k5913,
     kMarker, "1 Ent Dn Ent s s 450010 Ent", 2000},
    {"5913_duplex_table", "karvon5913: the data table of RX 450 / TX 460 MHz", "karvon5913", k5913,
     kMarker, "1 Ent Dn Ent s d 450000 Ent 460000 Ent"},
    {"5913_two_channels_first", "karvon5913: two channels, the table of the first", "karvon5913",
     k5913, kMarker, "2 Ent Dn Ent s s 450000 Ent s 450500 Ent"},
    {"5913_two_channels_second", "karvon5913: two channels, the table of the second", "karvon5913",
     k5913, kMarker, "2 Ent Dn Ent s s 450000 Ent s 450500 Ent Ent"},
    {"5913_file_offer", "karvon5913: the offer of a data file", "karvon5913", k5913, kMarker,
     KARVON_5913_TABLE " Ent"},
    {"5913_file_warning", "karvon5913: the file name and the warning before writing it",
     "karvon5913", k5913, kMarker, KARVON_5913_TABLE " Ent s eprom1 Ent s"},
    {"5913_file_written", "karvon5913: the data file written", "karvon5913", k5913, kMarker,
     KARVON_5913_TABLE " Ent s eprom1 Ent s s"},
    {"5913_file_kept", "karvon5913: no new file written", "karvon5913", k5913, kMarker,
     KARVON_5913_TABLE " Ent s eprom1 Ent s x"},
    {"5913_file_error", "karvon5913: the error screen of a data file that cannot be written",
     "karvon5913", k5913, kMarker, KARVON_5913_TABLE " Ent s carpeta Ent s s Spc", 0,
     FolderInTheWay},
    {"5913_letters_error", "karvon5913: letters typed for a number end in the error screen",
     "karvon5913", k5913, kMarker, "1 Ent Ent s s cuatro Ent"},
    {"5913_refused", "karvon5913: started without its menu", "karvon5913", k5913, nullptr, ""},
};

// This stays below kScenes: objects at namespace scope in one source file are initialised in the
// order they are defined, so whatever the macro sets up at start-up finds the list already filled.
ZOLAN_GOLDEN_TESTS(Karvon, kScenes, GOLDENS_DIR)

}  // namespace
}  // namespace karvon
