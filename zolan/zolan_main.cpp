// zolan: the suite's arithmetic from the command line. It needs no terminal
// and no marker file: it reads arguments and plans and writes results.
#include <string_view>
#include <vector>

#include "zolan/cli.h"
#include "zolan/out.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  zolan::FdSink out(1), err(2);
  zolan::Io io{0, out, err};
  return zolan::Main(args, io);
}
