// zolan fit: which of the workshop's radios can carry a channel plan. Every
// radio the suite computes for is tried at each of its settings (MT-318;
// Q-415 at each step; LX-27 at each step with each band's crystals; each
// KARVON model at each step it offers, within the 16 channels of its
// EPROM): the whole plan fits, or how many of its channels do and the first
// one refused, with the reason. Only the families' calc/ is asked.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "karvon/calc/checks.h"
#include "karvon/calc/model.h"
#include "karvon/calc/synth.h"
#include "lx27/calc/channel.h"
#include "mt318/calc/channel.h"
#include "q415/calc/matrix.h"
#include "radio/refusal.h"
#include "zolan/cli.h"
#include "zolan/delivery.h"
#include "zolan/escape.h"
#include "zolan/input.h"
#include "zolan/text.h"

namespace zolan {
namespace {

constexpr std::string_view kCommand = "zolan fit";

constexpr std::string_view kHelp =
    R"(Uso: zolan fit [opciones] --plan ARCHIVO | CANAL...

Qué radios del taller pueden llevar un plan de canales entero. Cada radio se
prueba con cada ajuste que ofrece:
  MT-318                VHF 135-175 MHz, múltiplos de 5 kHz
  Q-415                 UHF 400-520 MHz, con paso 12.5 y con paso 10
  LX-27                 135-175 MHz, con cada paso (5, 6.25, 10, 12.5) y los
                        cristales de cada banda (1 a 7)
  KARVON                cada modelo (5913, 5986a, 5986b, 5907) con cada paso
                        que ofrece, y no más de 16 canales (su EPROM)
Para cada una: si cabe el plan entero o, si no, cuántos canales caben y el
primero que rechaza, con el motivo.

Opciones:
  --plan ARCHIVO      canales de un CSV (rx,tx o el formato de CHIRP); - es la
                      entrada estándar; varios --plan se leen en orden
  --format FORMATO    text (tabla), csv o json (un objeto por radio y línea)
  -o, --output ARCHIVO
                      escribe en ARCHIVO, de una vez
  -h, --help          esta ayuda

CANAL es F (simplex) o RX/TX (duplex), en kHz salvo que diga M/MHz o k/kHz.

Salida: 0 alguna radio lleva el plan entero; 1 ninguna, o un plan sin
canales; 2 error de uso, o un plan que no se puede leer o no es un plan.

Ejemplos:
  zolan fit --plan repetidores.csv
  zolan fit --plan canales.csv --format json -o radios.jsonl
  zolan fit 145600/145000 146520
)";

constexpr OptionRule kOptions[] = {kPlanOption, kFormatOption, kOutputOption, kHelpOption};

constexpr Named<Format> kFormats[] = {
    {"text", Format::kText}, {"csv", Format::kCsv}, {"json", Format::kJson}};

// Picks the calculation a radio is tried with in Take(). ReasonOf() also looks at it, because the
// Q-415's raster is not its step.
enum class Family : uint8_t { kMt318, kQ415, kLx27, kKarvon };

// Why a radio does not take a channel, as the families' outputs code it;
// none while it takes it.
using Why = std::optional<radio::RefusalCode>;
using radio::RefusalCode;

// One radio's answer to one channel.
struct Verdict {
  // Empty in a default-built Verdict, so `return {}` in the Try functions means the channel is
  // taken.
  Why why;
  std::string_view side;  // "RX: ", "TX: " on a duplex channel, else empty
  // Set together with divider_side, and only for kNotProgrammable; ReasonOf() does not read either
  // for another code.
  int divider = 0;        // LX-27: the N out of 0..2999
  std::string_view divider_side;
};

// A radio at one setting, and how the plan went on it.
struct Radio {
  Family kind = Family::kMt318;
  std::string_view family;  // the family's command: "q415"
  std::string_view model;   // as the family's outputs name it: "Q-415", "5986a"
  std::string shown;        // "Q-415", "LX-27 banda 3", "KARVON 5986A"
  double step_khz = 0;      // the raster: the MT-318's is 5
  int band = 0;             // LX-27's crystal band, else 0
  std::string band_text;    // "135-175 MHz"
  // Filled for the KARVON rows only; the other families leave it zeroed and do not read it.
  karvon::ModelNumbers numbers{};

  // Counts every channel taken, also those after the first refusal, so it is not the position
  // where the plan broke off. With 10 channels of which only the third is out of band, an MT-318
  // ends with 9 here.
  long fitting = 0;
  // The first channel it refused.
  long refused_channel = 0;
  // 0 stands for no line: the table and the CSV leave it blank and the JSON writes null.
  long refused_line = 0;
  // Set once, by the first refusal, and then left alone; the refused_ fields and the reason belong
  // to that same channel.
  Why why;
  std::string reason;

