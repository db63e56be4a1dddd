// The plan readers over small plan files of both layouts, through the whole
// command: what each row becomes, in order, with its line and reason.
#include "zolan/plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zolan/csv.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using testing::Result;
using testing::Zolan;

std::string Fixture(const char* name) {
  return std::string(ZOLAN_FIXTURES) + "/" + name;
}

// The records of a CSV text, each as its fields.
class Records final : public CsvReader::Sink {
 public:
  void Record(long, std::span<const std::string> fields) override {
    rows.emplace_back(fields.begin(), fields.end());
  }
  std::vector<std::vector<std::string>> rows;
};

std::vector<std::vector<std::string>> ReadCsv(std::string_view text) {
  Records records;
  CsvReader reader(records);
  EXPECT_TRUE(reader.Feed(text) && reader.Finish());
  return records.rows;
}

// Each row of zolan's csv output as "line|name|rx/tx|result", the result
// being "ok" or the reason of the refusal.
std::vector<std::string> Rows(const std::string& csv) {
  auto records = ReadCsv(csv);
  std::vector<std::string> out;
  if (records.empty()) return out;
  const auto& head = records[0];
  auto at = [&](const std::vector<std::string>& row, std::string_view key) {
    for (size_t i = 0; i < head.size(); ++i)
      if (head[i] == key && i < row.size()) return row[i];
    return std::string("?");
  };
  for (size_t r = 1; r < records.size(); ++r) {
    const auto& row = records[r];
    std::string channel = at(row, "rx_khz");
    if (at(row, "mode") == "duplex") {
      channel += '/';
      channel += at(row, "tx_khz");
    }
    out.push_back(at(row, "line") + "|" + at(row, "name") + "|" + channel + "|" +
                  (at(row, "status") == "ok" ? "ok" : at(row, "reason")));
  }
  return out;
}

TEST(Plan, FixturesOfBothLayouts) {
  struct Case {
    const char* file;
    int code;
    std::vector<std::string> rows;
    const char* message;  // standard error, or nullptr for nothing
  } cases[] = {
      {"chirp_repeaters.csv",
       1,
       {"2|Cerro Alto, R1|145600/145000|ok", "3|Taller|146520|ok", "4|Ruta \"9\"|147000/147600|ok",
        "5|Enlace|146000/150005|ok", "6|Escucha|162550|ok",
        "7|Marina|156812.5|no es múltiplo de 5 Khz",
        "8|Fuera|180000|fuera de rango (rango posible 135-175 MHz)"},
       "zolan: canales rechazados: 2 de 7\n"},
      // Columns in another order, a byte order mark, CRLF, a quoted line
      // break, blank rows.
      {"chirp_spreadsheet.csv",
       1,
       {"2|Base, canal 1|145600/145000|ok", "4|Base, canal 2|145005|ok",
        "7|Sin frec||falta la frecuencia (Frequency)",
        "8|Mal duplex||Duplex desconocido: x (se espera vacío, +, -, split u off)",
        "9|Sin offset||falta Offset para Duplex +"},
       "zolan: canales rechazados: 3 de 5\n"},
      {"chirp_short.csv",
       1,
       {"2|Uno|145005|ok", "3|Dos||falta la frecuencia (Frequency)",
        "4|Tres|145010.5|no es múltiplo de 5 Khz"},
       "zolan: canales rechazados: 2 de 3\n"},
      {"two_columns.csv",
       1,
       {"2||145005|ok", "3||146000/150005|ok", "5||145600/145000|ok",
        "6||145002|no es múltiplo de 5 Khz", "7|||RX no es una frecuencia: abc",
        "8|||sobran columnas: se esperan rx,tx", "9|||falta la frecuencia de RX"},
       "zolan: canales rechazados: 4 de 7\n"},
      {"two_columns_crlf.csv", 0, {"1||145005|ok", "2||146000/150005|ok"}, nullptr},
      {"header_only.csv", 0, {}, "zolan: aviso: ningún canal en "},
      {"empty.csv", 0, {}, "zolan: aviso: ningún canal en "},
      // The file is not a plan: what was read went out, the fault ends it.
      {"open_quote.csv", 2, {"2||145005|ok"}, "open_quote.csv, línea 3: comillas sin cerrar\n"},
      {"no_frequency_column.csv",
       2,
       {},
       "no_frequency_column.csv, línea 1: falta la columna "
       "Frequency en la cabecera\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result r = Zolan({"mt318", "--plan", Fixture(c.file), "--format", "csv"});
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(Rows(r.out), c.rows) << r.out;
    if (c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
}

// The same plan in any cut of its bytes gives the same rows: the reader
// keeps its place between blocks (a CRLF, a quote or the byte order mark
// split in two).
TEST(Plan, ReadsTheSameWhateverTheBlocks) {
  class Lines final : public PlanReader::Sink {
   public:
    void Entry(const PlanEntry& e) override {
      text += std::to_string(e.line) + ":" + std::string(e.name) + ":";
      text += e.channel
                  ? std::to_string(e.channel->rx_khz) + "/" + std::to_string(e.channel->tx_khz)
                  : std::string(e.refusal);
      text += "\n";
    }
    std::string text;
  };
  const std::string plan =
      "\xef\xbb\xbfName,Frequency,Duplex,Offset\r\n\"A, \"\"1\"\"\",145.6,-,0.6\r\n\r\n"
      "\"B\r\nb\",145.005,,\r\nC,145.6,split,145.0\r\n";
  Lines whole;
  PlanReader whole_reader(whole);
  ASSERT_TRUE(whole_reader.Feed(plan) && whole_reader.Finish());
  EXPECT_EQ(whole.text,
            "2:A, \"1\":145600.000000/145000.000000\n4:B\r\nb:145005.000000/145005.000000\n"
            "6:C:145600.000000/145000.000000\n");
  for (size_t cut = 1; cut < plan.size(); ++cut) {
    Lines parts;
    PlanReader reader(parts);
    ASSERT_TRUE(reader.Feed(plan.substr(0, cut)) && reader.Feed(plan.substr(cut)) &&
                reader.Finish());
    EXPECT_EQ(parts.text, whole.text) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace zolan
