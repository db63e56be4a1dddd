// The run's synthesizer words and EPROM image, and the address/data table.
#include "karvon/generator.h"
#include "kit/core/numbers.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/frames.h"
#include "kit/dos/tones.h"

namespace karvon {

// Needs the profile and the chosen step in place. A family and step without a reference code are
// stored as code 0 instead of stopping the run.
void FillReferenceCodes() {
  PutReferenceCode(g_nibbles, ReferenceCodeOf(g_profile->numbers.family, g_plan.step).value_or(0));
}

// Appends one channel's two words, receive first and then transmit. PutWord returns the index for
// the next call, so the order of the calls fixes where each word lands. In simplex both words come
// from operating_khz, and rx_khz and tx_khz are ignored; only the receive side goes through
// ReceiveSynthKhz.
void ComputeChannelWords(char mode, double operating_khz, double rx_khz, double tx_khz) {
  const bool simplex = mode == 's' || mode == 'S';
  const ModelNumbers& n = g_profile->numbers;
  const double rx_synth = ReceiveSynthKhz(n, simplex ? operating_khz : rx_khz);
  g_index = PutWord(g_nibbles, g_index, SynthesizerWord(n, g_plan.step, rx_synth));
  g_index = PutWord(g_nibbles, g_index,
                    SynthesizerWord(n, g_plan.step, simplex ? operating_khz : tx_khz));
}

void FillImage(int count) {
  const EpromBytes bytes = ImageBytes(g_nibbles, count);
  for (int a = 0; a < kEpromSize; ++a) g_image[a].assign(1, static_cast<char>(bytes[a]));
}

// Joins entries 0 to 256 and keeps at most 255 characters. With 256 one-byte entries and an empty
// entry 256, the result holds addresses 0 to 254.
std::string JoinImage() {
  std::string joined = g_image[0];
  for (int a = 1; a <= 256; ++a) joined += g_image[a];
  if (joined.size() > 255) joined.resize(255);
  return joined;
}

void ShowDataTable(int count, const std::array<double, 21>& rx_list,
                   const std::array<double, 21>& tx_list) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int k = 1; k <= count; ++k) {
    // Leaves the window's top row free for the header, which is written after the data rows.
    kit::WriteLn();
    kit::Tick(500, 50);
    // The lists count channels from 1 and hold kHz: 145500 becomes 145.5 MHz.
    const double rx_mhz = rx_list[k] / 1000;
    const double tx_mhz = tx_list[k] / 1000;
    // Sixteen addresses to a channel: k = 2 shows 16 to 31.
    for (int a = 16 * (k - 1); a <= 16 * (k - 1) + 15; ++a) {
      const int v = g_nibbles[a];
      const uint8_t byte = EpromByte(v);
      g_image[a] = std::string(1, static_cast<char>(byte));
      const int line = kit::WhereY();
      kit::WriteAt(8, line, "DATA>");
      kit::WriteInt(a);
      kit::GotoXY(19, line);
      kit::WriteInt(byte);
      // The first digit is a fixed F; the mask keeps the index inside kHex.
      kit::WriteAt(27, line, std::string("F") + kHex[v & 15]);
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
    kit::WriteAt(42, 8, " \" Data programming \" CANAL ");
    kit::WriteInt(k);
    kit::WriteAt(42, 9, kit::FrameLine(" ", "─", 30));
    kit::NormVideo();
    kit::WriteAt(44, 10, "Frec. de RX = " + kit::FormatFixed(rx_mhz, 0, 4) + " Mhz");
    kit::WriteAt(44, 11, "Frec. de TX = " + kit::FormatFixed(tx_mhz, 0, 4) + " Mhz");
    kit::HelpBar(1, 20,
                 kit::PadTo("              <ENTER> Próx.pantalla                 <ESC> Salir", 79));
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
