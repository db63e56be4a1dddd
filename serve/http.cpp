// One HTTP connection: requests one after another until it closes, or its
// upgrade to a console's WebSocket; over a plain or a TLS stream.
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>
#include <type_traits>

#include "serve/api.h"
#include "serve/assets.h"
#include "serve/connection.h"
#include "serve/console.h"
#include "serve/server.h"
#include "serve/session.h"
#include "serve/web.h"

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

void StartConsole(Server& server, PlainStream&& stream, Slot slot,
                  http::request<http::string_body> req);
void StartConsole(Server& server, TlsStream&& stream, Slot slot,
                  http::request<http::string_body> req);
void StartApi(Server& server, PlainStream&& stream, Slot slot, beast::flat_buffer&& buffer,
              http::request_parser<http::string_body>&& head, ApiCall call);
void StartApi(Server& server, TlsStream&& stream, Slot slot, beast::flat_buffer&& buffer,
              http::request_parser<http::string_body>&& head, ApiCall call);

namespace {

constexpr std::string_view kTextType = "text/plain; charset=utf-8";

std::string_view View(boost::string_view s) {
  return {s.data(), s.size()};
}

// An address as a Host header would spell it, IPv6 without brackets.
std::string AddressText(const net::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return a.to_v6().to_v4().to_string();
  return a.to_string();
}

bool IsLoopback(const net::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return a.to_v6().to_v4().is_loopback();
  return a.is_loopback();
}

template <class Stream>
class HttpConnection final : public std::enable_shared_from_this<HttpConnection<Stream>>,
                             public Idler {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  HttpConnection(Server& server, Stream&& stream, Slot slot, std::string refusal)
      : server_(server),
        registry_(server.registry()),
        stream_(std::move(stream)),
        slot_(std::move(slot)),
        refusal_(std::move(refusal)) {}

  ~HttpConnection() override {
    registry_->UnlistIdle(this);
    if (!refusal_.empty()) --registry_->refusing;
  }

  // A connection handed back after an API call, to read its next request.
  void Resume(beast::flat_buffer&& buffer) {
    buffer_ = std::move(buffer);
    Read(true);
  }

  void Start() {
    if constexpr (kTls) {
      Lowest().expires_after(refusal_.empty() ? server_.limits().request_time
                                              : server_.limits().close_time * 2);
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) {
                                  self->Lowest().close();
                                  return;
                                }
                                self->Begin();
                              });
    } else {
      Begin();
    }
  }

  void CloseIdle() override {
    registry_->UnlistIdle(this);
    slot_.Release();  // counted out at once, not when the read gives up
    beast::error_code ignored;
    Lowest().socket().close(ignored);
  }

 private:
  PlainStream& Lowest() { return beast::get_lowest_layer(stream_); }

  void Begin() {
    if (!refusal_.empty()) {
      Refuse();
      return;
    }
    Read(false);
  }

  // A connection that already sent a request and was kept alive waits
  // longer for the next, and is the first to go when connections run short.
  void Read(bool kept_alive) {
    parser_.emplace();
    parser_->header_limit(8 * 1024);
    // A call of the API brings its plan; every other request a few KiB at
    // most (OnHeader holds it to that once the head says which it is).
    parser_->body_limit(kMaxApiBody);
    if (kept_alive) {
      registry_->ListIdle(this, slot_.address());
      Lowest().expires_after(server_.limits().keep_alive);
    } else {
      Lowest().expires_after(server_.limits().request_time);
    }
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, size_t) {
                              self->registry_->UnlistIdle(self.get());
                              self->OnHeader(ec);
                            });
  }

  // The head of a request: an API call takes the connection over with its
  // body still to come; every other request is read whole (a few KiB).
  void OnHeader(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      Reply(http::status::payload_too_large, kTextType, "El cuerpo pasa de 16 MiB.\n", false);
      return;
    }
    if (!ec && View(parser_->get().target()).starts_with(kApiPrefix)) {
      StartCall();
      return;
    }
    if (ec || parser_->is_done()) {
      OnRead(ec);
      return;
    }
    constexpr uint64_t kMaxBody = 4 * 1024;
    if (parser_->content_length().value_or(0) > kMaxBody) {
      Reply(http::status::payload_too_large, kTextType, "Petición demasiado grande.\n", false);
      return;
    }
    parser_->body_limit(kMaxBody);
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
  }

  // A call of the API: the same Host and access rules as the page, and a
  // POST from a page of another site refused.
  void StartCall() {
    const auto& req = parser_->get();
    const bool keep = req.keep_alive() && !parser_->content_length().value_or(0);
    head_ = false;
    if (!HostIsOurs(req)) {
      Reply(http::status::misdirected_request, kTextType, "Este servidor no atiende ese nombre.\n",
            false);
      return;
    }
    if (!ApiAuthorized(View(req.target()), server_.setup().token, View(req[http::field::cookie])) ||
        !SameOrigin(req)) {
      Reply(http::status::forbidden, {}, {}, false);
      return;
    }
    auto call = ParseApiCall(View(req.method_string()), View(req.target()));
    if (auto* refusal = std::get_if<ApiRefusal>(&call)) {
      Reply(static_cast<http::status>(refusal->status), kTextType, refusal->message + "\n", keep);
      return;
    }
    StartApi(server_, std::move(stream_), std::move(slot_), std::move(buffer_), std::move(*parser_),
             std::move(std::get<ApiCall>(call)));
  }

  void OnRead(beast::error_code ec) {
    if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
        ec == net::error::operation_aborted || ec == net::error::connection_reset ||
        ec == net::error::eof || ec == net::error::bad_descriptor || !Lowest().socket().is_open()) {
      Lowest().close();
      return;
    }
    if (ec) {
      Reply(http::status::bad_request, kTextType, "Petición mal formada.\n", false);
      return;
    }
    http::request<http::string_body> req = parser_->release();
    const bool keep = req.keep_alive();
    head_ = req.method() == http::verb::head;
    if (!HostIsOurs(req)) {
      // A page of another site that had its name point here (DNS rebinding).
      Reply(http::status::misdirected_request, kTextType, "Este servidor no atiende ese nombre.\n",
            false);
      return;
    }
    const Request r = ClassifyRequest(View(req.method_string()), View(req.target()),
                                      server_.setup().token, View(req[http::field::cookie]));
    switch (r.kind) {
      case Request::kForbidden:
        Reply(http::status::forbidden, {}, {}, false);
        return;
      case Request::kBadMethod:
        Reply(http::status::method_not_allowed, kTextType, "Solo GET y HEAD.\n", false);
        return;
      case Request::kNotFound:
        Reply(http::status::not_found, kTextType, "No existe.\n", keep);
        return;
      case Request::kSetCookie: {
        const std::string page = r.asset == "plan.html" ? "/plan" : "/";
        extra_ = {{"Set-Cookie", TokenCookie(server_.setup().token, kTls)}, {"Location", page}};
        Reply(http::status::see_other, kTextType, "La página está en " + page + ".\n", keep);
      }
        return;
      case Request::kPage:
      case Request::kAsset: {
        const Asset* a = FindAsset(r.kind == Request::kPage ? "index.html" : r.asset);
        if (!a) {
          Reply(http::status::not_found, kTextType, "No existe.\n", keep);
          return;
        }
        std::string body(a->data);
        if (r.kind == Request::kPage) {
          // The token is in the cookie; it is never written into the page.
          static constexpr std::string_view kMark = "@TOKEN@";
          for (size_t at; (at = body.find(kMark)) != std::string::npos;)
            body.erase(at, kMark.size());
        }
        Reply(http::status::ok, a->content_type, std::move(body), keep);
        return;
      }
      case Request::kDownload: {
        std::string bytes;
        const std::shared_ptr<Console> s = server_.Find(r.session);
        if (!s || s->folder().empty() ||
            !ReadSessionFile(s->folder(), r.file, kMaxDownload, bytes)) {
          Reply(http::status::not_found, kTextType, "No existe.\n", keep);
          return;
        }
        extra_ = {{"Content-Disposition", AttachmentHeader(r.file)}};
        Reply(http::status::ok, "application/octet-stream", std::move(bytes), keep);
        return;
      }
      case Request::kSocket: {
        if (!websocket::is_upgrade(req) || !SameOrigin(req)) {
          Reply(http::status::bad_request, kTextType,
                "Se espera una conexión WebSocket de esta página.\n", false);
          return;
        }
        Lowest().expires_never();  // the WebSocket keeps its own time
        StartConsole(server_, std::move(stream_), std::move(slot_), std::move(req));
        return;
      }
    }
  }

  bool HostIsOurs(const http::request<http::string_body>& req) {
    beast::error_code ec;
    const tcp::endpoint local = Lowest().socket().local_endpoint(ec);
    if (ec) return false;
    return HostMatches(View(req[http::field::host]), AddressText(local.address()),
                       IsLoopback(local.address()), local.port(), kTls,
                       server_.options().host_names);
  }

  // A page from another site may not open a console even if it got hold of
  // the address: a browser always says where a WebSocket comes from.
  static bool SameOrigin(const http::request<http::string_body>& req) {
    const auto origin = req.find(http::field::origin);
    if (origin == req.end()) return true;  // not a browser
    const std::string_view host = View(req[http::field::host]);
    return !host.empty() &&
           View(origin->value()) == (kTls ? "https://" : "http://") + std::string(host);
  }

  // Too many connections: told why, in a few words, and closed.
  void Refuse() {
    auto res =
        std::make_shared<http::response<http::string_body>>(http::status::service_unavailable, 11);
    res->set(http::field::server, "zolan");
    res->set(http::field::content_type, std::string(kTextType));
    res->set(http::field::retry_after, "10");
    res->set(http::field::cache_control, "no-store");
    res->body() = refusal_ + "\n";
    res->prepare_payload();
    res->keep_alive(false);
    Lowest().expires_after(server_.limits().close_time * 2);
    http::async_write(
        stream_, *res,
        [self = this->shared_from_this(), res](beast::error_code, size_t) { self->Finish(); });
  }

  void Finish() {
    beast::error_code ignored;
    Lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
    Lowest().close();
  }

  void Reply(http::status status, std::string_view type, std::string body, bool keep_alive) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "zolan");
    if (!type.empty()) res->set(http::field::content_type, std::string(type));
    if (status != http::status::forbidden) {
      res->set(http::field::cache_control, "no-store");
      res->set("X-Content-Type-Options", "nosniff");
      res->set("Referrer-Policy", "no-referrer");
      res->set("Content-Security-Policy",
               "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; "
               "frame-ancestors 'none'");
      for (const auto& [name, value] : extra_) res->set(name, value);
    }
    extra_.clear();
    if (head_) {
      res->content_length(body.size());
    } else {
      res->body() = std::move(body);
      res->prepare_payload();
    }
    res->keep_alive(keep_alive);
    Lowest().expires_after(server_.limits().reply_time);
    http::async_write(stream_, *res,
                      [self = this->shared_from_this(), res](beast::error_code ec, size_t) {
                        if (ec || !res->keep_alive()) {
                          self->Finish();
                          return;
                        }
                        self->Read(true);
                      });
  }

  Server& server_;
  std::shared_ptr<Registry> registry_;
  Stream stream_;
  Slot slot_;
  std::string refusal_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::vector<std::pair<std::string, std::string>> extra_;  // headers of the next reply
  bool head_ = false;
};

}  // namespace

void ResumeHttp(Server& server, PlainStream&& stream, Slot slot, beast::flat_buffer&& buffer) {
  std::make_shared<HttpConnection<PlainStream>>(server, std::move(stream), std::move(slot), "")
      ->Resume(std::move(buffer));
}

void ResumeHttp(Server& server, TlsStream&& stream, Slot slot, beast::flat_buffer&& buffer) {
  std::make_shared<HttpConnection<TlsStream>>(server, std::move(stream), std::move(slot), "")
      ->Resume(std::move(buffer));
}

void StartPlain(Server& server, tcp::socket socket, Slot slot, const std::string& refusal) {
  std::make_shared<HttpConnection<PlainStream>>(server, PlainStream(std::move(socket)),
                                                std::move(slot), refusal)
      ->Start();
}

void StartTls(Server& server, tcp::socket socket, Slot slot, const std::string& refusal) {
  std::make_shared<HttpConnection<TlsStream>>(
      server, TlsStream(PlainStream(std::move(socket)), *server.setup().tls), std::move(slot),
      refusal)
      ->Start();
}

}  // namespace zolan::serve
