// One HTTP connection: requests one after another until it closes, or its
// upgrade to a console's WebSocket; over a plain or a TLS stream.
#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detect_ssl.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <optional>
#include <type_traits>

#include "serve/api.h"
#include "serve/assets.h"
#include "serve/connection.h"
#include "serve/console.h"
#include "serve/server.h"
#include "serve/session.h"
#include "serve/tls_stream.h"
#include "serve/web.h"

namespace zolan::serve {
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

void StartConsole(Server& server, PlainStream&& stream, Slot slot,
                  http::request<http::string_body> req, std::string browser);
void StartConsole(Server& server, TlsStream&& stream, Slot slot,
                  http::request<http::string_body> req, std::string browser);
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
                             public Droppable {
 public:
  static constexpr bool kTls = std::is_same_v<Stream, TlsStream>;

  // `already`: bytes read before (a plain request that came to the TLS
  // port); to_https: every request is answered with the way to HTTPS.
  HttpConnection(Server& server, Stream&& stream, Slot slot, std::string refusal,
                 beast::flat_buffer already = {}, bool to_https = false)
      : server_(server),
        registry_(server.registry()),
        stream_(std::move(stream)),
        slot_(std::move(slot)),
        refusal_(std::move(refusal)),
        buffer_(std::move(already)),
        to_https_(to_https),
        counted_refusal_(kTls && !refusal_.empty()) {}

  ~HttpConnection() override {
    registry_->idle.Unlist(this);
    registry_->half_open.Unlist(this);
    if (counted_refusal_) {
      --registry_->refusing;
      if (registry_->refused) registry_->refused();
    }
  }

  // A connection handed back after an API call, to read its next request.
  void Resume(beast::flat_buffer&& buffer) {
    buffer_ = std::move(buffer);
    Read(true);
  }

  void Start() {
    if (refusal_.empty()) registry_->half_open.List(this, slot_.address());
    if constexpr (kTls) {
      // A plain request typed to the TLS port is told where to go.
      Lowest().expires_after(refusal_.empty() ? server_.limits().request_time
                                              : server_.limits().close_time * 2);
      beast::async_detect_ssl(Lowest(), buffer_,
                              [self = this->shared_from_this()](beast::error_code ec, bool tls) {
                                self->Detected(ec, tls);
                              });
    } else {
      Begin();
    }
  }

  void Drop() override {
    registry_->idle.Unlist(this);
    registry_->half_open.Unlist(this);
    slot_.Release();  // counted out at once, not when the read gives up
    beast::error_code ignored;
    Lowest().socket().close(ignored);
  }

  bool HasUnread() override {
    beast::error_code ec;
    return Lowest().socket().available(ec) > 0;
  }

 private:
  using Message = http::request<http::string_body>;
  using Handler = void (HttpConnection::*)(const Request&);
  struct Route {
    Request::Kind kind;
    Handler handler;
  };
  // What each kind of request is answered with.
  static constexpr Route kRoutes[] = {
      {Request::kForbidden, &HttpConnection::Forbidden},
      {Request::kBadMethod, &HttpConnection::BadMethod},
      {Request::kNotFound, &HttpConnection::NotFound},
      {Request::kSetCookie, &HttpConnection::SetCookie},
      {Request::kPage, &HttpConnection::Page},
      {Request::kAsset, &HttpConnection::AssetFile},
      {Request::kDownload, &HttpConnection::Download},
      {Request::kSocket, &HttpConnection::Socket},
  };

  PlainStream& Lowest() { return beast::get_lowest_layer(stream_); }

  void Detected(beast::error_code ec, bool tls) {
    if constexpr (kTls) {
      if (ec) {
        Lowest().close();
        return;
      }
      if (!tls) {
        registry_->half_open.Unlist(this);
        std::make_shared<HttpConnection<PlainStream>>(
            server_, std::move(Lowest()), std::move(slot_), refusal_, std::move(buffer_), true)
            ->Start();
        return;
      }
      stream_.async_handshake(buffer_.data(),
                              [self = this->shared_from_this()](beast::error_code ec, size_t) {
                                if (ec) {
                                  self->Lowest().close();
                                  return;
                                }
                                self->buffer_.consume(self->buffer_.size());  // the stream took it
                                self->Begin();
                              });
    }
  }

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
      registry_->idle.List(this, slot_.address());
      Lowest().expires_after(server_.limits().keep_alive);
    } else {
      Lowest().expires_after(server_.limits().request_time);
    }
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = this->shared_from_this()](beast::error_code ec, size_t) {
                              self->registry_->idle.Unlist(self.get());
                              self->registry_->half_open.Unlist(self.get());
                              self->OnHeader(ec);
                            });
  }

  bool Gone(beast::error_code ec) {
    return ec == http::error::end_of_stream || ec == beast::error::timeout ||
           ec == net::error::operation_aborted || ec == net::error::connection_reset ||
           ec == net::error::eof || ec == net::error::bad_descriptor ||
           !Lowest().socket().is_open();
  }

  // The header tells who is asking: one that shows the token or a pass
  // takes a place in the known room before its body (if any) is read.
  void OnHeader(beast::error_code ec) {
    if (Gone(ec)) {
      Lowest().close();
      return;
    }
    if (ec == http::error::body_limit) {
      Reply(http::status::payload_too_large, kTextType, "El cuerpo pasa de 16 MiB.\n", false);
      return;
    }
    if (ec) {
      Reply(http::status::bad_request, kTextType, "Petición mal formada.\n", false);
      return;
    }
    const Message& req = parser_->get();
    head_ = req.method() == http::verb::head;
    if (!HostIsOurs(req)) {
      // A page of another site that had its name point here (DNS rebinding).
      Reply(http::status::misdirected_request, kTextType, "Este servidor no atiende ese nombre.\n",
            false);
      return;
    }
    if (to_https_) {
      ToHttps(req);
      return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    Request r = ClassifyRequest(View(req.method_string()), View(req.target()), server_.access(),
                                View(req[http::field::cookie]), now);
    if (r.kind != Request::kForbidden &&
        !slot_.Promote(ClientAddress(req), server_.limits().connections)) {
      refusal_ = "El servidor está ocupado; pruebe en un momento.";
      Refuse();
      return;
    }
    if (r.kind == Request::kForbidden && !parser_->is_done()) {
      Forbidden(r);  // its body is not read: the connection closes
      return;
    }
    if (View(req.target()).starts_with(kApiPrefix) && r.kind != Request::kForbidden) {
      StartCall();
      return;
    }
    if (parser_->is_done()) {
      OnRequest(std::move(r));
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
        [self = this->shared_from_this(), r = std::move(r)](beast::error_code ec, size_t) mutable {
          if (self->Gone(ec)) {
            self->Lowest().close();
          } else if (ec) {
            self->Reply(http::status::bad_request, kTextType, "Petición mal formada.\n", false);
          } else {
            self->OnRequest(std::move(r));
          }
        });
  }

  // A call of the plan workbench's API, from one who showed the token or a
  // pass: refused when a page of another site sends it; else it takes the
  // connection over, its body still to come (serve/api_exchange.cpp).
  void StartCall() {
    const Message& req = parser_->get();
    const bool keep = req.keep_alive() && !parser_->content_length().value_or(0);
    head_ = false;
    if (!SameOrigin(req)) {
      Reply(http::status::forbidden, kTextType, "Solo desde la página de este servidor.\n", false);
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

  void OnRequest(Request r) {
    req_ = parser_->release();
    keep_ = req_.keep_alive();
    for (const Route& route : kRoutes) {
      if (route.kind == r.kind) {
        (this->*route.handler)(r);
        return;
      }
    }
  }

  // The client: the peer, or, from a trusted proxy, whom it says it speaks for.
  std::string ClientAddress(const Message& req) const {
    const std::string& peer = slot_.address();
    if (!server_.TrustsProxy(peer)) return peer;
    return ForwardedClient(View(req[http::field::forwarded]), View(req["X-Forwarded-For"]), peer,
                           server_.trusted_proxies());
  }

  void Forbidden(const Request&) {
    Reply(http::status::forbidden, "text/html; charset=utf-8",
          ForbiddenPage(server_.options().token_file), false);
  }

  void BadMethod(const Request&) {
    Reply(http::status::method_not_allowed, kTextType, "Solo GET y HEAD.\n", false);
  }

  void NotFound(const Request&) {
    Reply(http::status::not_found, kTextType, "No existe.\n", keep_);
  }

  // The token leaves the address for a pass of this browser (the one it
  // had, when it came with one), and the page is asked for again without it.
  void SetCookie(const Request& r) {
    GivePass(r.browser);
    // Relative, so that it holds behind a proxy that serves us under a path.
    const std::string page = r.asset == "plan.html" ? "plan" : "./";
    extra_.emplace_back("Location", page);
    Reply(http::status::see_other, kTextType, "La página está en " + page + "\n", keep_);
  }

  void GivePass(const std::string& browser) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const Access& access = server_.access();
    const std::string pass =
        MakePass(access, browser.empty() ? RandomHex(8) : browser, now + kPassLifetime);
    extra_.emplace_back("Set-Cookie", PassCookie(access, pass, server_.secure_cookie()));
  }

  void Page(const Request& r) {
    const Asset* a = FindAsset("index.html");
    if (!a) {
      NotFound(r);
      return;
    }
    // Past half its life the pass is made new, so that a bookmark used
    // now and then keeps working.
    if (r.renew) GivePass(r.browser);
    std::string body(a->data);
    // The token is in the cookie; it is never written into the page.
    static constexpr std::string_view kMark = "@TOKEN@";
    for (size_t at; (at = body.find(kMark)) != std::string::npos;) body.erase(at, kMark.size());
    Reply(http::status::ok, a->content_type, std::move(body), keep_);
  }

  void AssetFile(const Request& r) {
    const Asset* a = FindAsset(r.asset);
    if (!a) {
      NotFound(r);
      return;
    }
    Reply(http::status::ok, a->content_type, std::string(a->data), keep_);
  }

  void Download(const Request& r) {
    std::string bytes;
    if (!ReadSessionFile(DownloadFolder(r), r.file, kMaxDownload, bytes)) {
      NotFound(r);
      return;
    }
    extra_.emplace_back("Content-Disposition", AttachmentHeader(r.file));
    Reply(http::status::ok, "application/octet-stream", std::move(bytes), keep_);
  }

  // A live session's folder; where folders are kept, also an earlier
  // session's, to the browser whose tab made it. Empty: none.
  std::string DownloadFolder(const Request& r) const {
    if (const std::shared_ptr<Console> s = server_.Find(r.session)) return s->folder();
    if (!server_.setup().keep_folders || r.browser.empty() ||
        r.session.find_first_not_of("0123456789abcdef") != std::string::npos || r.session.empty())
      return {};
    const std::string folder = server_.setup().folder + "/sesion-" + r.session;
    return SessionOfBrowser(folder, r.browser) ? folder : std::string();
  }

  void Socket(const Request& r) {
    if (!websocket::is_upgrade(req_) || !SameOrigin(req_)) {
      Reply(http::status::bad_request, kTextType,
            "Se espera una conexión WebSocket de esta página.\n", false);
      return;
    }
    Lowest().expires_never();  // the WebSocket keeps its own time
    StartConsole(server_, std::move(stream_), std::move(slot_), std::move(req_), r.browser);
  }

  // A plain request on the TLS port: the same address over HTTPS.
  void ToHttps(const Message& req) {
    const std::string to =
        "https://" + std::string(View(req[http::field::host])) + std::string(View(req.target()));
    extra_.emplace_back("Location", to);
    Reply(http::status::moved_permanently, kTextType, "Este servidor usa HTTPS: " + to + "\n",
          false);
  }

  bool HostIsOurs(const Message& req) {
    const std::string_view host = View(req[http::field::host]);
    if (!server_.public_authority().empty() && HostMatchesAuthority(host)) return true;
    beast::error_code ec;
    const tcp::endpoint local = Lowest().socket().local_endpoint(ec);
    if (ec) return false;
    return HostMatches(host, AddressText(local.address()), IsLoopback(local.address()),
                       local.port(), server_.tls(), server_.options().host_names);
  }

  // The Host a reverse proxy passes on unchanged: that of --public-url.
  bool HostMatchesAuthority(std::string_view host) const {
    std::string lower(host);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower == server_.public_authority();
  }

  // A page from another site may not open a console even if it got hold of
  // the address: a browser always says where a WebSocket comes from. The
  // page's own origin is this server's, or the public address the proxy
  // serves it at.
  bool SameOrigin(const Message& req) const {
    const auto origin = req.find(http::field::origin);
    if (origin == req.end()) return true;  // not a browser
    const std::string_view given = View(origin->value());
    if (!server_.public_authority().empty() &&
        given == server_.public_scheme() + "://" + server_.public_authority())
      return true;
    const std::string_view host = View(req[http::field::host]);
    return !host.empty() && given == (kTls ? "https://" : "http://") + std::string(host);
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
    CloseLingering(Lowest(), server_.limits().close_time, net::buffer(drain_),
                   this->shared_from_this());
  }

  void Reply(http::status status, std::string_view type, std::string body, bool keep_alive) {
    auto res = std::make_shared<http::response<http::string_body>>(status, 11);
    res->set(http::field::server, "zolan");
    if (!type.empty()) res->set(http::field::content_type, std::string(type));
    res->set(http::field::cache_control, "no-store");
    res->set("X-Content-Type-Options", "nosniff");
    res->set("Referrer-Policy", "no-referrer");
    res->set("Content-Security-Policy",
             "default-src 'self'; connect-src 'self'; style-src 'self' 'unsafe-inline'; "
             "frame-ancestors 'none'");
    for (const auto& [name, value] : extra_) res->insert(name, value);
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
  std::array<char, 512> drain_;  // what comes after the answer, dropped
  std::optional<http::request_parser<http::string_body>> parser_;
  Message req_;                                             // the request being answered
  std::vector<std::pair<std::string, std::string>> extra_;  // headers of the next reply
  bool head_ = false, keep_ = false;
  bool to_https_;
  bool counted_refusal_;  // one of Registry::refusing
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
