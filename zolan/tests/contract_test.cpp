// What zolan's outputs say and how they name it, as scripts and sheets at
// the bench rely on it: every output carries the settings its numbers
// depend on, and the same idea has the same key in every family.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using testing::Result;
using testing::TableRows;
using testing::TableSettings;
using testing::Zolan;
using Fields = std::map<std::string, std::string>;

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// A CSV line's fields (the rows here hold no quoted field).
std::vector<std::string> Split(std::string_view line) {
  std::vector<std::string> fields;
  for (;;) {
    const size_t comma = line.find(',');
    fields.emplace_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

// Every row of a CSV output as heading -> field.
std::vector<Fields> CsvRows(std::string_view text) {
  const std::vector<std::string> lines = Lines(text);
  std::vector<Fields> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> head = Split(lines[0]);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = Split(lines[i]);
    EXPECT_EQ(cells.size(), head.size()) << lines[i];
    Fields row;
    for (size_t c = 0; c < cells.size() && c < head.size(); ++c) row[head[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

// A flat JSON object's members in order, as key and value as written
// (strings without their quotes; the strings here hold no escapes).
std::vector<std::pair<std::string, std::string>> Members(std::string_view object) {
  std::vector<std::pair<std::string, std::string>> members;
  EXPECT_TRUE(object.starts_with("{") && object.ends_with("}")) << object;
  size_t i = 1;
  while (i < object.size() && object[i] == '"') {
    const size_t key_end = object.find('"', i + 1);
    std::string key(object.substr(i + 1, key_end - i - 1));
    size_t value = key_end + 2;  // past '":'
    size_t end;
    std::string text;
    if (object[value] == '"') {
      end = object.find('"', value + 1) + 1;
      text = object.substr(value + 1, end - value - 2);
    } else {
      end = object.find_first_of(",}", value);
      text = object.substr(value, end - value);
    }
    members.emplace_back(std::move(key), std::move(text));
    i = end + 1;
  }
  return members;
}

// Every object of a JSON Lines output as key -> value.
std::vector<Fields> JsonRows(std::string_view text) {
  std::vector<Fields> rows;
  for (const std::string& line : Lines(text)) {
    Fields row;
    for (auto& [key, value] : Members(line)) row[key] = value;
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> With(std::vector<std::string> args, std::vector<std::string> more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

std::string Shown(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

// The settings of every command over channels and every inverse, in each
// of its formats: a line above the text table and on the job sheet, a
// column of every CSV row (refused rows too) and a field of every JSON
// object. Q-415 at 450 MHz is the case that needs it: 12.5 kHz and 10 kHz
// give wholly different matrices.
TEST(Contract, EveryOutputCarriesTheSettingsItsNumbersDependOn) {
  struct Case {
    std::vector<std::string> args;
    // label, value: as the text and the sheet show them, in their order
    std::vector<std::pair<std::string, std::string>> people;
    Fields data;  // key -> value in CSV and JSON
  } cases[] = {
      {{"q415", "--step", "12.5", "450000", "450010"},
       {{"Modelo", "Q-415"}, {"Paso", "12.5 kHz"}},
       {{"model", "Q-415"}, {"step_khz", "12.5"}}},
      {{"q415", "--step", "10", "450000"},
       {{"Modelo", "Q-415"}, {"Paso", "10 kHz"}},
       {{"model", "Q-415"}, {"step_khz", "10"}}},
      {{"lx27", "--step", "6.25", "--band", "3", "150000", "134000"},
       {{"Modelo", "LX-27"}, {"Paso", "6.25 kHz"}, {"Banda", "3"}},
       {{"model", "LX-27"}, {"step_khz", "6.25"}}},
      {{"mt318", "145005", "145002"}, {{"Modelo", "MT-318"}}, {{"model", "MT-318"}}},
      {{"mt318", "inverse", "362", "21", "1"}, {{"Modelo", "MT-318"}}, {{"model", "MT-318"}}},
      {{"lx27", "inverse", "--band", "2", "--step", "5", "100"},
       {{"Modelo", "LX-27"}, {"Paso", "5 kHz"}, {"Banda", "2"}},
       {{"model", "LX-27"}, {"step_khz", "5"}, {"band", "2"}}},
      {{"q415", "inverse", "--step", "10", "703", "8"},
       {{"Modelo", "Q-415"}, {"Paso", "10 kHz"}},
       {{"model", "Q-415"}, {"step_khz", "10"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.args));
    const Result text = Zolan(c.args);
    ASSERT_NE(text.code, 2) << text.err;
    EXPECT_EQ(TableSettings(text.out), Fields(c.people.begin(), c.people.end())) << text.out;

    const Result csv = Zolan(With(c.args, {"--format", "csv"}));
    const Result json = Zolan(With(c.args, {"--format", "json"}));
    for (const auto& [format, rows] :
         {std::pair{"csv", CsvRows(csv.out)}, std::pair{"json", JsonRows(json.out)}}) {
      SCOPED_TRACE(format);
      ASSERT_FALSE(rows.empty());
      for (const Fields& row : rows)
        for (const auto& [key, value] : c.data) {
          ASSERT_EQ(row.count(key), 1u) << key;
          EXPECT_EQ(row.at(key), value) << key;
        }
    }

    std::string line;
    for (const auto& [label, value] : c.people) {
      if (!line.empty()) line += " · ";
      line += label + ": " + value;
    }
    const Result sheet = Zolan(With(c.args, {"--format", "html"}));
    EXPECT_NE(sheet.out.find("<p class=\"settings\">" + line + "</p>"), std::string::npos)
        << sheet.out.substr(0, 3000);
  }
  // Without --band the data carries the band in every row, the text says
  // each channel's bands are to choose from.
  const Result every = Zolan({"lx27", "--step", "12.5", "150000", "--format", "csv"});
  for (const Fields& row : CsvRows(every.out)) EXPECT_FALSE(row.at("band").empty());
  EXPECT_EQ(TableSettings(Zolan({"lx27", "--step", "12.5", "150000"}).out).at("Banda"),
            "a elegir entre las que programan el canal");
}

// Every key of every command's CSV and JSON, in its order, is the list the
// manual page gives for that command: the contract later versions keep.
TEST(Contract, TheManualListsEveryKeyOfEveryCommand) {
  kit::testing::TempDir dir;
  ASSERT_EQ(
      Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "-o", "eprom.bin"})
          .code,
      0);
  std::ifstream page(ZOLAN_MANUAL);
  std::stringstream text;
  text << page.rdbuf();
  // The lists: ".B zolan COMMAND" over ".EX", the keys, ".EE".
  std::map<std::string, std::vector<std::string>> listed;
  std::istringstream lines(text.str());
  std::string line, command;
  bool in_list = false;
  while (std::getline(lines, line)) {
    if (line.starts_with(".B zolan ")) {
      command = line.substr(9);
      std::erase(command, '\\');
    } else if (line == ".EX" && !command.empty()) {
      in_list = true;
    } else if (line == ".EE") {
      in_list = false;
      command.clear();
    } else if (in_list) {
      std::istringstream words(line);
      for (std::string key; words >> key;) listed[command].push_back(key);
    } else {
      command.clear();
    }
  }
  struct Case {
    std::string listed_as;
    std::vector<std::string> args;
  } cases[] = {
      {"mt318", {"mt318", "145005"}},
      {"mt318 inverse", {"mt318", "inverse", "362", "21", "1"}},
      {"lx27", {"lx27", "--step", "5", "150000"}},
      {"lx27 inverse", {"lx27", "inverse", "--band", "1", "--step", "10", "1200"}},
      {"q415", {"q415", "--step", "10", "450000"}},
      {"q415 inverse", {"q415", "inverse", "--step", "10", "703", "8"}},
      {"karvon decode", {"karvon", "decode", "eprom.bin"}},
      {"fit", {"fit", "145000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed_as);
    ASSERT_EQ(listed.count(c.listed_as), 1u);
    const Result csv = Zolan(With(c.args, {"--format", "csv"}));
    ASSERT_EQ(csv.code, 0) << csv.err;
    EXPECT_EQ(Split(Lines(csv.out)[0]), listed[c.listed_as]);

    const Result json = Zolan(With(c.args, {"--format", "json"}));
    ASSERT_EQ(json.code, 0) << json.err;
    std::vector<std::string> keys;
    const std::string object = Lines(json.out)[0];
    for (const auto& member : Members(object)) keys.push_back(member.first);
    // An object of a channel computed has no reason; fit's rows keep every
    // key, null where the radio takes the whole plan.
    std::vector<std::string> expected = listed[c.listed_as];
    if (c.listed_as == "karvon decode") expected = listed["karvon decode --format json"];
    if (c.listed_as != "fit") {
      std::erase_if(expected,
                    [](const std::string& k) { return k == "reason_code" || k == "reason"; });
    }
    EXPECT_EQ(keys, expected) << object;
  }
}

// One idea, one key: the whole N of each radio is tx_n (the LX-27's
// remainder is tx_remainder), the in-band flag is tx_in_band in every
// inverse, and the board's columns that a family prints are what its
// inverse reads back, the Q-415's matrix points as the MT-318's diodes.
TEST(Contract, OneIdeaOneKeyAndTheInversesReadWhatTheFamiliesPrint) {
  const Fields lx27 =
      JsonRows(Zolan({"lx27", "--step", "5", "--band", "1", "150000", "--format", "json"}).out)[0];
  EXPECT_EQ(lx27.at("tx_n"), "2999");
  EXPECT_EQ(lx27.at("tx_remainder"), "999");
  EXPECT_EQ(lx27.count("n_tx"), 0u);
  for (const auto& args : {std::vector<std::string>{"mt318", "inverse", "362", "21", "1"},
                           {"lx27", "inverse", "--band", "1", "--step", "5", "100"},
                           {"q415", "inverse", "--step", "10", "703", "8"}}) {
    const Fields row = JsonRows(Zolan(With(args, {"--format", "json"})).out)[0];
    EXPECT_EQ(row.at("tx_in_band"), "1") << args[0];
    EXPECT_EQ(row.at("rx_in_band"), "1") << args[0];
  }

  struct Case {
    std::vector<std::string> channel;  // the command and its channel
    std::vector<std::string> inverse;  // the inverse, its board's words to follow
    std::vector<std::string> board;    // the keys whose values it reads
  } cases[] = {
      {{"q415", "--step", "12.5", "450000"},
       {"q415", "inverse", "--step", "12.5"},
       {"tx_n_board", "tx_a_board"}},
      {{"q415", "--step", "10", "440000/445005"},
       {"q415", "inverse", "--step", "10"},
       {"tx_n_board", "tx_a_board"}},
      {{"mt318", "146000/150005"},
       {"mt318", "inverse"},
       {"tx_n_board", "tx_a_board", "tx_k", "rx_n_board", "rx_a_board", "rx_k"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.channel));
    const Fields row = JsonRows(Zolan(With(c.channel, {"--format", "json"})).out)[0];
    std::vector<std::string> args = c.inverse;
    for (const std::string& key : c.board) args.push_back(row.at(key));
    const Result inverse = Zolan(With(args, {"--format", "json"}));
    ASSERT_EQ(inverse.code, 0) << inverse.err;
    const Fields back = JsonRows(inverse.out)[0];
    // 445005 at 10 kHz shows the row of 445000, and says its twin is 5 above.
    const double twin = back.count("twin_offset_khz") ? std::stod(back.at("twin_offset_khz")) : 0;
    const double tx = std::stod(row.at("tx_khz"));
    EXPECT_TRUE(std::stod(back.at("tx_khz")) == tx || std::stod(back.at("tx_khz")) + twin == tx)
        << inverse.out;
    EXPECT_EQ(back.at(c.inverse[0] == "q415" ? "n" : "tx_n"), row.at("tx_n"));
    if (c.inverse[0] == "mt318") {
      EXPECT_EQ(back.at("rx_khz"), row.at("rx_khz"));
    }
  }
  // A column word of the wrong length is neither a column nor a number.
  const Result bad = Zolan({"q415", "inverse", "--step", "10", "011100110", "011111"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.err.find("N no válido: 011100110"), std::string::npos) << bad.err;
}

// What people read is the same in every family: frequencies in MHz with
// four decimals, the radios' own names as commands, the formats of each
// family in the help, and a hint for a bare MHz number read as kHz.
TEST(Contract, OneWayOfSayingItForPeople) {
  struct Frequency {
    std::vector<std::string> args;
    std::string heading, shown;
  } frequencies[] = {
      {{"mt318", "145005"}, "Frec.TX", "145.0050"},
      {{"mt318", "inverse", "362", "21", "1"}, "Frec.de TX", "145.0050"},
      {{"lx27", "--step", "5", "--band", "1", "145005"}, "Frec.TX", "145.0050"},
      {{"q415", "--step", "10", "450000"}, "FTx", "450.0000"},
  };
  for (const Frequency& f : frequencies) {
    SCOPED_TRACE(Shown(f.args));
    const auto rows = TableRows(Zolan(f.args).out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(f.heading), f.shown);
  }

  for (const auto& [alias, name] :
       {std::pair{"mt-318", "mt318"}, {"lx-27", "lx27"}, {"q-415", "q415"}}) {
    const std::vector<std::string> args = {"--step", "12.5", "450000"};
    std::vector<std::string> as_alias = {alias}, as_name = {name};
    if (std::string(name) != "mt318") {
      as_alias.insert(as_alias.end(), args.begin(), args.end());
      as_name.insert(as_name.end(), args.begin(), args.end());
    } else {
      as_alias.push_back("145005");
      as_name.push_back("145005");
    }
    const Result a = Zolan(as_alias), b = Zolan(as_name);
    EXPECT_EQ(a.code, b.code) << alias;
    EXPECT_EQ(a.out, b.out) << alias;
    EXPECT_EQ(a.err, b.err) << alias;
  }

  const std::string help = Zolan({"--help"}).out;
  for (const char* family : {"mt318", "lx27", "q415"}) {
    const size_t at = help.find("\n  " + std::string(family) + " ");
    ASSERT_NE(at, std::string::npos) << family;
    const size_t formats = help.find('\n', help.find('\n', at + 1) + 1);
    EXPECT_EQ(help.substr(help.find('\n', at + 1) + 1, formats - help.find('\n', at + 1) - 1),
              "          text, csv, json, html")
        << family;
  }
  EXPECT_NE(help.find("karvon  imágenes de EPROM de la serie KARVON (sin html)\n"
                      "          encode: bin, dat, ihex, srec; decode: text, csv, json, chirp\n"),
            std::string::npos)
      << help;

  struct Hint {
    std::vector<std::string> args;
    std::string reason;  // the end of the reason
  } hints[] = {
      {{"mt318", "145.005"}, "; ¿quiso decir 145.005M?"},
      {{"lx27", "--step", "5", "145.6/145000"}, "; ¿quiso decir 145.6M/145000?"},
      {{"q415", "--step", "12.5", "450/460.0"}, "; ¿quiso decir 450M/460M?"},
  };
  for (const Hint& h : hints) {
    SCOPED_TRACE(Shown(h.args));
    const Result r = Zolan(h.args);
    EXPECT_EQ(r.code, 1);
    const auto rows = TableRows(r.out);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].at("rechazado").ends_with(h.reason)) << r.out;
    EXPECT_TRUE(rows[0].at("rechazado").find("fuera de rango") != std::string::npos) << r.out;
  }
  // A frequency out of band but above 1 MHz gets no hint; nor one off the
  // raster.
  for (const auto& args : {std::vector<std::string>{"mt318", "1450050"}, {"mt318", "145002"}})
    EXPECT_EQ(Zolan(args).out.find("quiso"), std::string::npos) << args[1];
  kit::testing::TempDir dir;
  const Result karvon =
      Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450", "-o", "e.bin"});
  EXPECT_EQ(karvon.code, 1);
  EXPECT_NE(karvon.err.find("zolan: canal 1: fuera de rango (400-512 MHz); ¿quiso decir 450M?\n"),
            std::string::npos)
      << karvon.err;
}

size_t Count(std::string_view text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// LX-27 without --band: the bands that can program a channel are offered
// under it as the bands to choose from, one board each, instead of the
// channel again under the same heading for every band.
TEST(Contract, Lx27BandsToChooseFromGoUnderTheirChannel) {
  // 150000 at 12.5 kHz: bands 1 to 4; 135005 at 5 kHz: band 1 alone.
  const std::vector<std::string> args = {"lx27", "--step", "12.5", "150000", "134000"};
  const Result text = Zolan(args);
  const std::vector<std::string> lines = Lines(text.out);
  const auto channel = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.starts_with("    1  "); });
  ASSERT_NE(channel, lines.end()) << text.out;
  EXPECT_TRUE(channel->ends_with("150.0000  150.0000  a elegir una banda: 1, 2, 3 o 4"))
      << *channel;
  for (int band = 1; band <= 4; ++band) {
    const std::string& line = *(channel + band);
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("150.0000"), std::string::npos);  // the channel once, above
    const std::vector<std::string> cells = testing::Cells(line);
    ASSERT_GE(cells.size(), 2u);
    EXPECT_EQ(cells[0], band == 1 ? std::to_string(band) : "o");
    if (band > 1) {
      EXPECT_EQ(cells[1], std::to_string(band));
    }
  }
  EXPECT_TRUE((channel + 5)->starts_with("    2  134.0000")) << text.out;
  const auto rows = TableRows(text.out);
  ASSERT_EQ(rows.size(), 5u);
  for (int band = 1; band <= 4; ++band) {
    EXPECT_EQ(rows[band - 1].at("Canal"), "1");
    EXPECT_EQ(rows[band - 1].at("Banda"), std::to_string(band));
  }
  // One band: no choice to offer.
  const Result one = Zolan({"lx27", "--step", "5", "135005"});
  EXPECT_EQ(one.out.find("a elegir una banda"), std::string::npos) << one.out;
  EXPECT_EQ(TableRows(one.out).size(), 1u);

  // The sheet: a section per channel; in it, what to choose and a board
  // for each band.
  const Result sheet = Zolan(With(args, {"--format", "html"}));
  EXPECT_EQ(Count(sheet.out, "<section"), 2u);
  EXPECT_EQ(Count(sheet.out, "<p class=\"choices\">A elegir una banda: 1, 2, 3 o 4</p>"), 1u);
  EXPECT_EQ(Count(sheet.out, "<div class=\"choice\">"), 4u);
  EXPECT_EQ(Count(sheet.out, "<svg "), 4u);
  EXPECT_EQ(Count(sheet.out, "<h3>Banda 3 <span class=\"name\">(o opción 3 de 4)</span></h3>"), 1u);

  // The data keep a row per band, each with its channel.
  const auto csv = CsvRows(Zolan(With(args, {"--format", "csv"})).out);
  ASSERT_EQ(csv.size(), 5u);
  for (int band = 1; band <= 4; ++band) {
    EXPECT_EQ(csv[band - 1].at("channel"), "1");
    EXPECT_EQ(csv[band - 1].at("band"), std::to_string(band));
  }
}

// lx27 inverse on a band whose offset is off the step's raster: the
// frequency is one the calculator never gives. The answer says why, and
// which channel the calculator programs with that N, and that channel run
// forward gives that N on that band again.
TEST(Contract, Lx27InverseOffTheRasterSaysWhyAndWhatIsProgrammed) {
  struct Case {
    std::string band, step, n;
    std::string tx_khz, in_band, on_raster, programmed;  // programmed: "null" for none
    std::string note;                                    // a part of it; empty: no note
  } cases[] = {
      {"1", "10", "1200", "147005", "1", "0", "147010",
       "TX y RX: 147.0050 MHz no es múltiplo de 10 kHz: la banda 1 cuenta los pasos desde "
       "135.0050 MHz, fuera del paso; con N 1200 el cálculo programa 147.0100 MHz"},
      {"5", "6.25", "1000", "158790", "1", "0", "158787.5",
       "con N 1000 el cálculo programa 158.7875 MHz"},
      {"4", "12.5", "2000", "175005", "0", "0", "175000",
       "TX y RX: 175.0050 MHz fuera de rango (135 - 175 Mhz); con N 2000 el cálculo programa "
       "175.0000 MHz"},
      {"7", "12.5", "2999", "197492.5", "0", "0", "null",
       "con N 2999 el cálculo no programa ningún canal"},
      {"3", "10", "100", "149000", "1", "1", "149000", ""},  // band 3 starts on the raster
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("band " + c.band + ", step " + c.step + ", N " + c.n);
    const std::vector<std::string> args = {"lx27",   "inverse", "--band", c.band,
                                           "--step", c.step,    c.n};
    const Result json = Zolan(With(args, {"--format", "json"}));
    ASSERT_EQ(json.code, 0) << json.err;
    const Fields row = JsonRows(json.out)[0];
    EXPECT_EQ(row.at("tx_khz"), c.tx_khz);
    EXPECT_EQ(row.at("tx_in_band"), c.in_band);
    EXPECT_EQ(row.at("tx_on_raster"), c.on_raster);
    EXPECT_EQ(row.at("tx_programmed_khz"), c.programmed);
    EXPECT_EQ(row.at("rx_programmed_khz"), c.programmed);
    if (c.note.empty()) {
      EXPECT_EQ(row.at("note"), "");
    } else {
      EXPECT_NE(row.at("note").find(c.note), std::string::npos) << row.at("note");
    }
    // The note for people too.
    const Result text = Zolan(args);
    if (!c.note.empty()) {
      EXPECT_NE(text.out.find(c.note), std::string::npos) << text.out;
    }
    if (c.programmed == "null") continue;
    const Result forward =
        Zolan({"lx27", "--step", c.step, "--band", c.band, c.programmed, "--format", "json"});
    ASSERT_EQ(forward.code, 0) << forward.err;
    EXPECT_EQ(JsonRows(forward.out)[0].at("tx_n"), c.n);
  }
  // Duplex: each side its own N, its own note.
  const Fields duplex = JsonRows(
      Zolan({"lx27", "inverse", "--band", "1", "--step", "10", "1200", "1100", "--format", "json"})
          .out)[0];
  EXPECT_NE(duplex.at("note").find("TX: 147.0050 MHz"), std::string::npos);
  EXPECT_NE(duplex.at("note").find("; RX: 146.0050 MHz"), std::string::npos);
  EXPECT_EQ(duplex.at("rx_programmed_khz"), "146010");
  EXPECT_EQ(duplex.at("rx_also_programmed_khz"), "null");

  // N 0 below band 1's offset, off the 10 kHz raster, stands for two
  // channels: both in every format, and each gives N 0 forward.
  const std::vector<std::string> zero = {"lx27", "inverse", "--band", "1", "--step", "10", "0"};
  const Fields both = JsonRows(Zolan(With(zero, {"--format", "json"})).out)[0];
  EXPECT_EQ(both.at("tx_programmed_khz"), "135000");
  EXPECT_EQ(both.at("tx_also_programmed_khz"), "135010");
  EXPECT_EQ(both.at("rx_also_programmed_khz"), "135010");
  const std::string said = "con N 0 el cálculo programa 135.0000 MHz y 135.0100 MHz";
  for (const char* format : {"text", "csv", "json", "html"}) {
    const Result r = Zolan(With(zero, {"--format", format}));
    EXPECT_NE(r.out.find(said), std::string::npos) << format << ": " << r.out;
  }
  for (const char* khz : {"135000", "135010"}) {
    const Result forward = Zolan({"lx27", "--step", "10", "--band", "1", khz, "--format", "json"});
    EXPECT_EQ(JsonRows(forward.out)[0].at("tx_n"), "0") << khz;
  }
}

}  // namespace
}  // namespace zolan
