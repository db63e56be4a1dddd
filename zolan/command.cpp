#include "zolan/command.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "zolan/files.h"
#include "zolan/plan.h"

namespace zolan {

void Complain(Io& io, std::string_view text) {
  std::string line = "zolan: ";
  line.append(text);
  line.push_back('\n');
  io.err.Write(line);
}

std::optional<std::string_view> Arguments::Get(std::string_view name) const {
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

std::optional<Arguments> ParseArguments(std::span<const std::string_view> args,
                                        std::span<const OptionRule> rules, std::string& fault) {
  Arguments out;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      out.positional.push_back(a);
      continue;
    }
    if (a == "--") {
      options_end = true;
      continue;
    }
    const OptionRule* rule = nullptr;
    std::optional<std::string_view> inline_value;
    std::string shown;
    if (a.starts_with("--")) {
      std::string_view name = a.substr(2);
      size_t eq = name.find('=');
      if (eq != std::string_view::npos) {
        inline_value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      shown = "--" + std::string(name);
      for (const OptionRule& s : rules)
        if (s.name == name) rule = &s;
    } else {
      shown = std::string(a.substr(0, 2));
      for (const OptionRule& s : rules)
        if (s.short_name != 0 && s.short_name == a[1]) rule = &s;
      if (rule && a.size() > 2) inline_value = a.substr(2);
    }
    if (!rule) {
      fault = "opción desconocida: " + std::string(a);
      return std::nullopt;
    }
    if (!rule->takes_value) {
      if (inline_value) {
        fault = "la opción " + shown + " no lleva valor";
        return std::nullopt;
      }
      out.options.emplace_back(rule->name, std::string_view());
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        fault = "falta el valor de " + shown;
        return std::nullopt;
      }
      inline_value = args[++i];
    }
    out.options.emplace_back(rule->name, *inline_value);
  }
  return out;
}

const OptionRule kChannelOptions[4] = {
    {"plan", 0, true},
    {"format", 0, true},
    {"output", 'o', true},
    {"help", 'h', false},
};

std::optional<std::string> ReadChannelOptions(const Arguments& args, ChannelOptions& options) {
  options.channels = args.positional;
  if (auto plan = args.Get("plan")) {
    if (plan->empty()) return "falta el nombre del plan en --plan";
    options.plan = std::string(*plan);
  }
  if (auto format = args.Get("format")) {
    auto f = ParseFormat(*format);
    if (!f) return "formato desconocido: " + std::string(*format) + " (text, csv, json o html)";
    options.format = *f;
  }
  if (auto output = args.Get("output")) {
    if (output->empty()) return "falta el nombre del archivo en -o";
    if (*output != "-") options.output = std::string(*output);
  }
  return std::nullopt;
}

int ShowHelp(Io& io, std::string_view text) {
  io.out.Write(text);
  return 0;
}

int UsageFault(Io& io, std::string_view message, std::string_view command) {
  Complain(io, std::string(message) + " (véase «" + std::string(command) + " --help»)");
  return 2;
}

namespace {

// Standard output, or the file of -o written aside and renamed at the end.
class Target {
 public:
  Target(const ChannelOptions& options, Io& io) : io_(io) {
    if (options.output) {
      name_ = *options.output;
      file_ = std::make_unique<AtomicFile>(name_);
    }
  }
  // False (with the message given) when the file cannot be created.
  bool Ready() {
    if (file_ && file_->error()) {
      Complain(io_, "no se puede escribir " + name_ + ": " + SystemReason(file_->error()));
      return false;
    }
    return true;
  }
  ByteSink& sink() { return file_ ? static_cast<ByteSink&>(*file_) : io_.out; }
  // After the last byte: the file takes its name. False with the message.
  bool Finish(const Out& out) {
    if (out.failed()) {
      int err = sink().error();
      Complain(io_, "no se puede escribir " + (file_ ? name_ : std::string("la salida estándar")) +
                        (err ? ": " + SystemReason(err) : std::string()));
      return false;
    }
    if (file_ && !file_->Commit()) {
      Complain(io_, "no se puede escribir " + name_ + ": " + SystemReason(file_->error()));
      return false;
    }
    return true;
  }

 private:
  Io& io_;
  std::string name_;
  std::unique_ptr<AtomicFile> file_;
};

// Begins the output with its first row, or at its end: a plan found faulty
// before its first channel leaves no heading behind.
class LazyWriter final : public Writer {
 public:
  explicit LazyWriter(std::unique_ptr<Writer> writer) : writer_(std::move(writer)) {}
  void Begin(const Schema& schema) override { schema_ = schema; }
  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board* board) override {
    Start();
    writer_->Row(entry, values, refused, board);
  }
  void End() override {
    Start();
    writer_->End();
  }

 private:
  void Start() {
    if (!begun_) writer_->Begin(schema_);
    begun_ = true;
  }
  std::unique_ptr<Writer> writer_;
  Schema schema_;
  bool begun_ = false;
};

