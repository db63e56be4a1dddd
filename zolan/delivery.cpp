#include "zolan/delivery.h"

namespace zolan {
namespace {

Fault CannotWrite(const std::string& name, int err) {
  return Fault::File("no se puede escribir " + name + ": " + SystemReason(err));
}

}  // namespace

Result<Target> Target::Open(const std::optional<std::string>& file, ByteSink& standard_output) {
  if (!file) return Target({}, nullptr, standard_output);
  auto atomic = std::make_unique<AtomicFile>(*file);
  if (atomic->error()) return CannotWrite(*file, atomic->error());
  return Target(*file, std::move(atomic), standard_output);
}

Status Target::Finish(bool written) {
  if (!written) {
    const int err = sink().error();
    return Fault::File("no se puede escribir " +
                       (file_ ? name_ : std::string("la salida estándar")) +
                       (err ? ": " + SystemReason(err) : std::string()));
  }
  if (file_ && !file_->Commit()) return CannotWrite(name_, file_->error());
  return {};
}

Status Deliver(const std::optional<std::string>& file, std::string_view bytes,
               ByteSink& standard_output) {
  if (!file) {
    // Says less than Target::Finish: what this has always said.
    if (standard_output.Write(bytes)) return {};
    return Fault::File("no se puede escribir la salida");
  }
  AtomicFile atomic(*file);
  if (atomic.error() || !atomic.Write(bytes) || !atomic.Commit())
    return CannotWrite(*file, atomic.error());
  return {};
}

}  // namespace zolan
