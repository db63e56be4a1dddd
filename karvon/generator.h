// The KARVON EPROM data generator: the technician's channel plan, the two
// synthesizer words of every channel, the address/data table and the 256-byte
// data file for an EPROM programmer. One body serves the four models; each
// executable runs it with its own profile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "karvon/profile.h"

namespace karvon {

// The state of one run; every field starts at zero.
struct ChannelPlan {
  int16_t channel_count = 0;  // 1 to 16 once confirmed; 0 leaves
  double step = 0;            // kHz; 0 is "MENU PRINCIPAL"
  char mode = 0;              // last key the mode question took: s S d D or 27
  double operating_khz = 0;
  double rx_khz = 0;
  double tx_khz = 0;
  std::array<double, 21> tx_list{};  // channel i at index i
  std::array<double, 21> rx_list{};
};

// One nibble (0-15) per EPROM address: 32 words of eight positions, channel k
// owning word 2(k-1) (receive) and word 2(k-1)+1 (transmit).
using NibbleTable = std::array<int16_t, 256>;
// One cell per address, each the single code page 437 character the EPROM
// byte is; cell 256 stays empty.
using EpromImage = std::array<std::string, 257>;
// Positions 0 to 7 of a synthesizer word.
using SynthWord = std::array<int, 8>;

// The run's globals, reset at the start of every run.
extern const ModelProfile* g_profile;
extern ChannelPlan g_plan;
extern NibbleTable g_nibbles;
extern int16_t g_index;  // address of the last word's position 4
extern EpromImage g_image;

// ---- arithmetic, no screen
bool InBand(const ModelProfile& p, double khz);
bool OnStep(double khz, double step);  // the quotient has no fractional part
int ReferenceCodeOf(const ModelProfile& p, double step);
// The frequency the receive synthesizer runs at for a receive frequency.
double ReceiveSynthKhz(const ModelProfile& p, double rx_khz);
// The whole word for a synthesizer frequency at a step.
SynthWord SynthesizerWord(const ModelProfile& p, double step, double synth_khz);
constexpr uint8_t EpromByte(int nibble) {
  return static_cast<uint8_t>(240 + nibble);
}
// The blanks-centred error text of the step box, 22 columns.
std::string CentredStepText(std::string_view text);
// Offered steps in the order the spacing menu visits them (0 ends: MENU PRINCIPAL).
int OfferedStepCount(const ModelProfile& p);
double OfferedStep(const ModelProfile& p, int position);  // 1-based; past the last: 0

// ---- the run's data, on the globals
void FillReferenceCodes();
void ComputeChannelWords(char mode, double operating_khz, double rx_khz, double tx_khz);
// Puts the EPROM byte of every address of channels 1 to count into the image.
void FillImage(int count);
std::string JoinImage();
// The record of the data file: the length of the joined image, then its bytes.
std::array<uint8_t, 256> DataFileRecord(std::string_view joined);

// ---- screens
// The boxes of a refused frequency, at (25, 10) of the window, with their low tone.
void RangeErrorBox();
void StepErrorBox(double step);
void ShowDataTable(int count, const std::array<double, 21>& rx_list,
                   const std::array<double, 21>& tx_list);
void OfferDataFile();
void SaveDataFile();
void WriteDataFile(const std::string& joined, const std::string& name);

// The program body for one profile.
void RunGenerator(const ModelProfile& profile);

template <Model M>
void ModelProgram() {
  RunGenerator(kProfile<M>);
}

}  // namespace karvon
