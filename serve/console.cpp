#include "serve/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <cstring>

#include "kit/posix/pty.h"
#include "serve/server.h"
#include "serve/session.h"
#include "serve/tls_stream.h"

extern char** environ;

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kWrongShellKey[] = "Clave del shell incorrecta: la consola se abre sin shell.";
constexpr char kNoShellHere[] = "Este servidor no ofrece el shell: la consola se abre sin shell.";

}  // namespace

Console::Console(Server& server, Slot slot, bool shell_offered, std::string browser)
    : server_(server),
      registry_(server.registry()),
      slot_(std::move(slot)),
      shell_offered_(shell_offered),
      browser_(std::move(browser)),
      pty_(server.io()),
      tones_(server.io()),
      idle_(server.io()) {}

// Nothing of the server is touched here: a console can outlive it in the
// io_context's queue.
Console::~Console() {
  if (farewell_) --registry_->farewells;
}

void Console::Opened() {
  received_at_message_ = BytesReceived();
  // The page sends its open message at once; a socket that sends nothing
  // holds its place only that long.
  idle_.expires_after(server_.limits().request_time);
  idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
    if (ec || self->state_ != State::kWaiting || self->closed_) return;
    self->CloseNow();
    self->Gone();
  });
  ReadMessage();
}

void Console::OnMessage(beast::error_code ec, bool binary, std::string_view in) {
  if (ec) {
    Gone();
    return;
  }
  Heard();
  if (closed_ || closing_) return;
  std::optional<PageMessage> m;
  if (!binary) {
    m = ParsePageMessage(in);
    if (!m) {  // not the page's: the connection is dropped, not argued with
      CloseNow();
      Gone();
      return;
    }
  }
  switch (state_) {
    case State::kWaiting:
      if (!m || m->type != PageMessage::kOpen) {
        CloseNow();
        Gone();
        return;
      }
      OnOpen(m->shell_key);
      return;
    case State::kRunning:
      if (binary) {
        TakeKeys(in);  // the next message is read once the terminal took these
        return;
      }
      if (m->type == PageMessage::kAlive) Touch();
      break;
    case State::kEnded:
      Touch();
      if (!binary && m->type == PageMessage::kRestart) {
        if (std::string why = Launch(); !why.empty()) {
          Send(false, NoticeMessage("No se pudo empezar de nuevo: " + why));
        } else {
          Begin();
        }
      }
      break;
    case State::kClosed:
      return;
  }
  ReadMessage();
}

void Console::Heard() {
  received_at_message_ = BytesReceived();
  maybe_stalled_ = false;
  pinged_ = false;
}

// Bytes arrived; a whole message may follow at once, or not: the server's
// sweep looks at this console until one does.
void Console::Arrived() {
  if (maybe_stalled_ || closed_) return;
  maybe_stalled_ = true;
  server_.WatchStalls();
}

// Bytes that arrived and made no whole message: a client still sending is
// left alone, a silent one is pinged, and dropped when it stays silent.
// True while the console is still to be watched.
bool Console::CheckStall() {
  if (!maybe_stalled_ || closed_) return false;
  const uint64_t now = BytesReceived();
  if (now == received_at_message_) {  // nothing pending after all
    maybe_stalled_ = false;
    return false;
  }
  if (now != received_at_check_) {
    received_at_check_ = now;
    return true;
  }
  if (pinged_) {
    CloseNow();
    Gone();
    return false;
  }
  pinged_ = true;
  Ping();
  return true;
}

void Console::OnOpen(const std::string& shell_key) {
  if (server_.stopping()) {
    Refuse("El servidor se está deteniendo.");
    return;
  }
  if (server_.Full()) {
    Refuse("Hay demasiadas sesiones abiertas; pruebe más tarde.");
    return;
  }
  slot_.Release();  // a session now, counted as one
  idle_.cancel();
  std::string notice;
  if (shell_offered_ && !shell_key.empty()) {
    shell_ = SameToken(shell_key, server_.setup().shell_key);
    if (!shell_) notice = kWrongShellKey;
  } else if (!shell_key.empty()) {
    notice = kNoShellHere;
  }
  id_ = RandomHex(8);
  server_.Add(id_, shared_from_this());
  folder_ = server_.setup().folder + "/sesion-" + id_;
  if (std::string why = MakeSessionFolder(folder_); !why.empty()) {
    folder_.clear();  // not ours to remove
    Refuse("No se pudo abrir la sesión: " + why);
    return;
  }
  if (server_.setup().keep_folders && !browser_.empty()) MarkSessionBrowser(folder_, browser_);
  std::weak_ptr<Console> weak = shared_from_this();
  watch_ = server_.watch().Add(folder_, [weak] {
    if (auto self = weak.lock()) self->SendFiles();
  });
  if (!notice.empty()) Send(false, NoticeMessage(notice));
  if (std::string why = Launch(); !why.empty()) {
    Refuse("No se pudo abrir la sesión: " + why);
    return;
  }
  Begin();
  SendEarlier();
  ReadMessage();
}

