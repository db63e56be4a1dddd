// The channel plan reader (CSV records, then either layout) over any file.
// Beside not crashing: the file read whole, in small pieces and byte by
// byte gives the same entries and the same fault, lines never go back, and
// every channel is made of finite frequencies. A tight record limit is
// tried too, so its fault is reached.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "kit/fuzz/check.h"
#include "zolan/plan.h"

namespace {

class Transcript : public zolan::PlanReader::Sink {
 public:
  void Entry(const zolan::PlanEntry& e) override {
    FUZZ_CHECK(e.line >= last_line_);
    last_line_ = e.line;
    text +=
        std::to_string(e.line) + '|' + std::string(e.location) + '|' + std::string(e.name) + '|';
    if (e.channel) {
      FUZZ_CHECK(std::isfinite(e.channel->rx_khz) && std::isfinite(e.channel->tx_khz));
      FUZZ_CHECK(e.channel->duplex || e.channel->rx_khz == e.channel->tx_khz);
      char buf[128];
      std::snprintf(buf, sizeof buf, "%a/%a/%d", e.channel->rx_khz, e.channel->tx_khz,
                    e.channel->duplex);
      text += buf;
    } else {
      FUZZ_CHECK(!e.refusal.empty());
      text += std::string(e.refusal);
    }
    text += '\n';
  }
  std::string text;

 private:
  long last_line_ = 0;
};

std::string Read(std::string_view file, size_t piece) {
  Transcript t;
  zolan::PlanReader reader(t);
  bool ok = true;
  for (size_t at = 0; ok && at < file.size(); at += piece) ok = reader.Feed(file.substr(at, piece));
  if (ok) ok = reader.Finish();
  FUZZ_CHECK(ok == !reader.error().has_value());
  if (reader.error()) {
    FUZZ_CHECK(reader.error()->line >= 1 && !reader.error()->reason.empty());
    t.text += "fault " + std::to_string(reader.error()->line) + ' ' + reader.error()->reason;
  }
  return t.text;
}

class Records : public zolan::CsvReader::Sink {
 public:
  void Record(long line, std::span<const std::string> fields) override {
    FUZZ_CHECK(line >= 1 && !fields.empty());
    // The limit is on the file's bytes; a Windows-1252 byte is up to three
    // in UTF-8.
    for (const std::string& f : fields) FUZZ_CHECK(f.size() <= 3 * 64);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string whole = Read(file, file.size() + 1);
  FUZZ_CHECK(Read(file, 1) == whole);
  FUZZ_CHECK(Read(file, 1 + size % 7) == whole);

  Records records;
  zolan::CsvReader csv(records, 64);
  if (csv.Feed(file)) csv.Finish();
  return 0;
}
