// What `zolan serve` keeps on disk besides the sessions: the TLS
// certificate (the operator's, or one of its own made on first start), and
// the secrets (the page's token, the shell key), each in a file readable by
// its owner alone.
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zolan::serve {

// The folder where `zolan serve` keeps its own certificate: given, else
// $XDG_CONFIG_HOME/zolan (when absolute), else $HOME/.config/zolan; empty
// when none can be told.
std::string ConfigFolder(const std::string& given);

// How long a certificate of our own is valid: tablets' browsers take no
// longer one, even when it is trusted. It is made anew this long before
// it ends.
inline constexpr int kOwnCertificateDays = 825;
inline constexpr int kRenewDaysBefore = 30;

// Makes a self-signed certificate (ECDSA P-256, kOwnCertificateDays) for `names`
// (host names and addresses, the first is its subject) at cert_file and its
// key at key_file, both mode 0600, each written whole or not at all. An
// empty text, or what went wrong.
std::string MakeSelfSigned(const std::string& cert_file, const std::string& key_file,
                           const std::vector<std::string>& names);

// Why our own certificate must be made anew: it lacks one of `names`
// (host names or addresses), it ends within kRenewDaysBefore days of
// `now` (Unix seconds), or it is valid longer than tablets accept. Empty
// when it will do; a reason too when it cannot be read.
std::string OwnCertificateStale(const std::string& cert_file, const std::vector<std::string>& names,
                                int64_t now);

// The server's TLS context from a PEM certificate (chain) and its key;
// null with `why` set when they cannot be used.
std::shared_ptr<boost::asio::ssl::context> ServerTlsContext(const std::string& cert_file,
                                                            const std::string& key_file,
                                                            std::string& why);

// The SHA-256 fingerprint of a PEM certificate, "AB:CD:...", or of a DER
// one; empty when it cannot be read.
std::string CertificateFingerprint(const std::string& cert_file);
std::string DerFingerprint(const unsigned char* der, size_t size);

// The secret kept in `file` (its first line); a new random one (twice
// random_bytes hexadecimal digits) is written
// there (mode 0600, the folder made 0700 when missing) when the file does
// not exist. Empty, with `why`, when it can be neither read nor made, or the
// file can be read by others than its owner.
std::string LoadOrMakeSecret(const std::string& file, size_t random_bytes, std::string& why);

}  // namespace zolan::serve
