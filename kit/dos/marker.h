// Launch marker files: a family menu announces itself to the programs it
// starts with a 256-byte file in the current directory; each child refuses to
// run without it. On disk the name is always lower case, so "mt318.INI" and
// "mt318.ini" are one file.
//
// Two runs of one user (two terminals) share the workshop folder and so the
// markers. Every program holds the marker it wrote or checked open, with a
// shared lock, until it ends; a menu that leaves erases its marker only when
// nobody else holds it. A marker that nobody holds (left by a run that died)
// still satisfies a check.
#pragma once

#include <algorithm>
#include <iterator>
#include <string_view>

namespace kit {

// Creates the marker, waits 500 ms, then writes its record (length 5,
// "ESTOY", 250 zero bytes); the marker is held from its creation. A program
// ended from outside (a hang-up, a kill) erases the markers it wrote as
// EraseMarker does. Returns 0, or the DOS code when the file could
// not be made or opened again (a record that could not be written leaves a
// marker that still opens: only that counts).
int WriteMarker(std::string_view name);

// The same for a family menu, whose programs refuse to run without it: a
// marker that cannot be made (a read-only folder, a read-only marker left
// behind, a full disk) ends the menu through the run-time error screen with
// its code, instead of a menu whose every choice is refused.
void WriteFamilyMarker(std::string_view name);

// Returns when the marker opens for reading and writing (it then stays open
// until the program ends); otherwise shows the refusal and ends the program
// with exit code 0.
void CheckMarker(std::string_view name);

// Erases the marker, unless another run's program holds it open; one
// already gone is no error.
void EraseMarker(std::string_view name);

// Whether a file name (its last part, any case) is one of the suite's
// markers: a file of that name the user makes would stand in for one.
// Inline, for programs that link none of the rest.
inline bool IsMarkerName(std::string_view name) {
  static constexpr std::string_view kMarkers[] = {"zolan.ini", "karvon.ini", "lx-27.ini",
                                                  "mt318.ini", "q-415.ini"};
  const size_t cut = name.find_last_of("\\/:");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  return std::any_of(std::begin(kMarkers), std::end(kMarkers), [&](std::string_view m) {
    return m.size() == name.size() &&
           std::equal(m.begin(), m.end(), name.begin(), [](char a, char b) {
             return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
  });
}

}  // namespace kit
