// One browser tab's console: the WebSocket on one side; on the other, the
// session's folder and, while a run goes on, the launcher's pseudo-terminal
// and tone pipe. The tab opens the console with its first message; a run
// that ends leaves the tab, its folder and its files until the tab closes,
// and can be started again from the tab.
#pragma once

#include <sys/types.h>

#include <array>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sound/events.h"
#include "serve/connection.h"
#include "serve/web.h"

namespace zolan::serve {

class Console : public std::enable_shared_from_this<Console> {
 public:
  virtual ~Console();

  const std::string& id() const { return id_; }
  const std::string& folder() const { return folder_; }
  // The server is stopping: the run ends, the tab is told, the socket closes.
  void Shutdown(const std::string& reason);
  // For the server's sweep over consoles whose client sent part of a
  // message: false once this one needs no more looking at.
  bool CheckStall();

 protected:
  // browser: the one named by the tab's pass (empty: it came with the token).
  Console(Server& server, Slot slot, bool shell_offered, std::string browser);

  // Once the WebSocket is open: waits for the page's open message.
  void Opened();
  // The transport, one of each at a time. A write completes in Written, a
  // read in OnMessage, a ping in Pinged.
  virtual void WriteMessage(bool binary, const std::string& data) = 0;
  virtual void ReadMessage() = 0;
  virtual void Ping() = 0;
  virtual void CloseGracefully() = 0;          // the closing handshake, then the socket
  virtual void CloseNow() = 0;                 // the socket, at once
  virtual uint64_t BytesReceived() const = 0;  // so far
  void Written(boost::beast::error_code ec);
  void OnMessage(boost::beast::error_code ec, bool binary, std::string_view in);
  void Heard();    // a pong, or any frame
  void Arrived();  // bytes, not yet a whole message perhaps

  Server& server_;

 private:
  enum class State { kWaiting, kRunning, kEnded, kClosed };
  struct Out {
    bool binary;
    std::string data;
  };

  void OnOpen(const std::string& shell_key);
  std::string Launch();
  void Begin();
  void EndRun(const std::string& reason, bool server_stopped = false);
  void CloseTab();
  void Refuse(const std::string& reason);
  void Send(bool binary, std::string data);
  void Flush();
  void Gone();
  void ReadPty();
  void ReadTones();
  void TakeKeys(std::string_view keys);
  void Touch();
  void ArmIdle();
  void OnIdleTimer();
  void SendFiles();
  void SendEarlier();

  std::shared_ptr<Registry> registry_;
  bool farewell_ = false;  // counted in Registry::farewells until this goes
  Slot slot_;              // while no session yet
  bool shell_offered_;
  std::string browser_;
  bool shell_ = false;
  State state_ = State::kWaiting;
  std::string id_, folder_;
  pid_t pid_ = -1, last_pid_ = -1;
  int watch_ = -1;
  boost::asio::posix::stream_descriptor pty_, tones_;
  boost::asio::steady_timer idle_;
  std::chrono::steady_clock::time_point last_active_;
  bool warned_ = false;
  bool idle_armed_ = false;
  std::chrono::steady_clock::time_point idle_due_;
  bool maybe_stalled_ = false, pinged_ = false;
  uint64_t received_at_check_ = 0, received_at_message_ = 0;
  std::deque<Out> out_;
  size_t queued_ = 0;
  bool writing_ = false, reading_pty_ = false, closing_ = false, closed_ = false;
  std::array<char, 8192> pty_buf_;
  std::array<char, 2048> tone_buf_;
  kit::sound::EventReader tone_reader_;
  std::string keys_;
  std::vector<SessionFile> files_;
  bool sent_files_ = false;
};

}  // namespace zolan::serve
