// zolan lx27: for each channel of the LX-27 handheld, the band crystal pair,
// the divider numbers, the state of pins 15 and 16 of the divider and the
// remainders for the diode matrix, as the calculator works them out. Without
// --band every band whose crystals can program the channel gets a row. And
// inverse: the channel that a band, a step and divider numbers give.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lx27/calc/channel.h"
#include "zolan/cli.h"
#include "zolan/html.h"
#include "zolan/text.h"

namespace zolan {
namespace {

constexpr std::string_view kHelpBeforeOptions =
    R"(Uso: zolan lx27 --step KHZ [--band 1..7] [opciones] CANAL...
       zolan lx27 inverse --band B --step KHZ N [N_RX] [opciones]

El par de cristales de banda, el número divisor N, el estado lógico de las
patas 15 y 16 del divisor (IC 9122) y el resto para la matriz de diodos del
portátil LX-27, como los calcula el programa de cálculo. Cada frecuencia debe
estar entre 135000 y 175000 kHz y ser múltiplo exacto del paso.

  --step KHZ          paso de canal: 5, 6.25, 10 o 12.5 (obligatorio)
  --band B            banda de cristales 1 a 7; sin ella, las bandas que
                      pueden programar el canal, a elegir una, bajo el canal

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.
Ntx y Nrx son el resto (0 a 999) para la matriz; la pata 15 en 1 suma 1000 y
la pata 16 en 1 suma 2000.

inverse: la frecuencia que dan la banda, el paso y el número divisor N (0 a
2999) de TX y, si se da, el de RX (sin él, RX usa el mismo N). Si el cálculo
no la daría nunca (fuera de rango, o fuera del paso porque la banda cuenta
desde una frecuencia que no es múltiplo de él), la nota dice por qué y qué
canal programa el cálculo con ese N.

)";

constexpr std::string_view kHelpAfterOptions = R"(
Ejemplos:
  zolan lx27 --step 12.5 150000
  zolan lx27 --step 5 --band 1 150000 146000/146600
  zolan lx27 inverse --band 1 --step 5 2999
)";

// The step as the result screen names it.
std::string_view StepText(double step) {
  static constexpr std::string_view kTexts[] = {"5.00", "6.25", "10.0", "12.5"};
  int position = lx27::StepPosition(step);
  return position ? kTexts[position - 1] : std::string_view();
}

// The board's columns: the crystal pair, the divider's remainders and
// pins, its whole numbers.
constexpr Column kBoardColumns[] = {
    {"band", "Banda", 1, Kind::kInt},
    {"tx_crystal", "Xtal TX", 11, Kind::kText, In::kTextOnly},
    {"rx_crystal", "Xtal RX", 11, Kind::kText, In::kTextOnly},
    {"tx_crystal_mhz", "", 0, Kind::kNumber, In::kDataOnly},
    {"rx_crystal_mhz", "", 0, Kind::kNumber, In::kDataOnly},
    {"tx_remainder", "Ntx", 3, Kind::kInt},
    {"tx_pin15", "P15 TX", 1, Kind::kInt},
    {"tx_pin16", "P16 TX", 1, Kind::kInt},
    {"rx_remainder", "Nrx", 3, Kind::kInt},
    {"rx_pin15", "P15 RX", 1, Kind::kInt},
    {"rx_pin16", "P16 RX", 1, Kind::kInt},
    {"tx_n", "N TX", 4, Kind::kInt},
    {"rx_n", "N RX", 4, Kind::kInt},
};
constexpr Column kStepColumns[] = {
    {"step_text", "Pasos", 4, Kind::kText, In::kTextOnly},
};
constexpr auto kColumns = Join(kBoardColumns, kStepColumns);

