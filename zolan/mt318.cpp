// zolan mt318: the diodes of N, A and k of both synthesizers of the MT-318
// for each channel, as calculo works them out; and inverse, the frequencies
// a programmed board sets.
#include <array>
#include <string>

#include "kit/core/numbers.h"
#include "mt318/calc/channel.h"
#include "mt318/calc/inverse.h"
#include "zolan/cli.h"
#include "zolan/columns.h"
#include "zolan/html.h"

namespace zolan {
namespace {

constexpr std::string_view kHelpBeforeOptions =
    R"(Uso: zolan mt318 [opciones] CANAL...
       zolan mt318 inverse N_TX A_TX K_TX [N_RX A_RX K_RX] [opciones]

Los diodos de la plaqueta de programación del móvil MT-318 (VHF 135-175 MHz),
como los calcula «Cálculo de Diodos»: N (9 bits), A (6 bits) y el diodo k del
sintetizador de TX y del de RX (21.4 MHz por debajo de RX). Cada frecuencia
debe estar entre 135000 y 175000 kHz y ser múltiplo de 5 kHz.

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.
En las columnas de diodos, del bit más alto al más bajo: 1 = colocar diodo,
0 = sacar diodo. El diodo k: 1 = colocado.

inverse: de una plaqueta ya programada a sus frecuencias. N de 1 a 511 y A de
0 a 63 como números, o como las columnas de diodos que muestra el cálculo
(exactamente 9 cifras 0/1 para N, 6 para A; 1 = diodo colocado); k es 0 o 1.
Sin los tres de RX, los de TX valen para los dos lados: lo que ese ajuste da
en TX y en RX.

)";

// The column in the last example is the complement of the number in the one above it: 362 is
// 101101010 in binary against 010010101, and 21 is 010101 against 101010.
constexpr std::string_view kHelpAfterOptions = R"(
Ejemplos:
  zolan mt318 145005 146000/150005
  zolan mt318 --plan repetidores.csv --format json
  zolan mt318 inverse 362 21 1 309 1 1
  zolan mt318 inverse 010010101 101010 1
)";

// The board's columns: N, A, k and the diodes of TX, then of RX.
constexpr Column kBoardColumns[] = {
    {"tx_n", "Nt", 3, Kind::kInt},
    {"tx_a", "At", 2, Kind::kInt},
    {"tx_k", "k TX", 1, Kind::kInt},
    {"tx_n_board", "Nt8..0", 9, Kind::kText},
    {"tx_a_board", "At5..0", 6, Kind::kText},
    {"rx_n", "Nr", 3, Kind::kInt},
    {"rx_a", "Ar", 2, Kind::kInt},
    {"rx_k", "k RX", 1, Kind::kInt},
    {"rx_n_board", "Nr8..0", 9, Kind::kText},
    {"rx_a_board", "Ar5..0", 6, Kind::kText},
};

// The cells of one side of the board, in the order of kBoardColumns.
class SideCells {
 public:
  // Half of the ten kBoardColumns. Put writes this many cells and the callers place the RX side
  // this far after TX, so a column added to one side must change all three.
  static constexpr size_t kCount = 5;
  explicit SideCells(const mt318::SideResult& s)
      : side_(s),
        n_(ShowColumn(s.n_column, mt318::kNTopBit)),
        a_(ShowColumn(s.a_column, mt318::kATopBit)) {}
  // Does no bounds check: to must have room for kCount values. The texts come from members of this
  // object, and both callers keep it alive until the row is written.
  void Put(Value* to) const {
    to[0] = Value::Int(side_.n);
    to[1] = Value::Int(side_.a);
    to[2] = Value::Int(side_.k);
    to[3] = Value::Text(n_.view());
    to[4] = Value::Text(a_.view());
  }

 private:
  const mt318::SideResult& side_;
  ColumnText n_, a_;
};

// The diode board the way diodos draws it: a TX and an RX row of positions
// N8..N0, A5..A0 and k between their bus lines, each diode to fit drawn
// solid and each place to leave empty drawn hollow.
class DiodeBoard final : public Board {
 public:
  // Keeps references to both sides, so the result they belong to must outlive the drawing.
  explicit DiodeBoard(const mt318::SideResult& tx, const mt318::SideResult& rx)
      : tx_(tx), rx_(rx) {}
  double Width() const override { return 180; }
  double Height() const override { return 58; }
  void Draw(Svg& svg) const override {
    svg.Rect(0.5, 0.5, 179, 57, "board");
    svg.Text(4, 6, "PLAQUETA DE PROGRAMACION  -  vista del lado de los diodos", "title");
    Row(svg, 12, "TX", tx_);
    Row(svg, 32, "RX", rx_);
    svg.Text(4, 54, "▼ relleno = colocar diodo (1)     ▽ hueco = sacar diodo (0)", "label");
  }

