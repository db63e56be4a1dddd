/*
 * Drives each model's whole generator program with a scripted keyboard and then reads back what it
 * left: screen cells, attributes, tones, cursor and files. A test queues its keys first and runs
 * the program afterwards. The run either returns an exit code or throws ScriptExhausted at the
 * first key wait with no key left, which is how a test freezes a screen to look at it. Files land
 * in the current directory, a workshop that starts out holding the marker, so tests can count its
 * entries. Expected bytes come from hand-worked words in some tests and from the calculation code
 * in others.
 */
#include "karvon/generator.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/core/numbers.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/files.h"
#include "kit/testing/headless.h"
#include "kit/testing/lines.h"
#include "kit/testing/workshop_fixture.h"

namespace karvon {
namespace {

using kit::PadTo;
using kit::Repeat;
using namespace kit::testing;

using Body = void (*)();

// A template argument must be a compile-time constant, so a model known only at run time reaches
// its instantiation through this switch.
Body BodyOf(Model m) {
  switch (m) {
    case Model::k5913:
      return ModelProgram<Model::k5913>;
    case Model::k5986a:
      return ModelProgram<Model::k5986a>;
    case Model::k5986b:
      return ModelProgram<Model::k5986b>;
    case Model::k5907:
      return ModelProgram<Model::k5907>;
  }
  // Reached only by a value outside the enumeration; a new model needs its own case above, or the
  // tests would run a null body.
  return nullptr;
}

// The script of one plan: the count, the spacing menu (Down `downs` times,
// then Enter) and S at the confirmation.
void Plan(HeadlessConsole& con, const char* count, int downs) {
  // The bar starts on the first step the model offers, not on the first menu row. With model 5913,
  // whose 6.25 row is closed, `downs` 0 gives 10 kHz and 1 gives 12.5 kHz.
  con.Type(count).Enter();
  for (int i = 0; i < downs; ++i) con.Down();
  con.Enter().Type("s");
}

// Pages through the whole table, then stores the data under `name`.
void Store(HeadlessConsole& con, int pages, const char* name) {
  // One Enter per table page, and a page is one channel, so `pages` must equal the plan's channel
  // count; otherwise the keys that follow land on the wrong questions.
  for (int i = 0; i < pages; ++i) con.Enter();
  // The keys answer, in order: the offer to create a file, its name, the new-file question, the
  // warning that an existing file is erased, and the closing wait for the space bar.
  con.Type("s").Type(name).Enter().Type("s").Type("s").Type(" ");
}

// Most tests here use the fixture's own console for a single run. Those that loop over cases
// declare a local `con` that hides it, so each case starts with an empty script, screen and tone
// list.
class KarvonGenerator : public ::testing::Test {
 protected:
  // Starts the program under the name its profile gives and returns the exit code; the keys must
  // already be queued in `con`.
  int Run(Model m = Model::k5913) { return con.Run(std::string(ProfileOf(m).program), BodyOf(m)); }
  // Runs until the script is used up at a key wait.
  void RunToEnd(Model m = Model::k5913) { EXPECT_THROW(Run(m), ScriptExhausted); }

