#include "serve/tests/client.h"

#include <vterm.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "kit/core/utf8.h"
#include "serve/tls.h"

namespace zolan::serve::testing {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

tcp::endpoint Local(unsigned short port) {
  return {net::ip::make_address("127.0.0.1"), port};
}

// Runs io until `done` or the timeout; false on timeout (the operation is
// then cancelled by closing the socket).
template <typename Socket>
bool RunUntil(net::io_context& io, const bool& done, Socket& s, std::chrono::milliseconds t) {
  // An io_context that has run out of work stays stopped, and run_one_for would then return at
  // once; restart makes it usable for the new operation.
  io.restart();
  const auto end = std::chrono::steady_clock::now() + t;
  while (!done && std::chrono::steady_clock::now() < end)
    io.run_one_for(end - std::chrono::steady_clock::now());
  if (done) return true;
  // The handlers passed here write to locals of the caller, so the cancelled operation has to
  // deliver its result before this function returns; closing the socket and running io a little
  // longer does that. After a false the connection is therefore gone.
  s.close();  // the operation ends, cancelled
  io.restart();
  io.run_for(200ms);
  return false;
}

}  // namespace

HttpReply HttpGet(unsigned short port, const std::string& target, const std::string& method,
                  const std::string& headers, const std::string& from) {
  net::io_context io;
  tcp::socket s(io);
  HttpReply reply;
  beast::error_code ec;
  // The socket is opened by hand because bind needs an open socket. Port 0 lets the system choose
  // the local port, so only the address is fixed by `from`. A failure in any of the three steps
  // skips the rest and gives status 0.
  s.open(tcp::v4(), ec);
  if (!ec) s.bind({net::ip::make_address(from), 0}, ec);
  if (!ec) s.connect(Local(port), ec);
  if (ec) return reply;
  std::string req = method + " " + target + " HTTP/1.1\r\n";
  // The search is case-sensitive: a caller's "host:" would not be noticed and the request would
  // carry two Host lines.
  if (headers.find("Host:") == std::string::npos)
    req += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  req += headers + "\r\n";
  bool done = false;
  net::async_write(s, net::buffer(req), [&](beast::error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!RunUntil(io, done, s, 10s) || ec) return reply;
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  // A body over 8 MiB makes the read fail, which leaves the reply at status 0.
  parser.body_limit(8 * 1024 * 1024);
  // A reply to HEAD may announce a Content-Length and yet send no body; without skip the parser
  // would wait for those bytes until the timeout.
  if (method == "HEAD") parser.skip(true);
  done = false;
  http::async_read(s, buf, parser, [&](beast::error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!RunUntil(io, done, s, 10s) || ec) return reply;
  const auto& res = parser.get();
  reply.status = static_cast<int>(res.result_int());
  reply.body = res.body();
  reply.content_type = std::string(res[http::field::content_type]);
  reply.disposition = std::string(res[http::field::content_disposition]);
  reply.location = std::string(res[http::field::location]);
  reply.set_cookie = std::string(res[http::field::set_cookie]);
  reply.retry_after = std::string(res[http::field::retry_after]);
  return reply;
}

namespace {

// Hashes the DER form of the certificate. SSL_get1_peer_certificate hands over a reference and
// i2d_X509, given a null pointer, allocates the buffer, so both are released here. Empty when the
// peer showed no certificate or the encoding failed.
std::string PeerFingerprint(SSL* ssl) {
  X509* cert = SSL_get1_peer_certificate(ssl);
  if (!cert) return {};
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  std::string fp = n > 0 ? DerFingerprint(der, static_cast<size_t>(n)) : std::string();
  OPENSSL_free(der);
  X509_free(cert);
  return fp;
}

// One context, built on first use and shared by TlsGet and TlsConsole.
net::ssl::context& ClientContext() {
  static net::ssl::context ctx = [] {
    net::ssl::context c(net::ssl::context::tls_client);
    c.set_verify_mode(net::ssl::verify_none);  // checked by fingerprint instead
    return c;
  }();
  return ctx;
}

}  // namespace

TlsReply TlsGet(unsigned short port, const std::string& target, const std::string& headers) {
  net::io_context io;
  beast::ssl_stream<beast::tcp_stream> s(io, ClientContext());
  TlsReply reply;
  beast::get_lowest_layer(s).expires_after(10s);
  beast::error_code ec;
  beast::get_lowest_layer(s).connect(Local(port), ec);
  if (!ec) s.handshake(net::ssl::stream_base::client, ec);
  if (ec) return reply;
  // Taken before the request is sent, so a reply can have a fingerprint and still status 0 when
  // the HTTP exchange fails afterwards.
  reply.fingerprint = PeerFingerprint(s.native_handle());
  std::string req = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\n" + headers + "\r\n";
  net::write(s, net::buffer(req), ec);
  if (ec) return reply;
  beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  http::read(s, buf, parser, ec);
  if (ec) return reply;
  const auto& res = parser.get();
  // Only these four fields are filled; content_type, disposition and retry_after stay empty in a
  // TLS reply.
  reply.http.status = static_cast<int>(res.result_int());
  reply.http.body = res.body();
  reply.http.location = std::string(res[http::field::location]);
  reply.http.set_cookie = std::string(res[http::field::set_cookie]);
  return reply;
}

// `reading` is true from the start of a read until WaitFor has taken its result; `done` is set by
// the read's handler. The two differ when a read finishes while Send is running io, and the next
// WaitFor then finds the message ready.
struct TlsConsole::Impl {
  net::io_context io;
  websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws{io, ClientContext()};
  std::string fingerprint;
  bool open = false;
  Screen screen;
  std::vector<std::string> messages;
  beast::flat_buffer buf;
  bool reading = false, done = false;
  beast::error_code ec;
};

// Each step runs only if the one before succeeded: TCP, TLS, fingerprint, WebSocket, open message.
// A refusal at the WebSocket step thus leaves open() false but the fingerprint set.
TlsConsole::TlsConsole(unsigned short port, const std::string& token)
    : impl_(std::make_unique<Impl>()) {
  auto& lowest = beast::get_lowest_layer(impl_->ws);
  lowest.expires_after(10s);
  beast::error_code ec;
  lowest.connect(Local(port), ec);
  if (!ec) impl_->ws.next_layer().handshake(net::ssl::stream_base::client, ec);
  if (!ec) impl_->fingerprint = PeerFingerprint(impl_->ws.next_layer().native_handle());
  if (!ec) impl_->ws.handshake("127.0.0.1:" + std::to_string(port), "/ws?token=" + token, ec);
  if (!ec) {
    impl_->ws.text(true);
    // The std::string keeps the literal's terminating zero out of the message, since net::buffer
    // on a char array would count it.
    impl_->ws.write(net::buffer(std::string(R"({"type":"open"})")), ec);
  }
  // The deadline set above would otherwise also apply to the reads WaitFor starts later, and end
  // them.
  lowest.expires_never();
  impl_->open = !ec;
}

// The pending read's handler writes through impl_, so it must run while impl_ still exists.
TlsConsole::~TlsConsole() {
  beast::get_lowest_layer(impl_->ws).close();
  impl_->io.restart();
  impl_->io.run_for(100ms);  // a read still waiting ends here
}

bool TlsConsole::open() const {
  return impl_->open;
}
const std::string& TlsConsole::fingerprint() const {
  return impl_->fingerprint;
}
const std::vector<std::string>& TlsConsole::messages() const {
  return impl_->messages;
}

// The screen is searched before the clock is looked at, so text already shown succeeds even with a
// zero timeout. Once the connection has failed the result is false, even if the text is on the
// screen.
bool TlsConsole::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (impl_->open && impl_->screen.Text().find(text) == std::string::npos) {
    // A read that outlives its wait is waited for next time.
    if (!impl_->reading) {
      impl_->reading = true;
      impl_->done = false;
      impl_->ws.async_read(impl_->buf, [this](beast::error_code ec, size_t) {
        impl_->ec = ec;
        impl_->done = true;
      });
    }
    impl_->io.restart();
    while (!impl_->done && std::chrono::steady_clock::now() < end)
      impl_->io.run_one_for(end - std::chrono::steady_clock::now());
    if (!impl_->done) return false;
    impl_->reading = false;
    if (impl_->ec) {
      impl_->open = false;
      return false;
    }
    const std::string data = beast::buffers_to_string(impl_->buf.data());
    // async_read appends to the buffer, so without this the next message would begin with the
    // bytes of this one.
    impl_->buf.consume(impl_->buf.size());
    if (impl_->ws.got_binary()) {
      impl_->screen.Feed(data);
    } else {
      impl_->messages.push_back(data);
    }
  }
  return impl_->open;
}

bool TlsConsole::Send(const std::string& keys) {
  if (!impl_->open) return false;
  bool done = false;
  beast::error_code result;
  // The mode holds for later messages too, and the constructor left it at text.
  impl_->ws.binary(true);
  impl_->ws.async_write(net::buffer(keys), [&](beast::error_code ec, size_t) {
    result = ec;
    done = true;
  });
  impl_->io.restart();
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!done && std::chrono::steady_clock::now() < end)
    impl_->io.run_one_for(end - std::chrono::steady_clock::now());
  return done && !result;
}

