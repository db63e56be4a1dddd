/*
 * Makes, checks and loads what the server needs for TLS, and keeps its secrets in files. A caller
 * picks a folder, asks whether its own certificate is stale, has a new one signed when it is, then
 * builds the server context from the two PEM files. Certificate, key and secrets go through the
 * same owner-only atomic write, which also makes the folder. Failures come back as text, either as
 * the return value or in `why`; nothing here throws on purpose or keeps state between calls.
 */
#include "serve/tls.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "kit/posix/atomic_file.h"
#include "serve/session.h"

namespace zolan::serve {
namespace fs = std::filesystem;
namespace {

// Frees an OpenSSL object on every way out of a function, so early returns need no cleanup. It has
// a single owner: a copy would free the same pointer twice, so keep it a local and pass `p` on.
template <typename T, void (*Free)(T*)>
struct Owned {
  T* p = nullptr;
  ~Owned() {
    if (p) Free(p);
  }
};

// Reads errno itself, so call it straight after the failing call, before anything else can change
// errno.
std::string ErrnoText(const std::string& what) {
  return what + ": " + SystemErrorText(errno);
}

// Makes the folder of `file` (mode 0700) when it is missing.
std::string MakeFolderOf(const std::string& file) {
  const fs::path folder = fs::path(file).parent_path();
  // A bare file name has no parent: it goes in the current folder and nothing needs making.
  if (folder.empty()) return {};
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return {};
  // With this mask every folder created here, missing parents included, comes out 0700. The mask
  // belongs to the whole process, so it is put back at once. A folder that already exists keeps
  // its mode.
  const mode_t mask = ::umask(077);
  fs::create_directories(folder, ec);
  ::umask(mask);
  if (ec) return folder.string() + ": " + ec.message();
  return {};
}

// Writes `bytes` to `file`, mode 0600, through a temporary file beside it:
// the file is whole or not there.
std::string WriteOwnerOnly(const std::string& file, const std::string& bytes) {
  if (std::string why = MakeFolderOf(file); !why.empty()) return why;
  if (const int err =
          kit::posix::WriteFileAtomically(file, bytes, kit::posix::Permissions::kOwnerOnly))
    return file + ": " + std::strerror(err);
  return {};
}

// Copies the text out, because the memory still belongs to the BIO and goes away with it.
std::string BioText(BIO* bio) {
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// Upper-case pairs joined by colons: the bytes 10 and 255 give "0A:FF".
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out.push_back(':');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

bool AddExtension(X509* cert, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is passed as both issuer and subject, since it signs itself.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  if (!ext) return false;
  // X509_add_ext stores a copy, so `ext` is freed here whether or not it succeeded.
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

}  // namespace

std::string ConfigFolder(const std::string& given) {
  if (!given.empty()) return given;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored, as if the variable were unset, and HOME is tried next.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/zolan";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/zolan";
  return {};
}

std::string MakeSelfSigned(const std::string& cert_file, const std::string& key_file,
                           const std::vector<std::string>& names) {
  Owned<EVP_PKEY, EVP_PKEY_free> key{EVP_EC_gen("P-256")};
  Owned<X509, X509_free> cert{X509_new()};
  if (!key.p || !cert.p) return "no se pudo crear la clave del certificado";
  // X.509 versions count from zero, so 2 means v3, the version that may carry the extensions added
  // below.
  X509_set_version(cert.p, 2);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return "sin números al azar para el certificado";
  serial[0] &= 0x7F;  // a positive number
  Owned<BIGNUM, BN_free> bn{BN_bin2bn(serial, sizeof serial, nullptr)};
  BN_to_ASN1_INTEGER(bn.p, X509_get_serialNumber(cert.p));
  // Starts an hour in the past, so a client whose clock is slightly behind still accepts it. The
  // end is moved back by the same hour, which keeps the span at 825 days, the most
  // OwnCertificateStale lets pass.
  X509_gmtime_adj(X509_getm_notBefore(cert.p), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.p), kOwnCertificateDays * 24L * 3600 - 3600);
  X509_set_pubkey(cert.p, key.p);
  X509_NAME* subject = X509_get_subject_name(cert.p);
  const std::string cn = names.empty() ? "localhost" : names.front();
  X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>("zolan serve"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
  // Copies the name as it is now, so it must come after both entries are added. Issuer equal to
  // subject is what makes it self-signed.
  X509_set_issuer_name(cert.p, subject);
  std::string alt;
  for (const std::string& n : names) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(n, ec);
    if (!alt.empty()) alt += ",";
    alt += (ec ? "DNS:" : "IP:") + n;
  }
  if (alt.empty()) alt = "DNS:localhost";
  if (!AddExtension(cert.p, NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.p, NID_key_usage, "critical,digitalSignature") ||
      !AddExtension(cert.p, NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.p, NID_subject_alt_name, alt))
    return "no se pudo armar el certificado";
  // The signature covers everything set above, so any change to the certificate must come before
  // this line.
  if (X509_sign(cert.p, key.p, EVP_sha256()) == 0) return "no se pudo firmar el certificado";

  Owned<BIO, BIO_free_all> key_pem{BIO_new(BIO_s_mem())}, cert_pem{BIO_new(BIO_s_mem())};
  if (!PEM_write_bio_PrivateKey(key_pem.p, key.p, nullptr, nullptr, 0, nullptr, nullptr) ||
      !PEM_write_bio_X509(cert_pem.p, cert.p))
    return "no se pudo escribir el certificado";
  // The key first: a certificate on disk always has its key beside it.
  if (std::string why = WriteOwnerOnly(key_file, BioText(key_pem.p)); !why.empty()) return why;
  return WriteOwnerOnly(cert_file, BioText(cert_pem.p));
}

std::string OwnCertificateStale(const std::string& cert_file, const std::vector<std::string>& names,
                                int64_t now) {
  FILE* f = std::fopen(cert_file.c_str(), "re");
  if (!f) return "no se puede leer";
  Owned<X509, X509_free> cert{PEM_read_X509(f, nullptr, nullptr, nullptr)};
  std::fclose(f);
  if (!cert.p) return "no se puede leer";
  for (const std::string& n : names) {
    boost::system::error_code ec;
    boost::asio::ip::make_address(n, ec);
    // Addresses and host names are matched against different kinds of entry in the certificate,
    // hence the two checks.
    const bool named = ec ? X509_check_host(cert.p, n.c_str(), n.size(), 0, nullptr) == 1
                          : X509_check_ip_asc(cert.p, n.c_str(), 0) == 1;
    if (!named) return "no nombra a " + n;
  }
  int days = 0, seconds = 0;
  if (ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(cert.p), X509_get0_notAfter(cert.p)) != 1)
    return "no se pueden leer sus fechas";
  if (days > kOwnCertificateDays)
    return "vale más de " + std::to_string(kOwnCertificateDays) + " días";
  Owned<ASN1_TIME, ASN1_TIME_free> at{ASN1_TIME_set(nullptr, static_cast<time_t>(now))};
  if (!at.p || ASN1_TIME_diff(&days, &seconds, at.p, X509_get0_notAfter(cert.p)) != 1)
    return "no se pueden leer sus fechas";
  // ASN1_TIME_diff gives whole days: 29 days and 23 hours left counts as 29 and is stale, exactly
  // 30 is not. A certificate already past its end gives a negative or zero count and is caught
  // too.
  if (days < kRenewDaysBefore)
    return "vence en menos de " + std::to_string(kRenewDaysBefore) + " días";
  return {};
}

namespace {

// Why a PEM file cannot be used before OpenSSL is asked, in words of ours:
// it cannot be opened, or, for a private key, others may read it.
std::string UnusableFile(const std::string& file, bool private_key) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file + ": " + SystemErrorText(errno);
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  ::close(fd);
  // A folder can be opened for reading too, so opening alone does not prove this is a file.
  if (!stated || !S_ISREG(st.st_mode)) return file + ": no es un archivo";
  // Read by its group is how a system shares keys with its services (the
  // ssl-cert group); by anyone else, or written by the group, never.
  if (private_key && (st.st_mode & 027) != 0)
    return file + ": la clave privada la pueden leer o cambiar otros (chmod 600)";
  return {};
}

}  // namespace