  // Declared before the console, so the directory with its marker exists first and is removed
  // last.
  Workshop dir{marker::kKarvon};
  HeadlessConsole con;
};

// Part of the worked words: one simplex channel per case, its page of the
// table read back address by address.
TEST_F(KarvonGenerator, WorkedWordsOnTheDataTable) {
  // Two neighbouring cases show the effect of a single step: from 450000 to 450012.5 at 12.5 kHz,
  // position 3 goes from 0 to 1 in both words and the other positions stay as they are.
  struct Case {
    Model model;
    int downs;  // spacing menu position of the step, less one
    double step;
    const char* khz;
    // Eight values of four bits each. The table lists the receive word at addresses 0 to 7 and the
    // transmit word at 8 to 15.
    SynthWord rx, tx;
  } cases[] = {
      {Model::k5913, 1, 12.5, "450000", {4, 5, 6, 0, 0, 0, 12, 0}, {8, 0, 7, 0, 0, 0, 12, 0}},
      {Model::k5913, 1, 12.5, "450012.5", {4, 5, 6, 1, 0, 0, 12, 0}, {8, 0, 7, 1, 0, 0, 12, 0}},
      {Model::k5913, 0, 10, "512000", {12, 1, 9, 12, 3, 0, 15, 0}, {0, 0, 10, 0, 0, 0, 15, 0}},
      {Model::k5986a, 0, 5, "150000", {0, 0, 2, 8, 2, 0, 12, 3}, {0, 0, 14, 14, 2, 0, 12, 3}},
      {Model::k5986a, 0, 5, "150125", {9, 1, 2, 8, 2, 0, 12, 3}, {9, 1, 14, 14, 2, 0, 12, 3}},
      {Model::k5986b, 0, 5, "40000", {0, 0, 4, 3, 1, 0, 12, 3}, {0, 0, 8, 12, 0, 0, 12, 3}},
      {Model::k5907, 0, 6.25, "250006.25", {9, 1, 1, 9, 3, 0, 0, 3}, {1, 0, 8, 14, 3, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    const ModelProfile p = ProfileOf(c.model);
    SCOPED_TRACE(std::string(p.program) + " " + c.khz);
    // The same text is typed as the operator would and converted here for the label check, so the
    // two cannot drift apart.
    const double khz = std::atof(c.khz);

    HeadlessConsole con;
    Plan(con, "1", c.downs);
    con.Type("s").Type(c.khz).Enter();
    ASSERT_THROW(con.Run(std::string(p.program), BodyOf(c.model)), ScriptExhausted);
    // Window line 2 + i is screen line 6 + i.
    for (int a = 0; a < 16; ++a) {
      // Address 10, for example, is position 2 of the transmit word.
      const int v = a < 8 ? c.rx[a] : c.tx[a - 8];
      static constexpr char kHex[] = "0123456789ABCDEF";
      // The stored byte is 240 plus the value, so its high hex digit is F throughout: a value of 4
      // reads 244 and F4.
      EXPECT_EQ(con.Text(1, 6 + a, 28), Pad(std::string(7, ' ') + "DATA>" + std::to_string(a), 18) +
                                            Pad(std::to_string(240 + v), 8) + "F" + kHex[v])
          << a << "\n"
          << con.Snapshot();
      // The last column holds the byte itself as a character cell, so it is compared by code and
      // not as text.
      EXPECT_EQ(con.CharAt(35, 6 + a), 240 + v) << a;
    }
    // Typed in kHz, shown in MHz with four decimals: 450012.5 becomes 450.0125.
    EXPECT_EQ(con.Text(44, 14, 30),
              Pad("Frec. de RX = " + kit::FormatFixed(khz / 1000, 0, 4) + " Mhz", 30));
  }
}

TEST_F(KarvonGenerator, DataTablePageLayout) {
  Plan(con, "1", 1);
  con.Type("S").Type("450000").Enter();
  RunToEnd();
  EXPECT_EQ(con.Line(5), Pad("    ░░░ADDRESS░░░░DEC░░░░HEXA░░░ASCII░░░")) << con.Snapshot();
  // The titles are bright and the shading between them normal. The columns probed sit on the
  // edges: ADDRESS fills 8 to 14, DEC starts at 19, and ASCII runs from 33 to 37.
  EXPECT_EQ(con.AttrAt(7, 5), 0x07);
  EXPECT_EQ(con.AttrAt(8, 5), 0x0F);
  EXPECT_EQ(con.AttrAt(15, 5), 0x07);
  EXPECT_EQ(con.AttrAt(19, 5), 0x0F);
  EXPECT_EQ(con.AttrAt(33, 5), 0x0F);
  EXPECT_EQ(con.AttrAt(38, 5), 0x07);
  // Address 0 carries value 4 for this frequency, so the byte is 244, whose glyph in the PC's
  // character set is ⌠.
  EXPECT_EQ(con.Text(1, 6, 35), "       DATA>0     244     F4      ⌠");
  EXPECT_EQ(con.Text(1, 21, 35), "       DATA>15    240     F0      ≡");
  EXPECT_EQ(con.Text(42, 12, 30), " \" Data programming \" CANAL 1 ");
  EXPECT_EQ(con.AttrAt(43, 12), 0x0F);
  EXPECT_EQ(con.Text(42, 13, 31), " " + Repeat("─", 30));
  EXPECT_EQ(con.Text(44, 14, 28), "Frec. de RX = 450.0000 Mhz  ");
  EXPECT_EQ(con.Text(44, 15, 28), "Frec. de TX = 450.0000 Mhz  ");
  EXPECT_EQ(con.AttrAt(44, 14), 0x07);
  EXPECT_EQ(con.Line(24),
            Pad("              <ENTER> Próx.pantalla                 <ESC> Salir", 79) + " ");
  // The bar is 79 columns wide here, so column 80 keeps the normal colours. The mode question's
  // bar, in contrast, reaches column 80.
  EXPECT_EQ(con.AttrAt(79, 24), 0x70);
  EXPECT_EQ(con.AttrAt(80, 24), 0x07);
  // The banner stays above the window.
  EXPECT_EQ(con.Line(2), Pad(ProfileOf(Model::k5913).banner_line));
  EXPECT_EQ(con.AttrAt(1, 2), 0x70);
}

TEST_F(KarvonGenerator, OneChannelFileByteForByte) {
  Plan(con, "1", 1);
  con.Type("s").Type("450000").Enter();
  Store(con, 1, "DATOS");
  EXPECT_EQ(Run(), 0);
  // Zero keys left proves the program read the entire script; without this, a run that left too
  // early could still return 0.
  EXPECT_EQ(con.KeysLeft(), 0u);
  // The image starts as 256 dots: byte 0 is then set to 0xFF and address 0 follows at byte 1. One
  // channel takes 16 addresses, so bytes 17 to 255 stay dots.
  std::vector<uint8_t> expected(256, 0x2E);
  expected[0] = 0xFF;
  const uint8_t data[16] = {0xF4, 0xF5, 0xF6, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0,
                            0xF8, 0xF0, 0xF7, 0xF0, 0xF0, 0xF0, 0xFC, 0xF0};
  std::copy(std::begin(data), std::end(data), expected.begin() + 1);
  // Besides this file the directory holds only the marker, which makes the two entries counted
  // next.
  EXPECT_EQ(ReadBytes("DATOS"), expected);
  // The name is used as typed: no extension.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            2);
  // Every path ends with the banner left and the window cleared.
  EXPECT_EQ(con.Line(2), Pad(ProfileOf(Model::k5913).banner_line));
  for (int y = 5; y <= 25; ++y) EXPECT_EQ(con.Line(y), Pad("")) << y;
}

// Sixteen channels of 16 values need 256 addresses, but after the leading 0xFF the file has room
// for 255. This plan is therefore the one that reaches the end of the image.
TEST_F(KarvonGenerator, SixteenChannelsFillEveryStoredByte) {
  // Model 5986A at 10 kHz, duplex and simplex channels mixed.
  Plan(con, "16", 2);
  for (int i = 1; i <= 16; ++i) {
    // Odd channels are duplex and even ones simplex: channel 1 receives on 150010 and sends on
    // 155010, channel 16 uses 160160 for both. The letters vary in case because the question takes
    // either.
    if (i % 2) {
      con.Type("d")
          .Type(std::to_string(150000 + 10 * i))
          .Enter()
          .Type(std::to_string(155000 + 10 * i))
          .Enter();
    } else {
      con.Type("S").Type(std::to_string(160000 + 10 * i)).Enter();
    }
  }
  Store(con, 16, "plan16.bin");
  EXPECT_EQ(Run(Model::k5986a), 0) << con.Snapshot();
  EXPECT_EQ(con.KeysLeft(), 0u);
  const std::vector<uint8_t> bytes = ReadBytes("plan16.bin");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[0], 255);
  // Written bytes are 240 or more, while an address never filled would hold a dot, 0x2E, and fail
  // here.
  for (int a = 0; a <= 254; ++a) EXPECT_GE(bytes[1 + a], 0xF0) << a;
  // Channel 16 (simplex 160160 kHz): its transmit word up to address 254.
  const ModelNumbers p = NumbersOf(Model::k5986a);
  const SynthWord tx = SynthesizerWord(p, 10, 160160);
  // Channel 16 starts at address 240 and its transmit word at 248. Position 7 would fall on
  // address 255, past the end of the file, so the loop stops at position 6.
  for (int pos = 0; pos < 7; ++pos) EXPECT_EQ(bytes[1 + 248 + pos], 240 + tx[pos]) << pos;
  // Channel 1 is duplex: its receive word follows from RX alone.
  const SynthWord rx = SynthesizerWord(p, 10, 150010 - 21600);
  // The receive word is worked out for the receive frequency less this model's offset: 150010 -
  // 21600 = 128410 kHz. Channel 1 opens the image, so its word begins at byte 1.
  for (int pos = 0; pos < 8; ++pos) EXPECT_EQ(bytes[1 + pos], 240 + rx[pos]) << pos;
}

// Leaving the table early must not lose entered channels in the file.
TEST_F(KarvonGenerator, EscInTheTableStillStoresEveryChannel) {
  Plan(con, "3", 0);
  con.Type("s").Type("400000").Enter();
  con.Type("d").Type("450000").Enter().Type("460000").Enter();
  con.Type("s").Type("511990").Enter();
  con.Enter().Esc();  // page 1, then Esc on page 2
  // Spelled out instead of calling Store, which would press Enter for each page, while here Esc
  // has already closed the table.
  con.Type("s").Type("corto").Enter().Type("s").Type("s").Type(" ");
  EXPECT_EQ(Run(), 0) << con.Snapshot();
  const std::vector<uint8_t> bytes = ReadBytes("corto");
  ASSERT_EQ(bytes.size(), 256u);
  const ModelNumbers p = NumbersOf(Model::k5913);
  // File order: for each channel the receive word, then the transmit word. The receive side is
  // 45000 kHz below the channel's frequency on this model, and a simplex channel uses one
  // frequency for both words.
  const SynthWord words[6] = {
      SynthesizerWord(p, 10, 400000 - 45000), SynthesizerWord(p, 10, 400000),
      SynthesizerWord(p, 10, 450000 - 45000), SynthesizerWord(p, 10, 460000),
      SynthesizerWord(p, 10, 511990 - 45000), SynthesizerWord(p, 10, 511990),
  };
  // Three channels make 48 addresses. Address 17, for example, is words[2][1], the second value of
  // channel 2's receive word.
  for (int a = 0; a < 48; ++a) EXPECT_EQ(bytes[1 + a], 240 + words[a / 8][a % 8]) << a;
  // Channel 3's table page was never shown, yet its bytes are above; dots begin only where the
  // plan itself ends.
  for (int a = 48; a <= 254; ++a) EXPECT_EQ(bytes[1 + a], '.') << a;
}

// The file the generator writes is the image its arithmetic makes of the same
// plan, on every model, at the last step of its menu.
TEST_F(KarvonGenerator, DataFileIsThePlansImage) {
  // Expected bytes come from the calculation code itself, so this proves that typing, table and
  // file writing carry the plan through unchanged. The arithmetic is pinned by the worked words
  // instead.
  for (Model m : kModels) {
    const ModelNumbers n = NumbersOf(m);
    SCOPED_TRACE(std::string(ModelId(m)));
    // Steps are counted from 1, so passing the count gives the last one, while the menu needs one
    // Down fewer to reach it.
    const double step = OfferedStep(n, n.offered_step_count);
    // Rounding inwards keeps both frequencies on the step and inside the band even if an edge is
    // no multiple of the step. An edge that is one stays put: 400000 at 25 kHz is still 400000.
    const double lowest = std::ceil(n.lowest_khz / step) * step;
    const double highest = std::floor(n.highest_khz / step) * step;
    // Covers both ends of the band and a duplex channel whose two frequencies differ. For model
    // 5913 at 25 kHz that channel receives on 402500 and sends on 512000.
    const Channel plan[] = {Simplex(lowest), {lowest + 100 * step, highest}, Simplex(highest)};
    // Two decimals are enough to type a multiple of 6.25 exactly.
    auto typed = [](double khz) { return kit::FormatFixed(khz, 0, 2); };

    HeadlessConsole con;
    Plan(con, "3", n.offered_step_count - 1);
    con.Type("s").Type(typed(plan[0].rx_khz)).Enter();
    con.Type("D").Type(typed(plan[1].rx_khz)).Enter().Type(typed(plan[1].tx_khz)).Enter();
    con.Type("S").Type(typed(plan[2].rx_khz)).Enter();
    Store(con, 3, "plan");
    ASSERT_EQ(con.Run(std::string(ProfileOf(m).program), BodyOf(m)), 0) << con.Snapshot();

    const PlanImage image = ComputePlan(n, step, plan);
    ASSERT_TRUE(image.ok());
    const DataFileBytes expected = DataFileOf(image.image);
    EXPECT_EQ(ReadBytes("plan"), std::vector<uint8_t>(expected.begin(), expected.end()));
  }
}

TEST_F(KarvonGenerator, SpacingMenuOfEveryModel) {
  struct Case {
    Model model;
    std::vector<int> rows;  // rows of the positions, MENU PRINCIPAL last
    std::vector<const char*> summaries;
    std::vector<int> closed_rows;
  } cases[] = {
      {Model::k5913, {10, 11, 12, 13, 15}, {"10.0 Khz", "12.5 Khz", "15.0 Khz", "25.0 Khz"}, {9}},
      {Model::k5986a, {9, 10, 11, 15}, {"5.00 Khz", "6.25 Khz", "10.0 Khz"}, {12, 13}},
      {Model::k5986b, {9, 10, 11, 15}, {"5.00 Khz", "6.25 Khz", "10.0 Khz"}, {12, 13}},
      {Model::k5907, {10, 11, 15}, {"6.25 Khz", "10.0 Khz"}, {9, 12, 13}},
  };
  for (const Case& c : cases) {
    const ModelProfile p = ProfileOf(c.model);
    SCOPED_TRACE(std::string(p.program));
    const int positions = static_cast<int>(c.rows.size());
    // Down n times (past the last it wraps), and Up from the first.
    for (int n = 0; n <= positions; ++n) {
      HeadlessConsole con;
      con.Type("1").Enter();
      for (int i = 0; i < n; ++i) con.Down();
      EXPECT_THROW(con.Run("karvon", BodyOf(c.model)), ScriptExhausted);
      // The modulo expresses the wrap. Model 5907 has three positions, so three Downs give index 0
      // and the bar is back on row 10.
      const int row = c.rows[n % positions];
      // Closed rows and the blank row 14 are checked too, which proves the bar skips them and that
      // the previous row was restored.
      for (int r = 9; r <= 15; ++r) {
        const bool bar = r == row;
        // Columns 19 and 51 are the first and last cells inside the frame, so both ends of the
        // 33-column bar are tested.
        EXPECT_EQ(con.AttrAt(19, r + 4), bar ? 0x70 : 0x07) << "n=" << n << " row " << r << "\n"
                                                            << con.Snapshot();
        EXPECT_EQ(con.AttrAt(51, r + 4), bar ? 0x70 : 0x07) << "n=" << n << " row " << r;
      }
    }
    {
      HeadlessConsole con;
      con.Type("1").Enter().Up();
      EXPECT_THROW(con.Run("karvon", BodyOf(c.model)), ScriptExhausted);
      EXPECT_EQ(con.AttrAt(19, 19), 0x70);
    }
    for (int r : c.closed_rows) {
      HeadlessConsole con;
      con.Type("1").Enter();
      EXPECT_THROW(con.Run("karvon", BodyOf(c.model)), ScriptExhausted);
      EXPECT_EQ(
          con.Text(18, r + 4, 36),
          "║      " + std::string(TextsOf(p.step_rows[r - 9].khz).row) + "  (No accesible)   ║░");
      // The remark "(No accesible)" is bright and fills columns 35 to 48; column 49 is the first
      // normal cell after it.
      EXPECT_EQ(con.AttrAt(35, r + 4), 0x0F);
      EXPECT_EQ(con.AttrAt(49, r + 4), 0x07);
    }
    // Enter chooses what is highlighted; the first Enter the first step.
    for (int n = 0; n < positions - 1; ++n) {
      HeadlessConsole con;
      con.Type("12").Enter();
      // An extended key arrives as a zero and then its scan code, and Down's scan code equals the
      // letter's own code.
      for (int i = 0; i < n; ++i) con.Key('P');  // P is Down by its code
      con.Enter();
      EXPECT_THROW(con.Run("karvon", BodyOf(c.model)), ScriptExhausted);
      EXPECT_EQ(con.Line(9), Pad("                  │  Cantidad de canales = 12   │"))
          << con.Snapshot();
      EXPECT_EQ(con.Line(11), Pad(std::string("                  │     Pasos de  ") +
                                  c.summaries[n] + "      │"));
      EXPECT_EQ(con.AttrAt(35, 11), 0x0F);
      EXPECT_EQ(con.AttrAt(34, 11), 0x07);
      EXPECT_EQ(con.AttrAt(44, 9), 0x0F);
      EXPECT_EQ(con.Text(5, 14, 36), "\\ Son estos datos correctos (S/N) ? ");
      EXPECT_EQ(con.Cursor(), std::make_pair(42, 14));
    }
    // MENU PRINCIPAL leaves at once.
    HeadlessConsole con;
    con.Type("1").Enter();
    for (int i = 0; i < positions - 1; ++i) con.Down();
    con.Enter();
    EXPECT_EQ(con.Run("karvon", BodyOf(c.model)), 0);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
}

TEST_F(KarvonGenerator, SpacingMenuScreen) {
  con.Type("1").Enter();
  RunToEnd();
  const std::vector<std::string> lines = {
      "╔═════════════════════════════════╗",  "║  Separación mín. entre Canales  ║░",
      "╠═════════════════════════════════╣░", "║      6.25 Khz  (No accesible)   ║░",
      "║      10.0 Khz                   ║░", "║      12.5 Khz                   ║░",
      "║      15.0 Khz                   ║░", "║      25.0 Khz                   ║░",
      "║                                 ║░", "║         MENU PRINCIPAL          ║░",
      "╚═════════════════════════════════╝░",
  };
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(con.Line(10 + static_cast<int>(i)), Pad(std::string(17, ' ') + lines[i]))
        << i << con.Snapshot();
  EXPECT_EQ(con.Line(21), Pad(std::string(19, ' ') + Repeat("░", 34)));
  EXPECT_EQ(con.AttrAt(21, 11), 0x0F);
  EXPECT_EQ(con.AttrAt(51, 11), 0x07);
}

// Each script here must end the program with exit code 0, no key left over and no data file
// written.
TEST_F(KarvonGenerator, PlanQuestionsAndLeavePaths) {
  struct Case {
    const char* what;
    void (*script)(HeadlessConsole&);
    int line;  // a screen line to look at afterwards, 0: none
    const char* text;
  } cases[] = {
      {"count 0", [](HeadlessConsole& c) { c.Type("0").Enter(); }, 0, ""},
      {"17 and -3 ask again, 0 leaves",
       [](HeadlessConsole& c) { c.Type("17").Enter().Type("-3").Enter().Type("0").Enter(); }, 0,
       ""},
      {"N at the confirmation asks for the count again",
       [](HeadlessConsole& c) {
         // The second Enter takes the first step. The x is ignored at the confirmation, N goes
         // back to the count, and 0 leaves from there.
         c.Type("2").Enter().Enter().Type("x").Type("N").Type("0").Enter();
       },
       0, ""},
      {"Esc at channel 2 after channel 1",
       [](HeadlessConsole& c) {
         Plan(c, "2", 0);
         c.Type("s").Type("450000").Enter().Esc();
       },
       9, "\\ CANAL 2    ── SIMPLEX  presione <S>"},
      {"0 as operating frequency",
       [](HeadlessConsole& c) {
         Plan(c, "1", 0);
         c.Type("S").Type("0").Enter();
       },
       10, "\\ FREQ.DE OPERACION CH1 (en khz) ? 0"},
      {"0 as RX frequency asks no TX",
       [](HeadlessConsole& c) {
         Plan(c, "1", 0);
         c.Type("D").Type("0").Enter();
       },
       10, "\\ FREQ.DE RX CH1(en khz) ? 0"},
      {"0 as TX frequency",
       [](HeadlessConsole& c) {
         Plan(c, "1", 0);
         c.Type("d").Type("450000").Enter().Type("0").Enter();
       },
       10, "\\ FREQ.DE TX CH1(en khz) ? 0"},
      {"Esc or N at the offer",
       [](HeadlessConsole& c) {
         Plan(c, "1", 0);
         // The Enter after the frequency's own closes the table page. The x is no answer to the
         // offer, so the question stays open until Esc declines it.
         c.Type("s").Type("450000").Enter().Enter().Type("x").Esc();
       },
       0, ""},
      {"N at the new-file question",
       [](HeadlessConsole& c) {
         Plan(c, "1", 0);
         // A name has been entered by this point, so the entry count below also shows that no file
         // is created before the last question is answered.
         c.Type("s").Type("450000").Enter().Enter().Type("S").Type("nada").Enter().Type("n");
       },
       0, ""},
      {"Ctrl-Break does nothing",
       [](HeadlessConsole& c) { c.Type("1").Enter().CtrlBreak().Up().Enter(); }, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A directory of its own for each case, so a file left by one script cannot upset the count of
    // another.
    Workshop dir(marker::kKarvon);
    HeadlessConsole con;
    c.script(con);
    EXPECT_EQ(con.Run("karvon5913", BodyOf(Model::k5913)), 0) << con.Snapshot();
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.Line(2), Pad(ProfileOf(Model::k5913).banner_line));
    if (c.line) {
      EXPECT_EQ(con.Line(c.line), Pad(c.text)) << con.Snapshot();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1)
        << "only the marker";
  }
}

TEST_F(KarvonGenerator, ModeQuestionAndEntryPrompts) {
  Plan(con, "1", 0);
  con.Type("x").Key(0).Extended(kit::scan::kF1);
  RunToEnd();
  EXPECT_EQ(con.Line(9), Pad("\\ CANAL 1    ── SIMPLEX  presione <S>")) << con.Snapshot();
  EXPECT_EQ(con.Line(10), Pad("             ── DUPLEX   presione <D>"));
  EXPECT_EQ(con.AttrAt(1, 9), 0x0F);
  EXPECT_EQ(con.AttrAt(14, 9), 0x07);
  EXPECT_EQ(con.AttrAt(36, 9), 0x0F);
  EXPECT_EQ(con.AttrAt(36, 10), 0x0F);
  EXPECT_EQ(con.AttrAt(37, 10), 0x07);
  EXPECT_EQ(con.Line(24), Pad("      <ESC> - Menú Principal"));
  EXPECT_EQ(con.AttrAt(80, 24), 0x70);
  // One tick per question asked: the first, then x, 0, 0 and F1's code.
  const auto& t = con.Tones();
  // The 5 belongs to the mode question: its first asking and one more for each byte that is no
  // answer, where the extended key counts as two. The other 3 ticks sound earlier, while the plan
  // is entered.
  EXPECT_EQ(Count(t, {ToneEvent::kSound, 800}), 2 + 1 + 5);
}

TEST_F(KarvonGenerator, RangeAndStepChecks) {
  {
    // Model 5913 at 10 kHz: both band edges are in, 512010 is out.
    Plan(con, "2", 0);
    con.Type("s").Type("512010").Enter().Type("512000").Enter();
    con.Type("s").Type("400000").Enter();
    EXPECT_THROW(Run(), ScriptExhausted);
    EXPECT_EQ(con.Text(8, 6, 7), "DATA>0 ") << con.Snapshot();
    EXPECT_EQ(con.Text(44, 14, 26), "Frec. de RX = 512.0000 Mhz");
    const auto& t = con.Tones();
    // One range tone and one pause in all: 512010 was refused once, and both band edges passed.
    EXPECT_EQ(Count(t, {ToneEvent::kSound, 60}), 1);
    EXPECT_EQ(Count(t, {ToneEvent::kDelay, 2000}), 1);
  }
  struct Case {
    const char* khz;
    unsigned tone;  // 60: out of range, 65: off the step
  } cases[] = {{"450010", 65}, {"399999", 60}, {"512012.5", 60}, {"450006.25", 65}};
  // The range is checked before the step. 399999 fails both tests and sounds 60; 512012.5 is a
  // multiple of 12.5 (40961 steps) but lies above the band. 450010 and 450006.25 are in the band,
  // at 36000.8 and 36000.5 steps, and sound 65.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.khz);
    HeadlessConsole con;
    Plan(con, "1", 1);  // 12.5 kHz
    con.Type("s").Type(c.khz).Enter();
    EXPECT_THROW(con.Run("karvon5913", BodyOf(Model::k5913)), ScriptExhausted);
    const auto& t = con.Tones();
    // Stops the test before the six-event slice below could reach back past the start of the list.
    ASSERT_GE(t.size(), 6u);
    // The box's tone, then the prompt asked again on a cleared window.
    EXPECT_EQ(std::vector<ToneEvent>(t.end() - 6, t.end()),
              (std::vector<ToneEvent>{{ToneEvent::kSound, c.tone},
                                      {ToneEvent::kDelay, 2000},
                                      {ToneEvent::kNoSound, 0},
                                      {ToneEvent::kSound, 800},
                                      {ToneEvent::kDelay, 50},
                                      {ToneEvent::kNoSound, 0}}));
    EXPECT_EQ(con.Line(10), Pad("\\ FREQ.DE OPERACION CH1 (en khz) ? "));
    EXPECT_EQ(con.Line(14), Pad(""));
  }
}

// The boxes are called directly, with no plan and no marker, so the rest of the screen stays empty
// and the tone list holds the box's sounds alone.
TEST(KarvonBoxes, RangeAndStepBoxes) {
  HeadlessConsole con;
  con.Run("box", [] { RangeErrorBox(); });
  EXPECT_EQ(con.Text(25, 10, 25), "╒═══════ ERROR ════════╕ ");
  EXPECT_EQ(con.Text(25, 11, 25), "│                      │░");
  EXPECT_EQ(con.Text(25, 12, 25), "│   FUERA DE RANGO !   │░");
  EXPECT_EQ(con.Text(25, 13, 25), "│   ---------------    │░");
  EXPECT_EQ(con.Text(25, 14, 25), "╘══════════════════════╛░");
  EXPECT_EQ(con.Text(25, 15, 25), "  ░░░░░░░░░░░░░░░░░░░░░░░");
  EXPECT_EQ(con.AttrAt(33, 10), 0x07);
  EXPECT_EQ(con.AttrAt(34, 10), 0x8F);  // ERROR blinks bright
  EXPECT_EQ(con.AttrAt(39, 10), 0x07);
  EXPECT_EQ(con.AttrAt(29, 12), 0x0F);
  EXPECT_EQ(con.AttrAt(45, 12), 0x07);
  EXPECT_EQ(con.Tones(),
            (std::vector<ToneEvent>{
                {ToneEvent::kSound, 60}, {ToneEvent::kDelay, 2000}, {ToneEvent::kNoSound, 0}}));

  struct Case {
    double step;
    const char* line;
  } cases[] = {{12.5, "│      12.5 khz .      │▒"}, {5, "│       5 khz .        │▒"},
               {6.25, "│      6.25 khz .      │▒"}, {10, "│       10 khz .       │▒"},
               {15, "│       15 khz .       │▒"},   {25, "│       25 khz .       │▒"}};
  for (const Case& c : cases) {
    // The lambda captures nothing, so it cannot read the loop's `c`; a static variable can be
    // named inside it without capture.
    static double step;
    step = c.step;
    HeadlessConsole con;
    con.Run("box", [] { StepErrorBox(step); });
    EXPECT_EQ(con.Text(25, 12, 25), "│  NO es múltiplo de   │▒");
    EXPECT_EQ(con.Text(25, 13, 25), c.line);
    EXPECT_EQ(con.Text(25, 14, 25), "╘══════════════════════╛▒");
    EXPECT_EQ(con.Text(25, 15, 25), "  ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒");
    EXPECT_EQ(con.AttrAt(32, 13), 0x0F);
    EXPECT_EQ(con.Tones().front(), (ToneEvent{ToneEvent::kSound, 65}));
  }
}

// A transmit frequency can be refused for its step (450010 at 12.5 kHz) or its range (399999).
// Either way the receive frequency already accepted must survive.
TEST_F(KarvonGenerator, DuplexTxErrorAsksOnlyTxAgain) {
  Plan(con, "1", 1);
  con.Type("d").Type("450000").Enter().Type("450010").Enter();
  RunToEnd();
  EXPECT_EQ(con.Line(10), Pad("\\ FREQ.DE TX CH1(en khz) ? ")) << con.Snapshot();

  HeadlessConsole con2;
  Plan(con2, "1", 1);
  con2.Type("d").Type("450000").Enter().Type("399999").Enter().Type("460000").Enter();
  EXPECT_THROW(con2.Run("karvon5913", BodyOf(Model::k5913)), ScriptExhausted);
  // 460000 was typed once, after the refusal. Had the program gone back to the receive question,
  // it would have been taken as RX and the table would not be on screen.
  EXPECT_EQ(con2.Text(44, 14, 26), "Frec. de RX = 450.0000 Mhz") << con2.Snapshot();
  EXPECT_EQ(con2.Text(44, 15, 26), "Frec. de TX = 460.0000 Mhz");
}

TEST_F(KarvonGenerator, OfferAndFileDialogScreens) {
  Plan(con, "1", 0);
  // The first Enter ends the frequency and the second closes the single table page, which brings
  // up the offer.
  con.Type("s").Type("450000").Enter().Enter();
  RunToEnd();
  EXPECT_EQ(con.Line(5), Pad("    ┌" + Repeat("─", 45) + "┐")) << con.Snapshot();
  EXPECT_EQ(con.Line(9), Pad("    │ datos manualmente.\\                         │░"));
  EXPECT_EQ(con.Line(11), Pad("      " + Repeat("░", 46) + "  ┌" + Repeat("─", 20) + "┐"));
  EXPECT_EQ(con.Text(55, 16, 23), "│ 256 Bits (16 bits  │▒");
  EXPECT_EQ(con.Text(55, 20, 23), " " + Repeat("▒", 22));
  EXPECT_EQ(con.Text(1, 17, 54), "Desea crear un archivo que almacene estos datos       ");
  EXPECT_EQ(con.Text(1, 18, 50), "para su uso posterior con el grabador de EPROM`s ?");
  EXPECT_EQ(con.Text(1, 19, 9), "(S/N) >  ");
  EXPECT_EQ(con.Cursor(), std::make_pair(9, 19));
  EXPECT_EQ(con.Line(24), Pad("      <ESC>  Menú Principal", 79) + " ");
  EXPECT_EQ(con.AttrAt(79, 24), 0x70);

  HeadlessConsole con2;
  Plan(con2, "1", 0);
  con2.Type("s")
      .Type("450000")
      .Enter()
      .Enter()
      .Type("s")
      .Type("nombre_de_archivo_largo.dat")
      .Enter()
      .Type("S");
  EXPECT_THROW(con2.Run("karvon5913", BodyOf(Model::k5913)), ScriptExhausted);
  EXPECT_EQ(con2.Text(61, 5, 19), "╔" + Repeat("═", 16) + "╗ ") << con2.Snapshot();
  EXPECT_EQ(con2.Text(61, 7, 19), "║   * KARVON *   ║▒");
  EXPECT_EQ(con2.AttrAt(65, 7), 0x0F);
  EXPECT_EQ(con2.AttrAt(75, 7), 0x07);
  EXPECT_EQ(con2.Text(61, 14, 19), "║     EPROM'S    ║▒");
  EXPECT_EQ(con2.Text(61, 17, 19), " " + Repeat("▒", 18));
  EXPECT_EQ(con2.Text(1, 6, 55), "Ingrese el nombre del archivo donde grabará sus datos: ");
  EXPECT_EQ(con2.Text(1, 7, 44), "( máx.8 carácteres ). NO COLOQUE EXTENSION !");
  // The screen keeps all 27 characters typed, although the name used on disk is cut to 20.
  EXPECT_EQ(con2.Text(1, 9, 30), ">>nombre_de_archivo_largo.dat ");
  EXPECT_EQ(con2.Text(1, 12, 32), " Es un nuevo archivo (S/N) ?  S ");
  EXPECT_EQ(con2.Text(1, 14, 60), Pad("╓" + Repeat("─", 54) + "╖", 60));
  EXPECT_EQ(con2.Text(1, 15, 60),
            Pad("║  Si el ARCHIVO existe ,su contenido será borrado !!  ║", 60));
  EXPECT_EQ(con2.AttrAt(1, 15), 0x0F);
  EXPECT_EQ(con2.Text(1, 17, 60), Pad("", 60));
  EXPECT_EQ(con2.Line(18), Pad(" Si quiere crear un nuevo  archivo con el mismo nombre "));
  EXPECT_EQ(con2.AttrAt(2, 18), 0x07);
  EXPECT_EQ(con2.Line(20), Pad(" archivo ,presione cualquier tecla . . .               "));
  // The falling sweep before the dialog.
  const auto& t = con2.Tones();
  auto first = std::find(t.begin(), t.end(), ToneEvent{ToneEvent::kSound, 1500});
  ASSERT_NE(first, t.end());
  // Falling from 1500 to 500 Hz one hertz at a time makes 1001 sounds. Index 1000 is the last of
  // them and index 1001 the silence, so 1002 events must exist before either is read.
  ASSERT_GE(t.end() - first, 1002);
  EXPECT_EQ(first[1000], (ToneEvent{ToneEvent::kSound, 500}));
  EXPECT_EQ(first[1001], (ToneEvent{ToneEvent::kNoSound, 0}));
}

TEST_F(KarvonGenerator, OverwriteAndKeepPaths) {
  // S at the warning replaces an existing file; a long name is cut to 20.
  std::ofstream("nombre_de_archivo_la") << std::string(600, 'v');  // longer than a record
  Plan(con, "1", 1);
  con.Type("s").Type("450000").Enter();
  Store(con, 1, "nombre_de_archivo_largo.dat");
  EXPECT_EQ(Run(), 0);
  std::vector<uint8_t> bytes = ReadBytes("nombre_de_archivo_la");
  // The old file had 600 bytes; a size of 256 shows it was replaced and no tail was left behind.
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes[1], 0xF4);
  EXPECT_FALSE(std::filesystem::exists("nombre_de_archivo_largo.dat"));

  // Any other key keeps the old file and says so.
  std::ofstream("viejo") << "datos viejos";
  // The same refusal with a file that exists and one that does not: the first must keep its
  // content and the second must not appear.
  for (const char* name : {"viejo", "nuevo"}) {
    SCOPED_TRACE(name);
    HeadlessConsole con;
    Plan(con, "1", 1);
    con.Type("s").Type("450000").Enter().Enter().Type("s").Type(name).Enter().Type("s").Type("x");
    EXPECT_THROW(con.Run("karvon5913", BodyOf(Model::k5913)), ScriptExhausted);
    EXPECT_EQ(con.Line(7), Pad(" << NO se creó un nuevo archivo.>>")) << con.Snapshot();
    EXPECT_EQ(con.Line(9), Pad("    Operación abortada ! "));
    EXPECT_EQ(con.AttrAt(5, 9), 0x0F);
    EXPECT_EQ(con.Line(24), Pad("Presione <SPACE> para continuar . . .", 79) + " ");
    EXPECT_EQ(con.AttrAt(1, 24), 0x70);
    const auto& t = con.Tones();
    EXPECT_NE(std::find(t.begin(), t.end(), ToneEvent{ToneEvent::kDelay, 1500}), t.end());
  }
  EXPECT_EQ(ReadFile("viejo"), "datos viejos");
  EXPECT_FALSE(std::filesystem::exists("nuevo"));
}

// A letter of the PC's set in the name is kept: on the screen as typed, on
// disk in the host's UTF-8.
TEST_F(KarvonGenerator, CreatingShowsTheNameAndOk) {
  for (const char* name : {"eprom1", "año1", "Ñuñoa"}) {
    SCOPED_TRACE(name);
    HeadlessConsole con;
    Plan(con, "1", 1);
    // The closing space is left out, so the run stops with the result still on the screen.
    con.Type("s").Type("450000").Enter().Enter().Type("s").Type(name).Enter().Type("s").Type("s");
    EXPECT_THROW(con.Run("karvon5913", BodyOf(Model::k5913)), ScriptExhausted);
    EXPECT_EQ(con.Line(6), Pad(std::string(" Creando File \" ") + name + " \" ----> OK !"))
        << con.Snapshot();
    EXPECT_EQ(con.AttrAt(2, 6), 0x0F);
    EXPECT_EQ(con.Line(24), Pad("Presione <SPACE> para continuar . . .", 79) + " ");
    EXPECT_EQ(ReadBytes(name).size(), 256u);
  }
}

// The error screen's lines after a refused file operation.
void ExpectErrorScreen(const HeadlessConsole& con, int code) {
  EXPECT_EQ(con.Line(2), Pad("E R R O R ! ")) << con.Snapshot();
  EXPECT_EQ(con.Line(4), Pad("Código :" + std::to_string(code) + ", Operación ABORTADA !"));
}

// Runs one stored plan whose file goes to `name`, and presses ENTER at the
// error screen.
int StoreTo(HeadlessConsole& con, const std::string& name) {
  // Channel count and step are fixed here because the callers vary the file name and the state of
  // the disk, not the data.
  Plan(con, "1", 1);
  con.Type("s").Type("450000").Enter();
  Store(con, 1, name.c_str());
  con.Enter();
  return con.Run("karvon5913", BodyOf(Model::k5913));
}

TEST_F(KarvonGenerator, ReadOnlyDirectoryEndsThroughTheErrorScreen) {
  // Mode 0555 removes the right to create entries inside. The working directory and the marker are
  // opened up as well, because the run may go on as a different user who still has to find the
  // marker.
  std::filesystem::create_directory("ro");
  ::chmod("ro", 0555);
  ::chmod(".", 0755);
  ::chmod(marker::kKarvon, 0666);
  // Root writes into any directory: the run then drops to an ordinary user.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::seteuid(65534), 0);
  }
  const int code = StoreTo(con, "ro/datos");
  if (root) {
    // The identity is restored before any check, so a failing one cannot leave later tests and the
    // cleanup running as the ordinary user.
    ASSERT_EQ(::seteuid(0), 0);
  }
  // A refused file is reported on the screen, not through the exit code, which stays 0.
  EXPECT_EQ(code, 0);
  ExpectErrorScreen(con, 5);
  EXPECT_FALSE(std::filesystem::exists("ro/datos"));
}

// The code tells the kinds of refusal apart: 5 for a name that may not be written, 3 for a path
// that does not exist, 101 for a write that fails. /dev/full can be opened but reports a full
// device when written to, so it gives 101.
TEST_F(KarvonGenerator, RefusedNamesEndThroughTheErrorScreen) {
  std::filesystem::create_directory("carpeta");
  // A program beside the data files, and a link to one as a run directory
  // holds them: neither may be overwritten by a data file of the same name.
  std::ofstream("programa") << "#!/bin/sh\n";
  ::chmod("programa", 0755);
  std::filesystem::create_symlink("programa", "enlace");
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"carpeta", 5},     {"no_hay/datos", 3}, {"", 3},
               {"/dev/full", 101}, {"programa", 5},     {"enlace", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole con;
    EXPECT_EQ(StoreTo(con, c.name), 0);
    ExpectErrorScreen(con, c.code);
  }
  // Also covers the link: writing through "enlace" would have changed this same file.
  EXPECT_EQ(ReadFile("programa"), "#!/bin/sh\n");
}

