// The LX-27 crystal and divider calculator (program main.exe): one channel a
// run, from the mode and step through the frequencies and the band crystal
// pair to the divider numbers, the pin states and the matrix remainders.
#pragma once

#include <cstdint>
#include <string>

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

struct StepChoice {
  double khz;
  const char* cell;          // the step list cell, 15 columns
  const char* not_multiple;  // the message of the multiple test
  const char* result_text;   // as the result screen names it
};
extern const StepChoice kSteps[4];

struct CrystalBand {
  char band;
  const char* tx_cell;
  const char* rx_cell;
  double offsetKhz;
  const char* txCrystalText;
  const char* rxCrystalText;
};
extern const CrystalBand kCrystalBands[7];

constexpr double kLowestKhz = 135000;
constexpr double kHighestKhz = 175000;

// ---- pure arithmetic
bool InFrequencyRange(double khz);
// True when khz is an exact whole multiple of the step (no tolerance: the
// fraction of the quotient must be exactly zero).
bool IsStepMultiple(double khz, double stepKhz);
// The nearest whole number with an exact half going down; plain truncation
// toward zero below zero.
int DividerNumber(double q);
// Thousands onto the two divider pins: returns the remainder, sets the pins.
int SplitPins(int n, char& pin15, char& pin16);
bool DividerInRange(int n);  // 0..2999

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
