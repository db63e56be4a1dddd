// The offer to store the data, the file dialog and the data file itself.
#include <filesystem>

#include "karvon/generator.h"
#include "kit/core/cp437.h"
#include "kit/core/dospath.h"
#include "kit/core/text.h"
#include "kit/dos/console.h"
#include "kit/dos/files.h"
#include "kit/dos/frames.h"
#include "kit/dos/marker.h"
#include "kit/dos/tones.h"

namespace karvon {
namespace {

void ContinueHint() {
  kit::HelpBar(1, 20, kit::PadTo("Presione <SPACE> para continuar . . .", 79));
  while (kit::ReadKey() != ' ') {
  }
}

void ImportantBox() {
  kit::ShadowedFrame(55, 7, 76, 15, kit::kSingleFrame, {kit::kMediumShade, 1, " "});
  kit::WriteAt(56, 8, "    IMPORTANTE !!   ");
  kit::WriteAt(56, 9, "   ---------------  ");
  kit::WriteAt(56, 10, " Cada ARCHIVO podrá ");
  kit::WriteAt(56, 11, " contener como máx. ");
  kit::WriteAt(56, 12, " 256 Bits (16 bits  ");
  kit::WriteAt(56, 13, " por canal)         ");
  kit::WriteAt(56, 14, std::string(20, ' '));
}

// Drawn line by line: from the first bright text on, the box is in the
// program's normal video, above it in the colours in force.
void TitleBox() {
  const int x = 61;
  const std::string empty = "║                ║▒";
  auto bright_row = [x](int y, const char* before, const char* bright, const char* after) {
    kit::WriteAt(x, y, before);
    kit::WriteHigh(bright);
    kit::Write(after);
  };
  kit::WriteAt(x, 1, kit::FrameLine("╔", "═", 16, "╗"));
  kit::WriteAt(x, 2, empty);
  bright_row(3, "║   ", "* KARVON *", "   ║▒");
  kit::WriteAt(x, 4, empty);
  kit::WriteAt(x, 5, empty);
  kit::WriteAt(x, 6, "║    Archivos    ║▒");
  kit::WriteAt(x, 7, "║      para      ║▒");
  kit::WriteAt(x, 8, "║    programar   ║▒");
  kit::WriteAt(x, 9, empty);
  bright_row(10, "║     ", "EPROM'S", "    ║▒");
  kit::WriteAt(x, 11, empty);
  kit::WriteAt(x, 12, kit::FrameLine("╚", "═", 16, "╝▒"));
  kit::WriteAt(x, 13, kit::FrameLine(" ", kit::kMediumShade, 18));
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
  kit::ShadowedFrame(5, 1, 51, 6, kit::kSingleFrame, {kit::kLightShade});
  kit::WriteAt(6, 2, " Los datos en formato HEXA,le permiten a ud. ");
  kit::WriteAt(6, 3, " que sean grabados en un archivo para luego  ");
  kit::WriteAt(6, 4, " poder  programar  su EPROM  sin cargar los  ");
  kit::WriteAt(6, 5, " datos manualmente.\\                         ");
  kit::GotoXY(1, 8);  // under the shadow, as during the pause that follows
  kit::Delay(250);
  kit::Tick(500, 100);
  ImportantBox();
  kit::HelpBar(1, 20, kit::PadTo("      <ESC>  Menú Principal", 79));
  kit::Tick(600, 50);
  kit::WriteAt(1, 13, "Desea crear un archivo que almacene estos datos ");
  kit::WriteLn();
  kit::WriteAt(1, 14, "para su uso posterior con el grabador de EPROM`s ?");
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
  kit::WriteAt(1, 2, "Ingrese el nombre del archivo donde grabará sus datos: ");
  kit::WriteLn();
  kit::WriteLn("( máx.8 carácteres ). NO COLOQUE EXTENSION !");
  kit::WriteLn();
  kit::Write(">>");
  std::string name = kit::ReadLine();
  if (name.size() > 20) name.resize(20);

  kit::WriteAt(1, 8, " Es un nuevo archivo (S/N) ? ");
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
  kit::WriteLn(kit::FrameLine("╓", "─", 54, "╖"));
  kit::WriteLn("║  Si el ARCHIVO existe ,su contenido será borrado !!  ║");
  kit::WriteLn(kit::FrameLine("╙", "─", 54, "╜"));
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