// The cells of kBoardColumns, written in place from `to` on.
void PutBoardCells(Value* to, const lx27::CrystalBand& band, const lx27::DividerPair& d) {
  to[0] = Value::Int(band.band);
  to[1] = Value::Text(band.tx_crystal_text);
  to[2] = Value::Text(band.rx_crystal_text);
  to[3] = Value::Real(band.tx_crystal_mhz);
  to[4] = Value::Real(band.rx_crystal_mhz);
  to[5] = Value::Int(d.tx.remainder);
  to[6] = Value::Int(d.tx.pin15 - '0');
  to[7] = Value::Int(d.tx.pin16 - '0');
  to[8] = Value::Int(d.rx.remainder);
  to[9] = Value::Int(d.rx.pin15 - '0');
  to[10] = Value::Int(d.rx.pin16 - '0');
  to[11] = Value::Int(d.tx.n);
  to[12] = Value::Int(d.rx.n);
}
static_assert(std::size(kBoardColumns) == 13, "PutBoardCells fills every board column");

// The crystal pair, the divider chip's two pins and the matrix remainders,
// the pin that is high and the parts to fit drawn solid.
class CrystalBoard final : public Board {
 public:
  CrystalBoard(const lx27::CrystalBand& band, const lx27::DividerPair& d, double step)
      : band_(band), d_(d), step_(step) {}
  double Width() const override { return 180; }
  double Height() const override { return 46; }
  void Draw(Svg& svg) const override {
    svg.Rect(0.5, 0.5, 179, 45, "board");
    svg.Text(4, 6, "Xtals de Banda " + std::to_string(band_.band), "title");
    Crystal(svg, 6, "TX", band_.tx_crystal_text);
    Crystal(svg, 50, "RX", band_.rx_crystal_text);
    Divider(svg);
    svg.Text(4, 43, "Pasos de : " + std::string(StepText(step_)) + " Khz", "label");
  }

 private:
  static void Crystal(Svg& svg, double x, std::string_view side, std::string_view text) {
    svg.Rect(x, 10, 38, 16, "part");
    svg.Rect(x + 3, 13, 32, 10, "empty");
    svg.Text(x + 19, 17.2, side, "title", "middle");
    svg.Text(x + 19, 21.5, text, "label", "middle");
  }

  void Divider(Svg& svg) const {
    const double x = 100;
    svg.Rect(x, 10, 36, 26, "empty");
    svg.Text(x + 18, 15, "IC 9122", "title", "middle");
    svg.Text(x + 18, 19.5, "Estado Lógico", "small", "middle");
    Pins(svg, x, 26, "TX", d_.tx);
    Pins(svg, x, 32, "RX", d_.rx);
    svg.Text(x + 44, 13, "Matriz de diodos", "label");
    svg.Text(x + 44, 20, "Ntx = " + std::to_string(d_.tx.remainder), "title");
    svg.Text(x + 44, 27, "Nrx = " + std::to_string(d_.rx.remainder), "title");
  }

  static void Pins(Svg& svg, double x, double y, std::string_view side,
                   const lx27::DividerSide& s) {
    svg.Text(x + 3, y, side, "label");
    Pin(svg, x + 14, y, "15", s.pin15 == '1');
    Pin(svg, x + 26, y, "16", s.pin16 == '1');
  }

  static void Pin(Svg& svg, double x, double y, std::string_view number, bool high) {
    svg.Circle(x, y - 0.9, 1.6, high ? "part" : "empty");
    svg.Text(x + 2.5, y, std::string(number) + (high ? "=1" : "=0"), "small");
  }

  const lx27::CrystalBand& band_;
  const lx27::DividerPair& d_;
  double step_;
};

const StepChoice kSteps{[](double step) { return lx27::StepPosition(step) != 0; },
                        "5, 6.25, 10 o 12.5"};
const BandChoice kBands{[](int band) { return lx27::FindBand(band) != nullptr; }, "1 a 7"};

std::string_view SideName(lx27::Where where) {
  switch (where) {
    case lx27::Where::kRx:
      return "RX: ";
    case lx27::Where::kTx:
      return "TX: ";
    case lx27::Where::kRxAndTx:
      return "RX y TX: ";
    default:
      return "";
  }
}

