// What the server tests talk to the server with: plain HTTP requests, a
// WebSocket client that reads the console's screen through a terminal
// emulator, and a raw socket for frames no proper client would send. Every
// call gives up after a timeout instead of hanging the test.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zolan::serve::testing {

using namespace std::chrono_literals;

struct HttpReply {
  int status = 0;  // 0: no reply
  std::string body;
  std::string content_type, disposition, location, set_cookie, retry_after;
};

// `headers`: more request header lines, each ending in "\r\n"; a Host line
// among them replaces the usual one. `from`: the local address to connect
// from (any of 127/8 reaches a server on 127.0.0.1).
HttpReply HttpGet(unsigned short port, const std::string& target, const std::string& method = "GET",
                  const std::string& headers = "", const std::string& from = "127.0.0.1");

// 80x25 screen fed with what the server sends.
class Screen {
 public:
  Screen();
  ~Screen();
  void Feed(const std::string& bytes);
  std::string Text() const;  // 25 lines, UTF-8, joined by '\n'

 private:
  struct Vt;
  std::unique_ptr<Vt> vt_;
};

class WsClient {
 public:
  // Opens the WebSocket and, unless told not to, the console (the open
  // message, with the shell key when one is given).
  struct Open {
    bool send_open = true;
    std::string shell_key;
    std::string cookie;  // a Cookie header's value
  };
  WsClient(unsigned short port, const std::string& token) : WsClient(port, token, Open{}) {}
  WsClient(unsigned short port, const std::string& token, const Open& how);
  bool open() const { return open_; }
  // Reads messages until the screen shows `text`, or the server sends the
  // end message (then false), or the timeout.
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 15s);
  // Reads until a text message holding `part` arrives (or is among those
  // from number `from` on); false on close or timeout.
  bool WaitMessage(const std::string& part, std::chrono::milliseconds timeout = 15s,
                   size_t from = 0);
  // Reads until the server closes the connection; false on timeout.
  bool WaitClosed(std::chrono::milliseconds timeout = 15s);
  bool Send(const std::string& keys);
  bool SendText(const std::string& text);
  void Close();

  const std::string& session() const { return session_; }
  std::string ScreenText() const { return screen_.Text(); }
  const std::vector<std::string>& messages() const { return messages_; }
  const std::string& output() const { return output_; }  // every screen byte so far
  const std::string& end_reason() const { return end_; }

 private:
  // One message, or false (closed, failed, timed out).
  bool ReadOne(std::chrono::milliseconds timeout);

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buf_;
  Screen screen_;
  std::vector<std::string> messages_;  // the text ones
  std::string output_;
  std::string session_, end_;
  bool open_ = false;
  bool closed_ = false;
  bool reading_ = false, read_done_ = false;
  boost::beast::error_code read_ec_;
};

// Over TLS: the server's certificate is taken whatever it says and its
// SHA-256 fingerprint given back, for the test to compare, as a technician
// compares the one the server printed.
struct TlsReply {
  HttpReply http;
  std::string fingerprint;  // empty: no TLS session
};
TlsReply TlsGet(unsigned short port, const std::string& target, const std::string& headers = "");

// A console over TLS: opens it, then reads until the screen shows `text`.
class TlsConsole {
 public:
  TlsConsole(unsigned short port, const std::string& token);
  ~TlsConsole();
  bool open() const;
  const std::string& fingerprint() const;
  bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = 15s);
  bool Send(const std::string& keys);
  const std::vector<std::string>& messages() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A TCP connection that has done the WebSocket handshake and then writes
// whatever bytes the test gives it.
class RawSocket {
 public:
  // `headers`: more request header lines, each ending in "\r\n".
  RawSocket(unsigned short port, const std::string& token, const std::string& headers = "");
  // A plain TCP connection from `from` (one of 127/8), nothing sent yet.
  struct Plain {};
  RawSocket(Plain, unsigned short port, const std::string& from);
  bool connected() const { return socket_.is_open(); }
  bool upgraded() const { return upgraded_; }
  // One keep-alive request on the connection and its reply.
  HttpReply Get(const std::string& target, const std::string& headers = "");
  void Write(const std::string& bytes);
  // True when the server closes the connection within the timeout.
  bool ClosedByServer(std::chrono::milliseconds timeout = 10s);
  void Drop();  // closes at once, mid-frame or not

 private:
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  boost::beast::flat_buffer buf_;
  bool upgraded_ = false;
};

// A masked client frame: opcode, payload; `announced` overrides the
// length in the header (0: the payload's).
std::string ClientFrame(int opcode, const std::string& payload, bool masked = true,
                        uint64_t announced = 0);

}  // namespace zolan::serve::testing
