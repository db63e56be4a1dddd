// The plan readers over small plan files of both layouts, through the whole
// command: what each row becomes, in order, with its line and reason.
#include "zolan/plan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kit/testing/workshop_fixture.h"
#include "zolan/csv.h"
#include "zolan/escape.h"
#include "zolan/out.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using kit::testing::ReadFile;
using kit::testing::TempDir;
using testing::Result;
using testing::Zolan;

void Write(const std::string& name, std::string_view bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::vector<std::string> Folder() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each command that reads plans, its own options given.
const std::vector<std::vector<std::string>> kPlanCommands = {
    {"mt318"},
    {"lx27", "--step", "5"},
    {"q415", "--step", "12.5"},
    {"karvon", "encode", "--model", "5986a", "--step", "5"},
};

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
      {"header_only.csv", 1, {}, "header_only.csv: el plan no tiene canales\n"},
      {"empty.csv", 1, {}, "empty.csv: el plan no tiene canales\n"},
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

// A file that is no text plan is refused whole, in every command: one line,
// exit 2, nothing on standard output and the file of -o as it was.
TEST(Plan, FilesThatAreNoPlanAreRefused) {
  TempDir dir;
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000",
                   "460000/465000", "-o", "eprom.bin"})
                .code,
            0);
  std::string noise(512, '\0');
  std::mt19937 random(20);
  for (char& c : noise) c = static_cast<char>(random());
  Write("libro.xlsx", std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00", 15));
  Write("libro.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  Write("blanca.bin", std::string(256, '\xFF'));
  Write("ruido.bin", noise);
  Write("utf16.csv", std::string("\xFF\xFEr\0x\0,\0t\0x\0\n\0", 14));
  Write("tras_ctrl_z.csv",
        "rx,tx\n145005,\n\x1A"
        "146000,\n");
  // zolan's own outputs that are text but no plan.
  for (const char* format : {"ihex", "srec"}) {
    ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "-o",
                     std::string("eprom.") + format, "--format", format})
                  .code,
              0);
  }
  Write("hoja.html", Zolan({"mt318", "145005", "--format", "html"}).out);
  Write("salida.json", Zolan({"mt318", "145005", "--format", "json"}).out);
  Write("salida.text", Zolan({"q415", "--step", "12.5", "450000"}).out);
  Write("salida.csv", Zolan({"fit", "145000", "--format", "csv"}).out);
  Write("hoja.xml", "<?xml version=\"1.0\"?>\n<plan/>\n");
  Write("hoja.htm", "<!doctype html>\n<html><body>145005</body></html>\n");
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"libro.xlsx",
       "es el archivo de una hoja de cálculo (.xlsx, .ods o .xls); guárdela como CSV"},
      {"libro.xls", "es el archivo de una hoja de cálculo (.xlsx, .ods o .xls); guárdela como CSV"},
      {"eprom.bin", "la línea 1 no es texto (¿una imagen de EPROM? la lee «zolan karvon decode»)"},
      {"blanca.bin", "la línea 1 no es texto (¿una imagen de EPROM? la lee «zolan karvon decode»)"},
      {"ruido.bin", "no es texto"},
      {"utf16.csv", "es texto UTF-16; guárdelo como CSV UTF-8"},
      {"tras_ctrl_z.csv", "hay bytes tras el fin de texto de DOS (0x1A)"},
      {"eprom.ihex", "es Intel HEX (¿una imagen de EPROM? la lee «zolan karvon decode»)"},
      {"eprom.srec", "son S-records (¿una imagen de EPROM? la lee «zolan karvon decode»)"},
      {"hoja.html", "es XML o una página XHTML"},
      {"hoja.htm", "es una página HTML"},
      {"salida.json", "es JSON"},
      {"salida.text", "es la salida de texto de zolan, no un plan"},
      {"salida.csv", "es la salida CSV de zolan, no un plan"},
      {"hoja.xml", "es XML o una página XHTML"},
  };
  Write("salida.txt", "lo de antes");
  for (const auto& command : kPlanCommands) {
    for (const Case& c : cases) {
      SCOPED_TRACE(command[0] + std::string(" ") + c.file);
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--plan", c.file, "-o", "salida.txt"});
      Result r = Zolan(args);
      EXPECT_EQ(r.code, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_TRUE(r.err.starts_with("zolan: " + std::string(c.file) + ": no es un plan CSV: "))
          << r.err;
      EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(ReadFile("salida.txt"), "lo de antes");
    }
  }
  EXPECT_EQ(Folder(),
            (std::vector<std::string>{
                "blanca.bin", "eprom.bin", "eprom.ihex", "eprom.srec", "hoja.htm", "hoja.html",
                "hoja.xml", "libro.xls", "libro.xlsx", "ruido.bin", "salida.csv", "salida.json",
                "salida.text", "salida.txt", "tras_ctrl_z.csv", "utf16.csv"}));

  // A DOS file ended by 0x1A, in Windows-1252: its names in UTF-8.
  Write("latin1.csv", "Name,Frequency\nPe\xF1\xF3n,145.005\n\xBFNorte?,146.000\n\x1A");
  Result latin = Zolan({"mt318", "--plan", "latin1.csv", "--format", "csv"});
  EXPECT_EQ(latin.code, 0) << latin.err;
  EXPECT_EQ(Rows(latin.out),
            (std::vector<std::string>{"2|Peñón|145005|ok", "3|¿Norte?|146000|ok"}));
}

