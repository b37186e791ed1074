// Sending one e-mail message through libcurl (see smtp.h).
#include "platform/net/smtp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/net/smtp_checks.h"

namespace qv::net {
namespace {

// Sends one composed message over SMTP in a single libcurl transfer. sendMail has the request
// checked first, and the resulting MailTarget decides the URL scheme and how strictly TLS is
// demanded. During the transfer libcurl pulls the text through supply, and the Source on
// sendMail's stack keeps the position between calls.
struct Source {
  const std::string* text;
  std::size_t at = 0;
};

// Copies what fits or what is left: with 10 bytes left and room for 4, successive calls would
// return 4, 4, 2 and then 0, which tells libcurl that the text has ended.
std::size_t supply(char* into, std::size_t size, std::size_t count, void* user) {
  auto* s = static_cast<Source*>(user);
  const std::size_t n = std::min(size * count, s->text->size() - s->at);
  std::memcpy(into, s->text->data() + s->at, n);
  s->at += n;
  return n;
}

}  // namespace

Status sendMail(const MailServer& server, const std::string& from,
                const std::vector<std::string>& recipients, const std::string& message) {
  MailTarget target;
  if (Status st = checkMailRequest(server, recipients, &target); !st.ok()) return st;
  const long port = target.port;
  const bool loopback = target.loopback;
  const std::string url = (port == 465 ? "smtps://" : "smtp://") + server.address;

  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* h = curl_easy_init();
  if (!h) return Status(StatusCode::IoError, "libcurl: no handle");
  char error[CURL_ERROR_SIZE] = {0};
  curl_slist* rcpt = nullptr;
  for (const std::string& r : recipients) rcpt = curl_slist_append(rcpt, ("<" + r + ">").c_str());
  const std::string mailFrom = "<" + from + ">";
  Source source{&message};
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // TRY goes on in clear text when the server offers no STARTTLS; ALL makes the transfer fail
  // instead.
  curl_easy_setopt(h, CURLOPT_USE_SSL,
                   static_cast<long>(loopback ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!server.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, server.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, server.password.c_str());
  }
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, &supply);
  curl_easy_setopt(h, CURLOPT_READDATA, &source);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, server.connectTimeoutMs);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, server.totalTimeoutMs);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  const CURLcode rc = curl_easy_perform(h);
  // The handle goes first because it still points at the recipient list.
  curl_easy_cleanup(h);
  curl_slist_free_all(rcpt);
  if (rc == CURLE_OK) return Status::Ok();
  // The buffer stays empty when libcurl has no detail to give; the general text for the code is
  // used then.
  const std::string why = error[0] ? std::string(error) : std::string(curl_easy_strerror(rc));
  if (rc == CURLE_UNSUPPORTED_PROTOCOL || rc == CURLE_URL_MALFORMAT)
    return Status(StatusCode::Invalid, server.address + ": " + why);
  return Status(StatusCode::AccessDenied, server.address + ": " + why);
}

}  // namespace qv::net
