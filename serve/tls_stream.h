// A TLS stream over the server's plain stream that holds no record buffers
// of its own while a connection is quiet. OpenSSL reads what the peer sent
// from a text the stream fills a little at a time, and writes what it makes
// into another that the stream sends and empties; with the library's own
// buffers released between records (SSL_MODE_RELEASE_BUFFERS), a quiet
// console costs its TLS session alone. One thread: the io_context's.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/role.hpp>
#include <memory>
#include <string>

#include "serve/connection.h"

namespace zolan::serve {

class LeanTlsStream {
 public:
  using next_layer_type = PlainStream;
  using executor_type = PlainStream::executor_type;

  LeanTlsStream(PlainStream&& next, boost::asio::ssl::context& ctx)
      : core_(std::make_unique<Core>(std::move(next), ctx)) {}
  LeanTlsStream(LeanTlsStream&&) noexcept = default;
  LeanTlsStream& operator=(LeanTlsStream&&) noexcept = default;

  executor_type get_executor() noexcept { return core_->next.get_executor(); }
  PlainStream& next_layer() { return core_->next; }
  const PlainStream& next_layer() const { return core_->next; }

  // The server's side of the handshake; `already`: bytes of it read before.
  template <class Token>
  auto async_handshake(boost::asio::const_buffer already, Token&& token) {
    core_->in.append(static_cast<const char*>(already.data()), already.size());
    return Run([](SSL* ssl) { return SSL_do_handshake(ssl); }, std::forward<Token>(token));
  }

  template <class Buffers, class Token>
  auto async_read_some(const Buffers& buffers, Token&& token) {
    const boost::asio::mutable_buffer b = First<boost::asio::mutable_buffer>(buffers);
    return Run(
        [b](SSL* ssl) {
          return b.size() == 0 ? 0
                               : SSL_read(ssl, b.data(),
                                          static_cast<int>(std::min<size_t>(b.size(), 1 << 30)));
        },
        std::forward<Token>(token), b.size() == 0);
  }

  template <class Buffers, class Token>
  auto async_write_some(const Buffers& buffers, Token&& token) {
    const boost::asio::const_buffer b = First<boost::asio::const_buffer>(buffers);
    return Run(
        [b](SSL* ssl) {
          return b.size() == 0 ? 0
                               : SSL_write(ssl, b.data(),
                                           static_cast<int>(std::min<size_t>(b.size(), 1 << 30)));
        },
        std::forward<Token>(token), b.size() == 0);
  }

  // Says goodbye (close_notify), without waiting for the peer's.
  template <class Token>
  auto async_shutdown(Token&& token) {
    return Run([](SSL* ssl) { return SSL_shutdown(ssl) >= 0 ? 1 : -1; },
               std::forward<Token>(token));
  }

 private:
  // What one connection's TLS needs, where neither moves.
  struct Core {
    Core(PlainStream&& s, boost::asio::ssl::context& ctx)
        : next(std::move(s)), read_done(next.get_executor()), write_done(next.get_executor()) {
      read_done.expires_at(boost::asio::steady_timer::time_point::max());
      write_done.expires_at(boost::asio::steady_timer::time_point::max());
      ssl = SSL_new(ctx.native_handle());
      BIO* bio = BIO_new(Method());
      BIO_set_data(bio, this);
      BIO_set_init(bio, 1);
      SSL_set_bio(ssl, bio, bio);
      SSL_set_accept_state(ssl);
    }
    ~Core() { SSL_free(ssl); }

    PlainStream next;
    SSL* ssl = nullptr;
    std::string in;  // from the peer, not yet taken by OpenSSL (from in_at on)
    size_t in_at = 0;
    std::string out;                        // made by OpenSSL, not yet being sent
    bool reading = false, writing = false;  // an operation of the next layer on its way
    // Cancelled when that operation ends: the operations that waited for it
    // go on.
    boost::asio::steady_timer read_done, write_done;
  };

  static BIO_METHOD* Method() {
    static BIO_METHOD* method = [] {
      BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "zolan tls");
      BIO_meth_set_write(m, [](BIO* b, const char* data, int n) {
        static_cast<Core*>(BIO_get_data(b))->out.append(data, static_cast<size_t>(n));
        return n;
      });
      BIO_meth_set_read(m, [](BIO* b, char* data, int n) {
        Core& c = *static_cast<Core*>(BIO_get_data(b));
        BIO_clear_retry_flags(b);
        const size_t left = c.in.size() - c.in_at;
        if (left == 0) {
          BIO_set_retry_read(b);
          return -1;
        }
        const size_t k = std::min(left, static_cast<size_t>(n));
        c.in.copy(data, k, c.in_at);
        c.in_at += k;
        if (c.in_at == c.in.size()) {  // all taken: nothing kept
          std::string().swap(c.in);
          c.in_at = 0;
        }
        return static_cast<int>(k);
      });
      BIO_meth_set_ctrl(m,
                        [](BIO*, int cmd, long, void*) -> long { return cmd == BIO_CTRL_FLUSH; });
      return m;
    }();
    return method;
  }