// The files in the current directory, but the marker.
std::vector<std::string> DataFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename() != marker::kKarvon) names.push_back(e.path().filename().string());
  // Directory order is unspecified, so names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(KarvonGenerator, AFailedWriteLeavesNoFileAndKeepsTheOldOne) {
  enum Fault { kFileSizeLimit, kSync, kClose };
  struct Case {
    const char* what;
    Fault fault;
    bool old_file;
  } cases[] = {
      // A file-size limit below one record: the write stops part-way.
      {"record cut short", kFileSizeLimit, false},
      {"record cut short, old file", kFileSizeLimit, true},
      // A full disk or quota seen only when the data goes to disk.
      {"flush fails", kSync, false},
      {"close fails", kClose, false},
      {"close fails, old file", kClose, true},
  };
  // Differs from a data file in both length and content, so a partial overwrite would be noticed.
  const std::string old(600, 'v');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workshop dir(marker::kKarvon);
    if (c.old_file) std::ofstream("datos") << old;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Passing the file-size limit raises SIGXFSZ, which by default kills the process. With the
    // signal ignored, the write fails with an error instead and the program can handle it.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    if (c.fault == kFileSizeLimit) {
      rlimit small = limit;
      // 100 bytes is less than the 256 of a data file. Only the soft limit is lowered, so it can
      // be raised again afterwards.
      small.rlim_cur = 100;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    // Errors that appear at flush or close are injected, since a normal disk will not produce them
    // on demand.
    if (c.fault == kSync) kit::internal::InjectFileFault(kit::internal::FileFault::kSync, ENOSPC);
    if (c.fault == kClose) kit::internal::InjectFileFault(kit::internal::FileFault::kClose, EDQUOT);
    HeadlessConsole con;
    // The limit and the signal handling are process-wide, so both are put back right after the
    // run, before any check.
    const int code = StoreTo(con, "datos");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(code, 0);
    ExpectErrorScreen(con, 101);
    // The whole listing is compared, so a half-written file under some other name would fail the
    // test as well.
    EXPECT_EQ(DataFiles(),
              c.old_file ? std::vector<std::string>{"datos"} : std::vector<std::string>{});
    if (c.old_file) {
      // The old content must survive a failure as late as the close, so the writer may not touch
      // it until the new data is complete.
      EXPECT_EQ(ReadFile("datos"), old);
    }
  }
}

