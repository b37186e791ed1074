// Downloads over HTTP and HTTPS: the one place the system reaches the
// network.
//
// Layer: platform/net, beside platform/os (libcurl underneath). No shell and
// no external program is involved: the address goes to the library as data.
// Guarantees:
//   1. Only "http://" and "https://" addresses are fetched, redirects
//      included; any other scheme, or an address the library cannot parse, is
//      refused (Invalid) before anything goes on the wire.
//   2. HTTPS verifies the server's certificate and its host name.
//   3. The connection and the whole transfer are bounded in time; a body
//      larger than the limit is cut off and refused.
//   4. An HTTP error status (400 and above), a refused or broken connection,
//      a TLS failure or a timeout is AccessDenied, with the address and the
//      reason in the detail; *body is then empty.
//   5. With tls12OrLater, no protocol older than TLS 1.2 is negotiated.
//   6. A POST follows no redirect: the answer comes from the address asked.
//
// Contents: FetchOptions, httpGet, httpPost, fetchableAddress, loopbackAddress.
#pragma once

#include <cstddef>
#include <string>

#include "platform/os/status.h"

namespace qv::net {

struct FetchOptions {
  long connectTimeoutMs = 15000;            // to establish the connection
  long totalTimeoutMs = 120000;             // the whole transfer
  std::size_t maxBytes = 64 * 1024 * 1024;  // a larger body is refused
  bool tls12OrLater = false;                // refuse SSL 3, TLS 1.0 and 1.1
};

// GET `url` into *body (the raw bytes of the response body); the answer's
// status code into *httpStatus when given (0 when no answer came: the
// connection itself failed).
Status httpGet(const std::string& url, const FetchOptions& options, std::string* body,
               long* httpStatus = nullptr);

// POST `payload` (of type `contentType`) to `url`; the answer's body into
// *body and its status code into *httpStatus (when given; 0 when none came).
Status httpPost(const std::string& url, const std::string& contentType, const std::string& payload,
                const FetchOptions& options, std::string* body, long* httpStatus = nullptr);

// Whether an address names a scheme httpGet fetches ("http", "https", any case).
bool fetchableAddress(const std::string& url);
// Whether an http(s) address names this machine's loopback interface
// ("127.x.x.x", "localhost", "[::1]"), with or without a port.
bool loopbackAddress(const std::string& url);

}  // namespace qv::net
