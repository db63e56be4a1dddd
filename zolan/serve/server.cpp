#include "zolan/serve/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/error.hpp>

#include "kit/posix/pty.h"
#include "zolan/serve/connection.h"
#include "zolan/serve/console.h"
#include "zolan/serve/session.h"

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

namespace {

constexpr size_t kMaxRefusing = 64;  // connections being told why at once; past it, closed

std::string AddressKey(const tcp::socket& socket) {
  beast::error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return "?";
  const net::ip::address a = peer.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return a.to_v6().to_v4().to_string();
  return a.to_string();
}

// Keys reach the launcher at once (no coalescing of small writes), and a
// peer that vanished is found by the kernel's probes, without waking the
// server while every console is quiet.
void TuneSocket(tcp::socket& socket) {
  const int fd = socket.native_handle();
  const int on = 1, idle = 60, interval = 10, count = 3;
  const unsigned user_timeout_ms = 90'000;  // unacknowledged data that long: gone
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout_ms, sizeof user_timeout_ms);
}

}  // namespace

void Registry::ListIdle(Idler* c, const std::string& address) {
  if (c->listed_) return;
  c->address_ = address;
  c->where_ = idle.insert(idle.end(), c);
  c->listed_ = true;
}

void Registry::UnlistIdle(Idler* c) {
  if (!c->listed_) return;
  idle.erase(c->where_);
  c->listed_ = false;
}

bool Registry::CloseOneIdle(const std::string& address) {
  for (Idler* c : idle) {
    if (!address.empty() && c->address_ != address) continue;
    c->CloseIdle();  // unlists it
    return true;
  }
  return false;
}

Slot::Slot(std::shared_ptr<Registry> registry, std::string address)
    : registry_(std::move(registry)), address_(std::move(address)) {
  ++registry_->connections;
  ++registry_->per_address[address_];
}

Slot::Slot(Slot&& other) noexcept
    : registry_(std::move(other.registry_)), address_(std::move(other.address_)) {}

Slot& Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    Release();
    registry_ = std::move(other.registry_);
    address_ = std::move(other.address_);
  }
  return *this;
}

void Slot::Release() {
  if (!registry_) return;
  --registry_->connections;
  const auto it = registry_->per_address.find(address_);
  if (it != registry_->per_address.end() && --it->second == 0) registry_->per_address.erase(it);
  registry_.reset();
}

Server::Server(net::io_context& io, ServeOptions options, ServerSetup setup)
    : io_(io),
      options_(std::move(options)),
      setup_(std::move(setup)),
      registry_(std::make_shared<Registry>()),
      watch_(std::make_unique<FolderWatch>(io)),
      acceptor_(io),
      stop_signals_(io),
      stop_timer_(io) {}

Server::~Server() = default;

std::string Server::Start() {
  beast::error_code ec;
  const net::ip::address address = net::ip::make_address(options_.host, ec);
  if (ec) return "dirección no válida: " + options_.host;
  const tcp::endpoint ep(address, options_.port);
  acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return options_.host + ":" + std::to_string(options_.port) + ": " + ec.message();
  // Whatever a session's programs leave behind is handed to this process
  // when their parent ends, and is reaped here.
  kit::posix::AdoptOrphans();
  Accept();
  return {};
}

tcp::endpoint Server::endpoint() const {
  beast::error_code ec;
  return acceptor_.local_endpoint(ec);
}

size_t Server::ConnectionCount() const {
  return registry_->connections;
}

void Server::Accept() {
  acceptor_.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
    if (ec) {
      // Out of descriptors, say: try again in a moment, not in a loop.
      auto t = std::make_shared<net::steady_timer>(io_, std::chrono::milliseconds(100));
      t->async_wait([this, t](beast::error_code) {
        if (acceptor_.is_open()) Accept();
      });
      return;
    }
    Admit(std::move(socket));
    Accept();
  });
}