// A plan's names in the code page its file is in: UTF-8, or else
// Windows-1252 (a spreadsheet's Windows export), in every output.
TEST(Plan, NamesInTheFilesCodePage) {
  TempDir dir;
  Write("utf8.csv", "Name,Frequency\nCañada,145.005\n€uro “R1”,146.000\n");
  Write("cp1252.csv",
        "Name,Frequency\nCa\xF1"
        "ada,145.005\n\x80uro \x93R1\x94,146.000\n");
  // A UTF-8 first row, then one that is not: the file is Windows-1252 from
  // there on.
  Write("mixed.csv", "Name,Frequency\nCañada,145.005\n\x80uro \x93R1\x94,146.000\n");
  for (const char* format : {"csv", "json", "html", "text"}) {
    const std::string want = Zolan({"mt318", "--plan", "utf8.csv", "--format", format}).out;
    EXPECT_NE(want.find("Cañada"), std::string::npos) << format << ": " << want;
    EXPECT_NE(want.find("€uro “R1”"), std::string::npos) << format << ": " << want;
    for (const char* file : {"cp1252.csv", "mixed.csv"}) {
      SCOPED_TRACE(std::string(format) + " " + file);
      const Result r = Zolan({"mt318", "--plan", file, "--format", format});
      EXPECT_EQ(r.code, 0) << r.err;
      std::string out = r.out;
      // The page names its source file.
      if (std::string_view(format) == "html")
        for (size_t at; (at = out.find(file)) != std::string::npos;)
          out.replace(at, std::string_view(file).size(), "utf8.csv");
      EXPECT_EQ(out, want);
    }
  }
}

// What spreadsheets set to Spanish write for a number, read as its plain
// twin: LibreOffice Calc (decimal comma, thousands points with a number
// format, quoted in a comma-separated export) and the common one's
// semicolon export.
TEST(Plan, SpanishLocaleNumbers) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string plan;  // rx,tx in kHz, or CHIRP in MHz
    std::string want;  // Rows() of the first row
  } cases[] = {
      {"semicolons, decimal comma", "145612,5;145012,5\n", "1||145612.5/145012.5|ok"},
      {"semicolons, thousands points", "145.612,50;145.012,50\n", "1||145612.5/145012.5|ok"},
      {"commas, quoted decimal comma", "\"145612,5\",\"145012,5\"\n", "1||145612.5/145012.5|ok"},
      {"commas, quoted thousands", "\"145.612,50\",\n", "1||145612.5|ok"},
      {"a point alone is the decimal point", "145612.5;\n", "1||145612.5|ok"},
      {"CHIRP, semicolons", "Name;Frequency;Duplex;Offset\nA;145,612500;-;0,600000\n",
       "2|A|145612.5/145012.5|ok"},
      {"CHIRP, commas, quoted", "Name,Frequency,Duplex,Offset\nA,\"145,612500\",-,\"0,6\"\n",
       "2|A|145612.5/145012.5|ok"},
      {"a sign", "\"+145.612,5\",\n", "1||145612.5|ok"},
      {"groups of other than three", "14.5612,5;\n", "1|||RX no es una frecuencia: 14.5612,5"},
      {"two commas", "\"145,612,5\",\n", "1|||RX no es una frecuencia: 145,612,5"},
      {"a point after the comma", "\"145,612.5\",\n", "1|||RX no es una frecuencia: 145,612.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("plan.csv", c.plan);
    const Result r = Zolan({"lx27", "--step", "12.5", "--plan", "plan.csv", "--format", "csv"});
    const std::vector<std::string> rows = Rows(r.out);
    ASSERT_FALSE(rows.empty()) << r.err;
    EXPECT_EQ(rows[0], c.want);
  }
}

