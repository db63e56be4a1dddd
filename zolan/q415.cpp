// zolan q415: the N and A counters of the receive and the transmit
// synthesizer of the Q-415 for each channel, as the points of its
// programming matrix to connect, as 415clc works them out; and inverse, the
// frequency a matrix row stands for.
#include <string>

#include "q415/calc/inverse.h"
#include "q415/calc/matrix.h"
#include "zolan/cli.h"
#include "zolan/columns.h"
#include "zolan/html.h"

namespace zolan {
namespace {

// The limits given here for N and A and the steps 12.5 and 10 are repeated in Inverse and kSteps;
// a change to one needs the others.
constexpr std::string_view kHelpBeforeOptions =
    R"(Uso: zolan q415 --step 12.5|10 [opciones] CANAL...
       zolan q415 inverse --step 12.5|10 N A [opciones]

Los puntos de la matriz de programación del móvil Q-415 (UHF 400-520 MHz),
como los calcula el cálculo N/A: el contador N (10 bits) y el A (6 bits) del
sintetizador de TX y del de RX (21.4 MHz por debajo de RX). Cada frecuencia
debe estar entre 400000 y 520000 kHz y, con paso 12.5, ser múltiplo de
12.5 kHz; con paso 10, múltiplo de 5 kHz (un múltiplo impar de 5 da la matriz
de la frecuencia 5 kHz más baja, como en la pantalla).

  --step KHZ          paso: 12.5 o 10 (obligatorio)

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.
En las columnas de la matriz, del bit más alto al más bajo: 1 = conectar,
0 = no conectar.

inverse: la frecuencia de una fila de la matriz con N (0 a 1023) y A (0 a 63),
como números o como los puntos que muestra el cálculo (exactamente 10 cifras
0/1 para N, 6 para A; 1 = conectar): la del canal cuya fila TX la muestra y la
del canal cuya fila RX la muestra.

)";

// The last two examples name the same row: 562 is 1000110010 in binary, and its points are the
// inverse, 0111001101; 32 is 100000, shown as 011111.
constexpr std::string_view kHelpAfterOptions = R"(
Ejemplos:
  zolan q415 --step 12.5 450000 440000/445000
  zolan q415 --step 10 --plan canales.csv --format csv -o matriz.csv
  zolan q415 inverse --step 12.5 562 32
  zolan q415 inverse --step 12.5 0111001101 011111
)";

// Q415::Channel fills its values by position, so the order here and there must stay the same.
constexpr Column kColumns[] = {
    {"tx_n", "N TX", 4, Kind::kInt},
    {"tx_a", "A TX", 2, Kind::kInt},
    {"tx_n_board", "TX N9..0", 10, Kind::kText},
    {"tx_a_board", "TX A5..0", 6, Kind::kText},
    {"rx_n", "N RX", 4, Kind::kInt},
    {"rx_a", "A RX", 2, Kind::kInt},
    {"rx_n_board", "RX N9..0", 10, Kind::kText},
    {"rx_a_board", "RX A5..0", 6, Kind::kText},
};

// The matrix as 415clc draws it: the N9..N0 and A5..A0 heads, a TX row and
// an RX row, each point to connect drawn solid.
class MatrixBoard final : public Board {
 public:
  // Keeps references, not copies: both rows must outlive the board.
  MatrixBoard(const q415::MatrixRow& tx, const q415::MatrixRow& rx) : tx_(tx), rx_(rx) {}
  double Width() const override { return 180; }
  double Height() const override { return 44; }
  void Draw(Svg& svg) const override {
    svg.Rect(0.5, 0.5, 179, 43, "board");
    svg.Text(4, 6, "Matriz de programación N/A", "title");
    for (int i = q415::kNBits - 1; i >= 0; --i) {
      // The highest bit goes leftmost, so bit 9 lands in column 0 and bit 0 in column 9.
      svg.Text(X(q415::kNBits - 1 - i), 12, Head('N', i), "label", "middle");
    }
    for (int i = q415::kABits - 1; i >= 0; --i) {
      // A's columns continue the numbering after N's, which is what makes X add the gap.
      svg.Text(X(q415::kNBits + q415::kABits - 1 - i), 12, Head('A', i), "label", "middle");
    }
    Row(svg, 19, "TX", tx_);
    Row(svg, 29, "RX", rx_);
    svg.Text(4, 40, "● \"1\" Conectar      ○ \"0\" No Conectar", "label");
  }

