#include "launcher/help.h"

namespace launcher {

Asked ReadArguments(int argc, const char* const* argv) {
  if (argc <= 1) return Asked::kSuite;
  if (argc > 2) return Asked::kUnknown;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") return Asked::kHelp;
  if (arg == "--version" || arg == "-V") return Asked::kVersion;
  return Asked::kUnknown;
}

std::string VoxmarHelp(std::string_view workshop, std::string_view programs) {
  std::string out =
      "Uso: voxmar [--help | --version]\n"
      "\n"
      "VOXMAR, el lanzador de la suite ZOLAN del taller de radio: su menú principal\n"
      "abre los menús de las familias KARVON, LX-27, MT-318 y Q-415, \"Info del\n"
      "Sistema\" y un intérprete de comandos. Necesita una terminal de 80x25 o más.\n"
      "\n"
      "Carpeta de trabajo: ";
  out += workshop;
  out +=
      "\n"
      "  Allí quedan los archivos de marca, zolan.ini y los archivos de datos de\n"
      "  EPROM. ZOLAN_WORKSHOP la elige; si no, es zolan en la carpeta de datos del\n"
      "  usuario (XDG_DATA_HOME, o ~/.local/share), creada al primer uso.\n"
      "Programas de la suite: ";
  out += programs;
  out +=
      "\n"
      "\n"
      "Variables: ZOLAN_WORKSHOP, ZOLAN_SOUND (auto, off, wav:RUTA), ZOLAN_TONE_LOG,\n"
      "ZOLAN_TIME_SCALE, COMSPEC. Más en voxmar(1).\n";
  return out;
}

}  // namespace launcher
