// Launch marker files: a family menu announces itself to the programs it
// starts with a 256-byte file in the current directory; each child refuses to
// run without it. On disk the name is always lower case, so "mt318.INI" and
// "mt318.ini" are one file.
#pragma once

#include <string_view>

namespace kit {

// Creates the marker, waits 500 ms, then writes its record (length 5,
// "ESTOY", 250 zero bytes). A marker that cannot be written is no error.
void WriteMarker(std::string_view name);

// Returns when the marker opens for reading and writing (it then stays open
// until the program ends); otherwise shows the refusal and ends the program
// with exit code 0.
void CheckMarker(std::string_view name);

// Erases the marker; one already gone is no error.
void EraseMarker(std::string_view name);

}  // namespace kit