// Owns the emulator, 25 rows by 80 columns. UTF-8 is switched on before any input, so that a
// multi-byte character lands in one cell, and the screen layer is reset before its first use.
// vterm_free also releases the screen, which needs no call of its own.
struct Screen::Vt {
  VTerm* vt = vterm_new(25, 80);
  VTermScreen* screen = nullptr;
  Vt() {
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
  }
  ~Vt() { vterm_free(vt); }
};

Screen::Screen() : vt_(std::make_unique<Vt>()) {}
// Defined here because unique_ptr can delete a Vt only where the type is complete; the header
// merely declares it.
Screen::~Screen() = default;

// The emulator keeps its parsing state between calls, so an escape sequence may be split over two
// messages.
void Screen::Feed(const std::string& bytes) {
  vterm_input_write(vt_->vt, bytes.data(), bytes.size());
}

// Empty cells become spaces and each row ends in '\n', so a blank screen gives 25 * (80 + 1) =
// 2025 characters. Text that wraps from one row to the next has a '\n' in it and is not found by a
// plain search. Only the first code point of a cell is kept, without combining marks.
std::string Screen::Text() const {
  std::string out;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vt_->screen, VTermPos{row, col}, &cell);
      kit::AppendUtf8(out, cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ');
    }
    out.push_back('\n');
  }
  return out;
}

