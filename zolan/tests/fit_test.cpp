// zolan fit against the families' own commands: for every radio at every
// setting, the channels it takes and the first it refuses are those the
// family's command computes and refuses for the same plan. Then its exit
// codes, its formats and -o.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "zolan/csv.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using kit::testing::ReadFile;
using kit::testing::TempDir;
using testing::Result;
using testing::Zolan;

using Row = std::map<std::string, std::string>;

// Collects what CsvReader hands out, so a whole text can be indexed by row after reading ends.
class Records final : public CsvReader::Sink {
 public:
  void Record(long, std::span<const std::string> fields) override {
    // Copies the strings, since the span is only a view of fields that belong to the caller.
    rows.emplace_back(fields.begin(), fields.end());
  }
  std::vector<std::vector<std::string>> rows;
};

// The rows of a CSV text, each as heading -> field.
std::vector<Row> CsvRows(const std::string& text) {
  Records records;
  CsvReader reader(records);
  // Finish runs only if Feed succeeded. A failure marks the test as failed but doesn't stop it, so
  // the rows read so far are still returned.
  EXPECT_TRUE(reader.Feed(text) && reader.Finish());
  std::vector<Row> rows;
  // Record 0 holds the headings, so data starts at 1. With no records at all the loop never runs
  // and rows[0] is not touched.
  for (size_t r = 1; r < records.rows.size(); ++r) {
    Row row;
    // Stops at the shorter of headings and fields: a short record leaves its last headings out of
    // the map, and at() on one of them throws.
    for (size_t i = 0; i < records.rows[0].size() && i < records.rows[r].size(); ++i)
      row[records.rows[0][i]] = records.rows[r][i];
    rows.push_back(row);
  }
  return rows;
}

// What the family's command makes of the plan on fit's radio: the row of
// fit it should give.
Row FamilysOwn(const Row& radio, const std::string& plan) {
  // Holds only the fields the family's command can tell. The caller compares just these keys, so a
  // field left out here goes unchecked rather than failing.
  Row own;
  const std::string& family = radio.at("family");
  if (family == "karvon") {
    // encode names each refused channel, then how many of how many.
    Result r = Zolan({"karvon", "encode", "--model", radio.at("model"), "--step",
                      radio.at("step_khz"), "--plan", plan, "-o", "imagen.bin"});
    // encode gives its verdict by exit code. On success it states no count here, so the total
    // comes from the rows the mt318 command writes for the same plan, taken or refused alike.
    own["fits"] = r.code == 0 ? "1" : "0";
    long total = 0, refused = 0;
    if (r.code == 0) {
      total = static_cast<long>(
          CsvRows(Zolan({"mt318", "--plan", plan, "--format", "csv"}).out).size());
    } else if (auto at = r.err.find("canales rechazados: "); at != std::string::npos) {
      // The message puts the refused count first: "canales rechazados: 2 de 8" gives refused 2 and
      // total 8, so 6 fit.
      std::sscanf(r.err.c_str() + at, "canales rechazados: %ld de %ld", &refused, &total);
    } else {
      // The remaining refusal is a plan that is too long. Its message gives the total alone and
      // refused stays 0.
      std::sscanf(r.err.c_str(), "zolan: el plan tiene %ld", &total);
    }
    // The cap is the 16 channels an image takes: 17 good channels give min(17 - 0, 16) = 16.
    own["fitting"] = std::to_string(std::min(total - refused, 16L));
    if (r.code != 0) {
      // 17 is the first channel beyond the 16 and stands when the message names no channel. sscanf
      // then converts nothing, and that same result selects too_many_channels. A message that does
      // name a channel overwrites the 17.
      long channel = 17, line = 0;
      if (std::sscanf(r.err.c_str(), "zolan: canal %ld (línea %ld)", &channel, &line) < 1)
        own["reason_code"] = "too_many_channels";
      own["refused_channel"] = std::to_string(channel);
    }
    return own;
  }
  std::vector<std::string> args = {family, "--plan", plan, "--format", "csv"};
  // The mt318 command gets no step and only lx27 gets a band; the values come from the fit row
  // being checked.
  if (family != "mt318") args.insert(args.end(), {"--step", radio.at("step_khz")});
  if (family == "lx27") args.insert(args.end(), {"--band", radio.at("band")});
  long fitting = 0;
  // Counts every ok row, also those after a refusal, so fitting is not the length of the run
  // before the first refused channel. Only the first refusal is kept, as fit reports.
  for (const Row& row : CsvRows(Zolan(args).out)) {
    if (row.at("status") == "ok") {
      ++fitting;
    } else if (!own.count("refused_channel")) {
      own["refused_channel"] = row.at("channel");
      own["refused_line"] = row.at("line");
      own["reason_code"] = row.at("reason_code");
    }
  }
  own["fits"] = own.count("refused_channel") ? "0" : "1";
  own["fitting"] = std::to_string(fitting);
  return own;
}

