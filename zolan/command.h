// What every zolan command shares: its options, its streams, and the run
// over the channels of the command line and of a plan.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zolan/out.h"
#include "zolan/table.h"

namespace zolan {

// The streams of one run, so tests can run zolan in the test process.
struct Io {
  int in_fd = 0;  // read for --plan -
  ByteSink& out;
  ByteSink& err;
};

// Ends a message on standard error: "zolan: " + text + newline.
void Complain(Io& io, std::string_view text);

struct OptionRule {
  std::string_view name;  // long name, without the dashes
  char short_name = 0;    // 0: none
  bool takes_value = true;
};

struct Arguments {
  std::vector<std::pair<std::string_view, std::string_view>> options;  // long name, value
  std::vector<std::string_view> positional;

  // The last value given for an option.
  std::optional<std::string_view> Get(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }
};

// Long options as --name VALUE or --name=VALUE, short ones as -x VALUE;
// "-" alone is an argument, "--" ends the options. On a fault the
// message names the option.
std::optional<Arguments> ParseArguments(std::span<const std::string_view> args,
                                        std::span<const OptionRule> rules, std::string& fault);

// The options of a command over channels, besides its family's own.
struct ChannelOptions {
  std::vector<std::string_view> channels;  // CHANNEL arguments in order
  std::optional<std::string> plan;         // --plan: a file, or "-" for standard input
  Format format = Format::kText;
  std::optional<std::string> output;  // -o
};

// The options every family command takes: plan, format, output, help.
extern const OptionRule kChannelOptions[4];

// Reads the shared options out of parsed arguments. On a fault, returns
// the message.
std::optional<std::string> ReadChannelOptions(const Arguments& args, ChannelOptions& options);

// A family's arithmetic as the run loop uses it.
class Family {
 public:
  virtual ~Family() = default;
  virtual const Schema& schema() const = 0;
  // Writes the rows of one channel (one, or one per band for LX-27) and
  // returns false when the channel was refused.
  virtual bool Channel(const Entry& entry, Writer& writer) = 0;
};

// Every channel of the command line, then every row of the plan, through
// the family into the chosen format. Exit code: 0 all computed, 1 some
// refused, 2 a plan or output that could not be read or written.
int RunChannels(const ChannelOptions& options, Family& family, Io& io);

// One answer (an inverse) written in the chosen format.
int WriteOne(const ChannelOptions& options, const Schema& schema, std::span<const Value> values,
             const Board* board, Io& io);

// Writes help text to standard output; exit code 0.
int ShowHelp(Io& io, std::string_view text);
// A usage fault: the message, a hint, exit code 2.
int UsageFault(Io& io, std::string_view message, std::string_view command);

}  // namespace zolan
