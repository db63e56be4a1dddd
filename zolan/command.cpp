/*
 * Carries a command from its raw arguments to an exit code. RunFamily chooses between the inverse
 * and the channel calculation, and both go through RunCommand, which parses, answers help and
 * turns a failed Status into a message and a code. In RunChannels the entries of the command line
 * and then of the plans pass through FamilyRows to the family, whose rows go by way of LazyWriter
 * and Out to the Target. The Target is finished last, once it is known whether all the bytes were
 * written.
 */
#include "zolan/command.h"

#include <optional>

#include "zolan/delivery.h"
#include "zolan/input.h"
#include "zolan/text.h"

namespace zolan {

// Prefix, text and newline are joined first, so that the line reaches the error sink in a single
// Write.
void Complain(Io& io, std::string_view text) {
  std::string line = "zolan: ";
  line.append(text);
  line.push_back('\n');
  io.err.Write(line);
}

int ShowHelp(Io& io, std::string_view text) {
  if (io.out.Write(text)) return kExitOk;
  // Help that did not arrive is no success: a script asking for it learns so.
  return Fail(io, CannotWriteStandardOutput(io.out), {});
}

// The code is the same for every usage fault; fault.code counts only for the other kind, in Fail.
int UsageFault(Io& io, std::string_view message, std::string_view command) {
  Complain(io, std::string(message) + " (véase «" + std::string(command) + " --help»)");
  return kExitFault;
}

int Fail(Io& io, const Fault& fault, std::string_view command) {
  if (fault.usage) return UsageFault(io, fault.message, command);
  Complain(io, fault.message);
  return fault.code;
}

int RunCommand(const CommandLine& line, std::span<const std::string_view> args, Io& io,
               const std::function<Status(const Arguments& args)>& work) {
  auto parsed = ParseArguments(args, line.rules);
  if (!parsed) return Fail(io, parsed.fault(), line.command);
  // Parsing comes first, so a faulty option beside --help gets the usage fault and not the help.
  if (parsed->Has("help")) return ShowHelp(io, line.help);
  Status done = work(*parsed);
  return done ? kExitOk : Fail(io, done.fault(), line.command);
}

namespace {

// Begins the output with its first row, or at its end: a plan found faulty
// before its first channel leaves no heading behind. A channel refused as
// out of band gets the hint of MhzHint.
class LazyWriter final : public Writer {
 public:
  explicit LazyWriter(std::unique_ptr<Writer> writer) : writer_(std::move(writer)) {}
  // Only keeps the schema; Start passes it on when there is something to write.
  void Begin(const Schema& schema) override { schema_ = schema; }
  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board* board) override {
    Start();
    // A computed row has no refusal and a bad entry has no channel, so both pointers are tested
    // before the code is read.
    if (refused && entry.channel && refused->code == radio::RefusalCode::kOutOfBand) {
      if (std::string hint = MhzHint(*entry.channel); !hint.empty()) {
        // The joined text stays in a member because the refusal handed on refers to it during the
        // call; hinted is made after the appends, which may move the text.
        reason_.assign(refused->reason).append("; ").append(hint);
        const Refusal hinted{refused->code, reason_};
        writer_->Row(entry, values, &hinted, board);
        return;
      }
    }
    writer_->Row(entry, values, refused, board);
  }
  void Alternatives(const Entry& entry, std::span<const std::string_view> names,
                    std::string_view what) override {
    Start();
    writer_->Alternatives(entry, names, what);
  }
  // Start here gives even an output without rows its heading before its end.
  void End() override {
    Start();
    writer_->End();
  }

 private:
  void Start() {
    if (!begun_) writer_->Begin(schema_);
    begun_ = true;
  }
  std::unique_ptr<Writer> writer_;
  Schema schema_;
  bool begun_ = false;
  std::string reason_;  // a refusal's reason with its hint
};

// Hands every entry that is a channel to the family, and writes every other
// as refused in its place.
class FamilyRows {
 public:
  FamilyRows(Family& family, Writer& writer) : family_(family), writer_(writer) {}

  // The refusal text is used only when the entry holds no channel; such an entry becomes a row
  // without values or board.
  void Take(const Entry& entry, std::string_view refusal) {
    if (!entry.channel) {
      Refusal why{radio::RefusalCode::kBadEntry, refusal};
      writer_.Row(entry, {}, &why, nullptr);
      ++refused_;
      return;
    }
    // A false result is only counted. No row is written for it here, which is why the family gets
    // the writer too.
    if (!family_.Channel(entry, writer_)) ++refused_;
  }
  long refused() const { return refused_; }

 private:
  Family& family_;
  Writer& writer_;
  long refused_ = 0;
};

std::string HelpOf(const FamilyCommand& family) {
  return std::string(family.help.before_options) + "Opciones:\n" + ChannelOptionsHelp() +
         std::string(family.help.after_options);
}

}  // namespace