// Hands every plan row to the family as it is read.
class PlanFeed final : public PlanReader::Sink {
 public:
  PlanFeed(Family& family, Writer& writer, long& number, long& refused)
      : family_(family), writer_(writer), number_(number), refused_(refused) {}

  void Entry(const PlanEntry& row) override {
    zolan::Entry entry;
    entry.number = ++number_;
    entry.line = row.line;
    entry.name = row.name.empty() ? row.location : row.name;
    if (!row.channel) {
      Refusal why{"bad_entry", row.refusal};
      writer_.Row(entry, {}, &why, nullptr);
      ++refused_;
      return;
    }
    entry.channel = &*row.channel;
    if (!family_.Channel(entry, writer_)) ++refused_;
  }

 private:
  Family& family_;
  Writer& writer_;
  long& number_;
  long& refused_;
};

// The plan's file, open before anything is written, so a plan that cannot
// be read leaves no output behind.
class PlanFile {
 public:
  PlanFile(const std::string& plan, Io& io)
      : standard_input_(plan == "-"), shown_(standard_input_ ? "la entrada estándar" : plan) {
    fd_ = standard_input_ ? io.in_fd : ::open(plan.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) error_ = errno;
  }
  ~PlanFile() {
    if (!standard_input_ && fd_ >= 0) ::close(fd_);
  }
  PlanFile(const PlanFile&) = delete;
  PlanFile& operator=(const PlanFile&) = delete;

  // False, with the message given, when the file cannot be opened.
  const std::string& shown() const { return shown_; }

  bool Ready(Io& io) const {
    if (fd_ >= 0) return true;
    Complain(io, "no se puede leer el plan " + shown_ + ": " + SystemReason(error_));
    return false;
  }

  // Reads the plan into the feed. The results of each block read go out
  // before the next read, so a plan arriving through a pipe line by line
  // is answered line by line. False, with the message given, when the file
  // cannot be read or is not a plan.
  bool Read(PlanFeed& feed, Out& out, Io& io) const {
    PlanReader reader(feed);
    int err =
        ReadBlocks(fd_, [&](std::string_view block) { return reader.Feed(block) && out.Flush(); });
    if (err) {
      Complain(io, "no se puede leer el plan " + shown_ + ": " + SystemReason(err));
      return false;
    }
    if (!reader.error()) reader.Finish();
    if (const auto& fault = reader.error()) {
      Complain(io, shown_ + ", línea " + std::to_string(fault->line) + ": " + fault->reason);
      return false;
    }
    return true;
  }

 private:
  bool standard_input_;
  std::string shown_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace

int RunChannels(const ChannelOptions& options, Family& family, Io& io) {
  std::optional<PlanFile> plan;
  if (options.plan) {
    plan.emplace(*options.plan, io);
    if (!plan->Ready(io)) return 2;
  }
  Target target(options, io);
  if (!target.Ready()) return 2;
  Schema schema = family.schema();
  schema.from_plan = options.plan.has_value();
  long number = 0, refused = 0;
  bool plan_ok = true;
  {
    Out out(target.sink());
    auto writer = std::make_unique<LazyWriter>(MakeWriter(options.format, out));
    writer->Begin(schema);
    for (std::string_view text : options.channels) {
      Entry entry;
      entry.number = ++number;
      auto channel = ParseChannel(text);
      if (!channel) {
        std::string reason = "no es un canal: " + std::string(text) + " (se espera F o RX/TX)";
        Refusal why{"bad_entry", reason};
        writer->Row(entry, {}, &why, nullptr);
        ++refused;
        continue;
      }
      entry.channel = &*channel;
      if (!family.Channel(entry, *writer)) ++refused;
    }
    if (options.plan) {
      PlanFeed feed(family, *writer, number, refused);
      const long before = number;
      plan_ok = plan->Read(feed, out, io);
      if (plan_ok && number == before) Complain(io, "aviso: ningún canal en " + plan->shown());
    }
    if (!plan_ok) return 2;  // the temporary file goes, the old one stays
    writer->End();
    out.Flush();
    if (!target.Finish(out)) return 2;
  }
  if (refused > 0) {
    Complain(io,
             "canales rechazados: " + std::to_string(refused) + " de " + std::to_string(number));
    return 1;
  }
  return 0;
}

int WriteOne(const ChannelOptions& options, const Schema& schema, std::span<const Value> values,
             const Board* board, Io& io) {
  Target target(options, io);
  if (!target.Ready()) return 2;
  Out out(target.sink());
  auto writer = MakeWriter(options.format, out);
  writer->Begin(schema);
  Entry entry;
  entry.number = 1;
  writer->Row(entry, values, nullptr, board);
  writer->End();
  out.Flush();
  return target.Finish(out) ? 0 : 2;
}

}  // namespace zolan
