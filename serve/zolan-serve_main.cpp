// zolan-serve: the suite in a browser. A program of its own, beside zolan in
// the program folder, so that the command line loads none of the server's
// TLS and networking; `zolan serve ...` runs it in zolan's place.
#include <string_view>
#include <vector>

#include "serve/serve.h"
#include "zolan/out.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  zolan::FdSink out(1), err(2);
  zolan::Io io{0, out, err};
  return zolan::serve::RunServe(args, io);
}
