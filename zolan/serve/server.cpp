#include "zolan/serve/server.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <optional>

#include "kit/posix/pty.h"
#include "kit/sound/events.h"
#include "zolan/serve/assets.h"
#include "zolan/serve/session.h"
#include "zolan/serve/web.h"

extern char** environ;

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

std::string_view View(boost::string_view s) {
  return {s.data(), s.size()};
}

bool IsLoopback(const tcp::endpoint& ep) {
  const net::ip::address a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return a.to_v6().to_v4().is_loopback();  // ::ffff:127.0.0.1
  return a.is_loopback();
}

// A page from another site may not open a console even if it got hold of
// the address: a browser always says where a WebSocket comes from.
bool SameOrigin(const http::request<http::string_body>& req) {
  const auto origin = req.find(http::field::origin);
  if (origin == req.end()) return true;  // not a browser
  const std::string_view host = View(req[http::field::host]);
  const std::string_view o = View(origin->value());
  return !host.empty() &&
         (o == "http://" + std::string(host) || o == "https://" + std::string(host));
}

}  // namespace

// One browser tab's console: the WebSocket on one side, the launcher's
// pseudo-terminal and tone pipe on the other.
class WebSession : public std::enable_shared_from_this<WebSession> {
 public:
  WebSession(Server& server, tcp::socket socket, bool shell_allowed)
      : server_(server),
        ws_(std::move(socket)),
        pty_(server.io()),
        tones_(server.io()),
        idle_(server.io()),
        files_timer_(server.io()),
        shell_allowed_(shell_allowed) {}

  const std::string& folder() const { return folder_; }

