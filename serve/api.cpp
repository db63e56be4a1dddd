/*
 * Turns a request's method and target into a command line, or into a refusal with its HTTP status.
 * A fixed table gives each path its command, permitted options and formats; the query is split and
 * decoded, checked against that table and rewritten as long options. The same chosen format
 * settles both the argument and the answer's content type. Nothing is run here: the exit code
 * comes back later through ApiStatus.
 */
#include "serve/api.h"

#include <algorithm>
#include <array>
#include <optional>

#include "serve/web.h"

namespace zolan::serve {
namespace {

// One endpoint: the command it runs, the options a query may give it, the
// format when none is given, and the formats it writes.
struct Endpoint {
  // The views point at string literals in the table, so they stay valid for the whole run.
  std::string_view path;  // after /api/
  std::vector<std::string_view> command;
  // Also the list of what is let through: any other name except "token" is refused.
  std::vector<std::string_view> options;
  std::string_view default_format;  // given when the query names none; empty: the command's own
  // Used only to choose the content type when no --format is passed; it is not itself sent to the
  // command.
  std::string_view own_format;      // the command's own default
  // Arguments after the options: the plan, or the image, from the body.
  std::vector<std::string_view> tail;
};

const std::array<Endpoint, 6>& Endpoints() {
  static const std::array<Endpoint, 6> kEndpoints = {{
      {"fit", {"fit"}, {"format"}, "json", "text", {"--plan", "-"}},
      {"mt318", {"mt318"}, {"format"}, "json", "text", {"--plan", "-"}},
      {"q415", {"q415"}, {"step", "format"}, "json", "text", {"--plan", "-"}},
      {"lx27", {"lx27"}, {"step", "band", "format"}, "json", "text", {"--plan", "-"}},
      {"karvon/encode",
       {"karvon", "encode"},
       {"model", "step", "format"},
       "",
       "bin",
       {"--plan", "-", "-o", "-"}},
      {"karvon/decode", {"karvon", "decode"}, {"format", "offset", "base"}, "", "text", {"-"}},
  }};
  return kEndpoints;
}

// The format is not validated here: an unknown one gets plain text and is left for the command to
// judge.
std::string ContentType(std::string_view format) {
  if (format == "json") return "application/x-ndjson; charset=utf-8";
  if (format == "csv" || format == "chirp") return "text/csv; charset=utf-8";
  if (format == "html") return "text/html; charset=utf-8";
  if (format == "bin" || format == "dat") return "application/octet-stream";
  return "text/plain; charset=utf-8";  // text, ihex, srec
}

struct Parameter {
  std::string name, value;
};

// The query's parameters in order, decoded; nullopt when one is malformed.
std::optional<std::vector<Parameter>> QueryParameters(std::string_view query) {
  std::vector<Parameter> out;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Empty pieces, as in "a=1&&b=2" or after a trailing "&", are skipped and are no error.
    if (pair.empty()) continue;
    const size_t eq = pair.find('=');
    // Splitting comes before decoding, so an encoded & or = stays inside its value. Only the first
    // = separates: "a=b=c" gives the value "b=c", and a name with no = gets an empty value.
    auto name = PercentDecode(pair.substr(0, eq));
    auto value = PercentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    if (!name || !value) return std::nullopt;
    out.push_back({std::move(*name), std::move(*value)});
  }
  return out;
}

}  // namespace

// For POST /api/lx27?step=12.5&band=1 the arguments are lx27 --step=12.5 --band=1 --format=json
// --plan - and the type is NDJSON. The path is checked before the method, so an unknown path is
// 404 whatever the method.
std::variant<ApiCall, ApiRefusal> ParseApiCall(std::string_view method, std::string_view target) {
  const size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);
  if (!path.starts_with(kApiPrefix)) return ApiRefusal{404, "No existe."};
  path.remove_prefix(kApiPrefix.size());
  const auto& endpoints = Endpoints();
  const auto e = std::find_if(endpoints.begin(), endpoints.end(),
                              [&](const Endpoint& x) { return x.path == path; });
  if (e == endpoints.end()) return ApiRefusal{404, "No existe."};
  if (method != "POST") return ApiRefusal{405, "Solo POST, con el plan en el cuerpo."};

  const auto parameters = QueryParameters(query);
  if (!parameters) return ApiRefusal{400, "parámetro mal escrito en la dirección"};
  ApiCall call;
  for (std::string_view word : e->command) call.args.emplace_back(word);
  std::string format(e->default_format);
  std::vector<std::string> seen;
  for (const Parameter& p : *parameters) {
    // Skipped before the other checks, so the token never reaches the command's arguments.
    if (p.name == "token") continue;
    if (std::find(e->options.begin(), e->options.end(), p.name) == e->options.end())
      return ApiRefusal{400, "parámetro desconocido: " + p.name};
    if (std::find(seen.begin(), seen.end(), p.name) != seen.end())
      return ApiRefusal{400, "parámetro repetido: " + p.name};
    seen.push_back(p.name);
    // Held back so that it replaces the table's default; a single --format is then added after the
    // loop.
    if (p.name == "format") {
      format = p.value;
      continue;
    }
    // One word "--name=value": a value that starts with a dash stays a value.
    call.args.push_back("--" + p.name + "=" + p.value);
  }
  // Empty when the table has no default or the query says "format="; the command then uses its
  // own, and own_format names the type: karvon/encode gives "bin", a byte stream.
  if (!format.empty()) call.args.push_back("--format=" + format);
  for (std::string_view word : e->tail) call.args.emplace_back(word);
  call.content_type = ContentType(format.empty() ? e->own_format : format);
  return call;
}

int ApiStatus(int exit_code) {
  switch (exit_code) {
    case 0:
      return 200;
    case 1:
      return 422;
    case 2:
      return 400;
    // Takes negative codes too, not just those above 2.
    default:
      return 500;
  }
}

}  // namespace zolan::serve