 private:
  static void Row(Svg& svg, double y, std::string_view side, const mt318::SideResult& s) {
    svg.Text(6, y + 9, side, "title");
    double x = 20;
    // Draws one group and moves x, captured by reference, on to the next one, so the calls must
    // run from left to right. A null column means the single k diode, taken from k; otherwise k is
    // ignored.
    auto group = [&](const char* letter, int top, const mt318::DiodeColumn* column, int k) {
      const int count = top + 1;
      const double x1 = x - 3, x2 = x + 8 * (count - 1) + 3;
      svg.Line(x1, y + 4, x2, y + 4, "wire");
      svg.Line(x1, y + 14, x2, y + 14, "wire");
      // Counts down so the highest bit is at the left, while column is indexed by bit number.
      for (int i = top; i >= 0; --i, x += 8) {
        const bool fit = column ? (*column)[i] == 1 : k == 1;
        std::string label = letter;
        if (column) label += std::to_string(i);
        svg.Text(x, y + 1.5, label, "label", "middle");
        svg.Line(x, y + 4, x, y + 14, "wire");
        Diode(svg, x, y + 9, fit);
        svg.Text(x, y + 18.5, fit ? "1" : "0", "label", "middle");
      }
      // The loop has already stepped 8 past the last position, so groups lie 14 apart: N ends at
      // 84, A runs from 98 to 138 and k is at 152, inside the width of 180.
      x += 6;
    };
    group("N", mt318::kNTopBit, &s.n_column, 0);
    group("A", mt318::kATopBit, &s.a_column, 0);
    group("k", 0, nullptr, s.k);
  }

  // A diode pointing down the board, as "▼": a triangle and its bar.
  static void Diode(Svg& svg, double x, double y, bool fit) {
    svg.Rect(x - 2.2, y - 2.5, 4.4, 5, fit ? "part" : "empty");
    svg.Line(x - 2.2, y + 1.2, x + 2.2, y + 1.2, fit ? "empty" : "wire");
  }

  const mt318::SideResult& tx_;
  const mt318::SideResult& rx_;
};

// The radio is the one setting: its numbers depend on nothing else.
constexpr Setting kSettings[] = {{"model", "Modelo", Value::Text("MT-318")}};

// Any refusal other than kOutOfBand gets the text about multiples of 5 kHz, so a further Refusal
// value needs its own case here.
std::string_view ReasonOf(mt318::Refusal why) {
  return why == mt318::Refusal::kOutOfBand ? "fuera de rango (rango posible 135-175 MHz)"
                                           : "no es múltiplo de 5 Khz";
}

// Turns each channel entry into one row, either the ten diode cells with a drawing or a refusal
// with its reason. The schema and the last reason are its only state.
class Mt318 final : public Family {
 public:
  const Schema& schema() const override { return schema_; }

  bool Channel(const Entry& entry, Writer& writer) override {
    const zolan::Channel& c = *entry.channel;
    // ComputeDuplex takes RX first, as in RX/TX on the command line. A simplex channel is worked
    // out from rx_khz alone.
    mt318::ChannelResult r =
        c.duplex ? mt318::ComputeDuplex(c.rx_khz, c.tx_khz) : mt318::ComputeSimplex(c.rx_khz);
    if (!r.ok()) {
      reason_ = ReasonOf(r.refusal);
      // Only a duplex channel needs to name the side at fault; a simplex one has a single
      // frequency.
      if (c.duplex) reason_.insert(0, r.where == mt318::Where::kRx ? "RX: " : "TX: ");
      Refusal why{mt318::CodeOf(r.refusal), reason_};
      writer.Row(entry, {}, &why, nullptr);
      return false;
    }
    const SideCells tx(r.tx), rx(r.rx);
    Value values[2 * SideCells::kCount];
    tx.Put(values);
    // TX fills cells 0 to 4 and RX 5 to 9, which must match the order of kBoardColumns.
    rx.Put(values + SideCells::kCount);
    DiodeBoard board(r.tx, r.rx);
    writer.Row(entry, values, nullptr, &board);
    return true;
  }

 private:
  Schema schema_{"MT-318 · diodos de la plaqueta de programación", kBoardColumns, kSettings};
  std::string reason_;
};