  void Accept(http::request<http::string_body> req) {
    req_ = std::move(req);
    ws_.set_option(websocket::stream_base::timeout{
        std::chrono::seconds(30),  // handshake and closing
        std::chrono::seconds(60),  // a peer that answers no ping in that time is gone
        true});
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "zolan"); }));
    ws_.read_message_max(kMaxMessage);
    ws_.async_accept(req_,
                     [self = shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
  }

  // Ends the programs and tells the page why (when it can still be told).
  void End(const std::string& reason) {
    if (ended_) return;
    ended_ = true;
    beast::error_code ec;
    idle_.cancel();
    files_timer_.cancel();
    if (!id_.empty()) server_.Remove(id_);
    if (pty_.is_open()) pty_.close(ec);
    if (tones_.is_open()) tones_.close(ec);
    if (pid_ > 0) {
      server_.Bury(pid_, folder_);
    } else if (!folder_.empty() && !server_.keep_folders()) {
      RemoveSessionFolder(folder_);
    }
    pid_ = -1;
    if (!closed_) {
      Send(false, EndMessage(reason));
      Flush();
    }
  }

 private:
  struct Out {
    bool binary;
    std::string data;
  };

  void OnAccept(beast::error_code ec) {
    if (ec) return;  // not a WebSocket after all; nothing was started
    req_ = {};
    if (server_.stopping()) {
      ended_ = true;
      Send(false, EndMessage("El servidor se está deteniendo."));
      Flush();
      return;
    }
    if (server_.Full()) {
      ended_ = true;
      Send(false, EndMessage("Hay demasiadas sesiones abiertas; pruebe más tarde."));
      Flush();
      return;
    }
    id_ = RandomHex(8);
    server_.Add(id_, shared_from_this());
    folder_ = server_.folder() + "/sesion-" + id_;
    if (std::string why = Launch(); !why.empty()) {
      End("No se pudo abrir la sesión: " + why);
      return;
    }
    Send(false, HelloMessage(id_));
    SendFiles();
    ReadPty();
    ReadTones();
    ReadSocket();
    ArmIdle();
    WatchFiles();
  }

  std::string Launch() {
    if (std::string why = MakeSessionFolder(folder_); !why.empty()) {
      folder_.clear();  // not ours to remove
      return why;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::strerror(errno);
    // The programs never wait for the page: tones that find the pipe full
    // are dropped.
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    const std::vector<std::string> env = SessionEnvironment(folder_, shell_allowed_, environ);
    const kit::posix::PtyChild child =
        kit::posix::StartInPty(server_.suite_dir() + "/voxmar", folder_, env, fds[1], 80, 25);
    const int start_errno = errno;
    ::close(fds[1]);
    if (child.pid < 0) {
      ::close(fds[0]);
      return std::strerror(start_errno);
    }
    pid_ = child.pid;
    beast::error_code ec;
    pty_.assign(child.master, ec);
    tones_.assign(fds[0], ec);
    return {};
  }

  void Send(bool binary, std::string data) {
    queued_ += data.size();
    // Screen output waiting behind a message being written joins the last
    // one waiting: fewer, larger messages.
    if (binary && !out_.empty() && out_.back().binary && (out_.size() > 1 || !writing_)) {
      out_.back().data += data;
    } else {
      out_.push_back({binary, std::move(data)});
    }
    Flush();
  }

  void Flush() {
    if (writing_ || closed_) return;
    if (out_.empty()) {
      if (ended_) Close();
      return;
    }
    writing_ = true;
    ws_.binary(out_.front().binary);
    ws_.async_write(net::buffer(out_.front().data),
                    [self = shared_from_this()](beast::error_code ec, size_t) {
                      self->writing_ = false;
                      self->queued_ -= self->out_.front().data.size();
                      self->out_.pop_front();
                      if (ec) {
                        self->Gone();
                        return;
                      }
                      self->Flush();
                      self->ReadPty();  // it waits while too much is queued
                    });
  }

  void Close() {
    if (closed_) return;
    closed_ = true;
    ws_.async_close(websocket::close_code::normal,
                    [self = shared_from_this()](beast::error_code) {});
  }

  // The client closed, vanished or broke the protocol.
  void Gone() {
    closed_ = true;
    // Nothing more is sent; the message being written stays until its
    // write completes.
    out_.erase(out_.begin() + (writing_ && !out_.empty() ? 1 : 0), out_.end());
    queued_ = out_.empty() ? 0 : out_.front().data.size();
    End({});
  }

  void ReadPty() {
    if (ended_ || reading_pty_ || queued_ > kMaxQueued) return;
    reading_pty_ = true;
    pty_.async_read_some(net::buffer(pty_buf_),
                         [self = shared_from_this()](beast::error_code ec, size_t n) {
                           self->reading_pty_ = false;
                           if (self->ended_) return;
                           if (n) self->Send(true, std::string(self->pty_buf_.data(), n));
                           if (ec) {
                             // EIO: the launcher and everything it started have
                             // let go of the terminal.
                             self->SendFiles();
                             self->End("La sesión terminó.");
                             return;
                           }
                           self->ReadPty();
                         });
  }

  void ReadTones() {
    tones_.async_read_some(net::buffer(tone_buf_),
                           [self = shared_from_this()](beast::error_code ec, size_t n) {
                             if (self->ended_) return;
                             std::vector<kit::sound::ToneEvent> events;
                             self->tone_reader_.Feed({self->tone_buf_.data(), n}, events);
                             if (!events.empty()) self->Send(false, ToneMessage(events));
                             if (!ec) self->ReadTones();
                           });
  }

  void ReadSocket() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->Gone();
        return;
      }
      if (self->ended_) return;
      self->keys_ = beast::buffers_to_string(self->in_.data());
      self->in_.consume(self->in_.size());
      self->ArmIdle();
      // Every message is keys as the terminal sends them; the next is read
      // once the terminal has taken these.
      net::async_write(self->pty_, net::buffer(self->keys_), [self](beast::error_code ec, size_t) {
        if (ec || self->ended_) return;  // the end shows on the read side
        self->ReadSocket();
      });
    });
  }

  void ArmIdle() {
    idle_.expires_after(server_.options().idle_timeout);
    idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->End("La sesión se cerró por inactividad.");
    });
  }

  void SendFiles() {
    std::vector<SessionFile> files = ListSessionFiles(folder_);
    if (sent_files_ && files == files_) return;
    sent_files_ = true;
    files_ = std::move(files);
    Send(false, FilesMessage(files_));
  }

  void WatchFiles() {
    files_timer_.expires_after(std::chrono::seconds(1));
    files_timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (ec || self->ended_) return;
      self->SendFiles();
      self->WatchFiles();
    });
  }

  Server& server_;
  websocket::stream<beast::tcp_stream> ws_;
  http::request<http::string_body> req_;
  net::posix::stream_descriptor pty_, tones_;
  net::steady_timer idle_, files_timer_;
  bool shell_allowed_;
  std::string id_, folder_;
  pid_t pid_ = -1;
  std::deque<Out> out_;
  size_t queued_ = 0;
  bool writing_ = false, reading_pty_ = false, ended_ = false, closed_ = false;
  std::array<char, 8192> pty_buf_;
  std::array<char, 2048> tone_buf_;
  kit::sound::EventReader tone_reader_;
  beast::flat_buffer in_;
  std::string keys_;
  std::vector<SessionFile> files_;
  bool sent_files_ = false;

  friend class HttpConnection;
};

