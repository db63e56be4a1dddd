// The HTTP and WebSocket server of `zolan serve`, on Boost.Beast: the page,
// its files, one console per WebSocket (a session: a folder and the
// launcher on a pseudo-terminal of its own) and the session's files for
// download, over plain HTTP or TLS. Everything runs on the one thread that
// runs the io_context.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "serve/options.h"
#include "serve/web.h"

namespace zolan::serve {

class CommandPool;

class Console;
class FolderWatch;
struct Registry;

// Bounds on what a client can make the server hold.
inline constexpr size_t kMaxMessage = 16 * 1024;     // one WebSocket message
inline constexpr size_t kMaxDownload = 1024 * 1024;  // one session file
inline constexpr size_t kMaxQueued = 512 * 1024;     // screen output not yet sent
inline constexpr std::chrono::seconds kGrace{2};     // from the hang-up to the kill

// How many connections that are not sessions the server holds, and for how
// long each may keep the server waiting. Sessions are bounded by
// ServeOptions::max_sessions alone.
struct Limits {
  // Strangers (connections that have not yet shown the token) at once, from
  // every address; those that have shown it have a room as large again.
  size_t connections = 256;
  size_t per_address = 32;  // strangers at once, from one address
  // Connections past those wait, unread, for a place (a tablet's burst of
  // requests, many consoles opened at once from one address); past these
  // too, or after request_time waiting, they are told why not (503).
  size_t waiting = 1024;
  size_t waiting_per_address = 256;
  // A new connection: to send its whole request (under TLS, the handshake
  // too); a new console: to send its open message; a WebSocket: to close.
  std::chrono::milliseconds request_time{10'000};
  // A stranger without a whole request this long gives its place up to a
  // newcomer (a browser sends its request at once).
  std::chrono::milliseconds stale_time{1'000};
  std::chrono::milliseconds keep_alive{30'000};  // between two requests
  std::chrono::milliseconds reply_time{30'000};  // to take one reply
  std::chrono::milliseconds close_time{1'000};   // a WebSocket's closing handshake
  // A console whose client sent part of a message and then nothing for
  // this long is pinged, and dropped when it stays silent as long again.
  std::chrono::milliseconds stall_time{5'000};
  std::chrono::seconds idle_warning{60};  // told before the idle timeout
  // How often a server that runs for months asks whether its certificate
  // must be made anew (ServerSetup::renew_tls).
  std::chrono::milliseconds certificate_check{std::chrono::hours(12)};
};

// What a server is given besides the command line.
struct ServerSetup {
  std::string suite_dir;      // voxmar and the other programs
  std::string folder;         // where session folders are made
  std::string token;          // the page's access token
  std::string shell_key;      // with allow_shell: the second secret the shell needs
  bool keep_folders = false;  // session folders stay when their tab closes
  std::shared_ptr<boost::asio::ssl::context> tls;  // null: plain HTTP
  Limits limits;
  // Asked every certificate_check: the context of a certificate made anew
  // (the connections from then on get it), or null while the one in use
  // stands. Unset: the certificate is the operator's to renew.
  std::function<std::shared_ptr<boost::asio::ssl::context>()> renew_tls;
};

class Server {
 public:
  Server(boost::asio::io_context& io, ServeOptions options, ServerSetup setup);
  // Plain HTTP, no shell key, the usual limits.
  Server(boost::asio::io_context& io, ServeOptions options, std::string suite_dir,
         std::string folder, std::string token, bool keep_folders)
      : Server(io, std::move(options),
               ServerSetup{std::move(suite_dir),
                           std::move(folder),
                           std::move(token),
                           {},
                           keep_folders,
                           nullptr,
                           {},
                           {}}) {}
  ~Server();

  // Binds and starts accepting; an empty text, or why it could not.
  std::string Start();
  boost::asio::ip::tcp::endpoint endpoint() const;
  // Ends every session and stops accepting; the io_context runs out once
  // the sessions' programs have been put away.
  void Stop();
  // Stops on SIGINT, SIGTERM and SIGHUP sent to this process.
  void StopOnSignals();

  // For the connections and sessions.
  const ServeOptions& options() const { return options_; }
  const ServerSetup& setup() const { return setup_; }
  const Limits& limits() const { return setup_.limits; }
  bool tls() const { return setup_.tls != nullptr; }
  boost::asio::io_context& io() { return io_; }
  // The workers of the plan workbench's API, started at its first call.
  CommandPool& commands();
  bool stopping() const { return stopping_; }
  // Whether `address` (as a connection's peer) is one of --trust-proxy.
  bool TrustsProxy(const std::string& address) const;
  const std::vector<std::string>& trusted_proxies() const { return trusted_proxies_; }
  // What opens this server (known once it listens: the pass is bound to
  // its port), and whether its cookie goes over HTTPS only (under TLS, or
  // behind a proxy whose public address is https://).
  const Access& access() const { return access_; }
  bool secure_cookie() const { return secure_cookie_; }
  // The scheme and authority of --public-url ("https", "radio.example.org");
  // empty without it.
  const std::string& public_scheme() const { return public_scheme_; }
  const std::string& public_authority() const { return public_authority_; }
  const std::shared_ptr<Registry>& registry() const { return registry_; }
  FolderWatch& watch() { return *watch_; }

  bool Full() const { return static_cast<int>(sessions_.size()) >= options_.max_sessions; }
  size_t SessionCount() const { return sessions_.size(); }
  void Add(const std::string& id, const std::shared_ptr<Console>& s);
  // A console got part of a message: one sweep every stall_time looks at
  // such consoles, and stops once none is left.
  void WatchStalls();
  void Remove(const std::string& id);
  std::shared_ptr<Console> Find(const std::string& id) const;
  // Ends every process of session sid: a hang-up first, the kill after the
  // grace; then the folder goes (none: empty), or, when folders are kept,
  // only if nothing of the technician's is in it.
  void Bury(pid_t sid, std::string folder);
  // The folder goes likewise once the processes of session sid are gone
  // (at once when none is being put away).
  void RemoveFolderAfter(pid_t sid, std::string folder);

  // For tests: processes of sessions not yet reaped or killed, and
  // connections that are not sessions (strangers and known).
  size_t BuryingCount() const { return burials_.size(); }
  size_t ConnectionCount() const;

 private:
  struct Burial;
  struct Waiting;
  struct Refusal {
    boost::asio::ip::tcp::socket socket;
    std::string address, reason;
  };
  void Accept();
  void Admit(boost::asio::ip::tcp::socket socket);
  // Why a connection from `address` cannot have a place now; empty: it can.
  std::string NoPlace(const std::string& address);
  void Begin(boost::asio::ip::tcp::socket socket, const std::string& address,
             const std::string& refusal);
  void Wait(boost::asio::ip::tcp::socket socket, const std::string& address);
  void LetWaitingIn();
  void TellRefused();
  void SweepStalls();
  void ExpireWaiting();
  void CheckCertificate();
  void Tend(const std::shared_ptr<Burial>& b);
  void RemoveFolder(const std::string& folder);
  void WaitToStop(std::chrono::steady_clock::time_point started);

  boost::asio::io_context& io_;
  ServeOptions options_;
  ServerSetup setup_;
  std::shared_ptr<Registry> registry_;
  std::unique_ptr<FolderWatch> watch_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::signal_set stop_signals_;
  boost::asio::steady_timer stop_timer_;
  std::map<std::string, std::weak_ptr<Console>> sessions_;
  std::map<pid_t, std::shared_ptr<Burial>> burials_;
  std::map<std::string, std::deque<Waiting>> waiting_;  // by address, oldest first
  size_t waiting_count_ = 0;
  std::deque<Refusal> refusals_;              // TLS ones waiting for their turn to be told
  std::vector<std::string> trusted_proxies_;  // as AddressText
  Access access_;
  boost::asio::steady_timer waiting_timer_, stall_timer_, certificate_timer_;
  bool stall_timer_armed_ = false;
  bool letting_in_ = false, waiting_timer_armed_ = false;
  bool stopping_ = false;
  bool secure_cookie_ = false;
  std::string public_scheme_, public_authority_;
  // Last, so that it is gone (its workers ended) before what they call back into.
  std::unique_ptr<CommandPool> commands_;
};

}  // namespace zolan::serve
