// zolan karvon against the generators it stands beside: the data file it
// writes is the one the generator writes for the same plan, and its images
// go back and forth through every format and through a CHIRP plan.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "karvon/calc/image.h"
#include "karvon/generator.h"
#include "kit/numbers.h"
#include "kit/testing/workshop.h"
#include "zolan/cli.h"

namespace zolan {
namespace {

namespace fs = std::filesystem;
using namespace kit::testing;

struct Result {
  int code;
  std::string out;
  std::string err;
};

Result Zolan(std::vector<std::string> words) {
  std::vector<std::string_view> args(words.begin(), words.end());
  StringSink out, err;
  Io io{0, out, err};
  Result r;
  r.code = Main(args, io);
  r.out = out.text;
  r.err = err.text;
  return r;
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using Body = void (*)();

Body BodyOf(karvon::Model m) {
  switch (m) {
    case karvon::Model::k5913:
      return karvon::ModelProgram<karvon::Model::k5913>;
    case karvon::Model::k5986a:
      return karvon::ModelProgram<karvon::Model::k5986a>;
    case karvon::Model::k5986b:
      return karvon::ModelProgram<karvon::Model::k5986b>;
    case karvon::Model::k5907:
      break;
  }
  return karvon::ModelProgram<karvon::Model::k5907>;
}

std::string Typed(double khz) {
  return kit::FormatFixed(khz, 0, 2);
}

// Every model, at each of its steps, a full plan of 16 channels and a short
// one: the generator's stored file and encode's dat are the same bytes.
TEST(ZolanKarvon, DataFileIsTheGeneratorsByteForByte) {
  Workshop dir;
  std::mt19937 rng(2024);
  for (karvon::Model m : karvon::kModels) {
    const karvon::ModelNumbers n = karvon::NumbersOf(m);
    for (int pos = 1; pos <= n.offered_step_count; ++pos) {
      const double step = karvon::OfferedStep(n, pos);
      const double lowest = std::ceil(n.lowest_khz / step) * step;
      const long slots = std::lround((std::floor(n.highest_khz / step) * step - lowest) / step);
      std::uniform_int_distribution<long> slot(0, slots);
      for (int count : {16, 1 + static_cast<int>(rng() % 15)}) {
        SCOPED_TRACE(std::string(karvon::ModelId(m)) + " step " + Typed(step) + " count " +
                     std::to_string(count));
        dir.PlaceMarker(marker::kKarvon);
        HeadlessConsole con;
        con.Type(std::to_string(count)).Enter();
        for (int i = 1; i < pos; ++i) con.Down();
        con.Enter().Type("s");
        std::vector<std::string> args = {
            "karvon", "encode",    "--model",  std::string(karvon::ModelId(m)),
            "--step", Typed(step), "--format", "dat",
            "-o",     "zolan.dat"};
        for (int k = 0; k < count; ++k) {
          const double rx = lowest + static_cast<double>(slot(rng)) * step;
          if (rng() % 2) {
            const double tx = lowest + static_cast<double>(slot(rng)) * step;
            con.Type("d").Type(Typed(rx)).Enter().Type(Typed(tx)).Enter();
            args.push_back(Typed(rx) + "/" + Typed(tx));
          } else {
            con.Type("s").Type(Typed(rx)).Enter();
            args.push_back(Typed(rx));
          }
        }
        for (int i = 0; i < count; ++i) con.Enter();
        con.Type("s").Type("generador").Enter().Type("s").Type("s").Type(" ");
        ASSERT_EQ(con.Run(std::string(karvon::ProfileOf(m).program), BodyOf(m)), 0)
            << con.Snapshot();
        const Result z = Zolan(args);
        ASSERT_EQ(z.code, 0) << z.err;
        const std::string theirs = ReadFile("generador");
        ASSERT_EQ(theirs.size(), 256u);
        EXPECT_EQ(ReadFile("zolan.dat"), theirs);
        // And the generator's file decodes to the plan it was typed from.
        const Result back = Zolan({"karvon", "decode", "generador", "--format", "csv"});
        ASSERT_EQ(back.code, 0) << back.err;
        EXPECT_EQ(std::count(back.out.begin(), back.out.end(), '\n'), count + 1);
      }
    }
  }
}

TEST(ZolanKarvon, DecodeShowsTheImage) {
  TempDir dir;
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5986B", "--step", "6.25", "40000",
                   "30006.25/50000", "-o", "e.srec", "--format", "srec"})
                .code,
            0);
  const Result text = Zolan({"karvon", "decode", "e.srec"});
  ASSERT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out,
            "Imagen: S-records\n"
            "Modelo: KARVON 5986B, VHF 30-50 MHz\n"
            "Paso:   6.25 kHz (código de referencia 768)\n"
            "\n"
            "Canal   Frec.RX   Frec.TX  Direcciones   N RX  P RX  A RX   N TX  P TX  A TX\n"
            "    1   40.0000   40.0000  0-15          9856   246    16   6400   160     0\n"
            "    2   30.0063   50.0000  16-31         8257   206    17   8000   200     0\n");
  const Result json = Zolan({"karvon", "decode", "e.srec", "--format", "json"});
  EXPECT_NE(
      json.out.find("\"channel\":2,\"line\":null,\"name\":\"\",\"mode\":\"duplex\","
                    "\"rx_khz\":30006.25,\"tx_khz\":50000,\"model\":\"5986b\",\"step_khz\":6.25"),
      std::string::npos)
      << json.out;
}

