/*
 * Sorts the command line into four answers and builds the Spanish help text. CharsetText gathers
 * sentences about the locale's choice and about what the terminal is sent, then passes them
 * through Wrapped as one paragraph. VoxmarHelp takes that paragraph as an argument and sets it,
 * with the two folders, between fixed text. Nothing here prints or reads the environment: values
 * come in as parameters and go out as strings.
 */
#include "launcher/help.h"

namespace launcher {

Asked ReadArguments(int argc, const char* const* argv) {
  if (argc <= 1) return Asked::kSuite;
  // Two known arguments together are still unknown, as in "--help --version".
  if (argc > 2) return Asked::kUnknown;
  const std::string_view arg = argv[1];
  if (arg == "--help" || arg == "-h") return Asked::kHelp;
  if (arg == "--version" || arg == "-V") return Asked::kVersion;
  return Asked::kUnknown;
}

namespace {

size_t Columns(std::string_view utf8) {
  size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The words of `text` in lines of at most 79 columns, the later ones
// indented by two.
std::string Wrapped(std::string_view text) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    // The 1 is the blank before the word: a line of 70 columns takes a word of 8 (79 in all),
    // while one of 9 starts the next line.
    if (!line.empty() && Columns(line) + 1 + Columns(word) > 79) {
      out += line + "\n";
      // The bare indent counts as a line without words, so the next word follows it with no
      // further blank.
      line = "  ";
    } else if (!line.empty() && line != "  ") {
      line += ' ';
    }
    line += word;
  }
  // The last line is still waiting in `line` when the words run out.
  return out + line + "\n";
}

}  // namespace

std::string CharsetText(const kit::CharsetChoice& choice, const kit::TerminalCharset& sent,
                        std::string_view term) {
  const std::string set(kit::CharsetName(choice.charset));
  const std::string locale = std::string(choice.locale.variable) + "=" + choice.locale.value;
  std::string text = "Juego de caracteres: " + set;
  // The order matters: without a variable there is no locale to name, and an empty codeset means
  // "not installed" only once the library has been asked.
  if (choice.locale.variable.empty())
    text += ", porque no hay LC_ALL, LC_CTYPE ni LANG.";
  else if (!choice.asked_library)
    text += ", el de " + locale + ".";
  else if (choice.codeset.empty())
    text += ", porque la configuración regional " + locale + " no está instalada.";
  else
    text += ", el de la configuración regional " + locale + " (" + choice.codeset +
            ", según la biblioteca de C).";
  if (sent.charset == kit::Charset::kUtf8) return Wrapped(text + " La pantalla va tal cual.");
  const std::string terminal = "TERM=" + std::string(term.empty() ? "(vacía)" : term);
  if (sent.pc_console) {
    text += " En la consola de Linux (" + terminal +
            ") la pantalla va en el juego de caracteres de PC de la consola.";
    return Wrapped(text);
  }
  bool acs = false;
  // One non-zero entry is enough to say that the terminal has an alternate set.
  for (char c : sent.acs) acs = acs || c != 0;
  // Both sentences stay open, without a full stop, because the part on the letters continues them
  // after a semicolon.
  text +=
      acs ? " Líneas, esquinas y sombras con el juego alternativo de la terminal (" + terminal + ")"
          : " La terminal (" + terminal +
                ") no tiene juego alternativo: líneas y sombras con caracteres ASCII";
  text += sent.charset == kit::Charset::kAscii
              ? "; letras sin acento: ningún byte por encima de 127."
              : "; los acentos y la eñe en " + set + ".";
  return Wrapped(text);
}

std::string VoxmarHelp(std::string_view workshop, std::string_view programs,
                       std::string_view charset_text) {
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
  // The first line end closes the programs line; the others leave blank lines before the
  // paragraph.
  out +=
      "\n"
      "\n"
      "\n";
  out += charset_text;
  // The paragraph from CharsetText brings its own line end, so this one makes a blank line.
  out +=
      "\n"
      "Variables: ZOLAN_WORKSHOP, ZOLAN_SOUND (auto, off, wav:RUTA), ZOLAN_TONE_LOG,\n"
      "ZOLAN_TIME_SCALE, COMSPEC; LC_ALL, LC_CTYPE y LANG eligen el juego de\n"
      "caracteres. Más en voxmar(1).\n";
  return out;
}

}  // namespace launcher