TEST(Fit, EveryRadioAgreesWithItsFamilysCommand) {
  TempDir dir;
  std::string many = "rx,tx\n";
  // 145000 to 145080 kHz in steps of 5: seventeen channels, one more than a KARVON image holds.
  for (int k = 0; k < 17; ++k) many += std::to_string(145000 + 5 * k) + ",\n";
  // The plans mix offsets, split pairs, fine steps, an unreadable frequency and channels outside
  // the bands, so that the radios differ in what they refuse first.
  const std::map<std::string, std::string> plans = {
      {"vhf.csv",
       "Location,Name,Frequency,Duplex,Offset\n"
       "1,Cerro,145.600000,-,0.600000\n2,Taller,146.520000,,\n3,Banda,150.000000,,\n"
       "4,Enlace,146.000000,split,150.005000\n5,Marina,156.812500,,\n"
       "6,Fino,147.006250,,\n7,Roto,abc,,\n8,Alto,174.995000,,\n"},
      {"uhf.csv", "rx,tx\n450000,\n450012.5,\n440000,445000\n450005,\n512500,\n"},
      {"bajas.csv", "rx,tx\n35000,\n40000,40600\n250000,\n"},
      {"diecisiete.csv", many},
  };
  for (const auto& [name, text] : plans) {
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // zolan reads it.
    std::ofstream(name) << text;
    Result fit = Zolan({"fit", "--plan", name, "--format", "csv"});
    const std::vector<Row> radios = CsvRows(fit.out);
    // One MT-318, two Q-415 steps, four LX-27 steps by seven bands, and twelve KARVON rows: 43. A
    // new radio or step must be added here and to the row numbers in the next test.
    ASSERT_EQ(radios.size(), 1u + 2 + 4 * 7 + (4 + 3 + 3 + 2)) << fit.out;
    int fitting_whole = 0;
    for (const Row& radio : radios) {
      SCOPED_TRACE(name + ": " + radio.at("family") + " " + radio.at("model") + " " +
                   radio.at("step_khz") + " " + radio.at("band"));
      const Row own = FamilysOwn(radio, name);
      for (const auto& [key, value] : own) EXPECT_EQ(radio.at(key), value) << key;
      // A reason is given exactly when the plan does not fit whole.
      EXPECT_EQ(radio.at("reason").empty(), radio.at("fits") == "1");
      fitting_whole += radio.at("fits") == "1";
    }
    // One radio that takes the whole plan is enough for exit 0.
    EXPECT_EQ(fit.code, fitting_whole > 0 ? 0 : 1) << fit.err;
  }
}