// decode --format chirp gives a plan that encode --plan reads back into the
// very image, for every format of the image.
TEST(ZolanKarvon, ChirpPlanComesBackToTheSameImage) {
  TempDir dir;
  for (const char* format : {"dat", "bin", "ihex", "srec"}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450012.5",
                     "460000/455000", "470000/480012.5", "-o", "a", "--format", format})
                  .code,
              0);
    const Result chirp = Zolan({"karvon", "decode", "a", "--format", "chirp", "-o", "plan.csv"});
    ASSERT_EQ(chirp.code, 0) << chirp.err;
    EXPECT_NE(ReadFile("plan.csv").find("\n2,CANAL 2,460.000000,-,5.000000,"), std::string::npos);
    const Result again = Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "--plan",
                                "plan.csv", "-o", "b", "--format", format});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ReadFile("b"), ReadFile("a"));
  }
}

// Refusals, usage faults and undecodable images: the exit code, the message,
// and no file written or changed.
TEST(ZolanKarvon, FaultsWriteNothing) {
  TempDir dir;
  Write("old", "antes");
  Write("plan.csv", "rx,tx\n450000\n450005\nabc\n");
  std::string hex;
  {
    ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "10", "450000", "-o",
                     "good.hex", "--format", "ihex"})
                  .code,
              0);
    hex = ReadFile("good.hex");
    hex[42] = hex[42] == '0' ? '1' : '0';  // the first record's checksum
    Write("bad.hex", hex);
  }
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  std::vector<std::string> many = {"karvon", "encode", "--model", "5913",
                                   "--step", "10",     "-o",      "old"};
  for (int k = 0; k < 17; ++k) many.push_back(std::to_string(400000 + 10 * k));
  const Case cases[] = {
      {{"karvon", "encode", "--model", "5913", "--step", "12.5", "450010", "399000/450000", "-o",
        "old"},
       1,
       "zolan: canal 1: no es múltiplo de 12.5 khz\n"
       "zolan: canal 2: RX: fuera de rango (400-512 MHz)\n"
       "zolan: canales rechazados: 2 de 2\n"
       "zolan: no se escribe la imagen\n"},
      {{"karvon", "encode", "--model", "5913", "--step", "10", "--plan", "plan.csv", "-o", "old"},
       1,
       "zolan: canal 2 (línea 3): no es múltiplo de 10 khz\n"
       "zolan: canal 3 (línea 4): RX no es una frecuencia: abc\n"
       "zolan: canales rechazados: 2 de 3\n"
       "zolan: no se escribe la imagen\n"},
      {many, 1,
       "zolan: el plan tiene 17 canales; la EPROM lleva de 1 a 16\n"
       "zolan: no se escribe la imagen\n"},
      {{"karvon", "encode", "--model", "5907", "--step", "5", "250000", "-o", "old"},
       2,
       "zolan: paso no válido para el 5907: 5 (6.25 o 10) (véase «zolan karvon --help»)\n"},
      {{"karvon", "encode", "--model", "5986", "--step", "5", "150000", "-o", "old"},
       2,
       "zolan: modelo desconocido: 5986 (5913, 5986a, 5986b o 5907) (véase «zolan karvon "
       "--help»)\n"},
      {{"karvon", "encode", "--model", "5913", "--step", "10", "450000", "-o", "old", "--format",
        "hex"},
       2,
       "zolan: formato desconocido: hex (dat, bin, ihex o srec) (véase «zolan karvon --help»)\n"},
      {{"karvon", "encode", "--model", "5913", "--step", "10", "450000"},
       2,
       "zolan: falta -o ARCHIVO (- para la salida estándar) (véase «zolan karvon --help»)\n"},
      {{"karvon", "decode", "bad.hex", "-o", "old"},
       1,
       "zolan: bad.hex, línea 1: suma de control del registro incorrecta\n"},
      {{"karvon", "decode", "plan.csv", "-o", "old"},
       1,
       "zolan: plan.csv: tamaño incorrecto: 24 bytes (una imagen tiene 256, el volcado de una "
       "EPROM mayor de 512 a 65536 en múltiplos de 256; tampoco es Intel HEX ni S-records)\n"},
      {{"karvon", "decode", "nada", "-o", "old"}, 2, "zolan: no se puede leer nada: no existe\n"},
      {{"karvon", "decode", "good.hex", "--format", "html", "-o", "old"},
       2,
       "zolan: formato desconocido: html (text, csv, json o chirp) (véase «zolan karvon "
       "--help»)\n"},
      {{"karvon", "recode"},
       2,
       "zolan: suborden desconocida: recode (encode o decode) (véase «zolan karvon --help»)\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Result r = Zolan(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile("old"), "antes");
  }
  // Nothing beside them either: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 4);
}

