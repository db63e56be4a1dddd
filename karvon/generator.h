// The KARVON EPROM data generator: the technician's channel plan, the two
// synthesizer words of every channel, the address/data table and the 256-byte
// data file for an EPROM programmer. One body serves the four models; each
// executable runs it with its own profile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "karvon/calc/eprom.h"
#include "karvon/calc/synth.h"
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

// One cell per address, each the single code page 437 character the EPROM
// byte is; cell 256 stays empty.
using EpromImage = std::array<std::string, 257>;

// The run's globals, reset at the start of every run.
extern const ModelProfile* g_profile;
extern ChannelPlan g_plan;
extern NibbleTable g_nibbles;
extern int16_t g_index;  // address of the last word's position 4
extern EpromImage g_image;

// The blanks-centred error text of the step box, 22 columns.
std::string CentredStepText(std::string_view text);

// ---- the run's data, on the globals, computed by karvon/calc
void FillReferenceCodes();
void ComputeChannelWords(char mode, double operating_khz, double rx_khz, double tx_khz);
// Puts the EPROM byte of every address of channels 1 to count into the image.
void FillImage(int count);
std::string JoinImage();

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

// Leaves the program with exit code 0. Nothing is cleared: the banner and
// whatever the last screen drew stay, the window goes back to the whole
// screen.
[[noreturn]] void EndProgram();

template <Model M>
void ModelProgram() {
  RunGenerator(kProfile<M>);
}

}  // namespace karvon
