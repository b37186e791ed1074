// Downloads over HTTP and HTTPS through libcurl (the Linux build; WinHTTP in
// win_http.cpp for Windows).
//
// Layer: platform/net. See http.h.
#include "platform/net/http.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/net/http_checks.h"

namespace qv::net {
namespace {

// Runs one libcurl transfer for a GET or a POST and turns its outcome into a Status. httpGet and
// httpPost both go through transfer, which gives the handle its common options and calls their
// lambda for the rest. While the transfer runs, libcurl hands each piece of the body to collect,
// which fills the caller's string through a Sink on transfer's stack. The Sink also remembers
// whether the size limit ended the transfer, so that the error can say so.
struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflow = false;
};

// The limit is tested before the append, so the body never grows past it: with a limit of 2, a
// first piece of 4 bytes gives 0 + 4 > 2 and nothing is stored. A body of exactly the limit
// passes.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body->size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // ends the transfer with a write error
  }
  sink->body->append(data, n);
  return n;
}

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The common part of a GET and a POST: checks the address, sets the
// guarantees of http.h on the handle, lets `setup` add the method's own
// options, runs the transfer.
template <typename Setup>
Status transfer(const std::string& url, const FetchOptions& options, std::string* body,
                long* httpStatus, Setup setup) {
  // Reset ahead of the address check, so that a refused address also leaves an empty body and
  // status 0.
  body->clear();
  if (httpStatus) *httpStatus = 0;
  QV_TRY(checkAddress(url));
  globalInit();
  CURL* h = curl_easy_init();
  if (!h) return Status(StatusCode::IoError, "libcurl: no handle");
  Sink sink{body, options.maxBytes};
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.tls12OrLater) curl_easy_setopt(h, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "qVELTO");
  // Runs after the common options so that it can override them, as the POST does for redirects.
  // The returned list must stay alive until the transfer is over, since libcurl does not copy it.
  curl_slist* headers = setup(h);
  CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(h);
  curl_slist_free_all(headers);
  if (httpStatus) *httpStatus = status;
  if (rc == CURLE_OK) return Status::Ok();
  body->clear();
  // The overflow flag comes first because libcurl itself would only report a write error.
  std::string why = sink.overflow ? "body larger than the limit"
                    : error[0]    ? std::string(error)
                                  : std::string(curl_easy_strerror(rc));
  if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT)
    return Status(StatusCode::Invalid, url + ": " + why);
  if (status >= 400) why = "HTTP " + std::to_string(status);
  return Status(StatusCode::AccessDenied, url + ": " + why);
}

}  // namespace

Status httpGet(const std::string& url, const FetchOptions& options, std::string* body,
               long* httpStatus) {
  return transfer(url, options, body, httpStatus, [](CURL*) -> curl_slist* { return nullptr; });
}

Status httpPost(const std::string& url, const std::string& contentType, const std::string& payload,
                const FetchOptions& options, std::string* body, long* httpStatus) {
  return transfer(url, options, body, httpStatus, [&](CURL* h) {
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer; payload outlives its use because transfer finishes before
    // httpPost returns. The explicit size lets the payload hold zero bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_slist* headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    return headers;
  });
}

}  // namespace qv::net
