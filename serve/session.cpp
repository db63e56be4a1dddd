/*
 * Looks after a session folder on disk and prepares what the session's programs start with. The
 * folders are the only state: a mark file inside one ties it to a browser, and that mark and the
 * file listing are read afresh at each call. EarlierSessions applies both to the sibling folders,
 * and ReadSessionFile opens only a name the listing returns, so what is offered and what can be
 * fetched follow one rule. Failures come back as a text, a false or an empty result, except in
 * RandomHex, which ends the process.
 */
#include "serve/session.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "kit/dos/marker.h"

namespace zolan::serve {
namespace fs = std::filesystem;
namespace {

// A folder one may enter passes X_OK too, hence the test for a regular file. stat follows links,
// so a link to a program counts as one.
bool IsProgram(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string SystemErrorText(int error) {
  static const struct {
    int error;
    const char* text;
  } kTexts[] = {
      {EMFILE, "demasiados archivos abiertos en este proceso"},
      {ENFILE, "demasiados archivos abiertos en el sistema"},
      {ENOSPC, "no queda espacio en el disco"},
      {EDQUOT, "se acabó la cuota del disco"},
      {EACCES, "permiso denegado"},
      {EPERM, "operación no permitida"},
      {ENOENT, "no existe"},
      {EEXIST, "ya existe"},
      {ENOTDIR, "no es una carpeta"},
      {EISDIR, "es una carpeta"},
      {EROFS, "el disco es de solo lectura"},
      {ENOMEM, "no queda memoria"},
      {EAGAIN, "recurso no disponible por ahora"},
      {ELOOP, "es un enlace"},
      {ENAMETOOLONG, "nombre demasiado largo"},
      {EADDRINUSE, "la dirección ya está en uso"},
      {EADDRNOTAVAIL, "esa dirección no es de esta máquina"},
      {EIO, "error de entrada y salida"},
  };
  // A number outside the table still gives a usable text: 32 becomes "error del sistema 32".
  for (const auto& t : kTexts)
    if (t.error == error) return t.text;
  return "error del sistema " + std::to_string(error);
}

size_t DescriptorsNeeded(int max_sessions, size_t connections) {
  // For 10 consoles and 256 connections: 30 + 512 + 32 = 574.
  return 3 * static_cast<size_t>(max_sessions) + 2 * connections + 32;
}

std::string MakeSessionFolder(const std::string& folder) {
  // mkdir makes the last folder of the path only, and one that exists already is an error, so a
  // session never takes over another's folder.
  if (::mkdir(folder.c_str(), 0700) != 0) return folder + ": " + SystemErrorText(errno);
  return {};
}

void RemoveSessionFolder(const std::string& folder) {
  std::error_code ec;
  // With the error code nothing is thrown, and a folder that could not be removed is not reported.
  fs::remove_all(folder, ec);  // a link is removed, not followed
}

void RemoveSessionFolderIfEmpty(const std::string& folder) {
  std::error_code ec;
  // The first entry that counts as the technician's ends the search with nothing removed. A
  // subfolder counts, and so does a link, since symlink_status looks at the link itself.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code st_ec;
    const bool plain_file = fs::is_regular_file(e.symlink_status(st_ec));
    if (st_ec || !plain_file || !(kit::IsMarkerName(name) || name.front() == '.')) return;
  }
  // A folder that cannot be opened gives no entries, just like an empty one; only ec tells them
  // apart and keeps it from being removed.
  if (!ec) RemoveSessionFolder(folder);
}

std::vector<SessionFile> ListSessionFiles(const std::string& folder) {
  std::vector<SessionFile> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code st_ec;
    const fs::file_status st = e.symlink_status(st_ec);
    // A name that starts with a dot is a file being written aside (the
    // generator's ".DATOS.w0oagT"), or one that is not the technician's.
    if (st_ec || !fs::is_regular_file(st) || kit::IsMarkerName(name) || !IsPlainFileName(name) ||
        name.front() == '.')
      continue;
    files.push_back({name, static_cast<unsigned long long>(e.file_size(st_ec))});
  }
  // The order of a directory's entries is unspecified.
  std::sort(files.begin(), files.end(),
            [](const SessionFile& a, const SessionFile& b) { return a.name < b.name; });
  return files;
}

namespace {

// The dot at the front keeps the mark out of the listing and lets a folder that holds nothing else
// count as empty.
constexpr char kBrowserFile[] = ".navegador";

bool IsSessionId(std::string_view id) {
  return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

}  // namespace

void MarkSessionBrowser(const std::string& folder, const std::string& browser) {
  // O_EXCL makes the first mark final: a second call fails here and changes nothing.
  const int fd = ::open((folder + "/" + kBrowserFile).c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = browser + "\n";
  const ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
  ::close(fd);
}

bool SessionOfBrowser(const std::string& folder, const std::string& browser) {
  // An empty browser would otherwise match a mark that holds only a newline.
  if (browser.empty()) return false;
  // Without O_NONBLOCK, opening a pipe of this name would wait for a writer.
  const int fd =
      ::open((folder + "/" + kBrowserFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Room for 79 characters and the newline; a longer identifier never matches.
  char buf[80];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  return n > 0 && std::string_view(buf, static_cast<size_t>(n)) == browser + "\n";
}

std::vector<EarlierSession> EarlierSessions(const std::string& parent, const std::string& browser,
                                            const std::string& except, size_t most) {
  // Each session is kept beside its folder's write time, which serves for sorting and is then
  // dropped.
  std::vector<std::pair<fs::file_time_type, EarlierSession>> found;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("sesion-", 0) != 0) continue;
    // 7 is the length of "sesion-": "sesion-3fa" gives "3fa".
    const std::string id = name.substr(7);
    std::error_code st_ec;
    // The tests on the name come first, so the mark is opened only in a real folder with a valid
    // ID.
    if (id == except || !IsSessionId(id) || !fs::is_directory(e.symlink_status(st_ec)) ||
        !SessionOfBrowser(e.path().string(), browser))
      continue;
    std::vector<SessionFile> files = ListSessionFiles(e.path().string());
    // Sessions without files are left out here, before the count, so they use up none of `most`.
    if (files.empty()) continue;
    // A folder's write time moves when entries are added, removed or renamed, not when a file
    // already in it is rewritten in place.
    found.push_back({e.last_write_time(st_ec), {id, std::move(files)}});
  }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<EarlierSession> out;
  for (auto& f : found) {
    if (out.size() == most) break;
    out.push_back(std::move(f.second));
  }
  return out;
}

bool ReadSessionFile(const std::string& folder, const std::string& name, size_t max_bytes,
                     std::string& bytes) {
  const std::vector<SessionFile> files = ListSessionFiles(folder);
  if (std::none_of(files.begin(), files.end(),
                   [&](const SessionFile& f) { return f.name == name; }))
    return false;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  // The name was listed as a plain file of this folder; it is opened from
  // the folder itself and never through a link, in case it changed since.
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  ::close(dir);
  if (fd < 0) return false;
  // Asked of the open descriptor, so the answer is about the very file read below, whatever the
  // name points to by now.
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<unsigned long long>(st.st_size) <= max_bytes;
  // The returns above leave `bytes` as it was; from here on a failure may leave part of the file
  // in it, so only the result tells whether it is whole.
  bytes.clear();
  char buf[8192];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    // The file may grow after fstat, so the bound is checked again as the bytes arrive.
    if (bytes.size() > max_bytes) ok = false;
  }
  ::close(fd);
  return ok;
}

std::vector<std::string> SessionEnvironment(const std::string& folder, bool shell_allowed,
                                            const char* const* host_env) {
  std::vector<std::string> env = {
      "PATH=/usr/local/bin:/usr/bin:/bin",
      "HOME=" + folder,
      "TERM=xterm-256color",
      "ZOLAN_SOUND=fd:3",
      "ZOLAN_WORKSHOP=" + folder,
      "ZOLAN_CONFINE=" + folder,
  };
  if (!shell_allowed) env.push_back("ZOLAN_SHELL=off");
  // The page's terminal is a UTF-8 one, whatever the server's locale: the
  // character set is not the host's to choose (LC_ALL would override it).
  env.push_back("LC_CTYPE=C.UTF-8");
  static const char* const kPassed[] = {"LANG=", "LC_",
                                        "TZ=", "ZOLAN_TIME_SCALE=", "ZOLAN_TONE_LOG="};
  // These are held back although "LC_" would pass them, so they must be tested before kPassed.
  static const char* const kKept[] = {"LC_ALL=", "LC_CTYPE="};
  auto starts = [](const char* e, const char* prefix) {
    return std::strncmp(e, prefix, std::strlen(prefix)) == 0;
  };
  for (const char* const* e = host_env; e && *e; ++e) {
    bool kept = false;
    for (const char* prefix : kKept) kept = kept || starts(*e, prefix);
    if (kept) continue;
    for (const char* prefix : kPassed)
      if (starts(*e, prefix)) env.emplace_back(*e);
  }
  return env;
}

std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  size_t got = 0;
  while (got < bytes) {
    // getrandom may give fewer bytes than asked or be interrupted; the loop goes on from `got`
    // until all are there.
    const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::abort();  // no randomness, no token: never serve guessable ones
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Unsigned, so that a byte such as 0xAF gives the indexes 10 and 15 ("af") and never a negative
  // one.
  for (unsigned char c : raw) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

std::string FindSuiteDir(const std::string& given, const std::vector<std::string>& candidates) {
  // Made absolute: the programs start in their session folder.
  if (!given.empty())
    return IsProgram(fs::path(given) / "voxmar") ? fs::weakly_canonical(given).string()
                                                 : std::string();
  for (const std::string& c : candidates)
    if (IsProgram(fs::path(c) / "voxmar")) return fs::weakly_canonical(c).string();
  return {};
}

}  // namespace zolan::serve