// What the numbers depend on besides the channel: the step, and the crystal
// band (in the data, the band column of every row).
struct Settings {
  Settings(double step, int band)
      : all{Setting{"model", "Modelo", Value::Text("LX-27")},
            Setting{"step_khz", "Paso", Value::Real(step), "kHz"},
            Setting{
                "band",
                "Banda",
                band ? Value::Int(band) : Value::Text("a elegir entre las que programan el canal"),
                {},
                In::kTextOnly}} {}
  Setting all[3];
};

// The bands a channel can be programmed on, as the output offers them:
// "Banda 1", "Banda 3" and "a elegir una banda: 1 o 3".
struct Choice {
  std::vector<std::string_view> names;
  std::string what;
};

// The choices of every set of bands, each made the first time it is needed:
// a plan meets the same few sets channel after channel.
class Choices {
 public:
  const Choice& Of(lx27::BandSet bands) {
    Choice& choice = made_[bands.bits];
    if (choice.names.empty()) {
      std::vector<std::string> numbers;
      for (int b = 1; b <= lx27::kBandCount; ++b) {
        if (!bands.Contains(b)) continue;
        choice.names.push_back(kNames[b - 1]);
        numbers.push_back(std::to_string(b));
      }
      choice.what = "a elegir una banda: " + ListChoices(numbers);
    }
    return choice;
  }

 private:
  static constexpr std::string_view kNames[lx27::kBandCount] = {
      "Banda 1", "Banda 2", "Banda 3", "Banda 4", "Banda 5", "Banda 6", "Banda 7"};
  Choice made_[1 << lx27::kBandCount];
};

class Lx27 final : public Family {
 public:
  Lx27(double step, int band) : step_(step), band_(band), settings_(step, band) {
    schema_.settings = settings_.all;
  }
  const Schema& schema() const override { return schema_; }

  bool Channel(const Entry& entry, Writer& writer) override {
    const zolan::Channel& c = *entry.channel;
    const lx27::Channel channel =
        c.duplex ? lx27::Duplex(step_, c.rx_khz, c.tx_khz) : lx27::Simplex(step_, c.rx_khz);
    if (band_ != 0) {
      lx27::ChannelResult r = lx27::ProgramChannel(channel, band_);
      if (!r.ok()) return Refuse(entry, writer, r.refusal, r.where, &r.dividers);
      Row(entry, writer, r);
      return true;
    }
    const lx27::EveryBand every = lx27::ProgramEveryBand(channel);
    if (every.entry.refusal != lx27::Refusal::kNone)
      return Refuse(entry, writer, every.entry.refusal, every.entry.where, nullptr);
    if (every.programmable.empty())
      return Refuse(entry, writer, lx27::Refusal::kCannotProgram, {}, nullptr);
    // More than one band: the bands to choose from, one board each.
    const Choice& choice = choices_.Of(every.programmable);
    if (choice.names.size() > 1) writer.Alternatives(entry, choice.names, choice.what);
    for (int b = 1; b <= lx27::kBandCount; ++b)
      if (every.programmable.Contains(b)) Row(entry, writer, every.bands[b - 1]);
    return true;
  }

 private:
  bool Refuse(const Entry& entry, Writer& writer, lx27::Refusal refusal, lx27::Where where,
              const lx27::DividerPair* dividers) {
    reason_ = SideName(where);
    switch (refusal) {
      case lx27::Refusal::kOutOfBand:
        reason_ += "fuera de rango (135 - 175 Mhz)";
        break;
      case lx27::Refusal::kOffStep:
        reason_ += "no es múltiplo de " + std::string(StepText(step_)) + " khz";
        break;
      default:
        if (dividers) {
          reason_ = "no se puede programar el handie con los cristales de la banda " +
                    std::to_string(band_) + " (N TX " + std::to_string(dividers->tx.n) + ", N RX " +
                    std::to_string(dividers->rx.n) + "; el divisor va de 0 a 2999)";
        } else {
          reason_ = "ninguna banda de cristales puede programar el canal";
        }
    }
    const Refusal why{lx27::CodeOf(refusal), reason_};
    writer.Row(entry, {}, &why, nullptr);
    return false;
  }

