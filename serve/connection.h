// Inside the server: the accounting of connections that are not sessions,
// the stream types (plain and TLS), the watch on session folders, and the
// two kinds of connection: an HTTP one, and the WebSocket of a console.
#pragma once

#include <sys/types.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/rate_policy.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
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
class LeanTlsStream;  // serve/tls_stream.h
using TlsStream = LeanTlsStream;

namespace detail {
template <class Keep>
void DropUntilClosed(PlainStream& stream, boost::asio::mutable_buffer drain,
                     std::shared_ptr<Keep> keep) {
  stream.async_read_some(
      drain, [&stream, drain, keep = std::move(keep)](boost::beast::error_code ec, size_t) mutable {
        if (ec) {
          stream.close();
          return;
        }
        DropUntilClosed(stream, drain, std::move(keep));
      });
}
}  // namespace detail

// The end of a conversation whose answer is sent: a FIN says it, and what
// the peer still sends (the request a refusal never read, the rest of a
// body) is read into `drain` and dropped until it closes too, `linger` at
// most. Closing on unread bytes would send a reset, and the peer's system
// would throw away the answer it has not yet read. `keep`, the connection
// that owns the stream, lives until then.
template <class Keep>
void CloseLingering(PlainStream& stream, std::chrono::milliseconds linger,
                    boost::asio::mutable_buffer drain, std::shared_ptr<Keep> keep) {
  boost::beast::error_code ignored;
  stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
  stream.expires_after(linger);
  detail::DropUntilClosed(stream, drain, std::move(keep));
}

// A connection the server may close to make room: one kept alive between
// two requests, or one that has not yet sent a whole request (and so has
// not shown the token).
class Droppable {
 public:
  virtual ~Droppable() = default;
  virtual void Drop() = 0;  // closed at once, its place given back
  // Bytes wait unread in the kernel: a request that is all there, to be
  // read in a moment, is not dropped for a newcomer.
  virtual bool HasUnread() = 0;

 private:
  friend struct Roster;
  friend struct Registry;
  struct Entry {
    std::list<Droppable*>::iterator where;
    std::string address;
    std::chrono::steady_clock::time_point since;
    bool listed = false;
  };
  Entry idle_, half_open_;
};

// Connections of one kind, oldest first.
struct Roster {
  explicit Roster(Droppable::Entry Droppable::*entry) : entry(entry) {}
  void List(Droppable* c, const std::string& address);
  void Unlist(Droppable* c);
  // Drops the oldest (of `address`, unless empty); with `listed_before`,
  // only one listed before then that has nothing unread. False when there
  // is none.
  bool DropOne(const std::string& address = {},
               std::optional<std::chrono::steady_clock::time_point> listed_before = {});

  Droppable::Entry Droppable::*entry;
  std::list<Droppable*> members;
};

// What the connections share with the server; it outlives the server for
// the connections still queued in the io_context when the server goes.
// Connections that have shown the token or a pass are known, and have a
// room of their own: strangers, however many, never take their places.
struct Registry {
  size_t connections = 0;  // strangers (not sessions)
  std::map<std::string, size_t> per_address;
  size_t known = 0;                          // connections that showed the token, not sessions
  Roster idle{&Droppable::idle_};            // kept alive between requests
  Roster half_open{&Droppable::half_open_};  // strangers without a whole request yet
  size_t refusing = 0;                       // TLS connections being told why they are refused
  std::function<void()> freed;               // a place was given back
  std::function<void()> refused;             // a TLS refusal was told
  size_t farewells = 0;                      // tabs still being told the server stops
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
  // The connection showed the token: from the strangers' places to the
  // known room, the one at `address` (its real client, when a proxy said
  // who). False when the known room is full even of busy connections.
  bool Promote(const std::string& address, size_t known_limit);
  const std::string& address() const { return address_; }
  bool known() const { return known_; }

 private:
  std::shared_ptr<Registry> registry_;
  std::string address_;
  bool known_ = false;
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
// handshake first, or a plain request answered with the way to HTTPS);
// with a refusal, it is answered 503 with that text.
void StartPlain(Server& server, boost::asio::ip::tcp::socket socket, Slot slot,
                const std::string& refusal = {});
void StartTls(Server& server, boost::asio::ip::tcp::socket socket, Slot slot,
              const std::string& refusal = {});

}  // namespace zolan::serve
