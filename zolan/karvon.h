// The two halves of zolan karvon, each in its own file: encode
// (karvon_encode.cpp) and decode (karvon_decode.cpp). karvon.cpp is the
// command, its help and the choice between them.
#pragma once

#include <span>

#include "zolan/command.h"

namespace zolan {

struct KarvonSubcommand {
  std::span<const OptionRule> options;
  Status (*run)(const Arguments& args, Io& io);
};

extern const KarvonSubcommand kKarvonEncode;
extern const KarvonSubcommand kKarvonDecode;

}  // namespace zolan
