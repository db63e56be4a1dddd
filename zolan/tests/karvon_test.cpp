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
#include "kit/core/numbers.h"
#include "kit/testing/workshop_fixture.h"
#include "zolan/cli.h"

namespace zolan {
namespace {

namespace fs = std::filesystem;
using namespace kit::testing;

// What one run of the command leaves behind. The tests below expect code 0 for success, 1 when a
// plan or an image is refused, and 2 for wrong usage or an input file that does not exist.
struct Result {
  int code;
  std::string out;
  std::string err;
};

// Runs the command in this process, so relative file names resolve in the test's current
// directory. The words start at the subcommand, with no program name before them. The views in
// args point into words, which is why words is a by-value parameter that lives until Main has
// returned.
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

// Replaces the file whole. Binary mode keeps the bytes as given, including line ends, 0x1A and
// embedded zeros, since a std::string is written by its length. The stream is a temporary, closed
// at the end of the statement, so a decode on the next line sees every byte.
void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

using Body = void (*)();

// Turns a model known at run time into the instantiation of the program template for it. The
// switch has no default, so a compiler can warn when an enumerator is added without a case; until
// then such a value would fall through to the 5907 program at the end.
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

// Two decimals are enough for multiples of 6.25 kHz, such as 30006.25. The same text goes to the
// generator's prompts and to the command line, so both sides round alike and a difference in the
// files cannot come from the input.
std::string Typed(double khz) {
  return kit::FormatFixed(khz, 0, 2);
}

// Every model, at each of its steps, a full plan of 16 channels and a short
// one: the generator's stored file and encode's dat are the same bytes.
TEST(ZolanKarvon, DataFileIsTheGeneratorsByteForByte) {
  Workshop dir;
  // A fixed seed, so a failing plan comes back on the next run with the same standard library. All
  // models and steps draw from this one engine: an added or removed draw changes each plan after
  // it.
  std::mt19937 rng(2024);
  for (karvon::Model m : karvon::kModels) {
    const karvon::ModelNumbers n = karvon::NumbersOf(m);
    // Positions count from 1, as OfferedStep takes them; the key presses below rely on the same
    // order.
    for (int pos = 1; pos <= n.offered_step_count; ++pos) {
      const double step = karvon::OfferedStep(n, pos);
      // The band's edges need not be multiples of the step, so the plan grid starts at the first
      // multiple inside the band and ends at the last. For 400-512 MHz at 12.5 kHz, lowest is
      // 400000 and slots is 8960; the distribution includes both ends, so 8961 frequencies can be
      // drawn. lround takes away floating-point residue before the conversion to an integer.
      const double lowest = std::ceil(n.lowest_khz / step) * step;
      const long slots = std::lround((std::floor(n.highest_khz / step) * step - lowest) / step);
      std::uniform_int_distribution<long> slot(0, slots);
      // 16 fills the EPROM, and the second count is 1 to 15, which leaves channel places unused,
      // so the filler bytes are compared too.
      for (int count : {16, 1 + static_cast<int>(rng() % 15)}) {
        SCOPED_TRACE(std::string(karvon::ModelId(m)) + " step " + Typed(step) + " count " +
                     std::to_string(count));
        dir.PlaceMarker(marker::kKarvon);
        HeadlessConsole con;
        // Every key is queued before Run starts, so the order here has to follow the program's
        // questions exactly. The step is picked from a list by moving down pos - 1 times from its
        // first entry.
        con.Type(std::to_string(count)).Enter();
        for (int i = 1; i < pos; ++i) con.Down();
        con.Enter().Type("s");
        std::vector<std::string> args = {
            "karvon", "encode",    "--model",  std::string(karvon::ModelId(m)),
            "--step", Typed(step), "--format", "dat",
            "-o",     "zolan.dat"};
        // Each pass adds the same channel twice, as keys for the generator and as a word for the
        // command line. About half are duplex, with transmit drawn independently from the whole
        // band, so the shift can go either way, or now and then be zero; a simplex channel is one
        // bare frequency.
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
        // The name typed here is the file that ReadFile opens and that decode is given further
        // down.
        con.Type("s").Type("generador").Enter().Type("s").Type("s").Type(" ");
        ASSERT_EQ(con.Run(std::string(karvon::ProfileOf(m).program), BodyOf(m)), 0)
            << con.Snapshot();
        const Result z = Zolan(args);
        // ASSERT leaves the whole test, not just this pass: after a failed run, the files in the
        // directory could still be those of the previous plan and would make the comparison
        // meaningless.
        ASSERT_EQ(z.code, 0) << z.err;
        const std::string theirs = ReadFile("generador");
        // The size is checked first, so two missing or empty files cannot pass as equal.
        ASSERT_EQ(theirs.size(), 256u);
        EXPECT_EQ(ReadFile("zolan.dat"), theirs);
        // And the generator's file decodes to the plan it was typed from.
        const Result back = Zolan({"karvon", "decode", "generador", "--format", "csv"});
        ASSERT_EQ(back.code, 0) << back.err;
        // One line for each channel typed, plus the heading. Unused places must not show up as
        // channels.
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
  // The dividers can be checked by hand. Transmit N is frequency over step: 40000 / 6.25 = 6400.
  // Receive N carries an offset of 21600 kHz on this model: (40000 + 21600) / 6.25 = 9856. Both
  // split as N = 40 P + A, so 9856 gives P 246 and A 16, and channel 2's 8257 gives P 206 and A
  // 17.
  EXPECT_EQ(text.out,
            "Imagen: S-records\n"
            "Modelo: KARVON 5986B, VHF 30-50 MHz\n"
            "Paso:   6.25 kHz (código de referencia 768)\n"
            "\n"
            "Canal   Frec.RX   Frec.TX  Direcciones   N RX  P RX  A RX   N TX  P TX  A TX\n"
            "    1   40.0000   40.0000  0-15          9856   246    16   6400   160     0\n"
            "    2   30.0063   50.0000  16-31         8257   206    17   8000   200     0\n");
  const Result json = Zolan({"karvon", "decode", "e.srec", "--format", "json"});
  // The JSON keeps 30006.25 kHz in full where the text table, with four decimals of a MHz, rounds
  // it to 30.0063.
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
    // One simplex channel, one transmitting 5 MHz below receive and one 10.0125 MHz above, so the
    // CHIRP plan has to carry no shift and a shift of each sign. The files a, b and plan.csv are
    // overwritten on each pass.
    ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450012.5",
                     "460000/455000", "470000/480012.5", "-o", "a", "--format", format})
                  .code,
              0);
    const Result chirp = Zolan({"karvon", "decode", "a", "--format", "chirp", "-o", "plan.csv"});
    ASSERT_EQ(chirp.code, 0) << chirp.err;
    // CHIRP states a shift as a sign and an amount in MHz: receive 460, transmit 455 becomes \"-\"
    // and 5.000000.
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
  // The test ends by counting four entries in this directory: old, plan.csv, good.hex and bad.hex.
  // Another file set up here has to be added to that count.
  TempDir dir;
  // The output named by the cases that give -o. It exists beforehand with known content, so the
  // loop can tell a file left alone from one truncated or rewritten.
  Write("old", "antes");
  Write("plan.csv", "rx,tx\n450000\n450005\nabc\n");
  std::string hex;
  {
    ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "10", "450000", "-o",
                     "good.hex", "--format", "ihex"})
                  .code,
              0);
    hex = ReadFile("good.hex");
    // A record with 16 data bytes is 43 characters long, the colon included, so index 42 is the
    // last digit of its checksum. The swap always changes that digit, whatever it was, while the
    // data stay intact.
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
  // 400000 to 400160 kHz, each in the 5913's band and a multiple of 10 kHz, so the number of
  // channels is the one thing wrong with this plan.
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
  // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it. Since old is
  // looked at after each case, the trace names the one that touched it.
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
  // Kept unchanged so that each fault below is planted alone; otherwise the first bad byte would
  // be reported again in place of the second.
  const std::string good = ReadFile("d");
  std::string bytes = good;
  // A data file has one byte ahead of the image, so index 8 of the file is address 0x07. The
  // message has to give both numbers.
  bytes[8] = 0x41;
  Write("d", bytes);
  const Result r = Zolan({"karvon", "decode", "d"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "zolan: d, dirección 0x07, byte 8 del archivo: el byte 0x41 no es dato (0xF0 a 0xFF) "
            "ni relleno (0x2E)\n");
  bytes = good;
  // 0xF3 is a valid data byte, so this image gets past the check on single bytes and is refused
  // only when the word's dividers are worked out.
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
  // The first record sets the upper 16 address bits to 0xFFFF, so the single byte at 0x0004 lies
  // at 0xFFFF0004. The third record sets them back to zero, leaving the good image after it at its
  // usual addresses. All three checksums are right, so the address is the fault that gets
  // reported.
  Write("h", ":02000004FFFFFC\n:01000400AA51\n:020000040000FA\n" + ReadFile("g"));
  EXPECT_EQ(Zolan({"karvon", "decode", "h"}).err,
            "zolan: h, línea 2: dirección 0xFFFF0004 fuera de la ventana de la imagen, 0x00-0xFF "
            "(--base N la elige)\n");
}

// A 5913 image of three channels, 450 to 452 MHz at 12.5 kHz, as bytes.
std::string ThreeChannels() {
  // Leaves three.bin in the current directory, and the srec_cat commands and several decodes below
  // read it by that name, so call this first, inside a temporary directory. The channels take
  // 0x00-0x2F and the rest is filler. EXPECT is needed because ASSERT cannot be used in a function
  // that returns a value.
  EXPECT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "451000",
                   "452000", "-o", "three.bin"})
                .code,
            0);
  return ReadFile("three.bin");
}