std::shared_ptr<boost::asio::ssl::context> ServerTlsContext(const std::string& cert_file,
                                                            const std::string& key_file,
                                                            std::string& why) {
  namespace ssl = boost::asio::ssl;
  if (why = UnusableFile(cert_file, false); !why.empty()) return nullptr;
  if (why = UnusableFile(key_file, true); !why.empty()) return nullptr;
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
  boost::system::error_code ec;
  // With these versions turned off, TLS 1.2 is the oldest one accepted.
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                       ssl::context::single_dh_use,
                   ec);
  ctx->use_certificate_chain_file(cert_file, ec);
  if (ec) {
    why = cert_file + ": no es un certificado PEM que se pueda usar";
    return nullptr;
  }
  // The certificate must be loaded first: OpenSSL compares the key with it here, which is how a
  // mismatched pair gets its own message.
  ctx->use_private_key_file(key_file, ssl::context::pem, ec);
  if (ec && ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == X509_R_KEY_VALUES_MISMATCH) {
    why = key_file + ": no es la clave de " + cert_file;
    return nullptr;
  }
  if (ec) {
    why = key_file + ": no es una clave privada PEM que se pueda usar";
    return nullptr;
  }
  // A quiet console holds no record buffers (they are most of what a TLS
  // connection costs).
  SSL_CTX_set_mode(ctx->native_handle(), SSL_MODE_RELEASE_BUFFERS);
  if (SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
    why = key_file + ": no es la clave de " + cert_file;
    return nullptr;
  }
  return ctx;
}

