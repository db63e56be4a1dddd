// The suite's sounds: short ticks before prompts and screens, sweeps on
// screens that open or close.
#pragma once

namespace kit {

// hz for ms milliseconds, then silence.
void Tick(unsigned hz, int ms);

// Every frequency from 1500 Hz down to `lowest` Hz, set one after another
// with no pause, then silence.
void FallingSweep(unsigned lowest = 500);

// Every frequency from 1 Hz up to 1500 Hz with no pause, then silence.
void RisingSweep();

}  // namespace kit
