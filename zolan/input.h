// What zolan reads: the file a command is given (a plan, an image), and the
// entries of a command over channels, those of its command line first and
// then the rows of its plan, numbered 1, 2, ... in that order.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zolan/plan.h"
#include "zolan/result.h"
#include "zolan/table.h"

namespace zolan {

// A file to read, or standard input for "-". It is opened before anything
// is written, so one that cannot be read leaves no output behind.
class InputFile {
 public:
  // `what` names the kind of file in the messages ("el plan"), or is empty.
  static Result<InputFile> Open(const std::string& name, std::string_view what, int stdin_fd);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  InputFile(const InputFile&) = delete;
  ~InputFile();

  // The file's name as the messages give it ("la entrada estándar" for -).
  const std::string& shown() const { return shown_; }

  // Reads to the end in blocks, handing each to feed until it returns false.
  Status Read(const std::function<bool(std::string_view)>& feed) const;

  // True when `path` names this very file (the same device and inode: by
  // another name, a link or a hard link too).
  bool SameFileAs(const std::string& path) const;

 private:
  InputFile(std::string shown, std::string described, int fd, bool standard_input);

  std::string shown_;
  std::string described_;  // shown_ with its kind, for "no se puede leer ..."
  int fd_ = -1;
  bool standard_input_ = false;
};

// The plans of --plan, opened in order before anything is written. A plan
// that is also the file of -o is refused: the output would replace the plan
// it was computed from.
Result<std::vector<InputFile>> OpenPlans(std::span<const std::string> names,
                                         const std::optional<std::string>& output, int stdin_fd);

// The rows of a plan into `rows`. After each block read, `go_on` says
// whether to read on (the caller's output has gone out, or the caller has
// enough); a plan it stops is not finished, so its cut last line is not
// taken for a row. A fault: the plan could not be read, or is not a plan.
Status ReadPlan(const InputFile& plan, PlanReader::Sink& rows, const std::function<bool()>& go_on);

// Why a CHANNEL argument is no channel.
std::string NotAChannel(std::string_view text);

// The entries of a command, numbered 1, 2, ... into a Sink: a class with
//   void Take(const Entry& entry, std::string_view refusal);
// where entry.channel is null when the entry is no channel and refusal says
// why (for people, in Spanish). The Sink is a template argument, not a
// virtual class: a plan of a million rows makes a million calls.
template <class Sink>
class Entries {
 public:
  explicit Entries(Sink& sink) : sink_(sink) {}

  // The CHANNEL arguments.
  void FromCommandLine(std::span<const std::string_view> channels) {
    for (std::string_view text : channels) {
      Entry entry;
      entry.number = ++number_;
      const std::optional<Channel> channel = ParseChannel(text);
      if (!channel) {
        sink_.Take(entry, NotAChannel(text));
        continue;
      }
      entry.channel = &*channel;
      sink_.Take(entry, {});
    }
  }

  // The rows of a plan, as ReadPlan reads them.
  Status FromPlan(const InputFile& plan, const std::function<bool()>& go_on) {
    PlanRows rows(*this);
    return ReadPlan(plan, rows, go_on);
  }

  // The rows of every plan, in order. The value: a message for each plan
  // without a single row ("vacio.csv: el plan no tiene canales"), which
  // every command refuses (exit 1) as it refuses a channel.
  Result<std::vector<std::string>> FromPlans(std::span<const InputFile> plans,
                                             const std::function<bool()>& go_on) {
    std::vector<std::string> empty;
    for (const InputFile& plan : plans) {
      if (!go_on()) break;
      const long before = number_;
      if (Status read = FromPlan(plan, go_on); !read) return read.fault();
      if (number_ == before) empty.push_back(plan.shown() + ": el plan no tiene canales");
    }
    return empty;
  }

  // Entries taken so far.
  long count() const { return number_; }

 private:
  class PlanRows final : public PlanReader::Sink {
   public:
    explicit PlanRows(Entries& entries) : entries_(entries) {}
    void Entry(const PlanEntry& row) override {
      zolan::Entry entry;
      entry.number = ++entries_.number_;
      entry.line = row.line;
      entry.name = row.name.empty() ? row.location : row.name;
      if (row.channel) entry.channel = &*row.channel;
      entries_.sink_.Take(entry, row.refusal);
    }

   private:
    Entries& entries_;
  };

  Sink& sink_;
  long number_ = 0;
};

}  // namespace zolan