// One HTTP connection: requests one after another until it closes, or its
// upgrade to a session's WebSocket.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(Server& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    ++server_.connections_;
  }
  ~HttpConnection() { --server_.connections_; }

  void Read() {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    parser_->body_limit(4 * 1024);
    stream_.expires_after(kRequestTimeout);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

 private:
  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof) {
      stream_.close();
      return;
    }
    if (ec) {
      Reply(http::status::bad_request, "text/plain; charset=utf-8", "Petición mal formada.\n",
            false);
      return;
    }
    http::request<http::string_body> req = parser_->release();
    const Request r =
        ClassifyRequest(View(req.method_string()), View(req.target()), server_.token());
    const bool keep = req.keep_alive();
    head_ = req.method() == http::verb::head;
    switch (r.kind) {
      case Request::kForbidden:
        Reply(http::status::forbidden, {}, {}, false);
        return;
      case Request::kBadMethod:
        Reply(http::status::method_not_allowed, "text/plain; charset=utf-8", "Solo GET y HEAD.\n",
              false);
        return;
      case Request::kNotFound:
        Reply(http::status::not_found, "text/plain; charset=utf-8", "No existe.\n", keep);
        return;
      case Request::kPage:
      case Request::kAsset: {
        const Asset* a = FindAsset(r.kind == Request::kPage ? "index.html" : r.asset);
        if (!a) {
          Reply(http::status::not_found, "text/plain; charset=utf-8", "No existe.\n", keep);
          return;
        }
        std::string body(a->data);
        if (r.kind == Request::kPage) {
          static constexpr std::string_view kMark = "@TOKEN@";
          for (size_t at; (at = body.find(kMark)) != std::string::npos;)
            body.replace(at, kMark.size(), server_.token());
        }
        Reply(http::status::ok, a->content_type, std::move(body), keep);
        return;
      }
      case Request::kDownload: {
        std::string bytes;
        const std::shared_ptr<WebSession> s = server_.Find(r.session);
        if (!s || !ReadSessionFile(s->folder(), r.file, kMaxDownload, bytes)) {
          Reply(http::status::not_found, "text/plain; charset=utf-8", "No existe.\n", keep);
          return;
        }
        disposition_ = AttachmentHeader(r.file);
        Reply(http::status::ok, "application/octet-stream", std::move(bytes), keep);
        return;
      }
      case Request::kSocket: {
        if (!websocket::is_upgrade(req) || !SameOrigin(req)) {
          Reply(http::status::bad_request, "text/plain; charset=utf-8",
                "Se espera una conexión WebSocket de esta página.\n", false);
          return;
        }
        beast::error_code peer_ec;
        const tcp::endpoint peer = stream_.socket().remote_endpoint(peer_ec);
        const bool shell = server_.options().allow_shell && !peer_ec && IsLoopback(peer);
        stream_.expires_never();  // the WebSocket keeps its own time
        auto session = std::make_shared<WebSession>(server_, stream_.release_socket(), shell);
        session->Accept(std::move(req));
        return;
      }
    }
  }

  void Reply(http::status status, std::string_view type, std::string body, bool keep_alive) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "zolan");
    if (!type.empty()) res->set(http::field::content_type, std::string(type));
    if (status != http::status::forbidden) {
      res->set(http::field::cache_control, "no-store");
      res->set("X-Content-Type-Options", "nosniff");
      // The token is in the address: it must not travel on in a Referer.
      res->set("Referrer-Policy", "no-referrer");
      res->set("Content-Security-Policy",
               "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; "
               "frame-ancestors 'none'");
      if (!disposition_.empty()) res->set(http::field::content_disposition, disposition_);
    }
    disposition_.clear();
    if (head_) {
      res->content_length(body.size());
    } else {
      res->body() = std::move(body);
      res->prepare_payload();
    }
    res->keep_alive(keep_alive);
    http::async_write(stream_, *res,
                      [self = shared_from_this(), res](beast::error_code ec, size_t) {
                        if (ec || !res->keep_alive()) {
                          beast::error_code ignored;
                          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          self->stream_.close();
                          return;
                        }
                        self->Read();
                      });
  }

  Server& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string disposition_;
  bool head_ = false;
};

