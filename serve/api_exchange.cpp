// One call of the plan workbench's API on a connection whose request head
// has been read and found to be one: its body taken into a file of its own
// (never into memory, whatever its size up to kMaxApiBody), the command run
// over it on a worker, its standard output answered from another file; the
// connection then goes back to reading requests.
#include <fcntl.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <cstdlib>
#include <memory>

#include "serve/api.h"
#include "serve/commands.h"
#include "serve/connection.h"
#include "serve/server.h"
#include "serve/tls_stream.h"

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// The connection goes back to reading requests (serve/http.cpp).
void ResumeHttp(Server& server, PlainStream&& stream, Slot slot, beast::flat_buffer&& buffer);
void ResumeHttp(Server& server, TlsStream&& stream, Slot slot, beast::flat_buffer&& buffer);

namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

// A file with no name, gone when its last descriptor closes: in TMPDIR,
// else /tmp. -1 when none could be made.
int AnonymousFile() {
  // An empty TMPDIR counts as unset.
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  // Not every filesystem supports O_TMPFILE; when this open fails, a named file is made and
  // unlinked at once, which leaves it reachable through its descriptor alone.
  int fd = ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = std::string(dir) + "/zolan-api.XXXXXX";
  // mkostemp writes the name it chose over the X's, so the unlink below removes the right file.
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// A write may take less than it was given: if 40000 of 65536 bytes go out, the loop goes on with
// the other 25536. An interrupted write is tried again; any other error gives false with part of
// the data possibly written.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Owns one descriptor and closes it once; copying is deleted because two owners would close the
// same number twice. A negative value means it holds nothing.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, so the destructor does not close what the caller now owns.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Each pending operation's handler holds a shared pointer to the exchange, which is all that keeps
// it alive. One step runs at a time: ReadBody and OnBody alternate until the body is complete,
// then come Launch, Answer, Send and Done.
template <class Stream>
class ApiExchange final : public std::enable_shared_from_this<ApiExchange<Stream>> {
 public:
  ApiExchange(Server& server, Stream&& stream, Slot slot, beast::flat_buffer&& buffer,
              http::request_parser<http::string_body>&& head, ApiCall call)
      : server_(server),
        stream_(std::move(stream)),
        slot_(std::move(slot)),
        buffer_(std::move(buffer)),
        parser_(std::move(head)),
        call_(std::move(call)) {
    // The head was parsed with a string body; moving it into a buffer_body parser is allowed only
    // while no body has been read. The limit has to be set before the first body byte as well.
    parser_.body_limit(kMaxApiBody);
    keep_alive_ = parser_.get().keep_alive();
  }

  void Start() {
    // A declared length over the limit is refused before any file is made. A chunked body declares
    // none, so it meets the limit while being read, in OnBody.
    const auto length = parser_.content_length();
    if (length && *length > kMaxApiBody) {
      Fail(http::status::payload_too_large, "El cuerpo pasa de 16 MiB.", false);
      return;
    }
    in_ = std::make_unique<Descriptor>(AnonymousFile());
    out_ = std::make_unique<Descriptor>(AnonymousFile());
    if (in_->get() < 0 || out_->get() < 0) {
      Fail(http::status::internal_server_error, "No hay dónde guardar la petición.", false);
      return;
    }
    ReadBody();
  }

 private:
  // Timeouts and the closing of the socket belong to the TCP stream, which under TLS lies below
  // stream_.
  PlainStream& Lowest() { return beast::get_lowest_layer(stream_); }

  void ReadBody() {
    // Already true on the first call when the request has no body; the command then reads an empty
    // file.
    if (parser_.is_done()) {
      Launch();
      return;
    }
    // The parser advances this pointer and shrinks the size as it fills the chunk, so both are set
    // again before each read.
    parser_.get().body().data = chunk_;
    parser_.get().body().size = sizeof chunk_;
    // Renewed for every read, so it limits the wait for more data and not the time of the whole
    // body.
    Lowest().expires_after(server_.limits().request_time);
    http::async_read_some(
        stream_, buffer_, parser_,
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnBody(ec); });
  }

  void OnBody(beast::error_code ec) {
    // The size is now the room left: with 15536 of 65536 bytes free, 50000 arrived.
    const size_t got = sizeof chunk_ - parser_.get().body().size;
    // Says only that the chunk is full; the next ReadBody offers it again once its bytes are in
    // the file.
    if (ec == http::error::need_buffer) ec = {};
    if (ec == http::error::body_limit) {
      Fail(http::status::payload_too_large, "El cuerpo pasa de 16 MiB.", false);
      return;
    }
    if (ec) {
      Lowest().close();
      return;
    }
    if (got > 0 && !WriteAll(in_->get(), chunk_, got)) {
      Fail(http::status::internal_server_error, "No hay dónde guardar la petición.", false);
      return;
    }
    ReadBody();
  }

  // The body's writes left the file offset at the end, so it goes back to the start before the
  // command reads.
  void Launch() {
    ::lseek(in_->get(), 0, SEEK_SET);
    Lowest().expires_never();  // the command's time is the server's own, not the client's
    auto executor = Lowest().get_executor();
    // The callback holds the exchange, and with it both descriptors, open while the command runs.
    // It posts Answer to the connection's executor, so the stream is not touched from the thread
    // that ran the command.
    server_.commands().Run(call_.args, in_->get(), out_->get(),
                           [self = this->shared_from_this(), executor](CommandOutcome outcome) {
                             net::post(executor, [self, outcome = std::move(outcome)]() mutable {
                               self->Answer(std::move(outcome));
                             });
                           });
  }

  void Answer(CommandOutcome outcome) {
    const int status = ApiStatus(outcome.exit_code);
    // The body is no longer needed, and closing its descriptor frees the disk space before a
    // possibly slow reply.
    in_.reset();
    // Exit codes 0 and 1 both have their output sent as the answer; for the others the command's
    // messages are sent as plain text. The body has been read in full by now, so the connection
    // may stay open.
    if (status != 200 && status != 422) {
      std::string text = outcome.messages.empty() ? "La orden falló.\n" : outcome.messages;
      Fail(static_cast<http::status>(status), text, keep_alive_);
      return;
    }
    beast::error_code ec;
    beast::file_posix file;
    ::lseek(out_->get(), 0, SEEK_SET);
    // The file object closes the descriptor itself, so ownership is released to it; otherwise it
    // would be closed twice.
    file.native_handle(out_->release());
    auto res =
        std::make_shared<http::response<http::file_body>>(static_cast<http::status>(status), 11);
    res->body().reset(std::move(file), ec);
    if (ec) {
      Fail(http::status::internal_server_error, "No se pudo leer la respuesta.", false);
      return;
    }
    Headers(*res, call_.content_type);
    // Sets Content-Length from the file's size, which lets the client find the end of the answer
    // on a connection that stays open.
    res->prepare_payload();
    Send(res);
  }

  template <class Response>
  void Headers(Response& res, std::string_view type) {
    res.set(http::field::server, "zolan");
    res.set(http::field::content_type, std::string(type));
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "no-referrer");
    res.set("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
    res.keep_alive(keep_alive_);
  }

  // Callers pass false for keep_alive when body bytes may still be unread or the server could not
  // handle its files.
  void Fail(http::status status, std::string_view text, bool keep_alive) {
    keep_alive_ = keep_alive;
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    Headers(*res, kTextType);
    res->body() = std::string(text);
    if (!res->body().ends_with('\n')) res->body() += '\n';
    res->prepare_payload();
    Send(res);
  }

  template <class Response>
  void Send(const std::shared_ptr<Response>& res) {
    Lowest().expires_after(server_.limits().reply_time);
    // async_write keeps only a reference to the message, so the handler captures res to hold it
    // until the write ends.
    http::async_write(
        stream_, *res,
        [self = this->shared_from_this(), res](beast::error_code ec, size_t) { self->Done(ec); });
  }

  void Done(beast::error_code ec) {
    if (ec) {
      Lowest().close();
      return;
    }
    // Unread body bytes would be taken for the next request, so the connection is reused only
    // after a complete body.
    if (!keep_alive_ || !parser_.is_done()) {
      Finish();
      return;
    }
    // buffer_ goes along because it may already hold the start of the next request, read together
    // with this body.
    ResumeHttp(server_, std::move(stream_), std::move(slot_), std::move(buffer_));
  }

  // An answer given before the body was all read (413, say): the rest of
  // it must not turn the close into a reset that loses the answer.
  void Finish() {
    // chunk_ is free for reuse by now; the shared pointer passed with it keeps that memory alive.
    CloseLingering(Lowest(), server_.limits().close_time, net::buffer(chunk_),
                   this->shared_from_this());
  }

  Server& server_;
  Stream stream_;
  Slot slot_;
  beast::flat_buffer buffer_;
  http::request_parser<http::buffer_body> parser_;
  ApiCall call_;
  bool keep_alive_ = false;
  std::unique_ptr<Descriptor> in_, out_;
  // Part of the object, which lives on the heap, so it stays in place while a read is pending.
  char chunk_[64 * 1024];
};

}  // namespace

// The exchange must be owned by a shared pointer before Start, since the handlers call
// shared_from_this; that is why the constructor starts nothing.
void StartApi(Server& server, PlainStream&& stream, Slot slot, beast::flat_buffer&& buffer,
              http::request_parser<http::string_body>&& head, ApiCall call) {
  std::make_shared<ApiExchange<PlainStream>>(server, std::move(stream), std::move(slot),
                                             std::move(buffer), std::move(head), std::move(call))
      ->Start();
}

void StartApi(Server& server, TlsStream&& stream, Slot slot, beast::flat_buffer&& buffer,
              http::request_parser<http::string_body>&& head, ApiCall call) {
  std::make_shared<ApiExchange<TlsStream>>(server, std::move(stream), std::move(slot),
                                           std::move(buffer), std::move(head), std::move(call))
      ->Start();
}

}  // namespace zolan::serve
