// The 80x25 text screen, as the PC's video memory held it, and what the
// terminal shows. One SharedScreen lives in a memory segment that every
// program of a run maps, so a child finds the screen its parent left and the
// parent finds what the child left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kit/core/charset.h"

namespace kit {

constexpr int kColumns = 80;
constexpr int kLines = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct ScreenBuffer {
  Cell cells[kLines][kColumns];
  uint8_t cursor_x = 0;  // 0-based
  uint8_t cursor_y = 0;
  void Fill(Cell c) {
    for (auto& row : cells)
      for (auto& cell : row) cell = c;
  }
};

// Shared by all programs of one run. Plain data only: it is mapped by several
// processes and written from signal handlers (shown_valid).
struct SharedScreen {
  static constexpr uint32_t kMagic = 0x5A4F4C31;  // "ZOL1"
  static constexpr size_t kModeBytes = 64;        // room for a terminal mode
  uint32_t magic = kMagic;
  uint32_t size = sizeof(SharedScreen);

  ScreenBuffer video;  // what the programs drew

  // What the terminal shows. shown_valid is cleared before each write to the
  // terminal and set after it, so a program that dies half-way through a
  // write leaves it cleared and the next program repaints everything.
  ScreenBuffer shown;
  int32_t shown_attr = -1;  // SGR state of the terminal, -1 when unknown
  volatile uint8_t shown_valid = 0;

  // Bumped by every program of ours when it starts: a parent that sees it
  // unchanged after a child knows the child was not one of ours.
  uint32_t programs_started = 0;

  // Keys typed but not read when a program ended or started a child; the next
  // program to read keys takes them first.
  uint16_t typeahead_len = 0;
  uint8_t typeahead[256] = {};

  // The terminal mode the run found, for programs that hand the terminal to
  // an outside program and for the last way out. The host's own record of a
  // mode, kept whole (kit/posix/terminal.h reads and writes it).
  uint8_t has_original_mode = 0;
  alignas(8) unsigned char original_mode[kModeBytes] = {};

  // Terminal capabilities found once by the first program.
  RepeatReach repeat = RepeatReach::kNone;  // what REP (CSI n b) may repeat
  uint8_t pending_wrap = 0;                 // the cursor waits at the last column (xenl)
  uint8_t erase_in_colour = 0;              // a clear takes the current background (bce)
  // How the cells are sent: UTF-8, or what a terminal outside it can show.
  TerminalCharset charset;
};

}  // namespace kit
