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
  std::string suite_dir;                // where voxmar and the other programs are; empty: found
  std::string folder;                   // where session folders go; empty: a temporary one
  std::string token_file;               // the access token is kept there; empty: a new one each run
  std::string shell_key_file;           // the shell key likewise; empty: beside the token
  std::string tls_cert, tls_key;        // PEM files; empty: the certificate of our own
  std::string config_dir;               // where our own certificate is kept; empty: the user's
  bool tls = false;                     // TLS on a loopback address too
  bool insecure_http = false;           // plain HTTP beyond the loopback
  std::vector<std::string> host_names;  // names the page is reached by (besides the address)
  // Proxies whose Forwarded / X-Forwarded-For say who the client is.
  std::vector<std::string> trusted_proxies;
  // The address the page is reached by through a reverse proxy
  // ("https://radio.example.org/zolan/"); empty: none.
  std::string public_url;
  bool help = false;
};

// Reads the arguments after "serve". Returns an empty text, or what is wrong.
std::string ParseServeOptions(const std::vector<std::string>& args, ServeOptions& out);

// Splits "ADDR:PORT", "[V6ADDR]:PORT" or ":PORT"; false when malformed.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port);

extern const char kServeUsage[];

}  // namespace zolan::serve