  // Also true before any channel has been tried, so it means something only once at least one
  // entry has gone through.
  bool fits() const { return !why; }
};

// Sets what every family has. The LX-27's band and the KARVON's numbers are added by EveryRadio()
// on the row just pushed.
Radio MakeRadio(Family kind, std::string_view family, std::string_view model, std::string shown,
                double step_khz, std::string band_text) {
  Radio r;
  r.kind = kind;
  r.family = family;
  r.model = model;
  r.shown = std::move(shown);
  r.step_khz = step_khz;
  r.band_text = std::move(band_text);
  return r;
}

// The order here is the order of the rows in all three formats. Radios are built once per run,
// with their counts at zero, and Fitting then updates them in place.
std::vector<Radio> EveryRadio() {
  std::vector<Radio> radios;
  radios.push_back(
      MakeRadio(Family::kMt318, "mt318", "MT-318", "MT-318", mt318::kStepKhz, "135-175 MHz"));
  for (double step : {q415::kStep125Khz, q415::kStep10Khz})
    radios.push_back(MakeRadio(Family::kQ415, "q415", "Q-415", "Q-415", step, "400-520 MHz"));
  // The step is the outer loop so that the bands of one step are neighbours: Take() works a
  // channel out again whenever the step changes from one LX-27 row to the next. With the loops
  // swapped the answers would be the same, but each row would cost a full computation.
  for (double step : lx27::kStepsKhz) {
    for (int band = 1; band <= lx27::kBandCount; ++band) {
      radios.push_back(MakeRadio(Family::kLx27, "lx27", "LX-27",
                                 "LX-27 banda " + std::to_string(band), step, "135-175 MHz"));
      radios.back().band = band;
    }
  }
  for (karvon::Model model : karvon::kModels) {
    const karvon::ModelNumbers n = karvon::NumbersOf(model);
    // Offered steps are numbered from 1, so the count itself is included.
    for (int i = 1; i <= n.offered_step_count; ++i) {
      radios.push_back(MakeRadio(
          Family::kKarvon, "karvon", karvon::ModelId(model),
          "KARVON " + Upper(karvon::ModelId(model)), karvon::OfferedStep(n, i),
          NumberText(n.lowest_khz / 1000) + "-" + NumberText(n.highest_khz / 1000) + " MHz"));
      // TryKarvon() hands these to ComputeChannel(); without them the model would be judged with
      // zeroed limits.
      radios.back().numbers = n;
    }
  }
  return radios;
}

// A refusal for a verdict.
Verdict Refused(RefusalCode why, std::string_view side) {
  Verdict v;
  v.why = why;
  v.side = side;
  return v;
}

// A simplex channel has a single frequency, so naming a side would say nothing. On a duplex one,
// whatever is not RX is told as TX.
std::string_view SideOf(bool duplex, bool rx) {
  if (!duplex) return "";
  return rx ? "RX: " : "TX: ";
}

// Simplex passes only rx_khz, which a simplex Channel holds equal to tx_khz.
Verdict TryMt318(const Channel& c) {
  const mt318::ChannelResult r =
      c.duplex ? mt318::ComputeDuplex(c.rx_khz, c.tx_khz) : mt318::ComputeSimplex(c.rx_khz);
  if (r.ok()) return {};
  return Refused(mt318::CodeOf(r.refusal), SideOf(c.duplex, r.where == mt318::Where::kRx));
}

Verdict TryQ415(const Channel& c, double step) {
  const q415::ChannelMatrix m = c.duplex ? q415::ComputeDuplex(c.rx_khz, c.tx_khz, step)
                                         : q415::ComputeSimplex(c.rx_khz, step);
  if (m.ok()) return {};
  return Refused(q415::CodeOf(m.refusal), SideOf(c.duplex, m.where == q415::Where::kRx));
}

// Judges one band from a result already worked out for all of them at one step; it computes
// nothing itself. The band counts from 1 and the array from 0, so band 3 reads bands[2].
Verdict TryLx27(const lx27::EveryBand& every, int band, bool duplex) {
  auto side = [duplex](lx27::Where where) -> std::string_view {
    if (!duplex) return "";
    return where == lx27::Where::kRxAndTx ? "RX y TX: "
           : where == lx27::Where::kRx    ? "RX: "
                                          : "TX: ";
  };
  // A refusal of the entry itself does not depend on the crystals, so it comes before the band is
  // looked at and all the bands of the step give the same answer.
  if (every.entry.refusal != lx27::Refusal::kNone)
    return Refused(lx27::CodeOf(every.entry.refusal), side(every.entry.where));
  const lx27::ChannelResult& r = every.bands[band - 1];
  if (r.ok()) return {};
  // One divider is enough for the reason: when both are out, TX is the one told. The side goes in
  // divider_side and not in the prefix, since ReasonOf() writes it next to N, as in "N TX 3050".
  const bool tx_out = r.dividers.tx.fault != lx27::DividerFault::kNone;
  Verdict v = Refused(RefusalCode::kNotProgrammable, "");
  v.divider = tx_out ? r.dividers.tx.n : r.dividers.rx.n;
  v.divider_side = tx_out ? "TX" : "RX";
  return v;
}

// Both frequencies go in even for simplex, where they are equal. The limit of 16 channels is not
// seen here, as this judges one channel alone; Take() applies it.
Verdict TryKarvon(const Radio& radio, const Channel& c) {
  const karvon::ChannelWords w =
      karvon::ComputeChannel(radio.numbers, radio.step_khz, {c.rx_khz, c.tx_khz});
  if (w.ok()) return {};
  return Refused(karvon::CodeOf(w.refusal), SideOf(c.duplex, w.where == karvon::Where::kRx));
}

// Builds the Spanish text for a refusal. entry_refusal is used only for an entry that could not be
// read, and is copied, so the radio owns its reason.
std::string ReasonOf(const Radio& radio, const Verdict& v, std::string_view entry_refusal) {
  std::string side(v.side);
  if (!v.why) return side;
  switch (*v.why) {
    case RefusalCode::kOutOfBand:
      return side + "fuera de banda (" + radio.band_text + ")";
    case RefusalCode::kOffRaster:
      // The Q-415 at 10 kHz takes every multiple of 5 kHz.
      return side + "no es múltiplo de " +
             NumberText(radio.kind == Family::kQ415 ? q415::RasterOf(radio.step_khz)
                                                    : radio.step_khz) +
             " kHz";
    case RefusalCode::kNotProgrammable:
      // The divider takes 0 to 2999.
      return "la banda " + std::to_string(radio.band) + " no lo programa (N " +
             std::string(v.divider_side) + " " + std::to_string(v.divider) + ")";
    case RefusalCode::kBadEntry:
      return std::string(entry_refusal);
    case RefusalCode::kTooManyChannels:
      return "la EPROM lleva " + std::to_string(karvon::kMaxChannels) + " canales";
  }
  // Reached by a code that has no case above: only the side is left to tell.
  return side;
}

// Every entry through every radio, counted as it comes: memory does not
// grow with the plan.
class Fitting final {
 public:
  // Keeps a reference, so the vector must outlive this object; the results are read from the
  // vector itself once the entries are in.
  explicit Fitting(std::vector<Radio>& radios) : radios_(radios) {}