std::string Console::Launch() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return SystemErrorText(errno);
  // The programs never wait for the page: tones that find the pipe full
  // are dropped.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  const std::vector<std::string> env = SessionEnvironment(folder_, shell_, environ);
  const kit::posix::PtyChild child =
      kit::posix::StartInPty(server_.setup().suite_dir + "/voxmar", folder_, env, fds[1], 80, 25);
  const int start_errno = errno;
  ::close(fds[1]);
  if (child.pid < 0) {
    ::close(fds[0]);
    return SystemErrorText(start_errno);
  }
  pid_ = child.pid;
  beast::error_code ec;
  pty_.assign(child.master, ec);
  tones_.assign(fds[0], ec);
  tone_reader_ = {};
  return {};
}

// A run begins: the page hears of it, the screen and the tones flow.
void Console::Begin() {
  state_ = State::kRunning;
  Send(false, HelloMessage(id_, shell_, server_.options().idle_timeout.count()));
  sent_files_ = false;
  SendFiles();
  ReadPty();
  ReadTones();
  Touch();
}

void Console::Refuse(const std::string& reason) {
  idle_.cancel();
  state_ = State::kClosed;
  Send(false, RefusedMessage(reason));
  closing_ = true;
  Flush();
  CloseTab();
}

// The run ends; the tab, its folder and its files stay.
void Console::EndRun(const std::string& reason, bool server_stopped) {
  if (state_ != State::kRunning) return;
  state_ = State::kEnded;
  beast::error_code ec;
  if (pty_.is_open()) pty_.close(ec);
  if (tones_.is_open()) tones_.close(ec);
  if (pid_ > 0) server_.Bury(pid_, {});
  last_pid_ = pid_;
  pid_ = -1;
  SendFiles();
  Send(false, EndMessage(reason, server_stopped));
}

// The tab is gone (or is being closed): the run ends, the folder goes.
void Console::CloseTab() {
  if (state_ == State::kClosed && id_.empty() && folder_.empty()) return;
  idle_.cancel();
  beast::error_code ec;
  if (pty_.is_open()) pty_.close(ec);
  if (tones_.is_open()) tones_.close(ec);
  if (watch_ >= 0) server_.watch().Remove(watch_);
  watch_ = -1;
  if (!id_.empty()) server_.Remove(id_);
  id_.clear();
  const std::string folder = folder_;  // kept by the server when it keeps folders
  if (pid_ > 0) {
    server_.Bury(pid_, folder);
  } else if (!folder.empty()) {
    server_.RemoveFolderAfter(last_pid_, folder);
  }
  pid_ = -1;
  folder_.clear();
  state_ = State::kClosed;
}

void Console::Shutdown(const std::string& reason) {
  // The server waits (a while) for the tab to hear it.
  if (!closed_ && !farewell_) {
    farewell_ = true;
    ++registry_->farewells;
  }
  // The tab hears that the server, not the run, is what ended.
  if (state_ == State::kRunning) {
    EndRun(reason, true);
  } else if (state_ == State::kEnded) {
    Send(false, EndMessage(reason, true));
  }
  CloseTab();
  closing_ = true;
  Flush();
}

