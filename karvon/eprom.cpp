// Synthesizer words, the EPROM image and its address/data table.
#include <cmath>

#include "karvon/draw.h"
#include "karvon/generator.h"
#include "kit/console.h"
#include "kit/numbers.h"

namespace karvon {

bool InBand(const ModelProfile& p, double khz) {
  return khz >= p.lowest_khz && khz <= p.highest_khz;
}

bool OnStep(double khz, double step) {
  double q = khz / step;
  return q - std::trunc(q) == 0;
}

int ReferenceCodeOf(const ModelProfile& p, double step) {
  for (int i = 0; i < p.reference_code_count; ++i)
    if (p.reference_codes[i].step_khz == step) return p.reference_codes[i].code;
  return 0;
}

double ReceiveSynthKhz(const ModelProfile& p, double rx_khz) {
  return p.sense == OffsetSense::kBelow ? rx_khz - p.receiver_offset_khz
                                        : rx_khz + p.receiver_offset_khz;
}

SynthWord SynthesizerWord(const ModelProfile& p, double step, double synth_khz) {
  // Accepted frequencies and the offsets are whole multiples of the step, so
  // the quotient is whole; rounding keeps it so whatever the last bit of the
  // division does.
  const long long n = std::llround(synth_khz / step);
  const long long modulus = p.family == Family::kUhf ? 80 : 40;
  const int pp = static_cast<int>(n / modulus);
  const int a = static_cast<int>(n % modulus);
  const int r = ReferenceCodeOf(p, step);
  SynthWord w{};
  if (p.family == Family::kUhf) {
    w = {4 * (pp % 4), (pp / 4) % 16, pp / 64, a % 16, a / 16, 0, 0, 0};
  } else {
    w = {a % 16, a / 16, pp % 16, (pp / 16) % 16, pp / 256, 0, 0, 0};
  }
  w[5] = r & 15;
  w[6] = (r >> 4) & 15;
  w[7] = (r >> 8) & 15;
  return w;
}

void FillReferenceCodes() {
  const int r = ReferenceCodeOf(*g_profile, g_plan.step);
  for (int word = 0; word < 32; ++word) {
    g_nibbles[8 * word + 5] = static_cast<int16_t>(r & 15);
    g_nibbles[8 * word + 6] = static_cast<int16_t>((r >> 4) & 15);
    g_nibbles[8 * word + 7] = static_cast<int16_t>((r >> 8) & 15);
  }
}

namespace {

// Positions 4 down to 0 of a word, written below the running index.
void PutWord(const SynthWord& w) {
  g_index = static_cast<int16_t>(g_index + 8);
  for (int pos = 4; pos >= 0; --pos) g_nibbles[g_index - (4 - pos)] = static_cast<int16_t>(w[pos]);
}

}  // namespace

void ComputeChannelWords(char mode, double operating_khz, double rx_khz, double tx_khz) {
  const bool simplex = mode == 's' || mode == 'S';
  const ModelProfile& p = *g_profile;
  PutWord(SynthesizerWord(p, g_plan.step, ReceiveSynthKhz(p, simplex ? operating_khz : rx_khz)));
  PutWord(SynthesizerWord(p, g_plan.step, simplex ? operating_khz : tx_khz));
}

void FillImage(int count) {
  for (int a = 0; a < 16 * count && a < 256; ++a)
    g_image[a] = std::string(1, static_cast<char>(EpromByte(g_nibbles[a])));
}

std::string JoinImage() {
  std::string joined = g_image[0];
  for (int a = 1; a <= 256; ++a) joined += g_image[a];
  if (joined.size() > 255) joined.resize(255);
  return joined;
}

std::array<uint8_t, 256> DataFileRecord(std::string_view joined) {
  std::array<uint8_t, 256> record{};
  record[0] = static_cast<uint8_t>(joined.size());
  for (size_t i = 0; i < joined.size() && i < 255; ++i)
    record[1 + i] = static_cast<uint8_t>(joined[i]);
  return record;
}

void ShowDataTable(int count, const std::array<double, 21>& rx_list,
                   const std::array<double, 21>& tx_list) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int k = 1; k <= count; ++k) {
    kit::WriteLn();
    Tick(500, 50);
    const double rx_mhz = rx_list[k] / 1000;
    const double tx_mhz = tx_list[k] / 1000;
    for (int a = 16 * (k - 1); a <= 16 * (k - 1) + 15; ++a) {
      const int v = g_nibbles[a];
      const uint8_t byte = EpromByte(v);
      g_image[a] = std::string(1, static_cast<char>(byte));
      const int line = kit::WhereY();
      kit::GotoXY(8, line);
      kit::Write("DATA>");
      kit::WriteInt(a);
      kit::GotoXY(19, line);
      kit::WriteInt(byte);
      kit::GotoXY(27, line);
      kit::Write(std::string("F") + kHex[v & 15]);
      kit::GotoXY(35, line);
      kit::WriteChar(byte);
      kit::WriteLn();
    }
    kit::GotoXY(1, 1);
    auto part = [](const char* dim, const char* bright) {
      kit::NormVideo();
      kit::Write(dim);
      kit::HighVideo();
      kit::Write(bright);
    };
    part("    ░░░", "ADDRESS");
    part("░░░░", "DEC");
    part("░░░░", "HEXA");
    part("░░░", "ASCII");
    kit::NormVideo();
    kit::Write("░░░");

    kit::HighVideo();
    At(42, 8, " \" Data programming \" CANAL ");
    kit::WriteInt(k);
    At(42, 9, Row(" ", "─", 30));
    kit::NormVideo();
    At(44, 10, "Frec. de RX = " + kit::FormatFixed(rx_mhz, 0, 4) + " Mhz");
    At(44, 11, "Frec. de TX = " + kit::FormatFixed(tx_mhz, 0, 4) + " Mhz");
    Hint("              <ENTER> Próx.pantalla                 <ESC> Salir", 79);
    for (;;) {
      const uint8_t key = kit::ReadKey();
      if (key == kit::kEscKey) {
        kit::ClrScr();
        return;
      }
      if (key == kit::kEnterKey) break;
    }
    kit::ClrScr();
  }
}

}  // namespace karvon