 private:
  static std::string Head(char counter, int bit) {
    std::string head(1, counter);
    head += std::to_string(bit);
    return head;
  }

  // Column c of the matrix: N9..N0 then, after a gap, A5..A0.
  static double X(int c) { return 22 + c * 9 + (c >= q415::kNBits ? 6 : 0); }

  static void Row(Svg& svg, double y, std::string_view side, const q415::MatrixRow& row) {
    svg.Text(8, y + 1, side, "title", "middle");
    // The wire reaches 4 units beyond the first and last points: with 10 and 6 bits, the points
    // span 22 to 163 and the wire 18 to 167.
    svg.Line(X(0) - 4, y, X(q415::kNBits + q415::kABits - 1) + 4, y, "wire");
    int c = 0;
    // The column arrays are indexed by bit, so i counts down while c moves right; c carries on
    // into the A loop.
    for (int i = q415::kNBits - 1; i >= 0; --i) Point(svg, X(c++), y, row.n_column[i] == 1);
    for (int i = q415::kABits - 1; i >= 0; --i) Point(svg, X(c++), y, row.a_column[i] == 1);
  }

  static void Point(Svg& svg, double x, double y, bool connect) {
    svg.Circle(x, y, 2, connect ? "part" : "empty");
    svg.Text(x, y + 5.5, connect ? "1" : "0", "small", "middle");
  }

  const q415::MatrixRow& tx_;
  const q415::MatrixRow& rx_;
};

const StepChoice kSteps{q415::IsStep, "12.5 o 10"};

// What the matrix depends on besides the channel: at 450 MHz, 12.5 kHz and
// 10 kHz give wholly different points.
struct Settings {
  explicit Settings(double step)
      : all{Setting{"model", "Modelo", Value::Text("Q-415")},
            Setting{"step_khz", "Paso", Value::Real(step), "kHz"}} {}
  Setting all[2];
};

class Q415 final : public Family {
 public:
  // The schema refers to the array inside settings_, so settings_ has to live in the same object
  // and be built before this assignment.
  explicit Q415(double step) : step_(step), settings_(step) { schema_.settings = settings_.all; }
  const Schema& schema() const override { return schema_; }

  bool Channel(const Entry& entry, Writer& writer) override {
    const zolan::Channel& c = *entry.channel;
    q415::ChannelMatrix m = c.duplex ? q415::ComputeDuplex(c.rx_khz, c.tx_khz, step_)
                                     : q415::ComputeSimplex(c.rx_khz, step_);
    if (m.refusal != q415::Refusal::kNone) {
      reason_ = c.duplex ? (m.where == q415::Where::kRx ? "RX: " : "TX: ") : "";
      switch (m.refusal) {
        case q415::Refusal::kOutOfBand:
          reason_ += "fuera de rango (400 a 520 Mhz)";
          break;
        case q415::Refusal::kOffStep10:
          reason_ += "no es múltiplo de 5 o 10.0 khz";
          break;
        default:
          reason_ += "no es múltiplo de 12.5 khz";
      }
      const Refusal why{q415::CodeOf(m.refusal), reason_};
      writer.Row(entry, {}, &why, nullptr);
      return false;
    }
    auto tn = ShowColumn(m.tx.n_column, q415::kNBits - 1);
    auto ta = ShowColumn(m.tx.a_column, q415::kABits - 1);
    auto rn = ShowColumn(m.rx.n_column, q415::kNBits - 1);
    auto ra = ShowColumn(m.rx.a_column, q415::kABits - 1);
    const Value values[] = {
        Value::Int(m.tx.n), Value::Int(m.tx.a), Value::Text(tn.view()), Value::Text(ta.view()),
        Value::Int(m.rx.n), Value::Int(m.rx.a), Value::Text(rn.view()), Value::Text(ra.view()),
    };
    MatrixBoard board(m.tx, m.rx);
    writer.Row(entry, values, nullptr, &board);
    return true;
  }

 private:
  double step_;
  Settings settings_;
  Schema schema_{"Q-415 · matriz N/A", kColumns, {}, "FRx", "FTx"};
  std::string reason_;
};

// ---- inverse