  void Row(const Entry& entry, Writer& writer, const lx27::ChannelResult& r) {
    // Built in place, uncleared: this runs for every band of every channel,
    // and a table built apart and copied in costs a tenth more.
    Value values[kColumns.size()];
    PutBoardCells(values, *r.crystals, r.dividers);
    values[std::size(kBoardColumns)] = Value::Text(StepText(step_));
    CrystalBoard board(*r.crystals, r.dividers, step_);
    writer.Row(entry, values, nullptr, &board);
  }

  double step_;
  int band_;
  Settings settings_;
  Choices choices_;
  Schema schema_{"LX-27 · cristales de banda y divisor", kColumns};
  std::string reason_;
};

// ---- inverse

constexpr Column kFrequencyColumns[] = {
    {"tx_khz", "Frec.TX", 8, Kind::kKhz},
    {"tx_in_band", "TX en banda", 1, Kind::kInt},
    {"tx_on_raster", "TX en el paso", 1, Kind::kInt},
    {"tx_programmed_khz", "", 0, Kind::kKhz, In::kDataOnly},
    {"tx_also_programmed_khz", "", 0, Kind::kKhz, In::kDataOnly},
    {"rx_khz", "Frec.RX", 8, Kind::kKhz},
    {"rx_in_band", "RX en banda", 1, Kind::kInt},
    {"rx_on_raster", "RX en el paso", 1, Kind::kInt},
    {"rx_programmed_khz", "", 0, Kind::kKhz, In::kDataOnly},
    {"rx_also_programmed_khz", "", 0, Kind::kKhz, In::kDataOnly},
};
constexpr Column kNoteColumns[] = {{"note", "Nota", 0, Kind::kText}};
constexpr auto kInverseColumns = Join(Join(kFrequencyColumns, kBoardColumns), kNoteColumns);

std::string Mhz(double khz) {
  return FixedText(khz / 1000, 4) + " MHz";
}

// One side of the inverse's answer: the frequency that the band and N give,
// and, when the calculator would not take it, the channel it programs with
// that N instead.
struct InverseSide {
  double khz;
  int n;
  bool in_band, on_raster;
  lx27::DividerChannels programmed;  // the calculator's channels with this N

  InverseSide(double step, double side_khz, int side_n, const lx27::DividerChannels& channels)
      : khz(side_khz),
        n(side_n),
        in_band(lx27::InBand(side_khz)),
        on_raster(lx27::OnStep(side_khz, step)),
        programmed(channels) {}
  bool valid() const { return in_band && on_raster; }

  // Why the calculator would never program this frequency, and what it
  // programs with this N; empty when it would.
  std::string Why(const lx27::CrystalBand& band, double step) const {
    if (valid()) return {};
    std::string why = Mhz(khz);
    if (!in_band) {
      why += " fuera de rango (135 - 175 Mhz)";
    } else {
      why += " no es múltiplo de " + NumberText(step) + " kHz: la banda " +
             std::to_string(band.band) + " cuenta los pasos desde " + Mhz(band.offset_khz) +
             ", fuera del paso";
    }
    why += "; con N " + std::to_string(n);
    if (programmed.count == 0) return why + " el cálculo no programa ningún canal";
    why += " el cálculo programa " + Mhz(programmed.khz[0]);
    if (programmed.count == 2) why += " y " + Mhz(programmed.khz[1]);
    return why;
  }
};

