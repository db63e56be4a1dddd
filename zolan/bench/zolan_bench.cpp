// Figures of the command line: a plan of 100 000 channels (half simplex,
// half duplex, all on their family's raster) read from a file, computed and
// written as the text table and as JSON Lines into a sink that counts the
// bytes; and zolan fit over a plan of 10 000 channels, every radio at every
// setting. Items are channels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "zolan/cli.h"

namespace {

constexpr int kChannels = 100000;
constexpr int kFitChannels = 10000;

class CountingSink final : public zolan::ByteSink {
 public:
  bool Write(std::string_view bytes) override {
    bytes_ += bytes.size();
    return true;
  }
  size_t bytes_ = 0;
};

// The plan file of a band, written once: `count` rx,tx lines from `low` in
// `step` kHz steps, wrapping at `high`; every second channel is duplex, its
// TX `shift` kHz away.
std::string PlanFile(double low, double high, double step, double shift, int count = kChannels) {
  static std::map<std::vector<double>, std::string> made;
  const std::vector<double> key{low, high, step, shift, static_cast<double>(count)};
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  char name[] = "/tmp/zolan_bench_plan.XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) return {};
  std::string text = "rx,tx\n";
  const long positions = static_cast<long>((high - low - shift) / step);
  char line[64];
  for (int i = 0; i < count; ++i) {
    const double rx = low + (i % positions) * step;
    const int n = i % 2 ? std::snprintf(line, sizeof line, "%.2f,%.2f\n", rx, rx + shift)
                        : std::snprintf(line, sizeof line, "%.2f,\n", rx);
    text.append(line, static_cast<size_t>(n));
  }
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
  if (made.empty())
    std::atexit([] {
      for (auto& [key, file] : made) ::unlink(file.c_str());
    });
  return made[key] = name;
}

void Run(benchmark::State& state, std::vector<std::string> args, const std::string& plan,
         int channels = kChannels, int expected_code = 0) {
  args.insert(args.end(), {"--plan", plan});
  std::vector<std::string_view> views(args.begin(), args.end());
  size_t bytes = 0;
  for (auto _ : state) {
    CountingSink out, err;
    zolan::Io io{0, out, err};
    int code = zolan::Main(views, io);
    if (code != expected_code) state.SkipWithError("zolan did not compute every channel");
    bytes = out.bytes_;
  }
  state.SetItemsProcessed(state.iterations() * channels);
  state.counters["bytes_per_channel"] = static_cast<double>(bytes) / channels;
}

void Mt318(benchmark::State& state, const char* format) {
  Run(state, {"mt318", "--format", format}, PlanFile(135000, 175000, 5, 600));
}
void Lx27OneBand(benchmark::State& state, const char* format) {
  // Band 4 programs 150005 to 165000 kHz.
  Run(state, {"lx27", "--step", "5", "--band", "4", "--format", format},
      PlanFile(150005, 164000, 5, 600));
}
void Lx27EveryBand(benchmark::State& state, const char* format) {
  // Every band that programs the channel is a row: 4.5 on average here.
  Run(state, {"lx27", "--step", "12.5", "--format", format}, PlanFile(135000, 175000, 12.5, 600));
}
void Q415(benchmark::State& state, const char* format) {
  Run(state, {"q415", "--step", "12.5", "--format", format}, PlanFile(400000, 520000, 12.5, 10000));
}

// A VHF plan on the 12.5 kHz raster, 145 to 175 MHz: the LX-27 with band 2's
// crystals at 12.5 kHz takes it whole, every other radio refuses some channel.
void Fit(benchmark::State& state, const char* format) {
  Run(state, {"fit", "--format", format}, PlanFile(145000, 175000, 12.5, 600, kFitChannels),
      kFitChannels);
}

BENCHMARK_CAPTURE(Fit, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fit, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mt318, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Mt318, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lx27OneBand, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lx27OneBand, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lx27EveryBand, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Lx27EveryBand, json, "json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Q415, text, "text")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Q415, json, "json")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