// ---- inverse

constexpr Column kFrequencyColumns[] = {
    {"tx_khz", "Frec.de TX", 7, Kind::kKhz},
    {"tx_in_band", "TX en banda", 1, Kind::kInt},
    {"rx_khz", "Frec.de RX", 7, Kind::kKhz},
    {"rx_in_band", "RX en banda", 1, Kind::kInt},
};
// Frequencies come first, then the board: 4 + 10 = 14 columns. Inverse fills its values by these
// offsets.
constexpr auto kInverseColumns = Join(kFrequencyColumns, kBoardColumns);

// N or A as a number in its range, or as its diode column.
std::optional<int> ReadField(std::string_view word, mt318::Field field) {
  const int bits = field == mt318::Field::kN ? mt318::kNTopBit + 1 : mt318::kATopBit + 1;
  // k has no column form, so it goes straight to the number and bits is not used for it.
  if (field != mt318::Field::kK) {
    // Tried before the number, so 000001 for A is six diode places and not the number 1.
    if (auto diodes = mt318::ParseDiodes(word, bits)) return diodes;
  }
  auto number = kit::ParseReal(word);  // as the inverse's screen reads a word
  if (!number) return std::nullopt;
  return mt318::FieldFromNumber(field, *number);
}

// Reads words[0] to words[2] as N, A and k without checking the count, so the caller must pass
// three. The first bad word ends it, and the caller puts TX or RX before the message.
Result<mt318::BoardSide> ReadSide(std::span<const std::string_view> words) {
  static constexpr const char* kWhat[] = {"N (1 a 511, o 9 diodos 0/1)",
                                          "A (0 a 63, o 6 diodos 0/1)", "k (0 o 1)"};
  static constexpr mt318::Field kFields[] = {mt318::Field::kN, mt318::Field::kA, mt318::Field::kK};
  int got[3];
  for (int i = 0; i < 3; ++i) {
    auto v = ReadField(words[i], kFields[i]);
    if (!v)
      return Fault::Usage("valor no válido: " + std::string(words[i]) + " (se espera " + kWhat[i] +
                          ")");
    got[i] = *v;
  }
  return mt318::BoardSide{got[0], got[1], got[2]};
}

Status Inverse(const Arguments& args, Answer& answer) {
  const auto& words = args.positional;
  if (words.size() != 3 && words.size() != 6)
    return Fault::Usage("inverse lleva N A K de TX, y N A K de RX si se quiere");
  auto tx = ReadSide(std::span(words).subspan(0, 3));
  if (!tx) return Fault::Usage("TX: " + tx.fault().message);
  // With TX alone, RX reads the same numbers: what that setting gives on
  // either side.
  Result<mt318::BoardSide> rx = tx;
  if (words.size() == 6) {
    rx = ReadSide(std::span(words).subspan(3, 3));
    if (!rx) return Fault::Usage("RX: " + rx.fault().message);
  }
  mt318::BoardResult r = mt318::ComputeBoard(*tx, *rx);
  // Only the first four cells are set here; the other ten stay default until the two Put calls
  // fill them.
  Value values[kInverseColumns.size()] = {
      Value::Real(r.tx_khz),
      Value::Int(r.tx_in_band),
      Value::Real(r.rx_khz),
      Value::Int(r.rx_in_band),
  };
  const SideCells tx_cells(r.tx), rx_cells(r.rx);
  tx_cells.Put(values + std::size(kFrequencyColumns));
  // RX starts at 4 + 5 = 9 and ends at 13, the last cell.
  rx_cells.Put(values + std::size(kFrequencyColumns) + SideCells::kCount);
  Schema schema{"MT-318 · frecuencias de una plaqueta programada", kInverseColumns, kSettings};
  schema.channels = false;
  DiodeBoard board(r.tx, r.rx);
  return answer.Write(schema, values, &board);
}

// Ties the command to its help, to a factory that gives a fresh Mt318 on each call, and to
// Inverse. It has no options of its own, so the arguments to make are ignored.
constexpr FamilyCommand kMt318{
    .command = "zolan mt318",
    .help = {kHelpBeforeOptions, kHelpAfterOptions},
    .options = {},
    .make = [](const Arguments&) -> Result<std::unique_ptr<Family>> {
      return std::make_unique<Mt318>();
    },
    .inverse = {{}, Inverse},
};

}  // namespace

int RunMt318(std::span<const std::string_view> args, Io& io) {
  return RunFamily(kMt318, args, io);
}

}  // namespace zolan