// Works on its own copy of the image. Both ends are included: Erased(image, 6, 255) keeps bytes 0
// to 5. The range must lie inside the image, as nothing is checked here.
std::string Erased(std::string image, size_t from, size_t to) {
  for (size_t a = from; a <= to; ++a) image[a] = '\xFF';
  return image;
}

// A chip erased from 0x25 on: its two intact channels, and what the rest is,
// in every format decode writes.
TEST(ZolanKarvon, PartlyErasedChipInEveryFormat) {
  Workshop dir;
  // Channel 3 takes 0x20-0x2F, so erasing from 0x25 leaves five of its bytes. They are neither a
  // whole channel nor erased, and must be reported apart as 0x20-0x24.
  Write("chip.bin", Erased(ThreeChannels(), 0x25, 0xFF));
  const Result text = Zolan({"karvon", "decode", "chip.bin"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  // Here receive N lies 45 MHz below the channel: (450000 - 45000) / 12.5 = 32400, which is 80 x
  // 405 with A 0. Only the two whole channels are listed, and the exit code is still 0.
  EXPECT_EQ(text.out,
            "Imagen: binario de 256 bytes\n"
            "Modelo: KARVON 5913, UHF 400-512 MHz\n"
            "Paso:   12.5 kHz (código de referencia 192)\n"
            "Borrada (0xFF): 0x25-0xFF\n"
            "Ni canal ni borrada: 0x20-0x24\n"
            "\n"
            "Canal   Frec.RX   Frec.TX  Direcciones   N RX  P RX  A RX   N TX  P TX  A TX\n"
            "    1  450.0000  450.0000  0-15         32400   405     0  36000   450     0\n"
            "    2  451.0000  451.0000  16-31        32480   406     0  36080   451     0\n");

  const Result json = Zolan({"karvon", "decode", "chip.bin", "--format", "json"});
  EXPECT_EQ(json.code, 0);
  EXPECT_EQ(std::count(json.out.begin(), json.out.end(), '\n'), 2);
  // The JSON gives in decimal the ranges that the text gives in hexadecimal: 37-255 is 0x25-0xFF
  // and 32-36 is 0x20-0x24.
  EXPECT_NE(json.out.find("\"tx_a\":0,\"image_at\":0,\"file_bytes\":256,\"rest\":\"none\","
                          "\"mirror_copies\":0,\"blank_windows\":0,\"left_out_bytes\":0,"
                          "\"erased\":\"37-255\",\"unreadable\":\"32-36\",\"unrecorded\":\"\","
                          "\"status\":\"ok\"}\n"),
            std::string::npos)
      << json.out;

  // CSV and CHIRP output stays pure table, so these findings go to the error stream, with the
  // file's name in front; the text format has them in its heading and leaves that stream empty.
  const std::string findings =
      "zolan: chip.bin: borrada (0xFF): 0x25-0xFF\n"
      "zolan: chip.bin: ni canal ni borrada: 0x20-0x24\n";
  for (const char* format : {"csv", "chirp"}) {
    SCOPED_TRACE(format);
    const Result r = Zolan({"karvon", "decode", "chip.bin", "--format", format});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, findings);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);  // heading and two channels
  }
  // The CSV has only the columns it always had.
  EXPECT_EQ(Zolan({"karvon", "decode", "chip.bin", "--format", "csv"}).out.substr(0, 120),
            Zolan({"karvon", "decode", "three.bin", "--format", "csv"}).out.substr(0, 120));
}

