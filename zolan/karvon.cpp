// zolan karvon: EPROM images of the KARVON series, encoded from a channel
// plan and decoded back (encode, decode). Not yet here: the command answers
// with a usage fault until it is.
#include "zolan/cli.h"

namespace zolan {

int RunKarvon(std::span<const std::string_view> args, Io& io) {
  (void)args;
  Complain(io, "karvon: las subórdenes encode y decode aún no están disponibles");
  return 2;
}

}  // namespace zolan