WsClient::WsClient(unsigned short port, const std::string& token, const Open& how) : ws_(io_) {
  beast::error_code ec;
  beast::get_lowest_layer(ws_).expires_after(10s);
  beast::get_lowest_layer(ws_).connect(Local(port), ec);
  // The decorator acts on the upgrade request, so it has to be set before the handshake.
  if (!how.cookie.empty())
    ws_.set_option(
        websocket::stream_base::decorator([cookie = how.cookie](websocket::request_type& req) {
          req.set(http::field::cookie, cookie);
        }));
  const std::string target = token.empty() ? "/ws" : "/ws?token=" + token;
  if (!ec) ws_.handshake("127.0.0.1:" + std::to_string(port), target, ec);
  beast::get_lowest_layer(ws_).expires_never();
  // SendText refuses to work while open_ is false, so this comes before the open message. The
  // shell key goes into the JSON unescaped and must hold no quote or backslash.
  open_ = !ec;
  if (open_ && how.send_open)
    SendText(how.shell_key.empty() ? R"({"type":"open"})"
                                   : R"({"type":"open","shell_key":")" + how.shell_key + "\"}");
}

bool WsClient::ReadOne(std::chrono::milliseconds timeout) {
  if (!open_ || closed_) return false;
  // A read that outlived its wait goes on, and is waited for next time: a
  // WebSocket read cannot be cancelled and taken up again.
  if (!reading_) {
    reading_ = true;
    read_done_ = false;
    ws_.async_read(buf_, [this](beast::error_code ec, size_t) {
      read_ec_ = ec;
      read_done_ = true;
    });
  }
  io_.restart();
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!read_done_ && std::chrono::steady_clock::now() < end)
    io_.run_one_for(end - std::chrono::steady_clock::now());
  if (!read_done_) return false;
  reading_ = false;
  // Any read error counts as closed, be it a close frame, a reset or a socket that RunUntil closed
  // after a slow write.
  if (read_ec_) {
    closed_ = true;
    return false;
  }
  std::string data = beast::buffers_to_string(buf_.data());
  buf_.consume(buf_.size());
  if (ws_.got_binary()) {
    screen_.Feed(data);
    // Keeps bytes that the screen has since overwritten or scrolled away.
    output_ += data;
  } else {
    if (data.find("\"type\":\"hello\"") != std::string::npos) {
      // 11 is the length of `"session":"`, so `"session":"ab12"` gives ab12. The hello message
      // must carry that field.
      const size_t at = data.find("\"session\":\"") + 11;
      session_ = data.substr(at, data.find('"', at) - at);
    }
    // The whole JSON message is kept, not just its reason.
    if (data.find("\"type\":\"end\"") != std::string::npos) end_ = data;
    messages_.push_back(std::move(data));
  }
  return true;
}

