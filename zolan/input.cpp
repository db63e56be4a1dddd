/*
 * Opens the files a command reads and passes plans block by block to a PlanReader. Failures come
 * back as faults whose Spanish messages name the file, using the names that Open prepares.
 * OpenPlans returns the plans already open, and ReadPlan then reads one of them into the caller's
 * sink.
 */
#include "zolan/input.h"

#include <optional>

#include "kit/posix/file_io.h"
#include "zolan/files.h"

namespace zolan {

Result<InputFile> InputFile::Open(const std::string& name, std::string_view what, int stdin_fd) {
  const bool standard_input = name == "-";
  std::string shown = standard_input ? "la entrada estándar" : name;
  std::string described = what.empty() ? shown : std::string(what) + " " + shown;
  const kit::posix::OpenedFile opened =
      standard_input ? kit::posix::OpenedFile{stdin_fd, 0} : kit::posix::OpenToRead(name);
  if (opened.fd < 0)
    return Fault::File("no se puede leer " + described + ": " + SystemReason(opened.error));
  return InputFile(std::move(shown), std::move(described), opened.fd, standard_input);
}

InputFile::InputFile(std::string shown, std::string described, int fd, bool standard_input)
    : shown_(std::move(shown)),
      described_(std::move(described)),
      fd_(fd),
      standard_input_(standard_input) {}

InputFile::InputFile(InputFile&& other) noexcept
    : shown_(std::move(other.shown_)),
      described_(std::move(other.described_)),
      fd_(other.fd_),
      standard_input_(other.standard_input_) {
  // Leaves a single owner of the descriptor: otherwise the moved-from object would close it while
  // the new one still reads.
  other.fd_ = -1;
}

InputFile::~InputFile() {
  // Standard input was opened by someone else and only passed in, so it is left open.
  if (!standard_input_) kit::posix::CloseDescriptor(fd_);
}

Status InputFile::Read(const std::function<bool(std::string_view)>& feed) const {
  if (const int err = kit::posix::ReadBlocks(fd_, feed))
    return Fault::File("no se puede leer " + described_ + ": " + SystemReason(err));
  return {};
}

bool InputFile::SameFileAs(const std::string& path) const {
  return kit::posix::SameRegularFile(fd_, path);
}

Result<std::vector<InputFile>> OpenPlans(std::span<const std::string> names,
                                         const std::optional<std::string>& output, int stdin_fd) {
  std::vector<InputFile> plans;
  for (const std::string& name : names) {
    auto plan = InputFile::Open(name, "el plan", stdin_fd);
    if (!plan) return plan.fault();
    // Compared through the open descriptor, so a plan given as - is checked too. On a fault, the
    // plans opened so far are closed by their destructors.
    if (output && plan->SameFileAs(*output))
      return Fault::Usage("-o " + *output + " es el plan que se lee (" + plan->shown() +
                          "): la salida lo reemplazaría");
    plans.push_back(std::move(*plan));
  }
  return plans;
}

std::string NotAChannel(std::string_view text) {
  return "no es un canal: " + std::string(text) + " (se espera F o RX/TX)";
}

Status ReadPlan(const InputFile& plan, PlanReader::Sink& rows, const std::function<bool()>& go_on) {
  PlanReader reader(rows);
  bool stopped = false;
  Status read = plan.Read([&](std::string_view block) {
    if (!reader.Feed(block)) return false;
    // Asked after the block has been fed. When Feed itself ends the reading, stopped stays false,
    // and the reader's fault is picked up below.
    stopped = !go_on();
    return !stopped;
  });
  if (!read) return read;
  // Finishing can itself raise a fault, so the error is looked at again afterwards.
  if (!reader.error() && !stopped) reader.Finish();
  if (const auto& fault = reader.error()) {
    if (fault->not_text) return Fault::File(plan.shown() + ": no es un plan CSV: " + fault->reason);
    return Fault::File(plan.shown() + ", línea " + std::to_string(fault->line) + ": " +
                       fault->reason);
  }
  return {};
}

}  // namespace zolan