  // Tries one entry on every radio, each independently of the others. Entries that are not a
  // channel count in channels_ too, so the total is of entries given, not of channels understood.
  void Take(const Entry& entry, std::string_view refusal) {
    ++channels_;
    // Local on purpose: every_ outlives the call, but starting from 0 makes each entry compute
    // afresh. Kept between calls, it would let a channel be judged with the dividers of the one
    // before.
    double lx27_step = 0;  // the step every_ was worked out at; 0: none yet
    for (Radio& radio : radios_) {
      Verdict v;
      // An unreadable entry is refused by every radio, so a single one means that no radio carries
      // the whole plan.
      if (!entry.channel) {
        v.why = RefusalCode::kBadEntry;
      } else {
        const Channel& c = *entry.channel;
        switch (radio.kind) {
          case Family::kMt318:
            v = TryMt318(c);
            break;
          case Family::kQ415:
            v = TryQ415(c, radio.step_khz);
            break;
          case Family::kLx27:
            // The seven bands of a step in one pass.
            if (lx27_step != radio.step_khz) {
              // Steps are compared exactly, which works because the rows of a step hold copies of
              // the same value. Four steps of seven bands make 28 rows but only 4 computations per
              // channel.
              lx27_step = radio.step_khz;
              every_ = lx27::ProgramEveryBand(c.duplex ? lx27::Duplex(lx27_step, c.rx_khz, c.tx_khz)
                                                       : lx27::Simplex(lx27_step, c.rx_khz));
            }
            v = TryLx27(every_, radio.band, c.duplex);
            break;
          case Family::kKarvon:
            v = TryKarvon(radio, c);
            // Asked before counting, so fitting is the number of channels already held. Of 20 good
            // channels the first 16 are counted and the 17th is refused with this code. A channel
            // refused for its frequency keeps that reason and takes up no place.
            if (!v.why && radio.fitting == karvon::kMaxChannels)
              v.why = RefusalCode::kTooManyChannels;
            break;
        }
      }
      // Later refusals only fail to add to the count: once why is set fits() is false, so the
      // first refusal stays and its text is built just once per radio.
      if (!v.why) {
        ++radio.fitting;
      } else if (radio.fits()) {
        radio.why = v.why;
        radio.refused_channel = entry.number;
        radio.refused_line = entry.line;
        radio.reason = ReasonOf(radio, v, refusal);
      }
    }
  }

