// pictures [FOLDER]: the README's pictures of the suite, made as the tests
// drive the programs: each program runs on the headless console with a
// script of keys, and the screen it shows when the script is used up is
// written to FOLDER/<name>.png.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "karvon/generator.h"
#include "kit/core/keys.h"
#include "kit/posix/atomic_file.h"
#include "kit/testing/workshop_fixture.h"
#include "kit/tools/picture.h"
#include "launcher/screen.h"
#include "launcher/voxmar.h"
#include "lx27/calculator_screen.h"
#include "mt318/calculo.h"
#include "q415/clc.h"

namespace {

using kit::testing::HeadlessConsole;

struct Scene {
  const char* file;     // the picture, without .png
  const char* program;  // the name it runs under
  void (*body)();
  const char* marker;  // its family menu's marker, or nullptr
  // Keys as HeadlessConsole::Keys reads them: "Spc l", "Ent 145005 Ent".
  const char* keys;
  const char* shows;  // a text the screen must show when the keys are used up
};

constexpr Scene kScenes[] = {
    // The launcher's menu over its version screen, as after a family menu.
    {"menu", "voxmar", launcher::VoxmarProgram, nullptr, "Spc l", " MAIN MENU "},
    {"karvon", "karvon5913", karvon::ModelProgram<karvon::Model::k5913>,
     kit::testing::marker::kKarvon, "2 Ent Dn Ent s s 450000 Ent s 450500 Ent", "DATA>15"},
    {"lx27", "main", lx27::MainProgram, kit::testing::marker::kLx27,
     "S Up Ent s 150012.5 Ent Dn Dn Ent", "Frec.TX"},
    {"mt318", "calculo", mt318::CalculoProgram, kit::testing::marker::kMt318, "Ent 145005 Ent",
     "Diodo k de TX"},
    {"q415", "415clc", q415::Clc415Program, kit::testing::marker::kQ415, "Ent Ent 450000 Ent",
     "FRx"},
};

// Runs one scene in a folder of its own; the picture, or an error.
bool Make(const Scene& s, const std::filesystem::path& out, std::string& error) {
  kit::testing::Workshop dir;
  if (s.marker) dir.PlaceMarker(s.marker);
  HeadlessConsole con;
  con.Register("screen", launcher::ScreenProgram);
  con.Keys(s.keys);
  try {
    con.Run(s.program, s.body);
    error = std::string(s.program) + " terminó antes de usar sus teclas";
    return false;
  } catch (const kit::testing::ScriptExhausted&) {
  }
  if (con.ScreenText().find(s.shows) == std::string::npos) {
    error = std::string(s.program) + " no muestra \"" + s.shows + "\":\n" + con.ScreenText();
    return false;
  }
  const kit::picture::Image img = kit::picture::DrawScreen(con.Screen().video);
  const std::string path = (out / (std::string(s.file) + ".png")).string();
  if (const int err = kit::posix::WriteFileAtomically(path, kit::picture::EncodePng(img))) {
    error = "no puedo escribir " + path + ": " + std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    const bool help = argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"));
    std::fputs(
        "Uso: pictures [CARPETA]\n"
        "Escribe en CARPETA (la actual si falta) las imágenes PNG de las pantallas de la\n"
        "suite que muestra el README: el menú del lanzador y un resultado de cada familia.\n",
        help ? stdout : stderr);
    return help ? 0 : 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argc == 2 ? argv[1] : ".");
  int failures = 0;
  for (const Scene& s : kScenes) {
    std::string error;
    if (Make(s, out, error)) {
      std::printf("%s\n", (out / (std::string(s.file) + ".png")).c_str());
    } else {
      std::fprintf(stderr, "pictures: %s.png: %s\n", s.file, error.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
