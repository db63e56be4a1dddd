// The session folders and their files: what a tab may download, what the
// list shows, what a typed name reaches, what stays when a tab closes or
// the server restarts.
#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

TEST_F(ServeTest, DownloadGivesOnlyTheSessionsOwnFiles) {
  Start();
  WsClient c(port_, kToken);
  ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
  const fs::path mine = FolderOf(c);
  std::string data(256, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(255 - i);
  std::ofstream(mine / "DATOS", std::ios::binary) << data;
  std::ofstream(dir_.path() / "secreto") << "no es de la sesión";
  fs::create_directory(mine / "sub");
  std::ofstream(mine / "sub" / "x") << "dentro de una carpeta";
  std::ofstream(mine / ".DATOS.w0oagT") << "a medio escribir";
  fs::create_symlink(dir_.path() / "secreto", mine / "enlace");
  // A sibling folder whose name starts with the session's own.
  const fs::path sibling = mine.string() + "-otra";
  fs::create_directory(sibling);
  std::ofstream(sibling / "ajeno") << "no es de la sesión";
  fs::create_symlink(sibling / "ajeno", mine / "vecino");
  fs::create_symlink(sibling, mine / "carpeta-vecina");
  ASSERT_TRUE(c.WaitMessage("\"DATOS\""));
  const std::string& listed = c.messages().back();
  for (const char* hidden : {"enlace", "zolan.ini", "voxmar", "\"sub\"", "w0oagT", "vecin"})
    EXPECT_EQ(listed.find(hidden), std::string::npos) << hidden << " in " << listed;

  const testing::HttpReply got = HttpGet(port_, Url("/files/" + c.session() + "/DATOS"));
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, data);
  EXPECT_EQ(got.content_type, "application/octet-stream");
  EXPECT_NE(got.disposition.find("attachment; filename=\"DATOS\""), std::string::npos);
  EXPECT_EQ(HttpGet(port_, "/files/" + c.session() + "/DATOS", "GET", Cookie()).body, data);

  const std::string climb = "..%2F" + PercentEncode(sibling.filename().string()) + "%2Fajeno";
  for (const std::string name :
       {"..%2Fsecreto", "%2e%2e%2f%2e%2e%2fsecreto", "../../secreto", "..%5Csecreto", "enlace",
        "zolan.ini", "voxmar", "sub%2Fx", "sub", "..", ".", "%00DATOS", "DATOS%00", "%zz", "",
        ".DATOS.w0oagT", "vecino", "carpeta-vecina%2Fajeno", climb.c_str()}) {
    SCOPED_TRACE(name);
    const testing::HttpReply r = HttpGet(port_, Url("/files/" + c.session() + "/" + name));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("no es de la sesión"), std::string::npos);
  }
  // Another session's name, or none, finds nothing.
  EXPECT_EQ(HttpGet(port_, Url("/files/0000000000000000/DATOS")).status, 404);
  EXPECT_EQ(HttpGet(port_, Url("/files//DATOS")).status, 404);
}

// The list follows the folder as files are closed, renamed into place or
// removed; a file still open for writing is not in it.
TEST_F(ServeTest, TheFileListShowsWholeFilesOnly) {
  Start();
  WsClient c(port_, kToken);
  ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
  const fs::path mine = FolderOf(c);
  auto last_list = [&] {
    for (auto m = c.messages().rbegin(); m != c.messages().rend(); ++m)
      if (m->find("\"type\":\"files\"") != std::string::npos) return *m;
    return std::string();
  };
  {
    std::ofstream growing(mine / "GRANDE");
    growing << std::string(5000, 'x') << std::flush;
    std::ofstream(mine / "CHICO") << "listo";
    ASSERT_TRUE(c.WaitMessage("\"CHICO\""));
    EXPECT_EQ(last_list().find("GRANDE"), std::string::npos)
        << ::testing::PrintToString(c.messages());
    growing << "fin";
  }
  ASSERT_TRUE(c.WaitMessage(R"({"name":"GRANDE","size":5003})"));
  // Written aside and renamed into place, as the generator does.
  std::ofstream(mine / ".NUEVO.aB12cd") << "registro";
  fs::rename(mine / ".NUEVO.aB12cd", mine / "NUEVO");
  ASSERT_TRUE(c.WaitMessage("\"NUEVO\""));
  fs::remove(mine / "CHICO");
  ASSERT_TRUE(c.WaitMessage(
      R"({"type":"files","files":[{"name":"GRANDE","size":5003},{"name":"NUEVO","size":8}]})"));
  for (const std::string& m : c.messages()) EXPECT_EQ(m.find("aB12cd"), std::string::npos) << m;
}

