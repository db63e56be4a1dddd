// The command line of `zolan serve`.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace zolan::serve {

struct ServeOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8318;
  int max_sessions = 8;
  std::chrono::seconds idle_timeout{30 * 60};
  bool allow_shell = false;
  std::string suite_dir;  // where voxmar and the other programs are; empty: found
  std::string folder;     // where session folders go; empty: a temporary one
  bool help = false;
};

// Reads the arguments after "serve". Returns an empty text, or what is wrong.
std::string ParseServeOptions(const std::vector<std::string>& args, ServeOptions& out);

// Splits "ADDR:PORT", "[V6ADDR]:PORT" or ":PORT"; false when malformed.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port);

extern const char kServeUsage[];

}  // namespace zolan::serve