bool WsClient::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (screen_.Text().find(text) == std::string::npos) {
    // The time left is worked out anew on each pass, so many small messages cannot stretch the
    // wait beyond `timeout`. Under one millisecond rounds down to 0 and ends it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left <= 0ms || !ReadOne(left)) return false;
  }
  return true;
}

bool WsClient::WaitMessage(const std::string& part, std::chrono::milliseconds timeout,
                           size_t from) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (size_t seen = from;; ++seen) {
    for (; seen < messages_.size(); ++seen)
      if (messages_[seen].find(part) != std::string::npos) return true;
    // Cancels the ++seen of the outer loop, so the scan resumes at the first message not yet
    // looked at. With from = 2 and two messages stored, seen goes 2, 1, then 2 again after the
    // read. At 0 it wraps to the largest size_t and back to 0, which unsigned arithmetic allows.
    --seen;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left <= 0ms || !ReadOne(left)) return false;
  }
}

bool WsClient::WaitClosed(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!closed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    // The result is ignored because false may also mean a timeout; closed_ decides. Messages read
    // on the way are still stored and shown.
    ReadOne(left);
  }
  return std::chrono::steady_clock::now() < end;
}

bool WsClient::Send(const std::string& keys) {
  if (!open_ || closed_) return false;
  bool done = false;
  beast::error_code result;
  ws_.binary(true);
  ws_.async_write(net::buffer(keys), [&](beast::error_code ec, size_t) {
    result = ec;
    done = true;
  });
  // Running io_ here may also complete a pending read; its handler only sets read_ec_ and
  // read_done_, and the next ReadOne takes the message.
  return RunUntil(io_, done, beast::get_lowest_layer(ws_), 10s) && !result;
}

bool WsClient::SendText(const std::string& text) {
  if (!open_ || closed_) return false;
  bool done = false;
  beast::error_code result;
  ws_.text(true);
  ws_.async_write(net::buffer(text), [&](beast::error_code ec, size_t) {
    result = ec;
    done = true;
  });
  return RunUntil(io_, done, beast::get_lowest_layer(ws_), 10s) && !result;
}

void WsClient::Close() {
  if (!open_ || closed_) return;
  bool done = false;
  ws_.async_close(websocket::close_code::normal, [&](beast::error_code) { done = true; });
  // Waits up to 5 s for the closing handshake. The outcome does not matter, as the socket is
  // closed below either way.
  RunUntil(io_, done, beast::get_lowest_layer(ws_), 5s);
  closed_ = true;
  beast::get_lowest_layer(ws_).close();
  io_.restart();
  io_.run_for(100ms);  // a read still waiting ends here
}

RawSocket::RawSocket(unsigned short port, const std::string& token, const std::string& headers)
    : socket_(io_) {
  beast::error_code ec;
  socket_.connect(Local(port), ec);
  if (ec) return;
  // Written by hand, so that the bytes sent afterwards pass through no WebSocket library. The
  // server's Sec-WebSocket-Accept is not checked, which is why a fixed key will do.
  const std::string req = "GET /ws?token=" + token +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nUpgrade: websocket\r\n"
                          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                          "Sec-WebSocket-Version: 13\r\n" +
                          headers + "\r\n";
  net::write(socket_, net::buffer(req), ec);
  std::string head;
  if (!ec) net::read_until(socket_, net::dynamic_buffer(head), "\r\n\r\n", ec);
  upgraded_ = !ec && head.rfind("HTTP/1.1 101", 0) == 0;
}