// The KARVON generator's data file dialog, with a name that tries to
// leave the session folder, or to take a marker's place: the program
// refuses it with a DOS error and nothing is written.
TEST_F(ServeTest, TypedDataFileNameStaysInTheSessionFolder) {
  Start();
  // The run sees its folder as C:\EQUIPOS, alone on its disk.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\..\\..\\fuera", "Código :3"},  // above the root: path not found
      {"\\EQUIPOS\\..\\..\\fuera", "Código :3"},
      {"..\\fuera", "Código :5"},  // beside C:\EQUIPOS: access denied
      {"zolan.ini", "Código :5"},  // the markers are not data files, in any case
      {"ZoLaN.InI", "Código :5"},
      {"\\EQUIPOS\\KARVON.INI", "Código :5"},
  };
  for (const auto& [name, code] : cases) {
    SCOPED_TRACE(name);
    WsClient c(port_, kToken);
    ASSERT_TRUE(c.WaitMessage("\"type\":\"hello\""));
    ASSERT_TRUE(ToMainMenu(c)) << c.ScreenText();
    const fs::path marker = FolderOf(c) / "zolan.ini";
    const std::pair<const char*, const char*> steps[] = {
        {"k", "KARVON 5913  UHF 400-512 Mhz"},
        {"\r", "CUANTOS CANALES"},
        {"1\r", "Separación mín. entre Canales"},
        {"\r", "Son estos datos correctos"},
        {"s", "SIMPLEX  presione <S>"},
        {"s", "FREQ.DE OPERACION CH1"},
        {"450000\r", "Frec. de RX = 450.0000 Mhz"},
        {"\r", "Desea crear un archivo"},
        {"s", "Ingrese el nombre del archivo"},
    };
    for (const auto& [keys, shows] : steps) {
      ASSERT_TRUE(c.Send(keys));
      ASSERT_TRUE(c.WaitFor(shows)) << shows << "\n" << c.ScreenText();
    }
    ASSERT_TRUE(c.Send(name + "\r"));
    ASSERT_TRUE(c.WaitFor("Es un nuevo archivo"));
    ASSERT_TRUE(c.Send("s"));
    ASSERT_TRUE(c.WaitFor("presione < S >"));
    ASSERT_TRUE(c.Send("s"));
    EXPECT_TRUE(c.WaitFor("E R R O R")) << c.ScreenText();
    EXPECT_TRUE(c.WaitFor(code)) << c.ScreenText();
    for (const fs::path& p : {dir_.path() / "fuera", folder_ / "fuera", fs::path("/fuera"),
                              dir_.path().parent_path() / "fuera"})
      EXPECT_FALSE(fs::exists(p)) << p;
    // The launcher's marker is still its own 256-byte record.
    std::ifstream in(marker, std::ios::binary);
    std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(record.size(), 256u);
    EXPECT_EQ(record.substr(0, 6),
              "\x05"
              "ESTOY");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(FolderOf(c)))
      names.push_back(kit::Lower(e.path().filename().string()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "zolan.ini"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "karvon.ini"), 1);
    c.Close();
  }
}

TEST_F(ServeTest, ClosingTheTabEndsItsProgramsAndFolder) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
  const size_t before = a.messages().size();
  ASSERT_TRUE(a.Send("m"));  // the launcher, the family menu and its presentation
  ASSERT_TRUE(a.WaitFor("Presione <SPACE>"));
  // The programs the launcher starts sound on the page too.
  EXPECT_TRUE(a.WaitMessage("[\"s\",", 5s, before)) << "no tone";
  const fs::path mine = FolderOf(a);
  EXPECT_GE(ProcessesIn(mine), 2);
  a.Close();
  EXPECT_TRUE(Eventually([&] { return ProcessesIn(mine) == 0 && !fs::exists(mine); }));
}

