// The folder and the programs of one browser tab's run of the suite, apart
// from the network: the folder is the run's workshop, where its programs
// write whatever they write.
#pragma once

#include <string>
#include <vector>

#include "serve/web.h"

namespace zolan::serve {

// Makes `folder` (mode 0700). Returns an empty text, or what went wrong.
std::string MakeSessionFolder(const std::string& folder);
void RemoveSessionFolder(const std::string& folder);
// Removes `folder` when it holds nothing of the technician's: nothing but
// marker files and files whose name starts with a dot.
void RemoveSessionFolderIfEmpty(const std::string& folder);

// The files a technician may take away: the regular files of the folder
// (no link, no folder), not the marker files nor those whose name starts
// with a dot, sorted by name.
std::vector<SessionFile> ListSessionFiles(const std::string& folder);

// Kept session folders name the browser whose tab made them (in a file
// the listing skips), so that after a restart the same browser finds its
// earlier sessions' files again.
void MarkSessionBrowser(const std::string& folder, const std::string& browser);
bool SessionOfBrowser(const std::string& folder, const std::string& browser);
// The earlier sessions of `browser` under `parent` (folders "sesion-ID"),
// with their files, newest first; `except`: the ID of the current one.
struct EarlierSession {
  std::string id;
  std::vector<SessionFile> files;
};
std::vector<EarlierSession> EarlierSessions(const std::string& parent, const std::string& browser,
                                            const std::string& except, size_t most = 20);

// The bytes of one of those files; false when `name` is not one of them
// (whatever it spells, nothing outside the folder is opened) or is larger
// than max_bytes.
bool ReadSessionFile(const std::string& folder, const std::string& name, size_t max_bytes,
                     std::string& bytes);

// The environment of a session's launcher: the terminal type, the tone
// descriptor (3), the folder as workshop and as the confinement of every
// file name, the shell barred unless allowed; from host_env only what sets
// the language and the suite's pace and tone log.
std::vector<std::string> SessionEnvironment(const std::string& folder, bool shell_allowed,
                                            const char* const* host_env);

// What a system error number means, in Spanish (the server's messages are
// never in the host's language, nor in English).
std::string SystemErrorText(int error);

// The descriptors a server of `max_sessions` consoles may need at once:
// each console's socket, terminal and tone pipe, `connections` strangers
// and as many known connections, and the server's own few.
size_t DescriptorsNeeded(int max_sessions, size_t connections);

// A text of random hexadecimal digits, twice `bytes` long.
std::string RandomHex(size_t bytes);

// The folder of the suite's programs: the given one, else the first of
// candidates that holds voxmar; empty when none does.
std::string FindSuiteDir(const std::string& given, const std::vector<std::string>& candidates);

}  // namespace zolan::serve