  long channels() const { return channels_; }

 private:
  std::vector<Radio>& radios_;
  // The last step worked out for the entry in hand; valid only while lx27_step in Take() matches.
  lx27::EveryBand every_;
  long channels_ = 0;
};

// ---- the answer in each format

struct Cells {
  std::string step, fits, fitting, channel, line;
};

Cells CellsOf(const Radio& r) {
  return {NumberText(r.step_khz), r.fits() ? "sí" : "no", std::to_string(r.fitting),
          r.fits() ? "" : std::to_string(r.refused_channel),
          r.fits() || r.refused_line == 0 ? "" : std::to_string(r.refused_line)};
}

// Pads by columns on the screen, not by bytes: "sí" is three bytes in UTF-8 but two columns.
void Pad(Out& out, std::string_view text, int width, bool right) {
  const int pad = width - DisplayWidth(text);
  if (right) out.Spaces(pad);
  AppendPlainText(out, text);
  if (!right) out.Spaces(pad);
}

// The table, its widths taken from what it holds.
void WriteText(const std::vector<Radio>& radios, long channels, bool from_plan,
               const std::vector<std::string>& plans, Out& out) {
  out << "Canales: " << std::to_string(channels);
  if (!plans.empty()) {
    out << " (";
    for (size_t i = 0; i < plans.size(); ++i) {
      if (i > 0) out << ", ";
      AppendPlainText(out, plans[i]);
    }
    out << ')';
  }
  out << "\n\n";
  struct Column {
    std::string_view heading;
    bool right;
    int width;
  };
  std::vector<Column> columns = {{"Radio", false, 0}, {"Paso", true, 0},  {"Cabe", false, 0},
                                 {"Caben", true, 0},  {"Canal", true, 0}, {"Línea", true, 0}};
  // Channels typed as arguments have no line to show. The CSV and the JSON keep the field whatever
  // the source, so their layout does not vary.
  if (!from_plan) columns.pop_back();
  std::vector<std::vector<std::string>> rows;
  for (const Radio& r : radios) {
    Cells c = CellsOf(r);
    rows.push_back({r.shown, c.step, c.fits, c.fitting, c.channel, c.line});
    // Cuts the row from six cells to five when the line column was dropped.
    rows.back().resize(columns.size());
  }
  // All rows are built before the first is written, because a width is the widest of the heading
  // and every cell under it.
  for (size_t i = 0; i < columns.size(); ++i) {
    columns[i].width = DisplayWidth(columns[i].heading);
    for (const auto& row : rows)
      columns[i].width = std::max(columns[i].width, DisplayWidth(row[i]));
  }
  // The reason goes last and unpadded, so it needs no width. For a radio that fits, the reason and
  // the cells before it are blank, and the trim takes that padding off the end of the row.
  auto line = [&](const std::vector<std::string_view>& cells, std::string_view last) {
    for (size_t i = 0; i < columns.size(); ++i) {
      Pad(out, cells[i], columns[i].width, columns[i].right);
      out.Spaces(2);
    }
    AppendPlainText(out, last);
    out.TrimTrailingBlanks();
    out << '\n';
    out.RowDone();
  };
  std::vector<std::string_view> head;
  for (const Column& c : columns) head.push_back(c.heading);
  line(head, "Primer rechazo");
  // Row r and radio r match because the rows were pushed in the radios' order. The views point
  // into rows, which lives until the table is written.
  for (size_t r = 0; r < rows.size(); ++r)
    line(std::vector<std::string_view>(rows[r].begin(), rows[r].end()), radios[r].reason);
}

// Each row has the heading's 11 fields, whether or not the radio fits; band is left empty where it
// is 0, and fits is written as 1 or 0.
void WriteCsv(const std::vector<Radio>& radios, long channels, Out& out) {
  out << "family,model,step_khz,band,fits,channels,fitting,refused_channel,refused_line,"
         "reason_code,reason\n";
  for (const Radio& r : radios) {
    out << r.family << ',' << r.model << ',';
    out.Shortest(r.step_khz) << ',';
    if (r.band) out.Int(r.band);
    out << ',';
    out.Int(r.fits()) << ',';
    out.Int(channels) << ',';
    out.Int(r.fitting) << ',';
    if (!r.fits()) {
      out.Int(r.refused_channel);
      out << ',';
      if (r.refused_line) out.Int(r.refused_line);
      out << ',' << radio::JsonWord(*r.why) << ',';
      AppendCsvField(out, r.reason);
    } else {
      // Four empty fields: the comma after fitting is already out, so three more separate them.
      out << ",,,";
    }
    out << '\n';
    out.RowDone();
  }
}

// One object per line with no array around them, every key present in each, and null where there
// is nothing to tell. The reason goes through the JSON escaper because it may carry text from the
// entry's refusal.
void WriteJson(const std::vector<Radio>& radios, long channels, Out& out) {
  for (const Radio& r : radios) {
    out << "{\"family\":\"" << r.family << "\",\"model\":\"" << r.model << "\",\"step_khz\":";
    out.Shortest(r.step_khz);
    out << ",\"band\":";
    if (r.band) {
      out.Int(r.band);
    } else {
      out << "null";
    }
    out << ",\"fits\":";
    out.Int(r.fits());
    out << ",\"channels\":";
    out.Int(channels);
    out << ",\"fitting\":";
    out.Int(r.fitting);
    if (r.fits()) {
      out << ",\"refused_channel\":null,\"refused_line\":null,\"reason_code\":null,\"reason\":null";
    } else {
      out << ",\"refused_channel\":";
      out.Int(r.refused_channel);
      out << ",\"refused_line\":";
      if (r.refused_line) {
        out.Int(r.refused_line);
      } else {
        out << "null";
      }
      out << ",\"reason_code\":\"" << radio::JsonWord(*r.why) << "\",\"reason\":";
      AppendJsonString(out, r.reason);
    }
    out << "}\n";
    out.RowDone();
  }
}

// Reads everything first, then writes, then decides the status. Options and plans are checked
// before the output is opened, so a fault in them returns without touching it.
Status Fit(const Arguments& args, Io& io) {
  auto format = ReadFormat(args, kFormats, Format::kText);
  if (!format) return format.fault();
  auto input = OpenPlanInput(args, io);
  if (!input) return input.fault();
  const std::vector<InputFile>& files = input->files;

  std::vector<Radio> radios = EveryRadio();
  // Holds a reference to radios, which is why radios is declared before it.
  Fitting fitting(radios);
  Entries<Fitting> entries(fitting);
  entries.FromCommandLine(args.positional);
  auto empty = entries.FromPlans(files, [] { return true; });
  if (!empty) return empty.fault();
  // Nothing was tried, so every radio would still say it fits; returning here keeps that answer
  // from being written.
  if (entries.count() == 0) return RefusePlans(*empty, io);

  auto target = Target::Open(input->output, io.out, io.err);
  if (!target) return target.fault();
  {
    Out out(target->sink());
    switch (*format) {
      case Format::kCsv:
        WriteCsv(radios, fitting.channels(), out);
        break;
      case Format::kJson:
        WriteJson(radios, fitting.channels(), out);
        break;
      default: {
        std::vector<std::string> shown;
        for (const InputFile& f : files) shown.push_back(f.shown());
        WriteText(radios, fitting.channels(), !files.empty(), shown, out);
      }
    }
    // Flushed before failed() is asked, so that an error in the last buffered bytes also reaches
    // Finish().
    out.Flush();
    if (Status finished = target->Finish(!out.failed()); !finished) return finished;
  }
  const bool any =
      std::any_of(radios.begin(), radios.end(), [](const Radio& r) { return r.fits(); });
  // The report is already written by now: that no radio fits changes the status, not the output.
  // The plans' messages are printed here because this way out does not pass through RefusePlans().
  if (!any) {
    for (const std::string& message : *empty) Complain(io, message);
    return Fault::Refused("ninguna radio lleva el plan entero");
  }
  return RefusePlans(*empty, io);
}

}  // namespace

int RunFit(std::span<const std::string_view> args, Io& io) {
  return RunCommand({kCommand, kHelp, kOptions}, args, io,
                    [&](const Arguments& parsed) { return Fit(parsed, io); });
}

}  // namespace zolan
