// Downloads over HTTP and HTTPS through WinHTTP (the Windows build).
//
// Layer: platform/net. See http.h: the same guarantees as the libcurl
// back-end. WinHTTP verifies certificates and host names unless told not
// to (it never is), follows only http(s) redirects and never from https
// down to http.
#include <windows.h>

#include <winhttp.h>

#include <algorithm>

#include "platform/net/http.h"
#include "platform/net/http_checks.h"

namespace qv::net {
namespace {

// Performs one synchronous WinHTTP exchange per call and hands back the body, the HTTP status and
// a Status whose text starts with the url. httpGet and httpPost both go through transfer, and the
// payload pointer they pass decides how redirects are handled. transfer opens a session, then a
// connection, then a request, each held in a Handle. As locals they are destroyed in reverse
// order, so each child closes before its parent on any return. The response is then read in chunks
// up to options.maxBytes, and a failure part-way empties the body.
struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) ::WinHttpCloseHandle(h);
  }
};

// Converts in two calls: the first measures, the second fills. The byte count is passed
// explicitly, so no terminator is counted: the two UTF-8 bytes of "é" give a string of length 1.
// Empty input measures 0 and gives an empty string.
std::wstring wide(const std::string& s) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// The four certificate and TLS codes share one text. A code not listed keeps its number, as in
// "WinHTTP error 12152".
std::string why(DWORD e) {
  switch (e) {
    case ERROR_WINHTTP_TIMEOUT:
      return "timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "host not found";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "connection refused";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return "TLS failure (certificate not trusted)";
    case ERROR_WINHTTP_REDIRECT_FAILED:
      return "redirect refused";
    default:
      return "WinHTTP error " + std::to_string(e);
  }
}

Status transfer(const std::string& url, const FetchOptions& options, const wchar_t* verb,
                const std::string* contentType, const std::string* payload, std::string* body,
                long* httpStatus) {
  // Both outputs are reset before the first check, so an early return leaves an empty body and
  // status 0, which means that no response was received.
  body->clear();
  if (httpStatus) *httpStatus = 0;
  QV_TRY(checkAddress(url));
  std::wstring wurl = wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(wurl.c_str(), 0, 0, &parts))
    return Status(StatusCode::Invalid, url + ": not an address");
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  // The error code comes in as an argument, so it is read before the string building here can
  // change the thread's last error.
  auto failed = [&](DWORD e) { return Status(StatusCode::AccessDenied, url + ": " + why(e)); };
  Handle session{::WinHttpOpen(L"qVELTO", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
  if (!session.h) {
    // Windows releases before 8.1 do not know the automatic proxy type; the session is then opened
    // with the machine's default proxy settings.
    session.h = ::WinHttpOpen(L"qVELTO", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session.h) return failed(::GetLastError());
  }
  // WinHttpSetTimeouts takes them in the order resolve, connect, send, receive.
  int connectMs = static_cast<int>(options.connectTimeoutMs);
  int totalMs = static_cast<int>(options.totalTimeoutMs);
  ::WinHttpSetTimeouts(session.h, connectMs, connectMs, totalMs, totalMs);
  if (options.tls12OrLater) {
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
#ifdef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
    protocols |= WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
#endif
    ::WinHttpSetOption(session.h, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
  }
  Handle connection{::WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
  if (!connection.h) return failed(::GetLastError());
  // TLS is switched on by the flag taken from the scheme; the port number alone does not do it.
  Handle request{::WinHttpOpenRequest(connection.h, verb, path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                      WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0)};
  if (!request.h) return failed(::GetLastError());
  // With redirects off, a 302 comes back as the answer itself. It is below 400, so the result is
  // Ok and the caller sees 302 in httpStatus.
  if (payload) {  // a POST follows no redirect
    DWORD off = WINHTTP_DISABLE_REDIRECTS;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
  } else {
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    // A sixth redirect fails the request, and why() reports it as "redirect refused".
    DWORD most = 5;
    ::WinHttpSetOption(request.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &most, sizeof most);
  }
  std::wstring headers = contentType ? L"Content-Type: " + wide(*contentType) : std::wstring();
  // The payload goes out whole with the request, so this size serves both as the length of the
  // data given and as the total length.
  DWORD size = payload ? static_cast<DWORD>(payload->size()) : 0;
  // The response is awaited after a successful send, so the last error belongs to whichever call
  // failed. A header length of -1 lets WinHTTP measure the terminated string.
  if (!::WinHttpSendRequest(
          request.h, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
          headers.empty() ? 0 : static_cast<DWORD>(-1),
          payload ? const_cast<char*>(payload->data()) : WINHTTP_NO_REQUEST_DATA, size, size, 0) ||
      !::WinHttpReceiveResponse(request.h, nullptr))
    return failed(::GetLastError());
  DWORD status = 0, len = sizeof status;
  ::WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &len, WINHTTP_NO_HEADER_INDEX);
  if (httpStatus) *httpStatus = static_cast<long>(status);
  // The error page is not read: a 404 leaves the body empty, with httpStatus set to 404.
  if (status >= 400)
    return Status(StatusCode::AccessDenied, url + ": HTTP " + std::to_string(status));
  for (;;) {
    DWORD avail = 0;
    if (!::WinHttpQueryDataAvailable(request.h, &avail)) {
      body->clear();
      return failed(::GetLastError());
    }
    if (avail == 0) break;
    // Checked before the buffer grows. With a limit of 10 and 8 bytes held, 2 more are accepted
    // and 3 more are refused; a body of exactly maxBytes passes.
    if (body->size() + avail > options.maxBytes) {
      body->clear();
      return Status(StatusCode::AccessDenied, url + ": body larger than the limit");
    }
    std::size_t at = body->size();
    body->resize(at + avail);
    DWORD got = 0;
    if (!::WinHttpReadData(request.h, body->data() + at, avail, &got)) {
      body->clear();
      return failed(::GetLastError());
    }
    // A read may deliver less than was announced; the cut removes the zero bytes that resize added
    // beyond it.
    body->resize(at + got);
  }
  return Status::Ok();
}

}  // namespace

// The null payload selects the branch that follows redirects and sends no request body.
Status httpGet(const std::string& url, const FetchOptions& options, std::string* body,
               long* httpStatus) {
  return transfer(url, options, L"GET", nullptr, nullptr, body, httpStatus);
}

// The payload pointer is non-null even for an empty string, so an empty POST still gets the POST
// handling.
Status httpPost(const std::string& url, const std::string& contentType, const std::string& payload,
                const FetchOptions& options, std::string* body, long* httpStatus) {
  return transfer(url, options, L"POST", &contentType, &payload, body, httpStatus);
}

}  // namespace qv::net
