/*
 * Sends output to standard output or to a named file, and turns a failure into a fault that names
 * the destination. Target serves output written piece by piece: Open, then writes through sink(),
 * then Finish; Deliver does it in one call for bytes already whole. On both paths a file is
 * committed only after its writes succeeded, and the notice about other hard links follows the
 * commit.
 */
#include "zolan/delivery.h"

namespace zolan {
namespace {

// An err of 0 means no reason is known: the message then ends at the name, with no colon after it.
Fault CannotWrite(const std::string& name, int err) {
  return Fault::File("no se puede escribir " + name + (err ? ": " + SystemReason(err) : ""));
}

// The file is replaced by a new one under its name: its other hard links
// still name the old one, and the user may expect otherwise.
void SayOtherNames(const std::string& name, long others, ByteSink& standard_error) {
  if (others <= 0) return;
  const std::string count = std::to_string(others);
  standard_error.Write("zolan: aviso: " + name +
                       (others == 1
                            ? " tenía otro nombre (un enlace duro), que conserva"
                            : " tenía otros " + count + " nombres (enlaces duros), que conservan") +
                       " el contenido anterior\n");
}

}  // namespace

Fault CannotWriteStandardOutput(const ByteSink& standard_output) {
  return CannotWrite("la salida estándar", standard_output.error());
}

Result<Target> Target::Open(const std::optional<std::string>& file, ByteSink& standard_output,
                            ByteSink& standard_error) {
  if (!file) return Target({}, nullptr, standard_output, standard_error);
  auto atomic = std::make_unique<OutputFile>(*file);
  if (atomic->error()) return CannotWrite(*file, atomic->error());
  return Target(*file, std::move(atomic), standard_output, standard_error);
}

Status Target::Finish(bool written) {
  if (!written)
    return file_ ? CannotWrite(name_, sink().error()) : CannotWriteStandardOutput(sink());
  if (file_ && !file_->Commit()) return CannotWrite(name_, file_->error());
  if (file_) SayOtherNames(name_, file_->other_names(), standard_error_);
  return {};
}

Status Deliver(const std::optional<std::string>& file, std::string_view bytes,
               ByteSink& standard_output, ByteSink& standard_error) {
  if (!file) {
    if (standard_output.Write(bytes)) return {};
    return CannotWriteStandardOutput(standard_output);
  }
  OutputFile atomic(*file);
  // The chain stops at the first step that fails, so Commit never runs after a failed open or
  // write, and error() is read right after that step.
  if (atomic.error() || !atomic.Write(bytes) || !atomic.Commit())
    return CannotWrite(*file, atomic.error());
  SayOtherNames(*file, atomic.other_names(), standard_error);
  return {};
}

}  // namespace zolan