std::string MhzHint(const Channel& channel) {
  const auto below_1_mhz = [](double khz) { return khz > 0 && khz < 1000; };
  const bool rx = below_1_mhz(channel.rx_khz), tx = below_1_mhz(channel.tx_khz);
  // The TX side counts only in a duplex channel. An empty string means there is nothing to
  // suggest.
  if (!rx && !(channel.duplex && tx)) return {};
  const auto shown = [](double khz, bool mhz) { return NumberText(khz) + (mhz ? "M" : ""); };
  std::string hint = "¿quiso decir ";
  hint.append(shown(channel.rx_khz, rx));
  if (channel.duplex) hint.append("/").append(shown(channel.tx_khz, tx));
  hint.push_back('?');
  return hint;
}

// The options are read and the presence of a channel or a plan is checked before OpenPlans is
// called; the first fault ends the work.
Result<PlanInput> OpenPlanInput(const Arguments& args, Io& io) {
  auto output = ReadOutput(args);
  if (!output) return output.fault();
  auto plans = ReadPlans(args);
  if (!plans) return plans.fault();
  if (Status some = RequireChannels(args.positional, !plans->empty()); !some) return some.fault();
  auto files = OpenPlans(*plans, *output, io.in_fd);
  if (!files) return files.fault();
  return PlanInput{std::move(*output), std::move(*files)};
}

// Prints every message but the last, which travels back as the fault and is printed by Fail: the
// order holds and none appears twice. The bound is i + 1 < size because size() - 1 would wrap
// round on an empty list.
Status RefusePlans(const std::vector<std::string>& empty, Io& io) {
  for (size_t i = 0; i + 1 < empty.size(); ++i) Complain(io, empty[i]);
  if (empty.empty()) return {};
  return Fault::Refused(empty.back());
}

Status RunChannels(const ChannelOptions& options, Family& family, Io& io) {
  // Plans are opened before the output, so a plan that cannot be opened ends the command before
  // Target::Open is reached.
  auto plans = OpenPlans(options.plans, options.output, io.in_fd);
  if (!plans) return plans.fault();
  auto target = Target::Open(options.output, io.out, io.err);
  if (!target) return target.fault();
  Schema schema = family.schema();
  schema.from_plan = !plans->empty();
  Out out(target->sink());
  LazyWriter writer(MakeWriter(options.format, out));
  writer.Begin(schema);
  FamilyRows rows(family, writer);
  Entries<FamilyRows> entries(rows);
  entries.FromCommandLine(options.channels);
  // The results of each block read go out before the next read, so a
  // plan arriving through a pipe line by line is answered line by line.
  auto empty = entries.FromPlans(*plans, [&] { return out.Flush(); });
  if (!empty) return empty.fault();  // the temporary file goes, the old one stays
  // Nothing to show: nothing is written, as when the plan is not read.
  if (entries.count() == 0) return RefusePlans(*empty, io);
  writer.End();
  // The order matters: End may still write, Flush pushes out what Out holds, and only then does
  // failed() speak for the whole output.
  out.Flush();
  if (Status finished = target->Finish(!out.failed()); !finished) return finished;
  // A failed write has already returned above, so it outranks refusals. Here the plan messages are
  // all printed at once, because the returned fault is the count: one refusal among three entries
  // ends in "1 de 3".
  if (rows.refused() > 0) {
    for (const std::string& message : *empty) Complain(io, message);
    return Fault::Refused("canales rechazados: " + std::to_string(rows.refused()) + " de " +
                          std::to_string(entries.count()));
  }
  return RefusePlans(*empty, io);
}

// Writes a single computed row, numbered 1, with no refusal. It needs no LazyWriter: the values
// are at hand before the target is opened.
Status Answer::Write(const Schema& schema, std::span<const Value> values, const Board* board) {
  auto target = Target::Open(options_.output, io_.out, io_.err);
  if (!target) return target.fault();
  Out out(target->sink());
  auto writer = MakeWriter(options_.format, out);
  writer->Begin(schema);
  Entry entry;
  entry.number = 1;
  writer->Row(entry, values, nullptr, board);
  writer->End();
  out.Flush();
  return target->Finish(!out.failed());
}

int RunFamily(const FamilyCommand& family, std::span<const std::string_view> args, Io& io) {
  const std::string help = HelpOf(family);
  // The word counts only in first place and only for a family that has an inverse; otherwise it
  // stays among the arguments and is parsed like the rest.
  if (family.inverse.answer && !args.empty() && args[0] == "inverse") {
    const OptionRules rules = Rules({family.inverse.options, kAnswerOptions});
    return RunCommand({family.command, help, rules}, args.subspan(1), io,
                      [&](const Arguments& parsed) -> Status {
                        auto options = ReadChannelOptions(parsed);
                        if (!options) return options.fault();
                        Answer answer(*options, io);
                        return family.inverse.answer(parsed, answer);
                      });
  }
  const OptionRules rules = Rules({kChannelOptions, family.options});
  return RunCommand(
      {family.command, help, rules}, args, io, [&](const Arguments& parsed) -> Status {
        auto options = ReadChannelOptions(parsed);
        if (!options) return options.fault();
        // The family is made before channels are required, so a fault in its own options is
        // reported ahead of a missing channel. The local keeps it alive until RunChannels returns.
        auto arithmetic = family.make(parsed);
        if (!arithmetic) return arithmetic.fault();
        if (Status some = RequireChannels(options->channels, !options->plans.empty()); !some)
          return some;
        return RunChannels(*options, **arithmetic, io);
      });
}

}  // namespace zolan
