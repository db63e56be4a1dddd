// The LX-27 crystal and divider calculator (program main.exe): one channel a
// run, from the mode and step through the frequencies and the band crystal
// pair to the divider numbers, the pin states and the matrix remainders.
#pragma once

#include <cstdint>
#include <string>

#include "lx27/calc/bands.h"
#include "lx27/calc/divider.h"
#include "lx27/calc/entry.h"

namespace lx27 {

constexpr char kEsc = 27;

struct CalcJob {
  char mode = 0;  // 'S' 's' 'D' 'd', or kEsc when the user left at the prompt
  double step_khz = 0;
  double fop_khz = 0;
  double rx_khz = 0;
  double tx_khz = 0;
  char band = 0;  // '1'..'7', or kEsc when the user left the crystal menu
  double band_offset_khz = 0;
  std::string tx_crystal_text;
  std::string rx_crystal_text;
  int16_t n_tx = 0;
  int16_t n_rx = 0;
  char pin15_tx = '0', pin16_tx = '0';
  char pin15_rx = '0', pin16_rx = '0';
  bool cannot_program = false;
};

// The run's record; MainProgram starts it afresh.
extern CalcJob job;

// The step list's texts, in the order of kStepsKhz.
struct StepChoice {
  const char* cell;          // the step list cell, 15 columns
  const char* not_multiple;  // the message of the multiple test
  const char* result_text;   // as the result screen names it
};
extern const StepChoice kSteps[4];

// ---- screens (Parts of one run, in order)
void ShowEscBar();
void ShowZeroBar();
void AskModeAndStep();
void AskSimplexFrequency();
void AskDuplexFrequencies();
bool CheckStepMultiple(double khz, double step_khz);  // true: not a multiple, message shown
void ChooseCrystalBand();
void ComputeDividers();
void SplitThousands();
void ShowResult();

// The program body of main.exe.
void MainProgram();

}  // namespace lx27
