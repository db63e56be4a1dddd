// Inside the server: the accounting of connections that are not sessions,
// the stream types (plain and TLS), the watch on session folders, and the
// two kinds of connection: an HTTP one, and the WebSocket of a console.
#pragma once

#include <sys/types.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/rate_policy.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace zolan::serve {

class Server;

// The bytes a connection has received and sent, for telling a stalled
// client from a quiet one; no limit on the rate.
class CountingPolicy {
 public:
  uint64_t received() const { return received_; }
  // Called (on the server's thread) whenever bytes arrive.
  std::function<void()> on_arrival;

 private:
  friend class boost::beast::rate_policy_access;
  size_t available_read_bytes() const noexcept { return std::numeric_limits<size_t>::max(); }
  size_t available_write_bytes() const noexcept { return std::numeric_limits<size_t>::max(); }
  void transfer_read_bytes(size_t n) {
    received_ += n;
    if (on_arrival) on_arrival();
  }
  void transfer_write_bytes(size_t) noexcept {}
  void on_timer() noexcept {}
  uint64_t received_ = 0;
};

using PlainStream =
    boost::beast::basic_stream<boost::asio::ip::tcp, boost::asio::any_io_executor, CountingPolicy>;
using TlsStream = boost::beast::ssl_stream<PlainStream>;

// A kept-alive connection waiting for its next request: the first to go
// when connections run short.
class Idler {
 public:
  virtual ~Idler() = default;
  virtual void CloseIdle() = 0;

 private:
  friend struct Registry;
  std::list<Idler*>::iterator where_;
  std::string address_;
  bool listed_ = false;
};

// What the connections share with the server; it outlives the server for
// the connections still queued in the io_context when the server goes.
struct Registry {
  size_t connections = 0;  // not sessions
  std::map<std::string, size_t> per_address;
  std::list<Idler*> idle;       // oldest first
  size_t refusing = 0;          // connections being told why they are refused
  std::function<void()> freed;  // a place was given back

  void ListIdle(Idler* c, const std::string& address);
  void UnlistIdle(Idler* c);
  // Closes the oldest idle connection (of `address`, unless empty); false
  // when there is none.
  bool CloseOneIdle(const std::string& address = {});
};

// One connection's place in the accounting, given back when it goes or
// becomes a session.
class Slot {
 public:
  Slot() = default;
  Slot(std::shared_ptr<Registry> registry, std::string address);
  Slot(Slot&& other) noexcept;
  Slot& operator=(Slot&& other) noexcept;
  ~Slot() { Release(); }
  void Release();
  const std::string& address() const { return address_; }

 private:
  std::shared_ptr<Registry> registry_;
  std::string address_;
};

// One inotify descriptor for every session folder: a folder's owner hears
// when one of its files is complete (closed after writing, renamed into
// place) or gone, and which are still being written.
class FolderWatch {
 public:
  explicit FolderWatch(boost::asio::io_context& io);
  ~FolderWatch();
  // A watch number, or -1 when the folder cannot be watched.
  int Add(const std::string& folder, std::function<void()> changed);
  void Remove(int wd);
  // Names of the folder opened for writing and not yet closed. A folder
  // listed before Drain and then stripped of these holds whole files only:
  // a file the listing saw was created before it, and so was heard of.
  const std::set<std::string>& Writing(int wd) const;
  void Drain();

 private:
  void Read();
  void Take(const char* data, size_t n, std::set<int>& changed);
  void Tell(const std::set<int>& changed);

  int fd_ = -1;
  boost::asio::posix::stream_descriptor in_;
  struct Folder {
    std::function<void()> changed;
    std::set<std::string> writing;
  };
  std::map<int, Folder> folders_;
  alignas(8) char buf_[8192];
  bool reading_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for what is posted
};

// Starts an HTTP connection on an accepted socket (under TLS, its
// handshake first); with a refusal, it is answered 503 with that text.
void StartPlain(Server& server, boost::asio::ip::tcp::socket socket, Slot slot,
                const std::string& refusal = {});
void StartTls(Server& server, boost::asio::ip::tcp::socket socket, Slot slot,
              const std::string& refusal = {});

}  // namespace zolan::serve