// A new connection takes a place if one is free: kept-alive connections
// that wait for nothing make room first. Otherwise it is told why not.
void Server::Admit(tcp::socket socket) {
  TuneSocket(socket);
  Registry& r = *registry_;
  const Limits& limits = setup_.limits;
  const std::string address = AddressKey(socket);
  while (r.connections >= limits.connections - limits.connections / 4 && r.CloseOneIdle()) {
  }
  auto from_address = [&] {
    const auto it = r.per_address.find(address);
    return it == r.per_address.end() ? size_t{0} : it->second;
  };
  if (from_address() >= limits.per_address) r.CloseOneIdle(address);
  std::string refusal;
  if (from_address() >= limits.per_address) {
    refusal = "Hay demasiadas conexiones desde esta dirección; pruebe en un momento.";
  } else if (r.connections >= limits.connections) {
    refusal = "El servidor está ocupado; pruebe en un momento.";
  }
  Slot slot;
  if (!refusal.empty()) {
    if (r.refusing >= kMaxRefusing) return;  // closed with the socket
    ++r.refusing;
  } else {
    slot = Slot(registry_, address);
  }
  if (tls()) {
    StartTls(*this, std::move(socket), std::move(slot), refusal);
  } else {
    StartPlain(*this, std::move(socket), std::move(slot), refusal);
  }
}

void Server::StopOnSignals() {
  stop_signals_.add(SIGINT);
  stop_signals_.add(SIGTERM);
  stop_signals_.add(SIGHUP);
  stop_signals_.async_wait([this](beast::error_code ec, int) {
    if (!ec) Stop();
  });
}

void Server::Stop() {
  if (stopping_) return;
  stopping_ = true;
  beast::error_code ec;
  acceptor_.close(ec);
  stop_signals_.cancel(ec);
  const auto sessions = sessions_;
  for (const auto& [id, weak] : sessions)
    if (auto s = weak.lock()) s->Shutdown("El servidor se detuvo.");
  // Connections still open (a page being read, a WebSocket saying goodbye)
  // are not waited for once every program has been put away.
  WaitToStop(std::chrono::steady_clock::now());
}

void Server::WaitToStop(std::chrono::steady_clock::time_point started) {
  if ((sessions_.empty() && burials_.empty()) ||
      std::chrono::steady_clock::now() - started > kGrace + std::chrono::seconds(5)) {
    io_.stop();
    return;
  }
  stop_timer_.expires_after(std::chrono::milliseconds(50));
  stop_timer_.async_wait([this, started](beast::error_code) { WaitToStop(started); });
}

void Server::Add(const std::string& id, const std::shared_ptr<Console>& s) {
  sessions_[id] = s;
}
void Server::Remove(const std::string& id) {
  sessions_.erase(id);
}
std::shared_ptr<Console> Server::Find(const std::string& id) const {
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.lock();
}

// One session's processes on their way out.
struct Server::Burial {
  Burial(net::io_context& io, pid_t sid, std::string folder)
      : timer(io), sid(sid), folder(std::move(folder)) {}
  net::steady_timer timer;
  pid_t sid;
  std::string folder;  // to remove once they are gone; empty: none
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool killed = false;
};

void Server::Bury(pid_t sid, std::string folder) {
  kit::posix::SignalSession(sid, SIGHUP);
  kit::posix::SignalSession(sid, SIGCONT);  // a stopped program hears the hang-up too
  auto b = std::make_shared<Burial>(io_, sid, std::move(folder));
  burials_[sid] = b;
  Tend(b);
}

void Server::RemoveFolderAfter(pid_t sid, std::string folder) {
  const auto it = burials_.find(sid);
  if (it != burials_.end()) {
    it->second->folder = std::move(folder);
  } else {
    RemoveSessionFolder(folder);
  }
}

void Server::Tend(const std::shared_ptr<Burial>& b) {
  kit::posix::ReapSession(b->sid);
  const auto waited = std::chrono::steady_clock::now() - b->started;
  if (!b->killed && waited >= kGrace) {
    kit::posix::SignalSession(b->sid, SIGKILL);
    b->killed = true;
  }
  // A zombie whose parent is still alive is not ours to reap; it goes with
  // its parent.
  const bool gone = kit::posix::SignalSession(b->sid, 0) == 0;
  if (gone || waited >= kGrace + std::chrono::seconds(5)) {
    if (!b->folder.empty()) RemoveSessionFolder(b->folder);
    burials_.erase(b->sid);
    return;
  }
  b->timer.expires_after(std::chrono::milliseconds(20));
  b->timer.async_wait([this, b](beast::error_code) { Tend(b); });
}

}  // namespace zolan::serve