TEST_F(KarvonGenerator, LettersForANumberEndThroughTheErrorScreen) {
  Plan(con, "1", 0);
  // The letters are accepted while typing and rejected when the entry is converted. The second
  // Enter answers the error screen.
  con.Type("s").Type("cuatro").Enter().Enter();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Line(2), Pad("E R R O R ! ,Formato numérico inválido . ")) << con.Snapshot();
  EXPECT_EQ(con.Line(4), Pad("Código :106, Operación ABORTADA !"));
}

TEST_F(KarvonGenerator, WithoutTheMarkerItRefuses) {
  std::filesystem::remove(marker::kKarvon);
  // The script is empty, so a normal return also proves the refusal waits for no key; a wait would
  // throw.
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(con.Line(2), Pad("NO PUEDO CORRER , FALTA INICIALIZACION !"));
  EXPECT_EQ(con.Line(1), Pad(""));
}

TEST(KarvonExecutables, EachHoldsItsOwnProfileAlone) {
  // The directory with the built executables comes from the environment, so this test needs a
  // runner that sets the variable.
  ASSERT_NE(std::getenv("ZOLAN_SUITE_DIR"), nullptr);
  const Model models[] = {Model::k5913, Model::k5986a, Model::k5986b, Model::k5907};
  for (Model m : models) {
    const ModelProfile p = ProfileOf(m);
    SCOPED_TRACE(std::string(p.program));
    const std::string program = SuiteProgram(std::string(p.program));
    ASSERT_TRUE(std::filesystem::exists(program));
    // Read as raw bytes, so the banner texts compiled into the executable can be searched for
    // directly.
    const std::string image = ReadFile(program);
    for (Model other : models)
      EXPECT_EQ(image.find(ProfileOf(other).banner_line) != std::string::npos, other == m)
          << ProfileOf(other).program;
  }
}

TEST(KarvonProfiles, BannerLines) {
  for (Model m : {Model::k5913, Model::k5986a, Model::k5986b, Model::k5907}) {
    const ModelProfile p = ProfileOf(m);
    // Padding to 79 changes nothing, so the line is neither shorter nor longer than 79 cells.
    EXPECT_EQ(PadTo(p.banner_line, 79), p.banner_line) << p.program;
    // The frame characters take several bytes each, so size() is no column count. Padding to 80
    // must add exactly one space, hence one byte.
    EXPECT_EQ(PadTo(p.banner_line, 80).size(), p.banner_line.size() + 1) << "79 cells";
    // Three single-byte spaces come first, and ║ takes three bytes in UTF-8, so bytes 3 to 5 are
    // the frame character.
    EXPECT_EQ(Pad(p.banner_line).substr(3, 3), "║");
  }
}

}  // namespace
}  // namespace karvon
