// Prompts answered in turn on a pseudo-terminal, and the one KARVON walk
// several tests take: the series menu's 5913 generator, one channel, its
// data file written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/testing/pty_session.h"

namespace kit::testing {

struct Step {
  std::string wait_for;  // text the screen must show
  std::string send;      // the keys that answer it
};

// Waits for each prompt and answers it; a prompt that never shows fails,
// named, with the screen as it was.
inline ::testing::AssertionResult Walk(PtySession& s, const std::vector<Step>& steps) {
  for (const Step& st : steps) {
    if (!s.WaitFor(st.wait_for)) {
      return ::testing::AssertionFailure() << st.wait_for << "\n" << s.ScreenText();
    }
    s.Send(st.send);
  }
  return ::testing::AssertionSuccess();
}

// From the KARVON series menu: its first item (the 5913), one simplex
// channel of 450 MHz at the second step, saved as `typed_name` (the keys as
// typed), up to the answer that writes the file.
inline std::vector<Step> KarvonOneChannelToFile(const std::string& typed_name) {
  return {
      {"Salir del Programa", "\r"},
      {"CUANTOS CANALES", "1\r"},
      {"Separación mín. entre Canales", "\x1b[B\r"},
      {"Son estos datos correctos", "s"},
      {"SIMPLEX  presione", "s"},
      {"FREQ.DE OPERACION CH1", "450000\r"},
      {"DATA>15", "\r"},
      {"Desea crear un archivo", "s"},
      {"Ingrese el nombre del archivo", typed_name + "\r"},
      {"Es un nuevo archivo", "s"},
      {"Si el ARCHIVO existe", "s"},
  };
}

}  // namespace kit::testing