// Where a raw image holds a byte that is no data, the message names the
// address and, in a data file, the byte of the file.
TEST(ZolanKarvon, DecodeFaultsNameThePlace) {
  TempDir dir;
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5986a", "--step", "5", "150000", "-o", "d",
                   "--format", "dat"})
                .code,
            0);
  const std::string good = ReadFile("d");
  std::string bytes = good;
  bytes[8] = 0x41;
  Write("d", bytes);
  const Result r = Zolan({"karvon", "decode", "d"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "zolan: d, dirección 0x07, byte 8 del archivo: el byte 0x41 no es dato (0xF0 a 0xFF) "
            "ni relleno (0x2E)\n");
  bytes = good;
  bytes[2] = static_cast<char>(0xF3);  // A of channel 1's receive word: 48 and more
  Write("d", bytes);
  EXPECT_EQ(Zolan({"karvon", "decode", "d"}).err,
            "zolan: d: canal 1, palabra de RX (dirección 0x00): divisores que ningún modelo "
            "produce\n");
  // A record far above the EPROM is named by its whole address.
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5986a", "--step", "5", "150000", "-o", "g",
                   "--format", "ihex"})
                .code,
            0);
  Write("h", ":02000004FFFFFC\n:01000400AA51\n:020000040000FA\n" + ReadFile("g"));
  EXPECT_EQ(Zolan({"karvon", "decode", "h"}).err,
            "zolan: h, línea 2: dirección 0xFFFF0004 fuera de la ventana de la imagen, 0x00-0xFF "
            "(--base N la elige)\n");
}

}  // namespace
}  // namespace zolan
