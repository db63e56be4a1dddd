// The plan workbench's HTTP API as plain values: which command line a call
// stands for, and how its end is told in HTTP. A call is a POST whose body
// is what the command reads from standard input (the plan, or the image to
// decode); its query parameters are the command's long options without the
// dashes; the answer is what the command writes to standard output.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zolan::serve {

// The prefix every call's path starts with.
inline constexpr std::string_view kApiPrefix = "/api/";
// The largest body a call may bring.
inline constexpr size_t kMaxApiBody = 16u << 20;

struct ApiCall {
  std::vector<std::string> args;  // zolan's arguments, without the program name
  std::string content_type;       // of the answer when the command ends with 0 or 1
};

struct ApiRefusal {
  int status = 400;
  std::string message;  // text/plain, Spanish, one line
  bool operator==(const ApiRefusal&) const = default;
};

// The call a request names: `method` and `target` as the request line has
// them ("/api/lx27?step=12.5&band=1&format=csv"). The query parameter
// "token" is the access token, never an option.
std::variant<ApiCall, ApiRefusal> ParseApiCall(std::string_view method, std::string_view target);

// The HTTP status of a command's exit code: 0 is 200, 1 (a channel
// refused, the answer still whole) 422, 2 (a usage fault, or a plan that
// is none) 400; anything else 500.
int ApiStatus(int exit_code);

}  // namespace zolan::serve