void Console::Send(bool binary, std::string data) {
  if (closed_) return;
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

void Console::Flush() {
  if (writing_ || closed_) return;
  if (out_.empty()) {
    if (closing_) {
      closed_ = true;
      CloseGracefully();
    }
    return;
  }
  writing_ = true;
  WriteMessage(out_.front().binary, out_.front().data);
}

void Console::Written(beast::error_code ec) {
  writing_ = false;
  queued_ -= out_.front().data.size();
  out_.pop_front();
  if (ec) {
    Gone();
    return;
  }
  Flush();
  ReadPty();  // it waits while too much is queued
}

// The client closed, vanished or broke the protocol.
void Console::Gone() {
  closed_ = true;
  // Nothing more is sent; the message being written stays until its write
  // completes.
  out_.erase(out_.begin() + (writing_ && !out_.empty() ? 1 : 0), out_.end());
  queued_ = out_.empty() ? 0 : out_.front().data.size();
  CloseTab();
}

void Console::ReadPty() {
  if (state_ != State::kRunning || reading_pty_ || queued_ > kMaxQueued) return;
  reading_pty_ = true;
  pty_.async_read_some(net::buffer(pty_buf_),
                       [self = shared_from_this(), pid = pid_](beast::error_code ec, size_t n) {
                         self->reading_pty_ = false;
                         if (self->pid_ != pid) {  // a run that ended; the next one may be waiting
                           self->ReadPty();
                           return;
                         }
                         if (self->state_ != State::kRunning) return;
                         if (n) self->Send(true, std::string(self->pty_buf_.data(), n));
                         if (ec) {
                           // EIO: the launcher and everything it started have let go of the
                           // terminal.
                           self->EndRun("La sesión terminó.");
                           return;
                         }
                         self->ReadPty();
                       });
}

void Console::ReadTones() {
  tones_.async_read_some(net::buffer(tone_buf_),
                         [self = shared_from_this(), pid = pid_](beast::error_code ec, size_t n) {
                           if (self->state_ != State::kRunning || self->pid_ != pid) return;
                           std::vector<kit::sound::ToneEvent> events;
                           self->tone_reader_.Feed({self->tone_buf_.data(), n}, events);
                           if (!events.empty()) self->Send(false, ToneMessage(events));
                           if (!ec) self->ReadTones();
                         });
}

void Console::TakeKeys(std::string_view keys) {
  Touch();
  keys_.assign(keys);
  net::async_write(pty_, net::buffer(keys_),
                   [self = shared_from_this()](beast::error_code ec, size_t) {
                     if (self->closed_) return;
                     // A run that ended shows on the read side; the tab reads on.
                     (void)ec;
                     self->ReadMessage();
                   });
}

// A key, the page's "alive", a restart: the idle clock starts again. The
// timer is not moved for each key; when it fires it looks at the clock.
void Console::Touch() {
  last_active_ = Clock::now();
  warned_ = false;
  if (!idle_armed_) ArmIdle();
}

void Console::ArmIdle() {
  const auto timeout = std::chrono::duration_cast<Clock::duration>(server_.options().idle_timeout);
  const auto lead = std::min<Clock::duration>(server_.limits().idle_warning, timeout / 2);
  idle_due_ = last_active_ + (warned_ ? timeout : timeout - lead);
  idle_armed_ = true;
  idle_.expires_at(idle_due_);
  idle_.async_wait([self = shared_from_this()](beast::error_code ec) {
    self->idle_armed_ = false;
    if (!ec) self->OnIdleTimer();
  });
}

void Console::OnIdleTimer() {
  if (state_ != State::kRunning && state_ != State::kEnded) return;
  const auto timeout = std::chrono::duration_cast<Clock::duration>(server_.options().idle_timeout);
  const auto lead = std::min<Clock::duration>(server_.limits().idle_warning, timeout / 2);
  const auto now = Clock::now();
  if (now < last_active_ + timeout - lead) {  // touched since
    ArmIdle();
    return;
  }
  if (!warned_) {
    warned_ = true;
    const auto left = last_active_ + timeout - now;
    Send(false, IdleMessage(std::chrono::ceil<std::chrono::seconds>(left).count()));
    ArmIdle();
    return;
  }
  if (now < last_active_ + timeout) {
    ArmIdle();
    return;
  }
  if (state_ == State::kRunning) {
    // The run ends; the tab keeps its files for another idle period.
    EndRun("La sesión se cerró por inactividad.");
    last_active_ = now;
    warned_ = false;
    ArmIdle();
    return;
  }
  Send(false, EndMessage("La sesión se cerró por inactividad."));
  CloseTab();
  closing_ = true;
  Flush();
}

void Console::SendFiles() {
  if (folder_.empty()) return;
  std::vector<SessionFile> files = ListSessionFiles(folder_);
  if (watch_ >= 0) {
    server_.watch().Drain();
    const std::set<std::string>& writing = server_.watch().Writing(watch_);
    std::erase_if(files, [&](const SessionFile& f) { return writing.count(f.name) != 0; });
  }
  if (sent_files_ && files == files_) return;
  sent_files_ = true;
  files_ = std::move(files);
  Send(false, FilesMessage(files_));
}

// Where folders are kept, the files this browser's earlier tabs left (also
// before a restart), once, when the console opens.
void Console::SendEarlier() {
  if (!server_.setup().keep_folders || browser_.empty()) return;
  std::vector<std::pair<std::string, std::vector<SessionFile>>> sessions;
  for (EarlierSession& e : EarlierSessions(server_.setup().folder, browser_, id_))
    if (!server_.Find(e.id)) sessions.emplace_back(std::move(e.id), std::move(e.files));
  if (!sessions.empty()) Send(false, EarlierMessage(sessions));
}

// The transport: a WebSocket over a plain or a TLS stream.
template <class Stream>
class WsConsole final : public Console {
 public:
  WsConsole(Server& server, Stream&& stream, Slot slot, std::string browser)
      : Console(server, std::move(slot), server.options().allow_shell, std::move(browser)),
        ws_(std::move(stream)) {}

  void Accept(http::request<http::string_body> req) {
    req_ = std::move(req);
    const Limits& limits = server_.limits();
    websocket::stream_base::timeout t;
    t.handshake_timeout = limits.close_time;  // the opening one is written at once
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws_.set_option(t);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "zolan"); }));
    ws_.read_message_max(kMaxMessage);
    ws_.auto_fragment(false);
    ws_.control_callback([this](websocket::frame_type, beast::string_view) { Heard(); });
    beast::get_lowest_layer(ws_).rate_policy().on_arrival = [this] { Arrived(); };
    ws_.async_accept(req_, [self = Self()](beast::error_code ec) {
      self->req_ = {};
      if (!ec) self->Opened();  // else not a WebSocket after all: nothing was started
    });
  }

 private:
  std::shared_ptr<WsConsole> Self() {
    return std::static_pointer_cast<WsConsole>(shared_from_this());
  }
  void WriteMessage(bool binary, const std::string& data) override {
    ws_.binary(binary);
    ws_.async_write(net::buffer(data),
                    [self = Self()](beast::error_code ec, size_t) { self->Written(ec); });
  }
  void ReadMessage() override {
    if (reading_) return;
    reading_ = true;
    ws_.async_read(in_, [self = Self()](beast::error_code ec, size_t) {
      self->reading_ = false;
      // Taken out of the buffer first: the next read may begin filling it
      // before this one is dealt with.
      std::string message = beast::buffers_to_string(self->in_.cdata());
      self->in_.consume(self->in_.size());
      self->OnMessage(ec, self->ws_.got_binary(), message);
    });
  }
  void Ping() override {
    if (pinging_) return;
    pinging_ = true;
    ws_.async_ping({}, [self = Self()](beast::error_code) { self->pinging_ = false; });
  }
  void CloseGracefully() override {
    ws_.async_close(websocket::close_code::normal, [self = Self()](beast::error_code) {
      beast::error_code ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }
  void CloseNow() override {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }
  uint64_t BytesReceived() const override {
    return beast::get_lowest_layer(ws_).rate_policy().received();
  }

  websocket::stream<Stream, false> ws_;  // no compression: keys and screens are small
  http::request<http::string_body> req_;
  beast::flat_buffer in_;
  bool reading_ = false, pinging_ = false;
};

void StartConsole(Server& server, PlainStream&& stream, Slot slot,
                  http::request<http::string_body> req, std::string browser) {
  std::make_shared<WsConsole<PlainStream>>(server, std::move(stream), std::move(slot),
                                           std::move(browser))
      ->Accept(std::move(req));
}

void StartConsole(Server& server, TlsStream&& stream, Slot slot,
                  http::request<http::string_body> req, std::string browser) {
  std::make_shared<WsConsole<TlsStream>>(server, std::move(stream), std::move(slot),
                                         std::move(browser))
      ->Accept(std::move(req));
}

}  // namespace zolan::serve
