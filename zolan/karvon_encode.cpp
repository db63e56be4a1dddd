// zolan karvon encode: the EPROM image of a channel plan, checked whole as
// the generators check it, in the generator's data file or in the formats
// EPROM programmers load.
#include <string>
#include <vector>

#include "karvon/calc/eprom.h"
#include "karvon/calc/image.h"
#include "karvon/calc/model.h"
#include "zolan/cli.h"
#include "zolan/delivery.h"
#include "zolan/input.h"
#include "zolan/karvon.h"
#include "zolan/karvon_messages.h"
#include "zolan/text.h"

namespace zolan {
namespace {

constexpr OptionRule kEncodeOptions[] = {kModelOption,  kStepOption,   kPlanOption,
                                         kFormatOption, kOutputOption, kHelpOption};

constexpr Named<karvon::ImageFormat> kImageFormats[] = {
    {"dat", karvon::ImageFormat::kDataFile},
    {"bin", karvon::ImageFormat::kBinary},
    {"ihex", karvon::ImageFormat::kIntelHex},
    {"srec", karvon::ImageFormat::kSRecords},
};

struct PlannedChannel {
  long number = 0;
  long line = 0;  // in the plan; 0 on the command line
  std::optional<Channel> channel;
  std::string refusal;  // why there is no channel
};

// An EPROM holds 16 channels: a plan far longer than that is not read to
// its end.
constexpr size_t kMaxPlanRows = 1000;

// Keeps every entry: the plan is checked whole before anything is written.
class Collect {
 public:
  explicit Collect(std::vector<PlannedChannel>& rows) : rows_(rows) {}
  void Take(const Entry& entry, std::string_view refusal) {
    PlannedChannel& row = rows_.emplace_back();
    row.number = entry.number;
    row.line = entry.line;
    if (entry.channel) row.channel = *entry.channel;
    row.refusal = refusal;
  }

 private:
  std::vector<PlannedChannel>& rows_;
};

Result<karvon::Model> ReadModel(const Arguments& args) {
  auto text = args.Get("model");
  if (!text) return Fault::Usage("falta --model (5913, 5986a, 5986b o 5907)");
  auto model = karvon::ModelFromId(Lower(*text));
  if (!model)
    return Fault::Usage("modelo desconocido: " + std::string(*text) +
                        " (5913, 5986a, 5986b o 5907)");
  return *model;
}

// Says every refusal, so one run names them all; true when every channel
// passed.
bool CheckEvery(const std::vector<PlannedChannel>& rows, const karvon::ModelNumbers& n, double step,
                std::vector<karvon::Channel>& channels, Io& io) {
  long refused = 0;
  for (const PlannedChannel& row : rows) {
    std::string where = "canal " + std::to_string(row.number);
    if (row.line > 0) where += " (línea " + std::to_string(row.line) + ")";
    if (!row.channel) {
      Complain(io, where + ": " + row.refusal);
      ++refused;
      continue;
    }
    const karvon::Channel ch{row.channel->rx_khz, row.channel->tx_khz};
    const karvon::ChannelWords words = karvon::ComputeChannel(n, step, ch);
    if (!words.ok()) {
      std::string side;
      if (row.channel->duplex) side = words.where == karvon::Where::kRx ? "RX: " : "TX: ";
      std::string reason = side + RefusalText(n, step, words.refusal);
      if (words.refusal == karvon::Refusal::kOutOfBand)
        if (std::string hint = MhzHint(*row.channel); !hint.empty()) reason += "; " + hint;
      Complain(io, where + ": " + reason);
      ++refused;
      continue;
    }
    channels.push_back(ch);
  }
  if (refused > 0)
    Complain(io, "canales rechazados: " + std::to_string(refused) + " de " +
                     std::to_string(rows.size()));
  bool fits = true;
  if (rows.size() > static_cast<size_t>(karvon::kMaxChannels)) {
    const std::string count = rows.size() > kMaxPlanRows ? "más de " + std::to_string(kMaxPlanRows)
                                                         : std::to_string(rows.size());
    Complain(io, "el plan tiene " + count + " canales; la EPROM lleva de 1 a 16");
    fits = false;
  }
  return refused == 0 && fits;
}

Status Encode(const Arguments& args, Io& io) {
  auto model = ReadModel(args);
  if (!model) return model.fault();
  const karvon::ModelNumbers n = karvon::NumbersOf(*model);
  const StepChoice steps{
      [&n](double step) { return karvon::CheckStep(n, step) == karvon::Refusal::kNone; },
      StepsOf(n), "el " + Upper(karvon::ModelId(*model))};
  auto step = ReadStep(args, steps);
  if (!step) return step.fault();
  auto format = ReadFormat(args, kImageFormats, karvon::ImageFormat::kBinary);
  if (!format) return format.fault();
  auto output_text = args.Get("output");
  if (!output_text || output_text->empty())
    return Fault::Usage("falta -o ARCHIVO (- para la salida estándar)");
  auto input = OpenPlanInput(args, io);
  if (!input) return input.fault();

  std::vector<PlannedChannel> rows;
  Collect collect(rows);
  Entries<Collect> entries(collect);
  entries.FromCommandLine(args.positional);
  auto empty = entries.FromPlans(input->files, [&] { return rows.size() <= kMaxPlanRows; });
  if (!empty) return empty.fault();
  if (rows.empty()) {
    // No channel at all: what the EPROM needs is said with the last plan.
    for (size_t i = 0; i + 1 < empty->size(); ++i) Complain(io, (*empty)[i]);
    return Fault::Refused(empty->back() + "; la EPROM lleva de 1 a 16");
  }

  std::vector<karvon::Channel> channels;
  const bool passed = CheckEvery(rows, n, *step, channels, io);
  // A plan without rows is refused as a channel is: the image is not written.
  for (const std::string& message : *empty) Complain(io, message);
  if (!passed || !empty->empty()) return Fault::Refused("no se escribe la imagen");
  const karvon::PlanImage image = karvon::ComputePlan(n, *step, channels);
  // Every check above passed: nothing is left to refuse.
  if (!image.ok()) return Fault::Refused("el plan no se puede grabar");
  return Deliver(input->output, karvon::EncodeImage(image.image, *format), io.out, io.err);
}

}  // namespace

const KarvonSubcommand kKarvonEncode{kEncodeOptions, Encode};

}  // namespace zolan