// Bigger EPROMs' dumps and programmers' buffers at a base, as the text
// output's first lines say them.
TEST(ZolanKarvon, DumpsAndBasesSayWhereTheImageWas) {
  Workshop dir;
  // Also writes the three.bin that the srec_cat commands below convert.
  const std::string image = ThreeChannels();
  const std::string blank(256, '\xFF');
  Write("2k.bin", image + blank + blank + blank + blank + blank + blank + blank);
  Write("mirror.bin", image + image + image + image);
  // The first window is the image itself, so what remains is one copy and two blank windows, the
  // counts expected in the table below.
  Write("mixed.bin", image + blank + image + blank);
  Write("at300.bin", blank + blank + blank + image);
  ASSERT_EQ(std::system("srec_cat three.bin -binary -offset 0x8000 -o at8000.hex -intel"), 0)
      << "srec_cat (package srecord)";
  ASSERT_EQ(std::system("srec_cat three.bin -binary -offset 0x8000 -o at8000.srec -motorola"), 0);
  // Two stray bytes beyond the window that --base leaves out.
  Write("stray.hex", ":02810000AAAA29\n" + ReadFile("at8000.hex"));
  struct Case {
    std::vector<std::string> args;
    std::string head;  // the lines before the model's
    std::string rest;  // the "Resto" line, if any
  };
  const Case cases[] = {
      {{"2k.bin"}, "Imagen: volcado binario de 2048 bytes, bytes 0x00-0xFF", "en blanco (0xFF)"},
      {{"mirror.bin"},
       "Imagen: volcado binario de 1024 bytes, bytes 0x00-0xFF",
       "3 copias espejo de los 256 bytes"},
      {{"mixed.bin"},
       "Imagen: volcado binario de 1024 bytes, bytes 0x00-0xFF",
       "1 copia espejo de los 256 bytes y 2 ventanas de 256 bytes en blanco (0xFF)"},
      {{"at300.bin", "--offset", "0x300"},
       "Imagen: volcado binario de 1024 bytes, bytes 0x300-0x3FF (--offset)",
       "sin mirar"},
      {{"at300.bin", "--offset", "768"},
       "Imagen: volcado binario de 1024 bytes, bytes 0x300-0x3FF (--offset)",
       "sin mirar"},
      {{"at8000.hex"},
       "Imagen: Intel HEX, direcciones 0x8000-0x80FF (la base de sus registros)",
       ""},
      {{"at8000.srec"},
       "Imagen: S-records, direcciones 0x8000-0x80FF (la base de sus registros)",
       ""},
      {{"at8000.hex", "--base", "0x8000"},
       "Imagen: Intel HEX, direcciones 0x8000-0x80FF (--base)",
       ""},
      {{"stray.hex", "--base", "0x8000"},
       "Imagen: Intel HEX, direcciones 0x8000-0x80FF (--base)",
       "2 bytes fuera de la ventana, sin leer"},
  };
  for (const Case& c : cases) {
    // A case has either the file name alone or a name, an option and its value, which is why a
    // size above 1 makes index 2 valid.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[2] : ""));
    std::vector<std::string> args = {"karvon", "decode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Zolan(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.head);
    // The searched text is 8 characters long with its newline, hence rest + 8 for the start of the
    // value. The search for the line's end starts at rest + 1, or it would find that same newline
    // again.
    const size_t rest = r.out.find("\nResto: ");
    EXPECT_EQ(rest == std::string::npos
                  ? ""
                  : r.out.substr(rest + 8, r.out.find('\n', rest + 1) - rest - 8),
              c.rest);
    // Channel 3 has the same frequency and addresses 32-47 wherever the image stood: the addresses
    // count from the start of the window, even for records based at 0x8000.
    EXPECT_NE(r.out.find("    3  452.0000  452.0000  32-47"), std::string::npos) << r.out;
  }
}

// Intel HEX without its end record and S-records without S9 follow one
// rule: read; a file cut short reads as a chip erased past its last record,
// and says so, in both.
TEST(ZolanKarvon, EndRecordsFollowOneRule) {
  Workshop dir;
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "451000",
                   "452000", "-o", "a.hex", "--format", "ihex"})
                .code,
            0);
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "451000",
                   "452000", "-o", "a.srec", "--format", "srec"})
                .code,
            0);
  const std::string hex = ReadFile("a.hex"), srec = ReadFile("a.srec");
  Write("no-end.hex", hex.substr(0, hex.find(":00000001FF")));
  // S is not a hexadecimal digit, so \"S9\" cannot turn up inside a record's data and the first
  // match is the start of the end record.
  Write("no-end.srec", srec.substr(0, srec.find("S9")));
  // Cut after the record of 0x10-0x1F (line 2 of both; S-records start with S0).
  Write("cut.hex", hex.substr(0, 2 * 44));
  // With their newlines, an Intel HEX record of 16 bytes takes 44 characters, an S1 record 43 and
  // the S0 heading 11. Both cuts therefore keep exactly addresses 0x00-0x1F, which are channels 1
  // and 2.
  Write("cut.srec", srec.substr(0, 11 + 2 * 43));
  for (const char* name : {"no-end.hex", "no-end.srec"}) {
    const Result r = Zolan({"karvon", "decode", name, "--format", "csv"});
    EXPECT_EQ(r.code, 0) << name << ": " << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4) << name;
  }
  for (const char* name : {"cut.hex", "cut.srec"}) {
    const Result r = Zolan({"karvon", "decode", name, "--format", "csv"});
    EXPECT_EQ(r.code, 0) << name;
    // Addresses without a record read as 0xFF, so the same range is reported twice: as erased, for
    // its value, and as unrecorded, for the reason.
    EXPECT_EQ(r.err, "zolan: " + std::string(name) +
                         ": borrada (0xFF): 0x20-0xFF\n"
                         "zolan: " +
                         std::string(name) + ": sin registro (0xFF): 0x20-0xFF\n");
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << name;
  }
}