constexpr Column kInverseColumns[] = {
    {"n", "N", 4, Kind::kInt},
    {"a", "A", 2, Kind::kInt},
    {"n_board", "N9..0", 10, Kind::kText},
    {"a_board", "A5..0", 6, Kind::kText},
    {"tx_khz", "FTx (fila TX)", 8, Kind::kKhz},
    {"tx_in_band", "TX en banda", 1, Kind::kInt},
    {"rx_khz", "FRx (fila RX)", 8, Kind::kKhz},
    {"rx_in_band", "RX en banda", 1, Kind::kInt},
    {"twin_offset_khz", "también +kHz", 1, Kind::kNumber},
};

// The matrix points of a counter: connected (1) for each bit that is 0.
q415::MatrixColumn PointsOf(int counter) {
  q415::MatrixColumn points{};
  // For 562 (1000110010) bits 9, 5, 4 and 1 are set and give 0, the others 1. Positions above a
  // counter's width also become 1, so callers pass ShowColumn the top bit to start from.
  for (size_t bit = 0; bit < points.size(); ++bit) points[bit] = (counter >> bit) & 1 ? 0 : 1;
  return points;
}

// A counter as a number, or as its points as the matrix columns show them
// (exactly `bits` digits 0/1, the top bit first, 1 = connect).
std::optional<int> ReadCounter(std::string_view word, int bits, int highest) {
  // Points are tried first, so a word of exactly the right length in 0 and 1 is never taken as a
  // number: for A, 000001 means the points of 62, while 1 is the number one.
  if (auto points = ReadColumn(word, bits)) return points;
  return ReadWholeNumber(word, 0, highest);
}

// Checks the step, then the number of words, then N and A, and the first fault ends the command;
// nothing reaches the answer before all of them pass.
Status Inverse(const Arguments& args, Answer& answer) {
  auto step = ReadStep(args, kSteps);
  if (!step) return step.fault();
  const auto& words = args.positional;
  if (words.size() != 2) return Fault::Usage("inverse lleva N y A");
  auto n = ReadCounter(words[0], q415::kNBits, 1023);
  if (!n)
    return Fault::Usage("N no válido: " + std::string(words[0]) +
                        " (0 a 1023, o sus 10 puntos de la matriz, 0/1)");
  auto a = ReadCounter(words[1], q415::kABits, 63);
  if (!a)
    return Fault::Usage("A no válido: " + std::string(words[1]) +
                        " (0 a 63, o sus 6 puntos de la matriz, 0/1)");
  q415::MatrixFrequency f = q415::FrequencyOfCounters(*n, *a, *step);
  // N and A were already held to 0..1023 and 0..63 above; this passes on a refusal from the
  // calculation itself.
  if (f.refusal != q415::InverseRefusal::kNone) return Fault::Usage("N o A fuera de su rango");
  // Rebuilt from the counters, so the answer shows number and points together whichever form was
  // typed.
  const auto n_board = ShowColumn(PointsOf(*n), q415::kNBits - 1);
  const auto a_board = ShowColumn(PointsOf(*a), q415::kABits - 1);
  // In the order of kInverseColumns. One pair of counters yields two frequencies, since the same
  // row can be read as TX or as RX.
  const Value values[] = {
      Value::Int(*n),
      Value::Int(*a),
      Value::Text(n_board.view()),
      Value::Text(a_board.view()),
      Value::Real(f.tx_khz),
      Value::Int(f.tx_in_band),
      Value::Real(f.rx_khz),
      Value::Int(f.rx_in_band),
      Value::Real(f.twin_offset_khz),
  };
  // Declared before the schema, which refers to its array, and kept until Write is done.
  const Settings settings(*step);
  Schema schema{"Q-415 · frecuencia de una fila de la matriz", kInverseColumns, settings.all};
  // The single row answers a question about counters and is not a channel.
  schema.channels = false;
  return answer.Write(schema, values, nullptr);
}

Result<std::unique_ptr<Family>> Make(const Arguments& args) {
  auto step = ReadStep(args, kSteps);
  if (!step) return step.fault();
  // ReadStep has already turned away a missing or unoffered step, so the family is built only with
  // one from kSteps.
  return std::make_unique<Q415>(*step);
}

// Make and Inverse both read --step, so one list serves both commands.
constexpr OptionRule kOptions[] = {kStepOption};

constexpr FamilyCommand kQ415{
    .command = "zolan q415",
    .help = {kHelpBeforeOptions, kHelpAfterOptions},
    .options = kOptions,
    .make = Make,
    .inverse = {kOptions, Inverse},
};

}  // namespace

int RunQ415(std::span<const std::string_view> args, Io& io) {
  return RunFamily(kQ415, args, io);
}

}  // namespace zolan
