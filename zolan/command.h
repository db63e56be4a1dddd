// What every zolan command shares: its streams, its skeleton (arguments,
// help, the work, the exit), and for the families the run over the channels
// of the command line and of a plan and the one answer of an inverse.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zolan/input.h"
#include "zolan/options.h"
#include "zolan/out.h"
#include "zolan/result.h"
#include "zolan/table.h"

namespace zolan {

// The streams of one run, so tests can run zolan in the test process.
struct Io {
  int in_fd = 0;  // read for --plan - and decode -
  ByteSink& out;
  ByteSink& err;
};

// Ends a message on standard error: "zolan: " + text + newline.
void Complain(Io& io, std::string_view text);

// Writes help text to standard output; exit code 0, or 2 with a message
// when standard output cannot be written.
int ShowHelp(Io& io, std::string_view text);
// A usage fault: the message, a hint, exit code 2.
int UsageFault(Io& io, std::string_view message, std::string_view command);
// Ends a command on its fault: the message (with the hint for a usage
// fault) and the fault's exit code.
int Fail(Io& io, const Fault& fault, std::string_view command);

// One command line: "zolan lx27", "zolan karvon decode", ...
struct CommandLine {
  std::string_view command;  // as the hint names it: "zolan lx27"
  std::string_view help;     // what --help writes
  std::span<const OptionRule> rules;
};

// The skeleton of every command: the arguments parsed by the rules, the
// help when asked for, else the work; its fault ends the command.
int RunCommand(const CommandLine& line, std::span<const std::string_view> args, Io& io,
               const std::function<Status(const Arguments& args)>& work);

// ---- the families

// A family's arithmetic as the run over channels uses it.
class Family {
 public:
  virtual ~Family() = default;
  virtual const Schema& schema() const = 0;
  // Writes the rows of one channel (one, or one per band for LX-27) and
  // returns false when the channel was refused.
  virtual bool Channel(const Entry& entry, Writer& writer) = 0;
};

// Writes an inverse's one answer in the format of the command line.
class Answer {
 public:
  Answer(const ChannelOptions& options, Io& io) : options_(options), io_(io) {}
  Status Write(const Schema& schema, std::span<const Value> values, const Board* board);

 private:
  const ChannelOptions& options_;
  Io& io_;
};

// What makes a family's command; the rest is the same for every family.
struct FamilyCommand {
  std::string_view command;  // "zolan lx27"
  // Its help: the text before the options every family takes, and after.
  struct Help {
    std::string_view before_options, after_options;
  } help;
  // Its own options, besides the channel options.
  std::span<const OptionRule> options;
  // The family's arithmetic with the settings its options give.
  Result<std::unique_ptr<Family>> (*make)(const Arguments& args);
  // "inverse": its own options besides --format, -o and --help, and its
  // answer to the words it is given. None when `answer` is null.
  struct Inverse {
    std::span<const OptionRule> options;
    Status (*answer)(const Arguments& args, Answer& answer) = nullptr;
  } inverse = {};
};

// "¿quiso decir 145.005M?" for a channel with a frequency below 1 MHz: a
// bare number is kHz, and no radio of the suite goes that low, so whoever
// typed 145.005 meant MHz. Empty for any other channel.
std::string MhzHint(const Channel& channel);

// What a command over a whole plan reads and where it writes: -o, and every
// --plan opened before anything is written. A usage fault when neither
// CHANNEL... nor --plan is given.
struct PlanInput {
  std::optional<std::string> output;  // nullopt: standard output
  std::vector<InputFile> files;       // the plans, in order
};
Result<PlanInput> OpenPlanInput(const Arguments& args, Io& io);

// Ends a command whose plans gave no row: each message said (see
// Entries::FromPlans), the last as the fault, exit 1. Done when none did.
Status RefusePlans(const std::vector<std::string>& empty, Io& io);

// `zolan <family> ...`: the channels through the family, or its inverse.
int RunFamily(const FamilyCommand& family, std::span<const std::string_view> args, Io& io);

// Every channel of the command line, then every row of the plan, through
// the family into the chosen format. A fault: some channel refused (the
// others computed and written), or a plan or output that could not be read
// or written.
Status RunChannels(const ChannelOptions& options, Family& family, Io& io);

}  // namespace zolan