// The CSV reader's edges: blanks between a closing quote and the delimiter
// are taken, and a ';' inside quotes in the first record does not make the
// file a semicolon one.
TEST(Plan, CsvQuotesAndTheDelimiter) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"\"a\" ,b\n\"c\"\t,d\n", {{"a", "b"}, {"c", "d"}}},
      {"\"a;b\",c\n1;2,3\n", {{"a;b", "c"}, {"1;2", "3"}}},
      {"\"a,b\";c\n1,2;3\n", {{"a,b", "c"}, {"1,2", "3"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCsv(c.text), c.rows) << c.text;
}

// Text cells a spreadsheet would run as formulas are made text as the OWASP
// guidance says: quoted after an apostrophe. Numbers stay numbers, negative
// ones too.
TEST(Plan, CsvCellsThatWouldRunAreMadeText) {
  TempDir dir;
  Write("plan.csv",
        "Name,Frequency,Duplex,Offset\n"
        "\"=HYPERLINK(\"\"http://x\"\")\",145.600,-,0.6\n"
        "+1,145.005,,\n-2,145.010,,\n@SUM(A1),145.015,,\n"
        "Normal,145.030,,\n"
        "=mal,abc,,\n");
  const Result r = Zolan({"mt318", "--plan", "plan.csv", "--format", "csv"});
  const std::vector<std::string> want = {
      "1,2,\"'=HYPERLINK(\"\"http://x\"\")\",duplex,145600,145000,",
      "2,3,\"'+1\",simplex,145005,145005,",
      "3,4,\"'-2\",simplex,145010,145010,",
      "4,5,\"'@SUM(A1)\",simplex,145015,145015,",
      "5,6,Normal,simplex,145030,145030,",
      "6,7,\"'=mal\",,,,",
  };
  for (const std::string& line : want)
    EXPECT_NE(r.out.find("\n" + line), std::string::npos) << line << "\n" << r.out;
  // Read back, each name is what the plan said, behind its apostrophe.
  const auto records = ReadCsv(r.out);
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records[1][2], "'=HYPERLINK(\"http://x\")");
  // A plan's names lose edge blanks; a tab or CR that leads a text cell
  // is made text too.
  for (const char* text : {"\tTab", "\rCR"}) {
    StringSink sink;
    {
      Out out(sink);
      AppendCsvField(out, text);
    }
    EXPECT_EQ(sink.text, "\"'" + std::string(text) + "\"");
  }
}

// A plan with no row is refused by every command alike: exit 1, its name,
// nothing written when there is nothing else; beside other channels those
// are computed and written, as beside a refused channel.
TEST(Plan, AnEmptyPlanIsRefusedByEveryCommand) {
  TempDir dir;
  Write("vacio.csv", "");
  Write("cabecera.csv", "Location,Name,Frequency,Duplex,Offset\n\n");
  Write("salida.txt", "lo de antes");
  for (const auto& command : kPlanCommands) {
    for (const char* file : {"vacio.csv", "cabecera.csv"}) {
      SCOPED_TRACE(command[0] + std::string(" ") + file);
      std::vector<std::string> args = command;
      args.insert(args.end(), {"--plan", file, "-o", "salida.txt"});
      Result r = Zolan(args);
      EXPECT_EQ(r.code, 1);
      EXPECT_EQ(r.out, "");
      const std::string said = "zolan: " + std::string(file) + ": el plan no tiene canales";
      EXPECT_TRUE(r.err.starts_with(said)) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(ReadFile("salida.txt"), "lo de antes");
    }
  }
  Result beside = Zolan({"mt318", "145005", "--plan", "vacio.csv", "--format", "csv"});
  EXPECT_EQ(beside.code, 1);
  EXPECT_EQ(beside.err, "zolan: vacio.csv: el plan no tiene canales\n");
  EXPECT_EQ(Rows(beside.out), (std::vector<std::string>{"||145005|ok"}));
}

