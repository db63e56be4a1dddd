// The command and the screen programs give one answer: for a table of
// channels per family, what zolan writes in its text table is what the
// family's calculator shows on its screen for the same entries, refusals
// included. The calculators run on the headless console; a message box is
// read while it is up (at the tone's delay), before the program wipes it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "lx27/calculator_screen.h"
#include "mt318/calculo.h"
#include "q415/clc.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using namespace kit::testing;
using testing::Result;
using testing::TableRows;
using testing::Zolan;
using Shown = std::map<std::string, std::string>;

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t start = s.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : s.substr(start);
}

std::string WithoutBlanks(std::string s) {
  std::erase(s, ' ');
  return s;
}

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// Runs a calculator until it waits for a key the script does not hold, and
// keeps the first screen on which a delay found a message box.
struct ScreenRun {
  HeadlessConsole con;
  std::string box;  // the screen while the box was up, or empty
  // A field read while the box was up: column, line, width, and its text.
  int probe_x = 1, probe_y = 1, probe_width = 0;
  std::string probe;

  void Until(std::string_view name, void (*program)(),
             const std::vector<std::string_view>& markers) {
    con.on_delay = [&] {
      if (!box.empty()) return;
      std::string screen = con.ScreenText();
      for (std::string_view m : markers)
        if (Has(screen, m)) {
          box = screen;
          probe = con.Text(probe_x, probe_y, probe_width);
        }
    };
    try {
      con.Run(name, program);
      ADD_FAILURE() << "the calculator ended before its result\n" << con.Snapshot();
    } catch (const ScriptExhausted&) {
    }
  }
};

// The side a duplex refusal names, as zolan writes it.
std::string Side(bool duplex, bool tx) {
  return duplex ? (tx ? "TX: " : "RX: ") : "";
}

// Compares one row of zolan's table with what the screen showed: every
// value the screen shows is in the row, equal.
void ExpectSame(const Shown& screen, const Shown& row) {
  for (const auto& [heading, value] : screen) {
    auto it = row.find(heading);
    ASSERT_NE(it, row.end()) << "zolan has no " << heading;
    EXPECT_EQ(it->second, value) << heading;
  }
  EXPECT_EQ(screen.count("rechazado"), row.count("rechazado"));
}

struct Case {
  const char* what;
  const char* rx;             // as typed on the screen: the simplex frequency, or RX
  const char* tx;             // nullptr: simplex
  const char* cli = nullptr;  // the channel as given to zolan, when not rx/tx
};

std::string ChannelText(const Case& c) {
  if (c.cli) return c.cli;
  return c.tx ? std::string(c.rx) + "/" + c.tx : std::string(c.rx);
}

// ---- MT-318: calculo

Shown Mt318Screen(const Case& c) {
  Workshop dir(marker::kMt318);
  ScreenRun run;
  if (c.tx) run.con.Down();
  run.con.Enter().Type(c.rx).Enter();
  if (c.tx) run.con.Type(c.tx).Enter();
  run.Until("calculo", mt318::CalculoProgram, {"FUERA  DE  RANGO", "No es múltiplo de 5 Khz"});
  Shown s;
  if (!run.box.empty()) {
    const bool tx = Has(run.box, "Frecuencia de TX");
    s["rechazado"] = Side(c.tx, tx) + (Has(run.box, "FUERA  DE  RANGO")
                                           ? "fuera de rango (rango posible 135-175 MHz)"
                                           : "no es múltiplo de 5 Khz");
    return s;
  }
  const HeadlessConsole& con = run.con;
  auto column = [&](int first_line, int bits, int x) {
    std::string out;
    for (int i = 0; i < bits; ++i) out += con.Text(x, first_line + i, 1);
    return out;
  };
  s["Nt8..0"] = column(7, 9, 15);
  s["At5..0"] = column(16, 6, 15);
  s["Nr8..0"] = column(7, 9, 35);
  s["Ar5..0"] = column(16, 6, 35);
  s["k TX"] = con.Text(62, 7, 1);
  s["k RX"] = con.Text(62, 9, 1);
  // The screen shows MHz with three decimals, zolan with four in every
  // family: the same number, a 0 longer.
  s["Frec.TX"] = con.Text(58, 12, 7) + "0";
  s["Frec.RX"] = con.Text(58, 14, 7) + "0";
  EXPECT_EQ(con.Text(65, 12, 4), " Mhz") << con.Snapshot();
  return s;
}

