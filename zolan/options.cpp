/*
 * Turns the words after a command into options and positional arguments, then reads single options
 * into checked values. ParseArguments runs first and stores each option under its rule's long
 * name; the readers look them up by that name through Get or All. Bad option input comes back as a
 * usage fault with a message for the user, and ReadChannelOptions combines several readers and
 * passes on the first fault. The parsed arguments are views, so the caller's words and the text of
 * the rules must outlive them.
 */
#include "zolan/options.h"

#include <algorithm>
#include <cmath>

#include "kit/core/numbers.h"

namespace zolan {

std::optional<std::string_view> Arguments::Get(std::string_view name) const {
  // Searched from the back so the last one given wins: --step 5 --step 10 yields 10.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::vector<std::string_view> Arguments::All(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [option, value] : options)
    if (option == name) values.push_back(value);
  return values;
}

OptionRules Rules(std::initializer_list<std::span<const OptionRule>> groups) {
  OptionRules rules;
  for (std::span<const OptionRule> group : groups)
    rules.insert(rules.end(), group.begin(), group.end());
  return rules;
}

Result<Arguments> ParseArguments(std::span<const std::string_view> args,
                                 std::span<const OptionRule> rules) {
  Arguments out;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    // A lone "-" and an empty word count as arguments; a word such as -5 does not, and needs --
    // before it.
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    std::optional<std::string_view> inline_value;
    std::string shown;
    if (a.starts_with("--")) {
      std::string_view name = a.substr(2);
      size_t eq = name.find('=');
      if (eq != std::string_view::npos) {
        // The split is at the first =, so --output=a=b gives a=b. The value must be taken before
        // name is shortened, or substr would start past its end and throw.
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      shown = "--" + std::string(name);
      for (const OptionRule& s : rules)
        if (s.name == name) rule = &s;
    } else {
      shown = std::string(a.substr(0, 2));
      for (const OptionRule& s : rules)
        if (s.short_name != 0 && s.short_name == a[1]) rule = &s;
      // The rest of the word is the value: -oplan.csv gives plan.csv, and -hx is then refused
      // because help takes none.
      if (rule && a.size() > 2) inline_value = a.substr(2);
    }
    if (!rule) return Fault::Usage("opción desconocida: " + std::string(a));
    if (!rule->takes_value) {
      if (inline_value) return Fault::Usage("la opción " + shown + " no lleva valor");
      // Stored with an empty value so that Has finds the option.
      out.options.emplace_back(rule->name, std::string_view());
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) return Fault::Usage("falta el valor de " + shown);
      // Takes the next word whatever it looks like, so --output --format names a file --format;
      // ++i keeps that word from being read again.
      inline_value = args[++i];
    }
    out.options.emplace_back(rule->name, *inline_value);
  }
  return out;
}

std::string ChannelOptionsHelp() {
  std::string lines;
  for (const OptionRule& rule : kChannelOptions) lines += rule.help;
  return lines;
}

std::string ListChoices(std::span<const std::string> choices) {
  std::string s;
  for (size_t i = 0; i < choices.size(); ++i) {
    // Four choices read "text, csv, json o html"; with two there is just the " o ".
    if (i > 0) s += i + 1 == choices.size() ? " o " : ", ";
    s += choices[i];
  }
  return s;
}

Fault UnknownFormat(std::string_view given, std::span<const std::string> names) {
  return Fault::Usage("formato desconocido: " + std::string(given) + " (" + ListChoices(names) +
                      ")");
}

Result<std::optional<std::string>> ReadOutput(const Arguments& args) {
  auto output = args.Get("output");
  if (!output) return std::optional<std::string>();
  // Reached by --output= or an empty word after -o: the option is present but its value is empty,
  // unlike one not given.
  if (output->empty()) return Fault::Usage("falta el nombre del archivo en -o");
  if (*output == "-") return std::optional<std::string>();
  return std::optional<std::string>(*output);
}

Result<std::vector<std::string>> ReadPlans(const Arguments& args) {
  std::vector<std::string> plans;
  for (std::string_view plan : args.All("plan")) {
    if (plan.empty()) return Fault::Usage("falta el nombre del plan en --plan");
    if (plan == "-" && std::find(plans.begin(), plans.end(), "-") != plans.end())
      return Fault::Usage("--plan - dos veces: la entrada estándar se lee una sola vez");
    plans.emplace_back(plan);
  }
  return plans;
}

Result<ChannelOptions> ReadChannelOptions(const Arguments& args) {
  ChannelOptions options;
  options.channels = args.positional;
  auto plans = ReadPlans(args);
  if (!plans) return plans.fault();
  options.plans = std::move(*plans);
  auto format = ReadFormat(args, kTableFormats, Format::kText);
  if (!format) return format.fault();
  options.format = *format;
  auto output = ReadOutput(args);
  if (!output) return output.fault();
  options.output = *output;
  return options;
}

Status RequireChannels(std::span<const std::string_view> channels, bool plan) {
  if (channels.empty() && !plan)
    return Fault::Usage("faltan los canales (CANAL... o --plan ARCHIVO)");
  return {};
}

Result<double> ReadStep(const Arguments& args, const StepChoice& steps) {
  // Either empty or, say, " para el 5913" with its leading space, so both messages can join it
  // without further spacing.
  const std::string radio = steps.radio.empty() ? "" : " para " + steps.radio;
  auto text = args.Get("step");
  if (!text) return Fault::Usage("falta --step (" + steps.listed + radio + ")");
  auto step = kit::ParseReal(*text);
  if (!step || !steps.offered(*step))
    return Fault::Usage("paso no válido" + radio + ": " + std::string(*text) + " (" + steps.listed +
                        ")");
  return *step;
}

Result<int> ReadBand(const Arguments& args, const BandChoice& bands, bool required) {
  auto text = args.Get("band");
  if (!text) {
    // 0 stands for no band given, which the caller must tell apart from a real band.
    if (!required) return 0;
    return Fault::Usage("falta --band (" + std::string(bands.listed) + ")");
  }
  auto band = kit::ParseInt(*text);
  if (!band || !bands.offered(*band))
    return Fault::Usage("banda no válida: " + std::string(*text) + " (" +
                        std::string(bands.listed) + ")");
  return static_cast<int>(*band);
}

std::optional<int> ReadWholeNumber(std::string_view word, int lowest, int highest) {
  auto n = kit::ParseReal(word);
  // 12.5 fails the trunc test, and so does NaN, which differs from itself. The range test comes
  // before the cast, so the value fits an int.
  if (!n || *n != std::trunc(*n) || *n < lowest || *n > highest) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace zolan
