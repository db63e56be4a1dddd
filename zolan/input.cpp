#include "zolan/input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "zolan/files.h"

namespace zolan {

Result<InputFile> InputFile::Open(const std::string& name, std::string_view what, int stdin_fd) {
  const bool standard_input = name == "-";
  std::string shown = standard_input ? "la entrada estándar" : name;
  std::string described = what.empty() ? shown : std::string(what) + " " + shown;
  const int fd = standard_input ? stdin_fd : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fault::File("no se puede leer " + described + ": " + SystemReason(errno));
  return InputFile(std::move(shown), std::move(described), fd, standard_input);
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
  other.fd_ = -1;
}

InputFile::~InputFile() {
  if (!standard_input_ && fd_ >= 0) ::close(fd_);
}

Status InputFile::Read(const std::function<bool(std::string_view)>& feed) const {
  if (int err = ReadBlocks(fd_, feed))
    return Fault::File("no se puede leer " + described_ + ": " + SystemReason(err));
  return {};
}

std::string NotAChannel(std::string_view text) {
  return "no es un canal: " + std::string(text) + " (se espera F o RX/TX)";
}

Status ReadPlan(const InputFile& plan, PlanReader::Sink& rows, const std::function<bool()>& go_on) {
  PlanReader reader(rows);
  bool stopped = false;
  Status read = plan.Read([&](std::string_view block) {
    if (!reader.Feed(block)) return false;
    stopped = !go_on();
    return !stopped;
  });
  if (!read) return read;
  if (!reader.error() && !stopped) reader.Finish();
  if (const auto& fault = reader.error())
    return Fault::File(plan.shown() + ", línea " + std::to_string(fault->line) + ": " +
                       fault->reason);
  return {};
}

}  // namespace zolan