// The note for both sides: "TX y RX: ..." when they are one frequency.
std::string NoteOf(const InverseSide& tx, const InverseSide& rx, const lx27::CrystalBand& band,
                   double step) {
  const std::string tx_why = tx.Why(band, step), rx_why = rx.Why(band, step);
  if (tx.khz == rx.khz) return tx_why.empty() ? "" : "TX y RX: " + tx_why;
  std::string note;
  if (!tx_why.empty()) note = "TX: " + tx_why;
  if (!rx_why.empty()) note += (note.empty() ? "RX: " : "; RX: ") + rx_why;
  return note;
}

// The i-th channel the calculator programs with a side's N, or none.
Value ProgrammedOrNone(const lx27::DividerChannels& channels, int i) {
  return i < channels.count ? Value::Real(channels.khz[i]) : Value{};
}

Status Inverse(const Arguments& args, Answer& answer) {
  auto band = ReadBand(args, kBands, /*required=*/true);
  if (!band) return band.fault();
  auto step = ReadStep(args, kSteps);
  if (!step) return step.fault();
  const auto& words = args.positional;
  if (words.size() != 1 && words.size() != 2)
    return Fault::Usage("inverse lleva N de TX, y N de RX si se quiere");
  std::optional<int> n_tx = ReadWholeNumber(words[0], 0, 2999);
  std::optional<int> n_rx = words.size() == 2 ? ReadWholeNumber(words[1], 0, 2999) : n_tx;
  if (!n_tx || !n_rx) {
    std::string_view bad = !n_tx ? words[0] : words[1];
    return Fault::Usage("número divisor no válido: " + std::string(bad) + " (0 a 2999)");
  }
  lx27::InverseResult r = words.size() == 2 ? lx27::InverseDuplex(*band, *step, *n_tx, *n_rx)
                                            : lx27::InverseSimplex(*band, *step, *n_tx);
  if (!r.ok()) return Fault::Usage("número divisor fuera de 0 a 2999");
  const InverseSide tx_side(*step, r.tx_khz, *n_tx, r.tx_programmed);
  const InverseSide rx_side(*step, r.rx_khz, *n_rx, r.rx_programmed);
  const std::string note = NoteOf(tx_side, rx_side, *r.crystals, *step);
  Value values[kInverseColumns.size()] = {
      Value::Real(r.tx_khz),
      Value::Int(tx_side.in_band),
      Value::Int(tx_side.on_raster),
      ProgrammedOrNone(tx_side.programmed, 0),
      ProgrammedOrNone(tx_side.programmed, 1),
      Value::Real(r.rx_khz),
      Value::Int(rx_side.in_band),
      Value::Int(rx_side.on_raster),
      ProgrammedOrNone(rx_side.programmed, 0),
      ProgrammedOrNone(rx_side.programmed, 1),
  };
  PutBoardCells(values + std::size(kFrequencyColumns), *r.crystals, r.dividers);
  values[kInverseColumns.size() - 1] = Value::Text(note);
  const Settings settings(*step, *band);
  Schema schema{"LX-27 · frecuencia de un número divisor", kInverseColumns, settings.all};
  schema.channels = false;
  CrystalBoard board(*r.crystals, r.dividers, *step);
  return answer.Write(schema, values, &board);
}

Result<std::unique_ptr<Family>> Make(const Arguments& args) {
  auto step = ReadStep(args, kSteps);
  if (!step) return step.fault();
  auto band = ReadBand(args, kBands, /*required=*/false);
  if (!band) return band.fault();
  return std::make_unique<Lx27>(*step, *band);
}

constexpr OptionRule kOptions[] = {kStepOption, kBandOption};

constexpr FamilyCommand kLx27{
    .command = "zolan lx27",
    .help = {kHelpBeforeOptions, kHelpAfterOptions},
    .options = kOptions,
    .make = Make,
    .inverse = {kOptions, Inverse},
};

}  // namespace

int RunLx27(std::span<const std::string_view> args, Io& io) {
  return RunFamily(kLx27, args, io);
}

}  // namespace zolan