RawSocket::RawSocket(Plain, unsigned short port, const std::string& from) : socket_(io_) {
  beast::error_code ec;
  socket_.open(tcp::v4(), ec);
  if (!ec) socket_.bind({net::ip::make_address(from), 0}, ec);
  if (!ec) socket_.connect(Local(port), ec);
  // open() has already made is_open() true, so a failed bind or connect must close the socket for
  // connected() to say false.
  if (ec) socket_.close(ec);
}

HttpReply RawSocket::Get(const std::string& target, const std::string& headers) {
  HttpReply reply;
  beast::error_code ec;
  const std::string full = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                           std::to_string(socket_.remote_endpoint(ec).port()) + "\r\n" + headers +
                           "\r\n";
  bool done = false;
  net::async_write(socket_, net::buffer(full), [&](beast::error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!RunUntil(io_, done, socket_, 10s) || ec) return reply;
  http::response_parser<http::string_body> parser;
  done = false;
  // buf_ belongs to the object because a read may take in bytes beyond this reply, and the next
  // Get on the connection needs them.
  http::async_read(socket_, buf_, parser, [&](beast::error_code e, size_t) {
    ec = e;
    done = true;
  });
  if (!RunUntil(io_, done, socket_, 10s) || ec) return reply;
  reply.status = static_cast<int>(parser.get().result_int());
  reply.body = parser.get().body();
  reply.retry_after = std::string(parser.get()[http::field::retry_after]);
  return reply;
}

void RawSocket::Write(const std::string& bytes) {
  beast::error_code ec;
  // An error is dropped here; ClosedByServer is what tells whether the server has let go.
  net::write(socket_, net::buffer(bytes), ec);
}

// Data that arrives is thrown away and the wait goes on; only a read error counts as closing.
bool RawSocket::ClosedByServer(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  char buf[4096];
  for (;;) {
    bool done = false;
    beast::error_code result;
    socket_.async_read_some(net::buffer(buf), [&](beast::error_code ec, size_t) {
      result = ec;
      done = true;
    });
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    // When time runs out, RunUntil closes our own socket and the read ends with an error;
    // returning here keeps that from being taken for the server's doing.
    if (left <= 0ms || !RunUntil(io_, done, socket_, left)) return false;
    if (result) return true;  // eof or reset: the server let go
  }
}

void RawSocket::Drop() {
  beast::error_code ec;
  socket_.close(ec);
}

// `announced` changes only the header, and the payload is appended as it is, so a frame can
// promise more or fewer bytes than it holds.
std::string ClientFrame(int opcode, const std::string& payload, bool masked, uint64_t announced) {
  const uint64_t n = announced ? announced : payload.size();
  std::string f;
  // 0x80 marks the final fragment; opcode 2 gives 0x82.
  f.push_back(static_cast<char>(0x80 | opcode));
  const char mask_bit = masked ? static_cast<char>(0x80) : 0;
  // The shortest length form is used: one byte up to 125, 126 plus two bytes up to 65535,
  // otherwise 127 plus eight, high byte first. A masked frame of 300 bytes has 0xFE, 0x01, 0x2C.
  if (n < 126) {
    f.push_back(static_cast<char>(mask_bit | n));
  } else if (n < 65536) {
    f.push_back(static_cast<char>(mask_bit | 126));
    f.push_back(static_cast<char>(n >> 8));
    f.push_back(static_cast<char>(n & 0xFF));
  } else {
    f.push_back(static_cast<char>(mask_bit | 127));
    for (int i = 7; i >= 0; --i) f.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  }
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  if (masked) f.append(key, 4);
  // Byte i is XORed with key byte i % 4, so a leading 'A' (0x41) is sent as 0x50.
  for (size_t i = 0; i < payload.size(); ++i)
    f.push_back(masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i]);
  return f;
}

}  // namespace zolan::serve::testing
