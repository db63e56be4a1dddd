// zolan's command line: the options a command takes, read once for every
// family. An option zolan takes in more than one command is defined here,
// with its rule and the message for each way it can be given wrong; a
// family's file names the options it takes and says what values its radio
// offers.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "zolan/result.h"
#include "zolan/table.h"

namespace zolan {

struct OptionRule {
  std::string_view name;  // long name, without the dashes
  char short_name = 0;    // 0: none
  bool takes_value = true;
  // Its lines under "Opciones:" in the help of the channel commands, for
  // the options every family takes; empty for the others.
  std::string_view help = {};
};

struct Arguments {
  std::vector<std::pair<std::string_view, std::string_view>> options;  // long name, value
  std::vector<std::string_view> positional;

  // The last value given for an option.
  std::optional<std::string_view> Get(std::string_view name) const;
  // Every value given for an option, in order.
  std::vector<std::string_view> All(std::string_view name) const;
  bool Has(std::string_view name) const { return Get(name).has_value(); }
};

// The rules of a command, from its groups of options (a group: the options
// every family takes, say, or a family's own).
using OptionRules = std::vector<OptionRule>;
OptionRules Rules(std::initializer_list<std::span<const OptionRule>> groups);

// Long options as --name VALUE or --name=VALUE, short ones as -x VALUE;
// "-" alone is an argument, "--" ends the options. A fault names the option.
Result<Arguments> ParseArguments(std::span<const std::string_view> args,
                                 std::span<const OptionRule> rules);

// ---- the options

inline constexpr OptionRule kPlanOption{"plan", 0, true,
                                        "  --plan ARCHIVO      canales de un CSV (rx,tx o el "
                                        "formato de CHIRP); - es la\n"
                                        "                      entrada estándar; varios --plan "
                                        "se leen en orden\n"};
inline constexpr OptionRule kFormatOption{"format", 0, true,
                                          "  --format FORMATO    text, csv, json o html\n"};
inline constexpr OptionRule kOutputOption{"output", 'o', true,
                                          "  -o, --output ARCHIVO\n"
                                          "                      escribe en ARCHIVO, de una vez\n"};
inline constexpr OptionRule kHelpOption{"help", 'h', false, "  -h, --help          esta ayuda\n"};
inline constexpr OptionRule kStepOption{"step"};
inline constexpr OptionRule kBandOption{"band"};
inline constexpr OptionRule kModelOption{"model"};

// What every command over channels takes besides its family's own options,
// in the order of its help.
inline constexpr OptionRule kChannelOptions[] = {kPlanOption, kFormatOption, kOutputOption,
                                                 kHelpOption};
// What a command with one answer (an inverse) takes besides its family's
// own.
inline constexpr OptionRule kAnswerOptions[] = {kFormatOption, kOutputOption, kHelpOption};

// The lines of kChannelOptions in the help, after "Opciones:".
std::string ChannelOptionsHelp();

// ---- their readers

// "a, b o c": choices as the messages list them.
std::string ListChoices(std::span<const std::string> choices);

template <class T>
struct Named {
  std::string_view name;
  T value;
};

// The formats of the channel commands.
inline constexpr Named<Format> kTableFormats[] = {{"text", Format::kText},
                                                  {"csv", Format::kCsv},
                                                  {"json", Format::kJson},
                                                  {"html", Format::kHtml}};

// --format among `formats`, `fallback` when it is not given.
template <class T>
Result<T> ReadFormat(const Arguments& args, std::type_identity_t<std::span<const Named<T>>> formats,
                     T fallback);

// -o: nullopt for standard output (not given, or "-").
Result<std::optional<std::string>> ReadOutput(const Arguments& args);
// Every --plan, in order (none when not given); "-" is standard input,
// which can be read once.
Result<std::vector<std::string>> ReadPlans(const Arguments& args);

// The options of a command over channels, besides its family's own.
struct ChannelOptions {
  std::vector<std::string_view> channels;  // CHANNEL arguments in order
  std::vector<std::string> plans;          // --plan in order: a file, or "-" for standard input
  Format format = Format::kText;
  std::optional<std::string> output;  // -o; nullopt: standard output
};
Result<ChannelOptions> ReadChannelOptions(const Arguments& args);
// A command over channels needs some: CHANNEL... or --plan.
Status RequireChannels(std::span<const std::string_view> channels, bool plan);

// The steps a radio offers, for --step.
struct StepChoice {
  std::function<bool(double khz)> offered;
  std::string listed;      // "5, 6.25, 10 o 12.5"
  std::string radio = {};  // "el 5913" where the steps are a model's; else empty
};
Result<double> ReadStep(const Arguments& args, const StepChoice& steps);

// The bands a radio has, for --band: whole numbers.
struct BandChoice {
  std::function<bool(int band)> offered;
  std::string_view listed;  // "1 a 7"
};
// 0 when --band is not given and not required.
Result<int> ReadBand(const Arguments& args, const BandChoice& bands, bool required);

// A whole number from `lowest` to `highest`, read as the screens read a
// number word (so "12.0" is 12).
std::optional<int> ReadWholeNumber(std::string_view word, int lowest, int highest);

// The message of a --format that is not among `names`.
Fault UnknownFormat(std::string_view given, std::span<const std::string> names);

template <class T>
Result<T> ReadFormat(const Arguments& args, std::type_identity_t<std::span<const Named<T>>> formats,
                     T fallback) {
  auto given = args.Get("format");
  if (!given) return fallback;
  for (const Named<T>& f : formats)
    if (f.name == *given) return f.value;
  std::vector<std::string> names;
  for (const Named<T>& f : formats) names.emplace_back(f.name);
  return UnknownFormat(*given, names);
}

}  // namespace zolan
