// zolan -o where the file cannot be written: a clear message, exit code 2,
// and the file that was there as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/testing/workshop.h"
#include "zolan/cli.h"
#include "zolan/out.h"

namespace zolan {
namespace {

using kit::testing::ReadFile;
using kit::testing::TempDir;

struct Result {
  int code;
  std::string err;
};

Result RunTo(const std::string& output) {
  std::vector<std::string_view> args = {"mt318", "145005", "146000/150005", "-o", output};
  StringSink out, err;
  Io io{0, out, err};
  const int code = Main(args, io);
  EXPECT_EQ(out.text, "");
  return {code, err.text};
}

std::vector<std::string> Files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ZolanOutput, AFileThatCannotBeWrittenKeepsWhatWasThere) {
  TempDir dir;
  ::chmod(".", 0777);
  const std::string old(5000, 'v');
  std::ofstream("viejo.txt") << old;
  std::filesystem::create_directory("ro");
  ::chmod("ro", 0555);

  {  // a read-only folder
    kit::testing::AsOrdinaryUser user;
    const Result r = RunTo("ro/nuevo.txt");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zolan: no se puede escribir ro/nuevo.txt: permiso denegado\n");
  }
  EXPECT_EQ(Files("ro"), std::vector<std::string>{});

  {  // a file-size limit below the table: the disk fills up part-way
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    small.rlim_cur = 100;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Result r = RunTo("viejo.txt");
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              "zolan: no se puede escribir viejo.txt: el archivo supera el tamaño máximo "
              "permitido\n");
    EXPECT_EQ(ReadFile("viejo.txt"), old);
  }

  {  // a full device: written to, never replaced (as root, too)
    const Result r = RunTo("/dev/full");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zolan: no se puede escribir /dev/full: no queda espacio en el disco\n");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }

  {  // through a link: the linked file gets the table, the link stays
    std::filesystem::create_symlink("viejo.txt", "enlace");
    const Result r = RunTo("enlace");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink("enlace"));
    EXPECT_NE(ReadFile("viejo.txt").find("145.005"), std::string::npos);
  }
  EXPECT_EQ(Files("."), (std::vector<std::string>{"enlace", "ro", "viejo.txt"}));
}

// The output fails while the plan is read: the reading stops there, and the
// plan's line cut at the end of the last block read (here inside quotes) is
// not taken for a faulty plan.
TEST(ZolanOutput, AWriteFaultPartWayThroughAPlanIsTheFaultReported) {
  TempDir dir;
  std::string plan = "rx,tx\n";
  while (plan.size() < 65530) plan += "145005,\n";
  plan += "\"1450050\",\n145005,\n";  // its quotes open before byte 65536 and close after
  std::ofstream("plan.csv") << plan;
  std::vector<std::string_view> args = {"mt318", "--plan", "plan.csv", "-o", "/dev/full"};
  StringSink out, err;
  Io io{0, out, err};
  EXPECT_EQ(Main(args, io), 2);
  EXPECT_EQ(err.text, "zolan: no se puede escribir /dev/full: no queda espacio en el disco\n");
}

}  // namespace
}  // namespace zolan