// Every --plan is read, in order, its rows numbered on from the last.
TEST(Plan, SeveralPlansAreReadInOrder) {
  TempDir dir;
  Write("a.csv", "rx,tx\n145005,\n146000,150005\n");
  Write("b.csv", "Name,Frequency\nUno,147.000\n");
  Result r = Zolan({"mt318", "--plan", "a.csv", "140000", "--plan", "b.csv", "--format", "csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  const auto records = ReadCsv(r.out);
  ASSERT_EQ(records.size(), 5u) << r.out;
  EXPECT_EQ(Rows(r.out), (std::vector<std::string>{"||140000|ok", "2||145005|ok",
                                                   "3||146000/150005|ok", "2|Uno|147000|ok"}));
  EXPECT_EQ(records[4][0], "4");  // the channel number runs on

  Result twice = Zolan({"mt318", "--plan", "-", "--plan", "-"});
  EXPECT_EQ(twice.code, 2);
  EXPECT_NE(twice.err.find("--plan - dos veces"), std::string::npos) << twice.err;
}

// A spreadsheet's semicolon export with decimal commas gives the rows its
// comma twin gives; a name holding ';' comes out quoted.
TEST(Plan, SemicolonExportsWithDecimalCommas) {
  TempDir dir;
  struct Case {
    std::vector<std::string> command;
    std::string commas, semicolons;
  } cases[] = {
      {{"mt318"},
       "Location,Name,Frequency,Duplex,Offset\n"
       "1,\"Base; canal 1\",145.600000,-,0.600000\n"
       "2,Taller,146.520000,,0.000000\n"
       "3,Enlace,146.000000,split,150.005000\n"
       "4,Marina,156.812500,,\n",
       "Location;Name;Frequency;Duplex;Offset\n"
       "1;\"Base; canal 1\";145,600000;-;0,600000\n"
       "2;Taller;146,520000;;0,000000\n"
       "3;Enlace;146,000000;split;150,005000\n"
       "4;Marina;156,812500;;\n"},
      // No header: the first row's semicolon decides, before its comma.
      {{"q415", "--step", "12.5"}, "450012.5,455012.5\n450000,\n", "450012,5;455012,5\n450000;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0]);
    Write("comas.csv", c.commas);
    Write("puntoycoma.csv", c.semicolons);
    std::vector<std::string> args = c.command;
    args.insert(args.end(), {"--format", "csv", "--plan"});
    auto with = [&](const char* file) {
      std::vector<std::string> a = args;
      a.push_back(file);
      return Zolan(a);
    };
    Result commas = with("comas.csv"), semicolons = with("puntoycoma.csv");
    EXPECT_EQ(commas.code, semicolons.code);
    EXPECT_EQ(semicolons.err, commas.err);
    EXPECT_EQ(semicolons.out, commas.out);
    for (const std::string& row : Rows(semicolons.out))
      EXPECT_EQ(row.find("no es una frecuencia"), std::string::npos) << row;
    if (c.command[0] == "mt318") {
      EXPECT_NE(semicolons.out.find(",\"Base; canal 1\",duplex,145600,145000,"), std::string::npos)
          << semicolons.out;
    }
  }
}

// CHIRP's Duplex in any case; a field with text after its closing quote
// ends the reading at its line.
TEST(Plan, DuplexWordsAndClosingQuotes) {
  TempDir dir;
  Write("plan.csv",
        "Name,Frequency,Duplex,Offset\nA,146.000,Split,150.005\nB,145.005,OFF,0.6\n"
        "C,145.600,SPLIT,145.000\nD,147.000,Off,\n");
  Result r = Zolan({"mt318", "--plan", "plan.csv", "--format", "csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Rows(r.out), (std::vector<std::string>{"2|A|146000/150005|ok", "3|B|145005|ok",
                                                   "4|C|145600/145000|ok", "5|D|147000|ok"}));

  Write("comillas.csv", "Name,Frequency\nUno,145.005\n\"Cerro\" Alto,145.600\n");
  Write("salida.txt", "lo de antes");
  Result quote = Zolan({"mt318", "--plan", "comillas.csv", "-o", "salida.txt"});
  EXPECT_EQ(quote.code, 2);
  EXPECT_EQ(quote.err,
            "zolan: comillas.csv, línea 3: texto tras las comillas de cierre de un campo\n");
  EXPECT_EQ(ReadFile("salida.txt"), "lo de antes");
}

// -o that names the plan being read, by whatever name, is refused before
// anything is read or written.
TEST(Plan, OutputOverThePlanIsRefused) {
  TempDir dir;
  const std::string plan = "rx,tx\n145005,\n";
  Write("plan.csv", plan);
  std::filesystem::create_symlink("plan.csv", "enlace.csv");
  std::filesystem::create_hard_link("plan.csv", "duro.csv");
  std::filesystem::create_directory("sub");
  for (const char* output :
       {"plan.csv", "./plan.csv", "sub/../plan.csv", "enlace.csv", "duro.csv"}) {
    SCOPED_TRACE(output);
    Result r = Zolan({"mt318", "--plan", "plan.csv", "-o", output});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-o " + std::string(output) + " es el plan que se lee (plan.csv)"),
              std::string::npos)
        << r.err;
    Result k = Zolan({"karvon", "encode", "--model", "5986a", "--step", "5", "--plan", "plan.csv",
                      "-o", output});
    EXPECT_EQ(k.code, 2) << k.err;
  }
  const int fd = ::open("plan.csv", O_RDONLY);
  Result piped = Zolan({"mt318", "--plan", "-", "-o", "duro.csv"}, fd);
  ::close(fd);
  EXPECT_EQ(piped.code, 2);
  EXPECT_NE(piped.err.find("es el plan que se lee (la entrada estándar)"), std::string::npos);
  EXPECT_EQ(ReadFile("plan.csv"), plan);
  EXPECT_EQ(Folder(), (std::vector<std::string>{"duro.csv", "enlace.csv", "plan.csv", "sub"}));
  // Another file of the same name elsewhere is not the plan.
  EXPECT_EQ(Zolan({"mt318", "--plan", "plan.csv", "-o", "sub/plan.csv"}).code, 0);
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