TEST(Equivalence, Mt318) {
  const Case cases[] = {
      {"in band, odd multiple of 5", "145005", nullptr},
      {"in band, even", "150000", nullptr},
      {"in band, remainder 395 kHz", "155395", nullptr},
      {"lowest edge", "135000", nullptr},
      {"highest edge", "175000", nullptr},
      {"below the band", "134995", nullptr},
      {"above the band", "175005", nullptr},
      {"far out", "50000", nullptr},
      {"off raster", "145002", nullptr},
      {"off raster by a fraction", "145002.5", nullptr},
      {"duplex", "146000", "150005"},
      {"duplex in MHz", "145600", "145000", "145.6M/145.000MHz"},
      {"duplex, RX out of band", "130000", "145000"},
      {"duplex, TX out of band", "145000", "176000"},
      {"duplex, TX off raster", "145000", "145003"},
      {"duplex, both out: RX is told", "100000", "200000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + ChannelText(c));
    Shown screen = Mt318Screen(c);
    Result r = Zolan({"mt318", ChannelText(c)});
    EXPECT_EQ(r.code, screen.count("rechazado") ? 1 : 0) << r.err;
    auto rows = TableRows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    ExpectSame(screen, rows[0]);
  }
}

// ---- LX-27: main

const char* StepKeys(double step) {
  return step == 5 ? "" : step == 6.25 ? "P" : step == 10 ? "PP" : "PPP";
}

struct Lx27Case {
  Case c;
  double step;
};

// The keys of the entries: mode, step list (P is Down by its code), the
// confirmation, the frequencies.
void Lx27Entries(HeadlessConsole& con, const Lx27Case& k) {
  con.Type(k.c.tx ? "D" : "S").Type(StepKeys(k.step)).Enter().Type("s");
  con.Type(k.c.rx).Enter();
  if (k.c.tx) con.Type(k.c.tx).Enter();
}

const std::vector<std::string_view> kLx27Messages = {"fuera de rango", "No es múltiplo de"};

// The refusal of the entries, or none when the crystal menu came up.
std::optional<std::string> Lx27EntryRefusal(const Lx27Case& k) {
  Workshop dir(marker::kLx27);
  ScreenRun run;
  Lx27Entries(run.con, k);
  // The TX field holds its entry only once TX is being read.
  run.probe_x = 35, run.probe_y = 15, run.probe_width = 7;
  run.Until("main", lx27::MainProgram, kLx27Messages);
  if (run.box.empty()) {
    EXPECT_TRUE(Has(run.con.ScreenText(), "CRISTALES de:")) << run.con.Snapshot();
    return std::nullopt;
  }
  const bool tx = k.c.tx && !Trimmed(run.probe).empty();
  const char* steps[] = {"5.00", "6.25", "10.0", "12.5"};
  const char* step = steps[std::string_view(StepKeys(k.step)).size()];
  return Side(k.c.tx, tx) + (Has(run.box, "fuera de rango")
                                 ? std::string("fuera de rango (135 - 175 Mhz)")
                                 : "no es múltiplo de " + std::string(step) + " khz");
}

// The result screen for one crystal band, or the cannot-program box.
Shown Lx27Band(const Lx27Case& k, int band) {
  Workshop dir(marker::kLx27);
  ScreenRun run;
  Lx27Entries(run.con, k);
  for (int b = 1; b < band; ++b) run.con.Down();
  run.con.Enter();
  run.Until("main", lx27::MainProgram, {});
  const HeadlessConsole& con = run.con;
  Shown s;
  if (Has(con.ScreenText(), "NO SE PUEDE PROGRAMAR EL HANDIE CON ESTOS CRISTALES")) {
    s["rechazado"] = "no se puede programar";
    return s;
  }
  s["Banda"] = std::to_string(band);
  s["Frec.TX"] = con.Text(22, 8, 8);
  s["Frec.RX"] = con.Text(22, 9, 8);
  s["Ntx"] = Trimmed(con.Text(21, 11, 3));
  s["Nrx"] = Trimmed(con.Text(21, 12, 3));
  s["P15 TX"] = con.Text(27, 18, 1);
  s["P15 RX"] = con.Text(34, 18, 1);
  s["P16 TX"] = con.Text(27, 19, 1);
  s["P16 RX"] = con.Text(34, 19, 1);
  s["Xtal TX"] = con.Text(51, 14, 11);
  s["Xtal RX"] = con.Text(51, 16, 11);
  s["Pasos"] = con.Text(55, 19, 4);
  EXPECT_EQ(con.Text(30, 8, 4), " Mhz") << con.Snapshot();
  return s;
}

std::string StepArg(double step) {
  return step == 5 ? "5" : step == 6.25 ? "6.25" : step == 10 ? "10" : "12.5";
}

TEST(Equivalence, Lx27EveryBand) {
  const Lx27Case cases[] = {
      {{"band 1 top of the divider", "150000", nullptr}, 5},
      {{"one past band 1's divider", "150005", nullptr}, 5},
      {{"band 1's offset", "135005", nullptr}, 5},
      {{"lowest edge, below band 1's offset", "135000", nullptr}, 6.25},
      {{"half goes down", "150000", nullptr}, 10},
      {{"rounds up", "150000", nullptr}, 12.5},
      {{"a fraction on the raster", "150006.25", nullptr}, 6.25},
      {{"highest edge", "175000", nullptr}, 5},
      {{"in MHz", "161000", nullptr, "161.0M"}, 12.5},
      {{"below the band", "134999", nullptr}, 5},
      {{"above the band", "175001", nullptr}, 5},
      {{"off the 12.5 raster", "150006.25", nullptr}, 12.5},
      {{"off the 5 raster", "150001", nullptr}, 5},
      {{"duplex, two numbers", "145005", "135500"}, 5},
      {{"duplex, RX past band 1", "150005", "150000"}, 5},
      {{"duplex, RX out of band", "176000", "150000"}, 10},
      {{"duplex, TX out of band", "150000", "176000"}, 10},
      {{"duplex, TX off raster", "150000", "150002"}, 5},
  };
  for (const Lx27Case& k : cases) {
    const std::string channel = ChannelText(k.c);
    SCOPED_TRACE(std::string(k.c.what) + ": " + channel + " at " + StepArg(k.step));
    Result all = Zolan({"lx27", "--step", StepArg(k.step), channel});
    auto rows = TableRows(all.out);
    std::optional<std::string> refused = Lx27EntryRefusal(k);
    if (refused) {
      EXPECT_EQ(all.code, 1);
      ASSERT_EQ(rows.size(), 1u) << all.out;
      ExpectSame({{"rechazado", *refused}}, rows[0]);
      for (int band = 1; band <= 7; ++band) {
        Result one =
            Zolan({"lx27", "--step", StepArg(k.step), "--band", std::to_string(band), channel});
        auto one_rows = TableRows(one.out);
        ASSERT_EQ(one_rows.size(), 1u) << one.out;
        ExpectSame({{"rechazado", *refused}}, one_rows[0]);
      }
      continue;
    }
    // Every band the screen programs is a row of zolan without --band, in
    // band order; with --band, zolan answers as the screen does.
    std::vector<Shown> programmed;
    for (int band = 1; band <= 7; ++band) {
      SCOPED_TRACE("band " + std::to_string(band));
      Shown screen = Lx27Band(k, band);
      Result one =
          Zolan({"lx27", "--step", StepArg(k.step), "--band", std::to_string(band), channel});
      auto one_rows = TableRows(one.out);
      ASSERT_EQ(one_rows.size(), 1u) << one.out;
      if (screen.count("rechazado")) {
        EXPECT_EQ(one.code, 1);
        ASSERT_EQ(one_rows[0].count("rechazado"), 1u) << one.out;
        EXPECT_TRUE(one_rows[0]["rechazado"].starts_with(
            "no se puede programar el handie con los cristales de la banda " +
            std::to_string(band)))
            << one.out;
      } else {
        EXPECT_EQ(one.code, 0) << one.err;
        ExpectSame(screen, one_rows[0]);
        programmed.push_back(screen);
      }
    }
    if (programmed.empty()) {
      EXPECT_EQ(all.code, 1);
      ASSERT_EQ(rows.size(), 1u) << all.out;
      ExpectSame({{"rechazado", "ninguna banda de cristales puede programar el canal"}}, rows[0]);
      continue;
    }
    EXPECT_EQ(all.code, 0) << all.err;
    ASSERT_EQ(rows.size(), programmed.size()) << all.out;
    for (size_t i = 0; i < rows.size(); ++i) ExpectSame(programmed[i], rows[i]);
  }
}

// ---- 415clc

struct Q415Case {
  Case c;
  double step;
};

Shown Q415Screen(const Q415Case& k) {
  Workshop dir(marker::kQ415);
  ScreenRun run;
  if (k.step == 10) run.con.Down();
  run.con.Enter();
  if (k.c.tx) run.con.Down();
  run.con.Enter().Type(k.c.rx).Enter();
  if (k.c.tx) run.con.Type(k.c.tx).Enter();
  run.Until("415clc", q415::Clc415Program, {"FUERA de RANGO", "No es múltiplo de"});
  Shown s;
  if (!run.box.empty()) {
    const bool tx = Has(run.box, "FREQ.DE TX");
    s["rechazado"] =
        Side(k.c.tx, tx) + (Has(run.box, "FUERA de RANGO") ? "fuera de rango (400 a 520 Mhz)"
                            : Has(run.box, "5 o 10.0 khz") ? "no es múltiplo de 5 o 10.0 khz"
                                                           : "no es múltiplo de 12.5 khz");
    return s;
  }
  const HeadlessConsole& con = run.con;
  // Window line 7 (TX) and 9 (RX) are screen lines 11 and 13.
  s["TX N9..0"] = WithoutBlanks(con.Text(13, 11, 19));
  s["TX A5..0"] = WithoutBlanks(con.Text(36, 11, 11));
  s["RX N9..0"] = WithoutBlanks(con.Text(13, 13, 19));
  s["RX A5..0"] = WithoutBlanks(con.Text(36, 13, 11));
  s["FTx"] = con.Text(57, 11, 8);
  s["FRx"] = con.Text(57, 13, 8);
  EXPECT_EQ(con.Text(52, 13, 5), "FRx  ") << con.Snapshot();
  return s;
}

TEST(Equivalence, Q415) {
  const Q415Case cases[] = {
      {{"in band at 12.5", "450000", nullptr}, 12.5},
      {{"in band at 10", "450000", nullptr}, 10},
      {{"odd multiple of 5 at 10", "450005", nullptr}, 10},
      {{"a fraction on the 12.5 raster", "450012.5", nullptr}, 12.5},
      {{"lowest edge", "400000", nullptr}, 12.5},
      {{"highest edge", "520000", nullptr}, 10},
      {{"below the band", "399995", nullptr}, 12.5},
      {{"above the band", "520005", nullptr}, 10},
      {{"off the 12.5 raster", "450010", nullptr}, 12.5},
      {{"off the 10 raster", "450002.5", nullptr}, 10},
      {{"duplex", "450000", "460000"}, 12.5},
      {{"duplex in MHz", "440000", "445000", "440M/445000k"}, 12.5},
      {{"duplex, RX out of band", "390000", "450000"}, 10},
      {{"duplex, TX out of band", "450000", "530000"}, 12.5},
      {{"duplex, TX off raster", "450000", "450001"}, 10},
  };
  for (const Q415Case& k : cases) {
    SCOPED_TRACE(std::string(k.c.what) + ": " + ChannelText(k.c));
    Shown screen = Q415Screen(k);
    Result r = Zolan({"q415", "--step", k.step == 10 ? "10" : "12.5", ChannelText(k.c)});
    EXPECT_EQ(r.code, screen.count("rechazado") ? 1 : 0) << r.err;
    auto rows = TableRows(r.out);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    ExpectSame(screen, rows[0]);
  }
}

}  // namespace
}  // namespace zolan
