#include "serve/server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/error.hpp>
#include <thread>

#include "kit/posix/pty.h"
#include "serve/commands.h"
#include "serve/connection.h"
#include "serve/console.h"
#include "serve/session.h"

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

namespace {

// TLS connections being told why they are refused at once (each holds a
// TLS session); those past it wait, as bare sockets, for their turn.
constexpr size_t kMaxRefusing = 64;

std::string AddressText(const net::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return a.to_v6().to_v4().to_string();
  return a.to_string();
}

std::string AddressKey(const tcp::socket& socket) {
  beast::error_code ec;
  const tcp::endpoint peer = socket.remote_endpoint(ec);
  if (ec) return "?";
  return AddressText(peer.address());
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

void Roster::List(Droppable* c, const std::string& address) {
  Droppable::Entry& e = c->*entry;
  if (e.listed) return;
  e.address = address;
  e.since = std::chrono::steady_clock::now();
  e.where = members.insert(members.end(), c);
  e.listed = true;
}

void Roster::Unlist(Droppable* c) {
  Droppable::Entry& e = c->*entry;
  if (!e.listed) return;
  members.erase(e.where);
  e.listed = false;
}

bool Roster::DropOne(const std::string& address,
                     std::optional<std::chrono::steady_clock::time_point> listed_before) {
  for (Droppable* c : members) {
    const Droppable::Entry& e = c->*entry;
    if (listed_before && e.since >= *listed_before) break;  // the rest are younger still
    if (!address.empty() && e.address != address) continue;
    if (listed_before && c->HasUnread()) continue;
    c->Drop();  // unlists it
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
    : registry_(std::move(other.registry_)),
      address_(std::move(other.address_)),
      known_(other.known_) {}

Slot& Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    Release();
    registry_ = std::move(other.registry_);
    address_ = std::move(other.address_);
    known_ = other.known_;
  }
  return *this;
}

void Slot::Release() {
  if (!registry_) return;
  if (known_) {
    --registry_->known;
  } else {
    --registry_->connections;
    const auto it = registry_->per_address.find(address_);
    if (it != registry_->per_address.end() && --it->second == 0) registry_->per_address.erase(it);
  }
  const std::shared_ptr<Registry> registry = std::move(registry_);
  if (registry->freed) registry->freed();
}

bool Slot::Promote(const std::string& address, size_t known_limit) {
  if (!registry_) return false;
  if (known_) {
    address_ = address;
    return true;
  }
  Registry& r = *registry_;
  while (r.known >= known_limit && r.idle.DropOne()) {
  }
  if (r.known >= known_limit) return false;
  std::shared_ptr<Registry> registry = registry_;
  Release();  // a stranger's place given back, and perhaps taken at once
  registry_ = std::move(registry);
  address_ = address;
  known_ = true;
  ++registry_->known;
  return true;
}

CommandPool& Server::commands() {
  if (!commands_) {
    const unsigned cores = std::thread::hardware_concurrency();
    commands_ = std::make_unique<CommandPool>(std::clamp(cores / 2, 1u, 4u));
  }
  return *commands_;
}

Server::Server(net::io_context& io, ServeOptions options, ServerSetup setup)
    : io_(io),
      options_(std::move(options)),
      setup_(std::move(setup)),
      registry_(std::make_shared<Registry>()),
      watch_(std::make_unique<FolderWatch>(io)),
      acceptor_(io),
      stop_signals_(io),
      stop_timer_(io),
      waiting_timer_(io),
      stall_timer_(io),
      certificate_timer_(io) {
  registry_->freed = [this] {
    if (waiting_count_ == 0 || letting_in_) return;
    letting_in_ = true;  // once the one giving its place back is done
    net::post(io_, [this] { LetWaitingIn(); });
  };
  registry_->refused = [this] {
    if (refusals_.empty()) return;
    net::post(io_, [this] { TellRefused(); });
  };
  for (const std::string& a : options_.trusted_proxies) {
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(a, ec);
    if (!ec) trusted_proxies_.push_back(AddressText(address));
  }
}

Server::~Server() {
  registry_->freed = nullptr;
  registry_->refused = nullptr;
}

bool Server::TrustsProxy(const std::string& address) const {
  return std::find(trusted_proxies_.begin(), trusted_proxies_.end(), address) !=
         trusted_proxies_.end();
}

// A connection waiting for a place: accepted, not yet read.
struct Server::Waiting {
  tcp::socket socket;
  std::chrono::steady_clock::time_point since;
};

std::string Server::Start() {
  beast::error_code ec;
  const net::ip::address address = net::ip::make_address(options_.host, ec);
  if (ec) return "dirección no válida: " + options_.host;
  const tcp::endpoint ep(address, options_.port);
  acceptor_.open(ep.protocol(), ec);
  if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(ep, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec)
    return options_.host + ":" + std::to_string(options_.port) + ": " +
           (ec.category() == boost::system::system_category() ? SystemErrorText(ec.value())
                                                              : ec.message());
  std::string path;
  if (!options_.public_url.empty())
    SplitUrl(options_.public_url, public_scheme_, public_authority_, path);
  secure_cookie_ = tls() || public_scheme_ == "https";
  access_ = {setup_.token, PassCookieName(endpoint().port(), secure_cookie_),
             PassBinding(endpoint().port(), tls())};
  // Whatever a session's programs leave behind is handed to this process
  // when their parent ends, and is reaped here.
  kit::posix::AdoptOrphans();
  Accept();
  if (tls() && setup_.renew_tls) CheckCertificate();
  return {};
}

// A certificate made anew serves the connections that come after; those
// already open keep the one they shook hands with.
void Server::CheckCertificate() {
  certificate_timer_.expires_after(setup_.limits.certificate_check);
  certificate_timer_.async_wait([this](beast::error_code ec) {
    if (ec || stopping_) return;
    if (auto renewed = setup_.renew_tls()) setup_.tls = std::move(renewed);
    CheckCertificate();
  });
}

tcp::endpoint Server::endpoint() const {
  beast::error_code ec;
  return acceptor_.local_endpoint(ec);
}

size_t Server::ConnectionCount() const {
  return registry_->connections + registry_->known;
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
// that wait for nothing make room first. Otherwise it waits for one, or,
// when too many wait, it is told why not.
void Server::Admit(tcp::socket socket) {
  TuneSocket(socket);
  const std::string address = AddressKey(socket);
  const auto queue = waiting_.find(address);
  const size_t from_address = queue == waiting_.end() ? 0 : queue->second.size();
  // Those already waiting go first: a newcomer does not take the place
  // one of them is waiting for.
  const std::string refusal =
      from_address == 0 ? NoPlace(address)
                        : "Hay demasiadas conexiones desde esta dirección; pruebe en un momento.";
  if (refusal.empty()) {
    Begin(std::move(socket), address, {});
    return;
  }
  if (waiting_count_ < setup_.limits.waiting && from_address < setup_.limits.waiting_per_address) {
    Wait(std::move(socket), address);
  } else {
    Begin(std::move(socket), address, refusal);
  }
}

// A stranger's place. A stranger that has held one for the stale time
// without a whole request (a browser sends its own at once) gives it
// up to a newcomer, the oldest first: however many half-open connections
// one client keeps, a request that comes whole is read. A trusted proxy
// speaks for many clients: its own address is bound by the total alone.
std::string Server::NoPlace(const std::string& address) {
  Registry& r = *registry_;
  const Limits& limits = setup_.limits;
  const auto stale = std::chrono::steady_clock::now() - limits.stale_time;
  const size_t per_address = TrustsProxy(address) ? limits.connections : limits.per_address;
  auto from_address = [&] {
    const auto it = r.per_address.find(address);
    return it == r.per_address.end() ? size_t{0} : it->second;
  };
  if (from_address() >= per_address) r.half_open.DropOne(address, stale);
  if (from_address() >= per_address)
    return "Hay demasiadas conexiones desde esta dirección; pruebe en un momento.";
  if (r.connections >= limits.connections) r.half_open.DropOne({}, stale);
  if (r.connections >= limits.connections) return "El servidor está ocupado; pruebe en un momento.";
  return {};
}

void Server::Begin(tcp::socket socket, const std::string& address, const std::string& refusal) {
  Registry& r = *registry_;
  Slot slot;
  if (!refusal.empty()) {
    if (tls() && r.refusing >= kMaxRefusing) {
      refusals_.push_back({std::move(socket), address, refusal});
      return;
    }
    if (tls()) ++r.refusing;
  } else {
    slot = Slot(registry_, address);
  }
  if (tls()) {
    StartTls(*this, std::move(socket), std::move(slot), refusal);
  } else {
    StartPlain(*this, std::move(socket), std::move(slot), refusal);
  }
}

// TLS refusals that waited for their turn are told, as many as may be.
void Server::TellRefused() {
  while (!refusals_.empty() && registry_->refusing < kMaxRefusing && !stopping_) {
    Refusal next = std::move(refusals_.front());
    refusals_.pop_front();
    Begin(std::move(next.socket), next.address, next.reason);
  }
}

void Server::Wait(tcp::socket socket, const std::string& address) {
  waiting_[address].push_back({std::move(socket), std::chrono::steady_clock::now()});
  ++waiting_count_;
  if (waiting_timer_armed_) return;
  waiting_timer_armed_ = true;
  waiting_timer_.expires_after(std::min(setup_.limits.stale_time, setup_.limits.request_time / 4));
  waiting_timer_.async_wait([this](beast::error_code ec) {
    waiting_timer_armed_ = false;
    if (!ec) ExpireWaiting();
  });
}

// Places were given back: the connections that waited longest for one take
// them, each address in turn as its own bound allows.
void Server::LetWaitingIn() {
  letting_in_ = false;
  while (waiting_count_ > 0 && !stopping_) {
    auto oldest = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
      if (!NoPlace(it->first).empty()) continue;
      if (oldest == waiting_.end() || it->second.front().since < oldest->second.front().since)
        oldest = it;
    }
    if (oldest == waiting_.end()) return;
    tcp::socket socket = std::move(oldest->second.front().socket);
    const std::string address = oldest->first;
    oldest->second.pop_front();
    if (oldest->second.empty()) waiting_.erase(oldest);
    --waiting_count_;
    Begin(std::move(socket), address, {});
  }
}

// Half-open strangers that have grown stale give their places to those
// waiting; those that waited a whole request time are told why, and let go.
void Server::ExpireWaiting() {
  LetWaitingIn();
  const auto now = std::chrono::steady_clock::now();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    auto& queue = it->second;
    while (!queue.empty() && now - queue.front().since >= setup_.limits.request_time) {
      tcp::socket socket = std::move(queue.front().socket);
      queue.pop_front();
      --waiting_count_;
      Begin(std::move(socket), it->first, NoPlace(it->first));
    }
    it = queue.empty() ? waiting_.erase(it) : std::next(it);
  }
  if (waiting_count_ == 0 || waiting_timer_armed_) return;
  waiting_timer_armed_ = true;
  waiting_timer_.expires_after(std::min(setup_.limits.stale_time, setup_.limits.request_time / 4));
  waiting_timer_.async_wait([this](beast::error_code ec) {
    waiting_timer_armed_ = false;
    if (!ec) ExpireWaiting();
  });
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
  waiting_timer_.cancel();
  stall_timer_.cancel();
  certificate_timer_.cancel();
  waiting_.clear();  // their sockets close
  waiting_count_ = 0;
  refusals_.clear();
  const auto sessions = sessions_;
  for (const auto& [id, weak] : sessions)
    if (auto s = weak.lock()) s->Shutdown("El servidor se detuvo.");
  // Connections still open (a page being read) are not waited for once
  // every program has been put away; tabs being told are, a while.
  WaitToStop(std::chrono::steady_clock::now());
}

void Server::WaitToStop(std::chrono::steady_clock::time_point started) {
  if ((sessions_.empty() && burials_.empty() && registry_->farewells == 0) ||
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

void Server::WatchStalls() {
  if (stall_timer_armed_) return;
  stall_timer_armed_ = true;
  stall_timer_.expires_after(setup_.limits.stall_time);
  stall_timer_.async_wait([this](beast::error_code ec) {
    stall_timer_armed_ = false;
    if (!ec) SweepStalls();
  });
}

void Server::SweepStalls() {
  bool again = false;
  const auto sessions = sessions_;  // a console dropped here leaves the map
  for (const auto& [id, weak] : sessions)
    if (auto s = weak.lock()) again |= s->CheckStall();
  if (again) WatchStalls();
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
    RemoveFolder(folder);
  }
}

void Server::RemoveFolder(const std::string& folder) {
  if (setup_.keep_folders) {
    RemoveSessionFolderIfEmpty(folder);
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
    if (!b->folder.empty()) RemoveFolder(b->folder);
    burials_.erase(b->sid);
    return;
  }
  b->timer.expires_after(std::chrono::milliseconds(20));
  b->timer.async_wait([this, b](beast::error_code) { Tend(b); });
}

}  // namespace zolan::serve