// Hashes the DER bytes as given. CertificateFingerprint hashes the DER form of the parsed PEM, so
// both give the same 95 characters for one certificate: 64 digits and 31 colons.
std::string DerFingerprint(const unsigned char* der, size_t size) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(der, size, md, &n, EVP_sha256(), nullptr) != 1) return {};
  return Hex(md, n);
}

std::string CertificateFingerprint(const std::string& cert_file) {
  FILE* f = std::fopen(cert_file.c_str(), "re");
  if (!f) return {};
  Owned<X509, X509_free> cert{PEM_read_X509(f, nullptr, nullptr, nullptr)};
  std::fclose(f);
  if (!cert.p) return {};
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (X509_digest(cert.p, EVP_sha256(), md, &n) != 1) return {};
  return Hex(md, n);
}

std::string LoadOrMakeSecret(const std::string& file, size_t random_bytes, std::string& why) {
  // O_NOFOLLOW makes a symbolic link at `file` an error other than ENOENT, so it is reported and
  // never taken for a missing file.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno != ENOENT) {
    why = ErrnoText(file);
    return {};
  }
  if (fd < 0) {
    std::string secret = RandomHex(random_bytes);
    // The newline is dropped again on reading, so later calls return the same text as this first
    // one.
    if (why = WriteOwnerOnly(file, secret + "\n"); !why.empty()) return {};
    return secret;
  }
  struct stat st {};
  std::string text;
  char buf[512];
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Stricter than for the TLS key: any right for group or others refuses the secret, even 0640.
  if (ok && (st.st_mode & 077) != 0) {
    ::close(fd);
    why = file + ": la pueden leer otros (chmod 600)";
    return {};
  }
  for (ssize_t n; ok && (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    // Bounds how much is read from a file that is no secret. The size is tested before the append,
    // so the text may pass 4096 by one buffer.
    if (n < 0 || text.size() > 4096) ok = false;
    if (n > 0) text.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  // Without a newline, find gives npos and the whole text is kept. Trailing spaces and a CR from
  // an editor are then cut.
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // An existing file with an empty first line is an error; it is not replaced by a new secret.
  if (!ok || text.empty()) {
    why = file + ": no tiene una clave";
    return {};
  }
  return text;
}

}  // namespace zolan::serve