Server::Server(net::io_context& io, ServeOptions options, std::string suite_dir, std::string folder,
               std::string token, bool keep_folders)
    : io_(io),
      options_(std::move(options)),
      suite_dir_(std::move(suite_dir)),
      folder_(std::move(folder)),
      token_(std::move(token)),
      keep_folders_(keep_folders),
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
    if (connections_ >= kMaxConnections) {
      beast::error_code ignored;
      socket.close(ignored);  // a flood of idle connections is not let in
    } else {
      std::make_shared<HttpConnection>(*this, std::move(socket))->Read();
    }
    Accept();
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
  const auto sessions = sessions_;
  for (const auto& [id, weak] : sessions)
    if (auto s = weak.lock()) s->End("El servidor se detuvo.");
  // Connections still open (a page being read, a WebSocket saying goodbye)
  // are not waited for once every program has been put away.
  WaitToStop(std::chrono::steady_clock::now());
}

void Server::WaitToStop(std::chrono::steady_clock::time_point started) {
  if ((sessions_.empty() && burying_ == 0) ||
      std::chrono::steady_clock::now() - started > kGrace + std::chrono::seconds(5)) {
    io_.stop();
    return;
  }
  stop_timer_.expires_after(std::chrono::milliseconds(50));
  stop_timer_.async_wait([this, started](beast::error_code) { WaitToStop(started); });
}

void Server::Add(const std::string& id, const std::shared_ptr<WebSession>& s) {
  sessions_[id] = s;
}
void Server::Remove(const std::string& id) {
  sessions_.erase(id);
}
std::shared_ptr<WebSession> Server::Find(const std::string& id) const {
  const auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.lock();
}

// One session's processes on their way out.
struct Server::Burial {
  Burial(net::io_context& io, pid_t sid, std::string folder)
      : timer(io), sid(sid), folder(std::move(folder)) {}
  net::steady_timer timer;
  pid_t sid;
  std::string folder;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool killed = false;
};

void Server::Bury(pid_t sid, std::string folder) {
  ++burying_;
  kit::posix::SignalSession(sid, SIGHUP);
  kit::posix::SignalSession(sid, SIGCONT);  // a stopped program hears the hang-up too
  Tend(std::make_shared<Burial>(io_, sid, std::move(folder)));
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
    if (!keep_folders_) RemoveSessionFolder(b->folder);
    --burying_;
    return;
  }
  b->timer.expires_after(std::chrono::milliseconds(20));
  b->timer.async_wait([this, b](beast::error_code) { Tend(b); });
}

}  // namespace zolan::serve
