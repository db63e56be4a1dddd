// The kinds of refusal every face of the suite tells scripts apart, the same
// in every family, each with the word the CSV and JSON outputs give it. A
// family's calc/ refuses in its own finer terms (the Q-415 tells its two
// rasters apart, the LX-27 a missing band from a divider out of range) and
// says which of these each of its refusals is.
#pragma once

#include <cstdint>
#include <string_view>

namespace radio {

enum class RefusalCode : uint8_t {
  kOutOfBand,        // a frequency outside the radio's band
  kOffRaster,        // a frequency that is no whole number of steps
  kNotProgrammable,  // the entries pass, but the radio cannot be set to them
  kBadEntry,         // the entry is no channel at all (a plan's unreadable row)
  kTooManyChannels,  // more channels than the radio's memory holds
};

// "out_of_band", "off_raster", ...: a word scripts match, so it never changes.
constexpr std::string_view JsonWord(RefusalCode code) {
  switch (code) {
    case RefusalCode::kOutOfBand:
      return "out_of_band";
    case RefusalCode::kOffRaster:
      return "off_raster";
    case RefusalCode::kNotProgrammable:
      return "not_programmable";
    case RefusalCode::kBadEntry:
      return "bad_entry";
    case RefusalCode::kTooManyChannels:
      break;
  }
  return "too_many_channels";
}

// The code of a refused channel entry: out of the band, off the raster, or
// (whatever else a family refuses it for: a step, a band or a divider the
// radio does not have) not programmable. Each family's CodeOf says which of
// its refusals is which.
constexpr RefusalCode EntryRefusalCode(bool out_of_band, bool off_raster) {
  if (out_of_band) return RefusalCode::kOutOfBand;
  return off_raster ? RefusalCode::kOffRaster : RefusalCode::kNotProgrammable;
}

}  // namespace radio
