// The HTTP and WebSocket server of `zolan serve`, on Boost.Beast: the page,
// its files, one console per WebSocket (a session: a folder and the
// launcher on a pseudo-terminal of its own) and the session's files for
// download. Everything runs on the one thread that runs the io_context.
#pragma once

#include <sys/types.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zolan/serve/options.h"

namespace zolan::serve {

class WebSession;

// Bounds on what a client can make the server hold.
inline constexpr size_t kMaxMessage = 16 * 1024;            // one WebSocket message
inline constexpr size_t kMaxDownload = 1024 * 1024;         // one session file
inline constexpr size_t kMaxQueued = 512 * 1024;            // screen output not yet sent
inline constexpr std::chrono::seconds kRequestTimeout{30};  // to send one HTTP request
inline constexpr std::chrono::seconds kGrace{2};            // from the hang-up to the kill
inline constexpr size_t kMaxConnections = 64;  // HTTP connections at once (not sessions)

class Server {
 public:
  // `folder` is where session folders are made; each is removed when its
  // session ends unless keep_folders.
  Server(boost::asio::io_context& io, ServeOptions options, std::string suite_dir,
         std::string folder, std::string token, bool keep_folders);
  ~Server();

  // Binds and starts accepting; an empty text, or why it could not.
  std::string Start();
  boost::asio::ip::tcp::endpoint endpoint() const;
  // Ends every session and stops accepting; the io_context runs out once
  // the sessions' programs have been put away.
  void Stop();
  // Stops on SIGINT, SIGTERM and SIGHUP.
  void StopOnSignals();

  // For the connections and sessions.
  const ServeOptions& options() const { return options_; }
  const std::string& token() const { return token_; }
  const std::string& suite_dir() const { return suite_dir_; }
  const std::string& folder() const { return folder_; }
  bool keep_folders() const { return keep_folders_; }
  boost::asio::io_context& io() { return io_; }
  bool stopping() const { return stopping_; }
  bool Full() const { return static_cast<int>(sessions_.size()) >= options_.max_sessions; }
  size_t SessionCount() const { return sessions_.size(); }
  void Add(const std::string& id, const std::shared_ptr<WebSession>& s);
  void Remove(const std::string& id);
  std::shared_ptr<WebSession> Find(const std::string& id) const;
  // Ends every process of session sid: a hang-up first, the kill after the
  // grace; then the folder goes (unless kept).
  void Bury(pid_t sid, std::string folder);
  // Processes of sessions not yet reaped or killed (for tests).
  size_t BuryingCount() const { return burying_; }

 private:
  struct Burial;
  void Accept();
  void Tend(const std::shared_ptr<Burial>& b);
  void WaitToStop(std::chrono::steady_clock::time_point started);

  boost::asio::io_context& io_;
  ServeOptions options_;
  std::string suite_dir_, folder_, token_;
  bool keep_folders_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::signal_set stop_signals_;
  boost::asio::steady_timer stop_timer_;
  std::map<std::string, std::weak_ptr<WebSession>> sessions_;
  size_t burying_ = 0;
  size_t connections_ = 0;
  friend class HttpConnection;
  bool stopping_ = false;
};

}  // namespace zolan::serve
