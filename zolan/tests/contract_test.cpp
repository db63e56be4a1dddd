// What zolan's outputs say and how they name it, as scripts and sheets at
// the bench rely on it: every output carries the settings its numbers
// depend on, and the same idea has the same key in every family.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// Every object of a JSON Lines output as key -> value as written (strings
// without their quotes). The objects here are flat and their strings hold
// no comma, colon or escaped quote.
std::vector<Fields> JsonRows(std::string_view text) {
  std::vector<Fields> rows;
  for (const std::string& line : Lines(text)) {
    EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
    Fields row;
    for (const std::string& pair : Split(std::string_view(line).substr(1, line.size() - 2))) {
      const size_t colon = pair.find("\":");
      EXPECT_NE(colon, std::string::npos) << pair;
      if (colon == std::string::npos) continue;
      std::string value = pair.substr(colon + 2);
      if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
      row[pair.substr(1, colon - 1)] = value;
    }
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

}  // namespace
}  // namespace zolan
