// vga_font FONT OUT: reads a console font (PSF 1 or 2, gzip-compressed or
// not) at build time and writes OUT, the C++ source of VgaFont(): its
// glyphs for the 256 code page 437 bytes.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/posix/atomic_file.h"
#include "kit/tools/picture.h"
#include "kit/tools/psf.h"

namespace {

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  gzFile in = ::gzopen(path, "rb");  // also reads a file that is not compressed
  if (!in) return false;
  uint8_t buf[8192];
  int n;
  while ((n = ::gzread(in, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  const bool ok = n == 0;
  ::gzclose(in);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Uso: vga_font FUENTE SALIDA.cpp\n", stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!ReadFile(argv[1], bytes)) {
    std::fprintf(stderr, "vga_font: no puedo leer %s\n", argv[1]);
    return 1;
  }
  std::string error;
  const auto font = kit::picture::ReadPsf(bytes, error);
  const auto glyphs = font ? kit::picture::Cp437Glyphs(*font, error) : std::nullopt;
  if (!glyphs) {
    std::fprintf(stderr, "vga_font: %s: %s\n", argv[1], error.c_str());
    return 1;
  }

  std::string src = "// Made at build time by vga_font from " + std::string(argv[1]) +
                    ".\n#include \"kit/tools/picture.h\"\n\nnamespace kit::picture {\n\n"
                    "const Glyphs& VgaFont() {\n  static const Glyphs kGlyphs = {{\n";
  for (const auto& glyph : *glyphs) {
    src += "      {{";
    for (size_t y = 0; y < glyph.size(); ++y) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%s0x%02X", y ? ", " : "", glyph[y]);
      src += hex;
    }
    src += "}},\n";
  }
  src += "  }};\n  return kGlyphs;\n}\n\n}  // namespace kit::picture\n";

  if (const int err = kit::posix::WriteFileAtomically(argv[2], src)) {
    std::fprintf(stderr, "vga_font: no puedo escribir %s: %s\n", argv[2], std::strerror(err));
    return 1;
  }
  return 0;
}
