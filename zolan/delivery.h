// Where a command's output goes: standard output, or the file of -o,
// written beside it under a temporary name and renamed over it only once
// complete, so a run that fails leaves the file as it was.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zolan/files.h"
#include "zolan/out.h"
#include "zolan/result.h"

namespace zolan {

class Target {
 public:
  // file: the -o file, nullopt for standard output. A fault: the file's
  // temporary could not be created. Notices (a replaced file's other hard
  // links) go to standard_error.
  static Result<Target> Open(const std::optional<std::string>& file, ByteSink& standard_output,
                             ByteSink& standard_error);

  ByteSink& sink() { return file_ ? static_cast<ByteSink&>(*file_) : standard_output_; }

  // After the last byte (`written`: every byte reached the sink): the file
  // takes its name.
  Status Finish(bool written);

 private:
  Target(std::string name, std::unique_ptr<OutputFile> file, ByteSink& standard_output,
         ByteSink& standard_error)
      : name_(std::move(name)),
        file_(std::move(file)),
        standard_output_(standard_output),
        standard_error_(standard_error) {}

  std::string name_;
  std::unique_ptr<OutputFile> file_;
  ByteSink& standard_output_;
  ByteSink& standard_error_;
};

// Output made whole before it goes (an EPROM image, a decoded plan), in one
// piece to the file of -o or to standard output.
Status Deliver(const std::optional<std::string>& file, std::string_view bytes,
               ByteSink& standard_output, ByteSink& standard_error);

// The fault of standard output that could not be written: "no se puede
// escribir la salida estándar: no queda espacio en el disco".
Fault CannotWriteStandardOutput(const ByteSink& standard_output);

}  // namespace zolan