TEST(Fit, TableAndExitCodes) {
  TempDir dir;
  std::ofstream("plan.csv") << "Name,Frequency\nUno,145.000\nDos,145.0125\n";
  Result text = Zolan({"fit", "--plan", "plan.csv"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  ASSERT_TRUE(text.out.starts_with("Canales: 2 (plan.csv)\n\n")) << text.out;
  // Skips the summary and its blank line; the assertion before it guarantees that the separator is
  // found.
  const auto rows = testing::TableRows(text.out.substr(text.out.find("\n\n") + 2));
  // The row numbers below rely on this order: MT-318 at 0, Q-415 at 1 and 2, LX-27 from 3 with the
  // band changing fastest, KARVON from 31. LX-27 at its fourth step, band 1, is 3 + 3 * 7 = 24.
  ASSERT_EQ(rows.size(), 43u);
  EXPECT_EQ(rows[0], (Row{{"Radio", "MT-318"},
                          {"Paso", "5"},
                          {"Cabe", "no"},
                          {"Caben", "1"},
                          {"Canal", "2"},
                          {"Línea", "3"},
                          {"Primer rechazo", "no es múltiplo de 5 kHz"}}));
  EXPECT_EQ(rows[1], (Row{{"Radio", "Q-415"},
                          {"Paso", "12.5"},
                          {"Cabe", "no"},
                          {"Caben", "0"},
                          {"Canal", "1"},
                          {"Línea", "2"},
                          {"Primer rechazo", "fuera de banda (400-520 MHz)"}}));
  EXPECT_EQ(rows[31], (Row{{"Radio", "KARVON 5913"},
                           {"Paso", "10"},
                           {"Cabe", "no"},
                           {"Caben", "0"},
                           {"Canal", "1"},
                           {"Línea", "2"},
                           {"Primer rechazo", "fuera de banda (400-512 MHz)"}}));
  // LX-27 at 12.5 kHz, band 1, takes both.
  EXPECT_EQ(rows[24],
            (Row{{"Radio", "LX-27 banda 1"}, {"Paso", "12.5"}, {"Cabe", "sí"}, {"Caben", "2"}}));

  // The same answer in a file: whole, and the same bytes.
  EXPECT_EQ(Zolan({"fit", "--plan", "plan.csv", "-o", "radios.txt"}).code, 0);
  EXPECT_EQ(ReadFile("radios.txt"), text.out);

  Result json = Zolan({"fit", "440000/445000", "--format", "json"});
  EXPECT_EQ(json.code, 0);
  std::vector<std::string> lines;
  // Relies on every line, the last included, ending in a newline: at then lands on the size and
  // the loop stops.
  for (size_t at = 0; at < json.out.size();) {
    const size_t end = json.out.find('\n', at);
    lines.push_back(json.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), 43u);
  EXPECT_EQ(lines[1],
            "{\"family\":\"q415\",\"model\":\"Q-415\",\"step_khz\":12.5,\"band\":null,\"fits\":1,"
            "\"channels\":1,\"fitting\":1,\"refused_channel\":null,\"refused_line\":null,"
            "\"reason_code\":null,\"reason\":null}");
  // 440000 / 15 is not whole, and neither is 445000 / 15; the reason names RX. A channel given as
  // an argument has no plan line, hence the null.
  EXPECT_EQ(lines[33],
            "{\"family\":\"karvon\",\"model\":\"5913\",\"step_khz\":15,\"band\":null,\"fits\":0,"
            "\"channels\":1,\"fitting\":0,\"refused_channel\":1,\"refused_line\":null,"
            "\"reason_code\":\"off_raster\",\"reason\":\"RX: no es múltiplo de 15 kHz\"}");

  // None takes it: the answer is written, exit 1.
  Result none = Zolan({"fit", "600000", "-o", "ninguna.txt"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "zolan: ninguna radio lleva el plan entero\n");
  EXPECT_NE(ReadFile("ninguna.txt").find("KARVON 5907"), std::string::npos);

  // Usage errors: exit 2 and a single line on stderr. The last case keeps -o from overwriting the
  // plan being read.
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"fit"}, 2, "faltan los canales"},
      {{"fit", "--plan", "plan.csv", "--format", "html"}, 2, "formato desconocido: html"},
      {{"fit", "--step", "5", "145000"}, 2, "opción desconocida: --step"},
      {{"fit", "--plan", "plan.csv", "-o", "plan.csv"}, 2, "es el plan que se lee"},
  };
  std::ofstream("vacio.csv") << "rx,tx\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Result r = Zolan(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  Result help = Zolan({"fit", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.starts_with("Uso: zolan fit ")) << help.out;
  EXPECT_NE(Zolan({"--help"}).out.find("\nfit dice qué radios"), std::string::npos);

  Result empty = Zolan({"fit", "--plan", "vacio.csv", "-o", "radios.txt"});
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.err, "zolan: vacio.csv: el plan no tiene canales\n");
  // The table written earlier is still there: an empty plan fails without replacing the output
  // file.
  EXPECT_EQ(ReadFile("radios.txt"), text.out);
}

}  // namespace
}  // namespace zolan
