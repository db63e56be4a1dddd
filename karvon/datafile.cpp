// The offer to store the data, the file dialog and the data file itself.
#include <filesystem>

#include "karvon/draw.h"
#include "karvon/generator.h"
#include "kit/console.h"
#include "kit/cp437.h"
#include "kit/dospath.h"
#include "kit/files.h"
#include "kit/marker.h"
#include "kit/tones.h"

namespace karvon {
namespace {

void ContinueHint() {
  Hint("Presione <SPACE> para continuar . . .", 79);
  while (kit::ReadKey() != ' ') {
  }
}

void ImportantBox() {
  const int x = 55;
  At(x, 7, Row("┌", "─", 20, "┐"));
  At(x, 8, "│    IMPORTANTE !!   │▒");
  At(x, 9, "│   ---------------  │▒");
  At(x, 10, "│ Cada ARCHIVO podrá │▒");
  At(x, 11, "│ contener como máx. │▒");
  At(x, 12, "│ 256 Bits (16 bits  │▒");
  At(x, 13, "│ por canal)         │▒");
  At(x, 14, "│" + std::string(20, ' ') + "│▒");
  At(x, 15, Row("└", "─", 20, "┘▒"));
  At(x, 16, Row(" ", "▒", 22));
}

void TitleBox() {
  const int x = 61;
  const std::string empty = "║                ║▒";
  auto bright_row = [x](int y, const char* before, const char* bright, const char* after) {
    At(x, y, before);
    kit::HighVideo();
    kit::Write(bright);
    kit::NormVideo();
    kit::Write(after);
  };
  At(x, 1, Row("╔", "═", 16, "╗"));
  At(x, 2, empty);
  bright_row(3, "║   ", "* KARVON *", "   ║▒");
  At(x, 4, empty);
  At(x, 5, empty);
  At(x, 6, "║    Archivos    ║▒");
  At(x, 7, "║      para      ║▒");
  At(x, 8, "║    programar   ║▒");
  At(x, 9, empty);
  bright_row(10, "║     ", "EPROM'S", "    ║▒");
  At(x, 11, empty);
  At(x, 12, Row("╚", "═", 16, "╝▒"));
  At(x, 13, Row(" ", "▒", 18));
}

// The name as the host file system spells it: the keyboard line is code page
// 437, host names are UTF-8.
std::string HostName(const std::string& cp437_name) {
  return kit::FromCp437(cp437_name);
}

// The suite's programs carry no extension on this host and live in the same
// directory as the data files, so a name such as "info" or "karvon5907" would
// truncate a program (or, through a link, the program it points to). DOS kept
// the two apart by the .EXE; here such a file counts as protected and the
// creation is refused as access denied, through the error screen. So is a
// marker's name (any case): the data file would take the marker's place.
void RefuseProgramFile(const std::string& cp437_name) {
  namespace fs = std::filesystem;
  if (kit::IsMarkerName(HostName(cp437_name))) kit::RunError(kit::dos::kAccessDenied);
  std::error_code ec;
  const fs::file_status st = fs::status(kit::HostPath(HostName(cp437_name), kit::SuiteDir()), ec);
  constexpr fs::perms kExec =
      fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  if (!ec && fs::is_regular_file(st) && (st.permissions() & kExec) != fs::perms::none)
    kit::RunError(kit::dos::kAccessDenied);
}

// Whether the file dialog made the data file (it was not there before): a
// write that fails then takes it away again; a file that was there keeps
// its old contents.
bool g_made_file = false;

}  // namespace

void OfferDataFile() {
  kit::ClrScr();
  ShowDataTable(g_plan.channel_count, g_plan.rx_list, g_plan.tx_list);
  kit::ClrScr();
  kit::Tick(500, 100);
  kit::WriteLn(Row("    ┌", "─", 45, "┐"));
  kit::WriteLn("    │ Los datos en formato HEXA,le permiten a ud. │░");
  kit::WriteLn("    │ que sean grabados en un archivo para luego  │░");
  kit::WriteLn("    │ poder  programar  su EPROM  sin cargar los  │░");
  kit::WriteLn("    │ datos manualmente.\\                         │░");
  kit::WriteLn(Row("    └", "─", 45, "┘░"));
  kit::WriteLn(Row("      ", "░", 46));
  kit::Delay(250);
  kit::Tick(500, 100);
  ImportantBox();
  Hint("      <ESC>  Menú Principal", 79);
  kit::Tick(600, 50);
  At(1, 13, "Desea crear un archivo que almacene estos datos ");
  kit::WriteLn();
  At(1, 14, "para su uso posterior con el grabador de EPROM`s ?");
  kit::WriteLn();
  kit::Write("(S/N) > ");
  for (;;) {
    const uint8_t key = kit::ReadKey();
    if (key == 's' || key == 'S') {
      SaveDataFile();
      return;
    }
    if (key == 'n' || key == 'N' || key == kit::kEscKey) {
      kit::ClrScr();
      return;
    }
  }
}

void SaveDataFile() {
  kit::ClrScr();
  kit::FallingSweep();
  TitleBox();
  At(1, 2, "Ingrese el nombre del archivo donde grabará sus datos: ");
  kit::WriteLn();
  kit::WriteLn("( máx.8 carácteres ). NO COLOQUE EXTENSION !");
  kit::WriteLn();
  kit::Write(">>");
  std::string name = kit::ReadLine();
  if (name.size() > 20) name.resize(20);

  At(1, 8, " Es un nuevo archivo (S/N) ? ");
  const uint8_t answer = kit::ReadKey();
  kit::GotoXY(31, 8);
  kit::WriteChar(answer);
  kit::GotoXY(1, 9);
  if (answer != 's' && answer != 'S') {
    kit::ClrScr();
    return;
  }

  kit::WriteLn();
  kit::HighVideo();
  kit::WriteLn(Row("╓", "─", 54, "╖"));
  kit::WriteLn("║  Si el ARCHIVO existe ,su contenido será borrado !!  ║");
  kit::WriteLn(Row("╙", "─", 54, "╜"));
  kit::NormVideo();
  kit::WriteLn();
  kit::WriteLn(" Si quiere crear un nuevo  archivo con el mismo nombre ");
  kit::WriteLn(" presione < S >,si quiere continuar sin crear un nuevo ");
  kit::WriteLn(" archivo ,presione cualquier tecla . . .               ");

  const uint8_t key = kit::ReadKey();
  if (key == 's' || key == 'S') {
    kit::ClrScr();
    kit::Tick(3000, 100);
    kit::WriteLn();
    kit::HighVideo();
    kit::Write(" Creando File \" ");
    kit::WriteCp437(name);
    kit::Write(" \" ");
    kit::DosFile f;
    RefuseProgramFile(name);
    // Made when missing; an existing file is replaced only once the new
    // record is whole on disk (WriteDataFile).
    kit::OpenOrCreate(f, HostName(name));
    g_made_file = f.created;
    kit::CloseFile(f);
    kit::Delay(1000);
    kit::Tick(3000, 100);
    kit::Write("----> OK !");
    WriteDataFile(JoinImage(), name);
  } else {
    kit::ClrScr();
    kit::HighVideo();
    kit::WriteLn();
    kit::WriteLn();
    kit::WriteLn(" << NO se creó un nuevo archivo.>>");
    kit::WriteLn();
    kit::WriteLn("    Operación abortada ! ");
    kit::NormVideo();
    kit::Tick(60, 1500);
    ContinueHint();
  }
  kit::ClrScr();
}

void WriteDataFile(const std::string& joined, const std::string& name) {
  kit::DosFile f;
  if (kit::Reset(f, HostName(name), kit::IoMode::kReturnCode) != 0) {
    kit::ClrScr();
    kit::Tick(60, 1000);
    kit::WriteLn("  FATAL ERROR !");
  } else {
    kit::CloseFile(f, kit::IoMode::kReturnCode);
    const DataFileBytes record =
        DataFileRecord({reinterpret_cast<const uint8_t*>(joined.data()), joined.size()});
    int code = kit::RewriteAside(f, HostName(name), kit::IoMode::kReturnCode);
    const bool in_place = code == 0 && f.target.empty();
    if (code == 0)
      code = kit::WriteRecord(f, record.data(), record.size(), kit::IoMode::kReturnCode);
    if (code == 0) {
      code = kit::CommitFile(f, kit::IoMode::kReturnCode);
    } else if (f.fd >= 0) {
      kit::CloseFile(f, kit::IoMode::kReturnCode);  // drops what was written aside
    }
    if (code != 0) {
      // A record cut short would still look like a data file to the EPROM
      // programmer: a file the dialog made, or one written into in place,
      // goes before the error screen reports the code. A file replaced from
      // aside keeps its old contents.
      std::error_code ec;
      std::string path;
      if ((g_made_file || in_place) && kit::ResolveDosName(HostName(name), path) == 0 &&
          std::filesystem::is_regular_file(path, ec))
        kit::EraseFile(HostName(name), kit::IoMode::kReturnCode);
      kit::RunError(code);
    }
  }
  ContinueHint();
}

}  // namespace karvon
