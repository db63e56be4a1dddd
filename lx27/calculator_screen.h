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
  double stepKhz = 0;
  double fopKhz = 0;
  double rxKhz = 0;
  double txKhz = 0;
  char band = 0;  // '1'..'7', or kEsc when the user left the crystal menu
  double bandOffsetKhz = 0;
  std::string txCrystalText;
  std::string rxCrystalText;
  int16_t nTx = 0;
  int16_t nRx = 0;
  char pin15Tx = '0', pin16Tx = '0';
  char pin15Rx = '0', pin16Rx = '0';
  bool cannotProgram = false;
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
bool CheckStepMultiple(double khz, double stepKhz);  // true: not a multiple, message shown
void ChooseCrystalBand();
void ComputeDividers();
void SplitThousands();
void ShowResult();

// The program body of main.exe.
void MainProgram();

}  // namespace lx27
