// What zolan karvon says about a model and an image, for people: the
// model's band and steps, why encode refuses a channel, and what decode
// found in a file (where the image was, what the rest of a dump holds, which
// addresses are erased or unreadable) and what is wrong with one it cannot
// read. Spanish, as every message of the suite.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "karvon/calc/checks.h"
#include "karvon/calc/image.h"
#include "karvon/calc/model.h"

namespace zolan {

// "400-512 MHz"
std::string BandOf(const karvon::ModelNumbers& n);
// "10, 12.5, 15 o 25": the steps the model offers.
std::string StepsOf(const karvon::ModelNumbers& n);
// Why encode refuses a frequency: out of the model's band, or off the step.
std::string RefusalText(const karvon::ModelNumbers& n, double step, karvon::Refusal why);

// "Intel HEX", "binario de 256 bytes", ...
std::string_view FormatName(karvon::ImageFormat f);
// "0x20-0x24, 0x40-0x4F" (or, with `decimal`, "32-36,64-79" as the
// addresses column gives them).
std::string RangesText(const std::vector<karvon::AddressRange>& ranges, bool decimal);
// The erased addresses, a blank last address read into channel 16 included.
std::vector<karvon::AddressRange> ErasedRanges(const karvon::ImageReading& r);
// Where the 256 bytes were in the file; empty for a file that is the image
// alone at address 0.
std::string WindowText(const karvon::ImageReading& r);

// One thing a reading found besides the channels: "borrada (0xFF)" and
// "0x25-0xFF", written "Borrada (0xFF): 0x25-0xFF" in the text and
// "zolan: FILE: borrada (0xFF): 0x25-0xFF" on standard error.
struct Finding {
  std::string label;
  std::string text;
};

// Everything a reading found besides the channels, in the order the text
// output lists it.
std::vector<Finding> FindingsOf(const karvon::ImageReading& r);

// What is wrong with an image and where, for people: ", línea 3: ..." to
// follow the file's name.
std::string FaultText(const karvon::ImageReading& r);

}  // namespace zolan