  template <class Buffer, class Buffers>
  static Buffer First(const Buffers& buffers) {
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers); ++it)
      if (Buffer(*it).size() != 0) return Buffer(*it);
    return Buffer();
  }

  // One OpenSSL call, repeated until it is done: what it made is sent
  // first, and what it lacks is read from the peer, one next-layer read
  // and one write at a time whoever asks.
  template <class Action>
  struct Op {
    Op(Core& core, Action action, bool nothing)
        : core(core), action(std::move(action)), nothing(nothing) {}
    Core& core;
    Action action;
    bool nothing;  // an empty buffer: done at once
    enum { kStart, kRun, kSend, kSent, kReceive, kReceived, kPosted } state = kStart;
    enum { kComplete, kReceiveNext } after = kComplete;
    boost::system::error_code result_ec;
    size_t result = 0;
    std::string sending;
    std::unique_ptr<char[]> chunk;
    bool waited = false;  // an operation of its own was started: the handler may be called
    static constexpr size_t kChunk = 2048;

    template <class Self>
    void operator()(Self& self, boost::system::error_code ec = {}, size_t n = 0) {
      for (;;) {
        switch (state) {
          case kStart:
            if (nothing) {
              state = kPosted;
              waited = true;
              boost::asio::post(core.next.get_executor(), std::move(self));
              return;
            }
            [[fallthrough]];
          case kRun: {
            ERR_clear_error();
            const int r = action(core.ssl);
            if (r > 0) {
              result = static_cast<size_t>(r);
              after = kComplete;
            } else {
              const int err = SSL_get_error(core.ssl, r);
              if (err == SSL_ERROR_WANT_READ) {
                after = kReceiveNext;
              } else {
                after = kComplete;
                result_ec = err == SSL_ERROR_ZERO_RETURN
                                ? boost::system::error_code(boost::asio::error::eof)
                                : boost::system::error_code(static_cast<int>(ERR_get_error()),
                                                            boost::asio::error::get_ssl_category());
                if (!result_ec) result_ec = boost::asio::ssl::error::stream_truncated;
              }
            }
            state = kSend;
            break;
          }
          case kSend:
            if (core.out.empty()) {
              if (after == kReceiveNext) {
                state = kReceive;
                break;
              }
              if (!waited) {  // never from within the call that started it
                state = kPosted;
                waited = true;
                boost::asio::post(core.next.get_executor(), std::move(self));
                return;
              }
              return self.complete(result_ec, result_ec ? 0 : result);
            }
            waited = true;
            if (core.writing) {
              core.write_done.async_wait(std::move(self));
              return;
            }
            core.writing = true;
            sending.swap(core.out);
            state = kSent;
            boost::asio::async_write(core.next, boost::asio::buffer(sending), std::move(self));
            return;
          case kSent:
            core.writing = false;
            core.write_done.cancel();
            std::string().swap(sending);
            if (ec) return self.complete(ec, 0);
            state = kSend;
            break;
          case kReceive:
            waited = true;
            if (core.reading) {
              state = kRun;  // what the other read brought may do
              core.read_done.async_wait(std::move(self));
              return;
            }
            core.reading = true;
            chunk.reset(new char[kChunk]);
            state = kReceived;
            core.next.async_read_some(boost::asio::buffer(chunk.get(), kChunk), std::move(self));
            return;
          case kReceived:
            core.reading = false;
            core.read_done.cancel();
            if (n) core.in.append(chunk.get(), n);
            chunk.reset();
            if (ec && n == 0) return self.complete(ec, 0);
            state = kRun;
            break;
          case kPosted:
            return self.complete(result_ec, result_ec ? 0 : result);
        }
      }
    }
  };

  template <class Action, class Token>
  auto Run(Action action, Token&& token, bool nothing = false) {
    return boost::asio::async_compose<Token, void(boost::system::error_code, size_t)>(
        Op<Action>(*core_, std::move(action), nothing), token, core_->next);
  }

  std::unique_ptr<Core> core_;
};

// The WebSocket's closing handshake ends with these: close_notify, then
// the socket.
template <class Handler>
void async_teardown(boost::beast::role_type, LeanTlsStream& stream, Handler&& handler) {
  stream.async_shutdown([&stream, handler = std::forward<Handler>(handler)](
                            boost::system::error_code, size_t) mutable {
    boost::system::error_code ec;
    stream.next_layer().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ec);
    stream.next_layer().socket().close(ec);
    handler(boost::system::error_code());
  });
}

inline void teardown(boost::beast::role_type, LeanTlsStream& stream,
                     boost::system::error_code& ec) {
  stream.next_layer().socket().close(ec);
}

}  // namespace zolan::serve