// Files as programmers write them: blank blocks left out, a DOS end-of-file
// byte, a byte order mark or indentation, a big chip's buffer of megabytes;
// and where the image is when the start is blank or zero-filled.
TEST(ZolanKarvon, ProgrammersFiles) {
  Workshop dir;
  Write("chip.bin", Erased(ThreeChannels(), 0x25, 0xFF));
  // A programmer that skips blank blocks: srec_cat leaves out the 0xFF runs.
  ASSERT_EQ(std::system("srec_cat chip.bin -binary -unfill 0xFF 16 -o chip.hex -intel"), 0)
      << "srec_cat (package srecord)";
  ASSERT_EQ(std::system("srec_cat chip.bin -binary -unfill 0xFF 16 -o chip.srec -motorola"), 0);
  // The reference for the two record files: leaving blank runs out must not change the table, only
  // add a message about the missing addresses.
  const std::string chip_out = Zolan({"karvon", "decode", "chip.bin", "--format", "csv"}).out;
  for (const char* name : {"chip.hex", "chip.srec"}) {
    SCOPED_TRACE(name);
    const Result r = Zolan({"karvon", "decode", name, "--format", "csv"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, chip_out);
    EXPECT_NE(r.err.find(": sin registro (0xFF): 0x25-0xFE\n"), std::string::npos) << r.err;
  }

  const std::string image = ThreeChannels();
  ASSERT_EQ(std::system("srec_cat three.bin -binary -o three.hex -intel"), 0);
  ASSERT_EQ(std::system("srec_cat three.bin -binary -o three.srec -motorola"), 0);
  const std::string hex = ReadFile("three.hex"), srec = ReadFile("three.srec");
  std::string indented;
  // Puts four spaces before each line. It counts on hex ending in a newline: without one, find
  // gives npos, npos + 1 wraps to 0 and the loop would start over.
  for (size_t at = 0; at < hex.size();) {
    const size_t end = hex.find('\n', at) + 1;
    indented += "    " + hex.substr(at, end - at);
    at = end;
  }
  Write("dos.hex", hex + "\x1A");
  Write("dos.srec", srec + "\x1A");
  Write("bom.hex", "\xEF\xBB\xBF" + hex);
  Write("indented.hex", "\r\n" + indented);
  const std::string three_out = Zolan({"karvon", "decode", "three.bin", "--format", "csv"}).out;
  for (const char* name : {"dos.hex", "dos.srec", "bom.hex", "indented.hex"}) {
    SCOPED_TRACE(name);
    const Result r = Zolan({"karvon", "decode", name, "--format", "csv"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, three_out);
  }
  // The 0x1A itself may end a file, as in dos.hex; bytes after it are a fault. It follows the last
  // newline, so its line number is the count of newlines plus one.
  Write("after-dos.hex", hex + "\x1A:00000001FF\n");
  EXPECT_EQ(Zolan({"karvon", "decode", "after-dos.hex"}).err,
            "zolan: after-dos.hex, línea " +
                std::to_string(std::count(hex.begin(), hex.end(), '\n') + 1) +
                ": hay bytes tras el fin de texto de DOS (0x1A)\n");

  // A 512 KiB buffer, blank but for the image at 0x8000: more than a
  // megabyte of records, read whole with --base, or told where the image is.
  ASSERT_EQ(std::system("srec_cat three.bin -binary -offset 0x8000 -fill 0xFF 0 0x80000 "
                        "-o big.hex -intel"),
            0);
  ASSERT_GT(ReadFile("big.hex").size(), 1u << 20);
  Result r = Zolan({"karvon", "decode", "big.hex", "--base", "0x8000", "--format", "csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, three_out);
  r = Zolan({"karvon", "decode", "big.hex"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "zolan: big.hex, línea 1026: dirección 0x8000 fuera de la ventana de la imagen, "
            "0x00-0xFF (los registros están en blanco antes de 0x8000: ¿--base 0x8000?)\n");
  // The binary buffer, a dump cleared to 0x00 before the image was put in.
  Write("zeros.bin", std::string(0x8000, '\0') + image + std::string(0x7F00, '\0'));
  r = Zolan({"karvon", "decode", "zeros.bin"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err,
            "zolan: zeros.bin: volcado de 65536 bytes: el byte 0x8000 no es 0xFF (en blanco) ni "
            "copia de los bytes 0x00-0xFF; --offset N lee los 256 bytes desde N (los primeros "
            "256 llevan 0x00: ¿--offset 0x8000?)\n");
  r = Zolan({"karvon", "decode", "zeros.bin", "--offset", "0x8000", "--format", "csv"});
  EXPECT_EQ(r.out, three_out);
}

// What decode refuses of EPROMs read out of radios, and how it says it.
TEST(ZolanKarvon, ReadOutFaults) {
  Workshop dir;
  const std::string image = ThreeChannels();
  const std::string blank(256, '\xFF');
  std::string copy = image;
  // Address 0x45 is in an unused channel's place. In the third window of badcopy.bin it becomes
  // byte 2 x 0x100 + 0x45 = 0x245, so a copy has to match in its filler as well.
  copy[0x45] = '\xF3';
  // The character '.' is 0x2E, the filler byte: channel 1 is erased and the other fifteen were
  // never used.
  Write("ch1.bin", Erased(std::string(256, '.'), 0, 15));
  Write("cut.bin", Erased(image, 6, 255));
  Write("blank.bin", blank);
  Write("blank2k.bin", blank + blank + blank + blank + blank + blank + blank + blank);
  Write("badcopy.bin", image + image + copy);
  Write("at300.bin", blank + blank + blank + image);
  Write("odd.bin", image + image.substr(0, 100));
  ASSERT_EQ(Zolan({"karvon", "encode", "--model", "5913", "--step", "12.5", "450000", "-o", "a.hex",
                   "--format", "ihex"})
                .code,
            0);
  // A UHF image whose channel 1 is at 390 MHz, below every model's band:
  // its words put by hand at 12.5 kHz (receive P 345, transmit P 390, A 0).
  std::string low = image;
  // With N = 80 P at 12.5 kHz, one unit of P is 1 MHz: transmit P 390 is 390 MHz, and receive P
  // 345 plus the 45 MHz offset is 390 MHz too. Channels 2 and 3 keep their UHF frequencies, so the
  // image still counts as a 5913 and channel 1 is refused against that band.
  low.replace(0, 16, "\xF4\xF6\xF5\xF0\xF0\xF0\xFC\xF0\xF8\xF1\xF6\xF0\xF0\xF0\xFC\xF0");
  Write("low.bin", low);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  // The wording depends on what was looked at: blank2k.bin is blank over 2048 bytes by default,
  // but over 256 with --offset. Offset 0x301 is refused because only 255 of the 1024 bytes follow
  // it.
  const Case cases[] = {
      {{"ch1.bin"},
       1,
       "zolan: ch1.bin: ningún canal está entero (borrada (0xFF): 0x00-0x0F; sin usar (0x2E): "
       "0x10-0xFF)\n"},
      {{"cut.bin"},
       1,
       "zolan: cut.bin: ningún canal está entero (borrada (0xFF): 0x06-0xFF; ni canal ni "
       "borrada: 0x00-0x05)\n"},
      {{"blank.bin"},
       1,
       "zolan: blank.bin: EPROM en blanco: todas las direcciones llevan 0xFF (borrada)\n"},
      {{"blank2k.bin"},
       1,
       "zolan: blank2k.bin: EPROM en blanco: los 2048 bytes del volcado llevan 0xFF (borrada)\n"},
      {{"badcopy.bin"},
       1,
       "zolan: badcopy.bin: volcado de 768 bytes: el byte 0x245 no es 0xFF (en blanco) ni copia "
       "de los bytes 0x00-0xFF; --offset N lee los 256 bytes desde N\n"},
      {{"at300.bin"},
       1,
       "zolan: at300.bin: volcado de 1024 bytes: el byte 0x300 no es 0xFF (en blanco) ni copia "
       "de los bytes 0x00-0xFF; --offset N lee los 256 bytes desde N (los primeros 256 están en "
       "blanco: ¿--offset 0x300?)\n"},
      {{"odd.bin"},
       1,
       "zolan: odd.bin: tamaño incorrecto: 356 bytes (una imagen tiene 256, el volcado de una "
       "EPROM mayor de 512 a 65536 en múltiplos de 256; tampoco es Intel HEX ni S-records)\n"},
      {{"at300.bin", "--offset", "0x301"},
       2,
       "zolan: at300.bin: --offset 0x301: el archivo tiene 1024 bytes, no 256 desde ahí (véase "
       "«zolan karvon --help»)\n"},
      {{"at300.bin", "--base", "0x300"},
       2,
       "zolan: --base es para Intel HEX y S-records; at300.bin es binario: la ventana se elige "
       "con --offset (véase «zolan karvon --help»)\n"},
      {{"a.hex", "--offset", "0"},
       2,
       "zolan: --offset es para archivos binarios; a.hex es Intel HEX: la ventana se elige con "
       "--base (véase «zolan karvon --help»)\n"},
      {{"a.hex", "--base", "-1"},
       2,
       "zolan: --base no válido: -1 (un número de 0 a 0xFFFFFF00, decimal o 0x hexadecimal: 1792 "
       "o 0x700) (véase «zolan karvon --help»)\n"},
      {{"a.hex", "--base", "0x100000000"},
       2,
       "zolan: --base no válido: 0x100000000 (un número de 0 a 0xFFFFFF00, decimal o 0x "
       "hexadecimal: 1792 o 0x700) (véase «zolan karvon --help»)\n"},
      // The window would run past the records' 32 bits.
      {{"a.hex", "--base", "0xFFFFFF01"},
       2,
       "zolan: --base no válido: 0xFFFFFF01 (un número de 0 a 0xFFFFFF00, decimal o 0x "
       "hexadecimal: 1792 o 0x700) (véase «zolan karvon --help»)\n"},
      {{"low.bin"},
       1,
       "zolan: low.bin: canal 1: RX 390.0000 MHz fuera de la banda del 5913 (400-512 MHz), el "
       "modelo de la imagen\n"},
      {{"a.hex", "--base", "0x100"},
       1,
       "zolan: a.hex: ningún registro da las direcciones 0x100-0x1FF de la imagen (los "
       "registros tienen datos desde 0x00: ¿--base 0x00?)\n"},
      // A window chosen blank: its own 256 bytes are what is blank.
      {{"blank2k.bin", "--offset", "0x100"},
       1,
       "zolan: blank2k.bin: EPROM en blanco: los 256 bytes desde el byte 0x100 (--offset) del "
       "volcado de 2048 bytes llevan 0xFF (borrada)\n"},
      {{"at300.bin", "--offset", "0x100"},
       1,
       "zolan: at300.bin: EPROM en blanco: los 256 bytes desde el byte 0x100 (--offset) del "
       "volcado de 1024 bytes llevan 0xFF (borrada) (el archivo está en blanco hasta el byte "
       "0x300: ¿--offset 0x300?)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::vector<std::string> args = {"karvon", "decode"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Zolan(args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.message);
    // A refused image gives no partial table: the output stays empty even where some channels
    // could have been read, as in low.bin.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
}  // namespace zolan