// Where folders are kept (--folder), a tab that leaves nothing of the
// technician's leaves no folder either: tabs opened and closed by the
// hundred cannot fill the disk's entries.
TEST_F(ServeTest, KeptFoldersGoWhenTheyHoldNothing) {
  ServeOptions o;
  o.max_sessions = 40;
  Start(o, true);
  std::vector<std::unique_ptr<WsClient>> tabs;
  for (int i = 0; i < 30; ++i) {
    tabs.push_back(std::make_unique<WsClient>(port_, kToken));
    ASSERT_TRUE(tabs.back()->WaitMessage("\"type\":\"hello\"")) << i;
  }
  std::ofstream(FolderOf(*tabs[0]) / "DATOS") << "canal 1";
  std::ofstream(FolderOf(*tabs[1]) / ".DATOS.w0oagT") << "a medias";
  fs::create_directory(FolderOf(*tabs[2]) / "SUB");
  std::vector<fs::path> folders;
  for (auto& t : tabs) {
    folders.push_back(FolderOf(*t));
    t->Close();
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0 && Burying() == 0; }));
  EXPECT_TRUE(fs::exists(folders[0] / "DATOS"));
  EXPECT_TRUE(fs::exists(folders[2] / "SUB"));
  EXPECT_FALSE(fs::exists(folders[1]));
  for (size_t i = 3; i < folders.size(); ++i) EXPECT_FALSE(fs::exists(folders[i])) << i;
}

// Where folders are kept, a browser finds the files of its earlier tabs,
// after a restart too, and downloads them; another browser does not.
TEST_F(ServeTest, EarlierSessionsFilesOutliveARestart) {
  Start({}, true);
  const std::string mine = Cookie();
  std::string id;
  {
    WsClient a(port_, "", WithCookie(Pass()));
    ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
    id = a.session();
    std::ofstream(FolderOf(a) / "DATOS") << "canal 1";
  }
  EXPECT_TRUE(Eventually([&] { return Sessions() == 0; }));
  TearDown();
  next_port_ = port_;  // the pass is this server's: its port
  Start({}, true);
  ASSERT_NE(Cookie(), mine);  // a browser of its own

  WsClient again(port_, "", WithCookie(mine.substr(8, mine.size() - 10)));
  ASSERT_TRUE(again.WaitMessage(R"({"type":"earlier","sessions":[{"session":")" + id +
                                R"(","files":[{"name":"DATOS","size":7}]}]})"));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", mine).body, "canal 1");
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).status, 404);
  EXPECT_EQ(HttpGet(port_, Url("/files/" + id + "/DATOS")).status, 404);
  WsClient other(port_, "", WithCookie(Pass()));
  ASSERT_TRUE(other.WaitMessage("\"type\":\"hello\""));
  other.WaitFor("no such text", 300ms);
  for (const std::string& m : other.messages())
    EXPECT_EQ(m.find("earlier"), std::string::npos) << m;
}

// A run that ended leaves the tab: its files are still there to take, and
// the launcher can be started again in the same folder.
TEST_F(ServeTest, FilesOutliveTheRunUntilTheTabCloses) {
  Start();
  WsClient a(port_, kToken);
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\""));
  ASSERT_TRUE(ToMainMenu(a)) << a.ScreenText();
  const std::string id = a.session();
  const fs::path mine = FolderOf(a);
  std::ofstream(mine / "DATOS") << "canal 1";
  ASSERT_TRUE(a.WaitMessage("\"DATOS\""));
  ASSERT_TRUE(a.Send("f"));
  ASSERT_TRUE(a.WaitFor("Está seguro"));
  ASSERT_TRUE(a.Send("s"));
  ASSERT_TRUE(a.WaitMessage(R"({"type":"end","reason":"La sesión terminó."})"));
  EXPECT_TRUE(Eventually([&] { return ProcessesIn(mine) == 0; }));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).body, "canal 1");
  EXPECT_EQ(Sessions(), 1u);

  const size_t before = a.messages().size();
  ASSERT_TRUE(a.SendText(R"({"type":"restart"})"));
  ASSERT_TRUE(a.WaitMessage("\"type\":\"hello\"", 15s, before));
  EXPECT_EQ(a.session(), id);
  EXPECT_TRUE(ToMainMenu(a)) << a.ScreenText();
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).body, "canal 1");
  a.Close();
  EXPECT_TRUE(Eventually([&] { return !fs::exists(mine); }));
  EXPECT_EQ(HttpGet(port_, "/files/" + id + "/DATOS", "GET", Cookie()).status, 404);
}

}  // namespace
}  // namespace zolan::serve::serve_test
