// `zolan serve` itself, as a program.
#include "serve/tests/fixture.h"

namespace zolan::serve::serve_test {
namespace {

// `zolan serve` itself: it says where it listens and who can reach it,
// refuses the shell to a server run as root, and ends on a signal sent to
// it (exit 0).
struct CommandRun {
  // Stays -1 when the pipes can't be made. Otherwise it is the exit code, or 128 plus the signal
  // number for a program that a signal killed.
  int status = -1;
  std::string out, err;
};
// `nofile`: the descriptors it may open (0: as this process).
CommandRun ServeCommand(const std::vector<std::string>& options, bool stop_after_start,
                        rlim_t nofile = 0) {
  const char* suite_env = std::getenv("ZOLAN_SUITE_DIR");
  const std::string suite = suite_env ? suite_env : ".";
  std::vector<std::string> args = {suite + "/zolan", "serve", "--suite", suite};
  args.insert(args.end(), options.begin(), options.end());
  // These pointers lead into the strings of `args`, so `args` must not change from here until
  // execv; the closing null ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2], err[2];
  CommandRun run;
  if (::pipe(out) != 0 || ::pipe(err) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    // Set in the child alone, between fork and execv, so the test process keeps its own limit. The
    // hard limit drops too, which keeps an unprivileged program from raising it again.
    if (nofile) {
      const rlimit r{nofile, nofile};
      ::setrlimit(RLIMIT_NOFILE, &r);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // Reads one byte at a time so that nothing past the newline is taken: the rest stays in the pipe
  // for the loops below. False means end of file or an error came before a newline.
  auto read_line = [](int fd, std::string& into) {
    for (char c; ::read(fd, &c, 1) == 1;) {
      into.push_back(c);
      if (c == '\n') return true;
    }
    return false;
  };
  // The signal waits until the program has written its address and its last start line; sent
  // sooner, it could arrive before the program is ready for it. A program that ends without a line
  // on stdout gets no signal.
  if (stop_after_start && read_line(out[0], run.out)) {
    // The last line it writes at start is the sessions'.
    std::string line;
    while (line.find("sesiones") == std::string::npos) {
      line.clear();
      if (!read_line(err[0], line)) break;
      run.err += line;
    }
    ::kill(pid, SIGTERM);
  }
  // End of file comes only once every write end is closed, which is why the parent closed its own
  // copies after the fork.
  for (char buf[512];;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    run.out.append(buf, static_cast<size_t>(n));
  }
  for (char buf[512];;) {
    const ssize_t n = ::read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    run.err.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // SIGTERM is 15, so a program that it simply killed would give 143; a 0 shows that the program
  // ended by itself.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(ServeCommand, SaysWhoCanReachItAndStopsOnASignal) {
  kit::testing::TempDir dir;
  // Port 0 takes any free port, so only the address up to the colon can be checked.
  const CommandRun plain = ServeCommand({"--listen", "127.0.0.1:0"}, true);
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.rfind("http://127.0.0.1:", 0), 0u) << plain.out;
  EXPECT_NE(plain.out.find("/?token="), std::string::npos);
  EXPECT_NE(plain.err.find("solo desde esta máquina, con HTTP sin cifrar"), std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find("\"Shell al DOS\" cerrado"), std::string::npos) << plain.err;
  const CommandRun proxied = ServeCommand(
      {"--listen", "127.0.0.1:0", "--public-url", "https://taller.example/zolan/"}, true);
  EXPECT_NE(proxied.err.find("a través del proxy inverso: https://taller.example/zolan/?token="),
            std::string::npos)
      << proxied.err;

  // Both TLS runs share these paths, so the second one meets the certificate and token left by the
  // first.
  const std::string config = (dir.path() / "config").string();
  const std::string token = (dir.path() / "etc" / "token").string();
  const CommandRun tls = ServeCommand(
      {"--listen", "127.0.0.1:0", "--tls", "--config", config, "--token-file", token}, true);
  EXPECT_EQ(tls.status, 0) << tls.err;
  EXPECT_EQ(tls.out.rfind("https://127.0.0.1:", 0), 0u) << tls.out;
  const std::string fingerprint = CertificateFingerprint(config + "/cert.pem");
  // An empty fingerprint would let the search below match the bare label.
  ASSERT_FALSE(fingerprint.empty()) << tls.err;
  EXPECT_NE(tls.err.find("huella SHA-256 " + fingerprint), std::string::npos) << tls.err;
  std::string why;
  // The newline right after the token shows that nothing follows it in the printed address.
  EXPECT_NE(tls.out.find("token=" + LoadOrMakeSecret(token, 16, why) + "\n"), std::string::npos);
  EXPECT_NE(tls.err.find("la clave de acceso está en " + token), std::string::npos);

  // A --host the certificate lacks: made anew, and the new fingerprint told.
  const CommandRun renamed = ServeCommand({"--listen", "127.0.0.1:0", "--tls", "--config", config,
                                           "--token-file", token, "--host", "taller.local"},
                                          true);
  EXPECT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.err.find("no nombra a taller.local: lo hago de nuevo, con otra huella"),
            std::string::npos)
      << renamed.err;
  const std::string renewed = CertificateFingerprint(config + "/cert.pem");
  EXPECT_NE(renewed, fingerprint);
  EXPECT_NE(renamed.err.find("huella SHA-256 " + renewed), std::string::npos) << renamed.err;
  EXPECT_EQ(OwnCertificateStale(config + "/cert.pem", {"taller.local"}, std::time(nullptr)), "");

  // Descriptors short of what the sessions need: said at start, in Spanish.
  const CommandRun few = ServeCommand({"--listen", "127.0.0.1:0", "--sessions", "400"}, true, 256);
  EXPECT_EQ(few.status, 0) << few.err;
  // The 256 is the `nofile` given above, and the exit status of 0 shows that the warning does not
  // keep the server from starting.
  EXPECT_NE(few.err.find("aviso: este proceso puede abrir 256 archivos y --sessions 400 necesita"),
            std::string::npos)
      << few.err;
  EXPECT_EQ(plain.err.find("aviso"), std::string::npos) << plain.err;

  // Beyond the loopback plain HTTP is only on request.
  const CommandRun insecure = ServeCommand({"--listen", "0.0.0.0:0", "--insecure-http"}, true);
  EXPECT_EQ(insecure.status, 0) << insecure.err;
  EXPECT_NE(insecure.err.find("desde toda la red, con HTTP sin cifrar"), std::string::npos)
      << insecure.err;

  // As root the program should refuse and exit unprompted, so no signal is planned; otherwise it
  // starts and has to be stopped.
  const CommandRun shell =
      ServeCommand({"--listen", "127.0.0.1:0", "--allow-shell"}, ::geteuid() != 0);
  if (::geteuid() == 0) {
    EXPECT_EQ(shell.status, 1);
    EXPECT_NE(shell.err.find("--allow-shell no se permite"), std::string::npos) << shell.err;
    EXPECT_EQ(shell.out, "");
  } else {
    EXPECT_EQ(shell.status, 0) << shell.err;
    EXPECT_NE(shell.err.find("clave del shell de esta ejecución: "), std::string::npos);
  }
}

}  // namespace
}  // namespace zolan::serve::serve_test
