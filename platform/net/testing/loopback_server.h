// Test support: an HTTP server on the loopback interface, on a port of its
// own (the kernel picks a free one), answering from a table of paths on a
// thread of its own. Tests point the download addresses at it, so nothing
// leaves the machine.
//
// Layer: platform/net (test support; header only). One request per
// connection, "Connection: close"; a path not in the table answers 404. Each
// request is kept whole (method, path, headers, body, time of arrival); a
// reply may wait before it answers, or be raw bytes sent as they are (a
// broken answer).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::net::testing {

class LoopbackServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    int delayMs = 0;  // waits this long before answering
    std::string raw;  // when not empty: sent instead of a built answer
    std::string type = "text/xml";
  };
  struct Request {
    std::string method, path, headers, body;
    std::chrono::steady_clock::time_point at;
  };

  LoopbackServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int port() const { return port_; }
  void set(const std::string& path, std::string body, int status = 200) {
    std::lock_guard<std::mutex> g(m_);
    replies_[path] = Reply{status, std::move(body)};
  }
  void set(const std::string& path, Reply reply) {
    std::lock_guard<std::mutex> g(m_);
    replies_[path] = std::move(reply);
  }
  // The requests so far, whole, in order.
  std::vector<Request> received() const {
    std::lock_guard<std::mutex> g(m_);
    return received_;
  }
  // The paths requested so far, in order (as they came on the request line).
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
  }
  void clearRequests() {
    std::lock_guard<std::mutex> g(m_);
    requests_.clear();
    received_.clear();
  }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) {
        if (stop_) return;
        continue;
      }
      std::string req;
      char buf[4096];
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        req.append(buf, static_cast<std::size_t>(n));
      }
      Request whole;
      whole.at = std::chrono::steady_clock::now();
      std::size_t head = req.find("\r\n\r\n");
      whole.headers = req.substr(0, head);
      if (head != std::string::npos) {
        whole.body = req.substr(head + 4);
        std::size_t want = contentLength(whole.headers);
        while (whole.body.size() < want) {
          ssize_t n = ::recv(c, buf, sizeof buf, 0);
          if (n <= 0) break;
          whole.body.append(buf, static_cast<std::size_t>(n));
        }
      }
      whole.method = req.substr(0, req.find(' '));
      std::string path;
      std::size_t sp = req.find(' ');
      if (sp != std::string::npos) {
        std::size_t end = req.find(' ', sp + 1);
        path = req.substr(sp + 1, end == std::string::npos ? std::string::npos : end - sp - 1);
      }
      Reply r{404, "not found"};
      {
        std::lock_guard<std::mutex> g(m_);
        requests_.push_back(path);
        whole.path = path;
        received_.push_back(whole);
        auto it = replies_.find(path);
        if (it != replies_.end()) r = it->second;
      }
      for (int waited = 0; waited < r.delayMs && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string out =
          !r.raw.empty() ? r.raw
                         : "HTTP/1.1 " + std::to_string(r.status) +
                               (r.status < 400 ? " OK" : " Error") + "\r\nContent-Type: " + r.type +
                               "\r\nContent-Length: " + std::to_string(r.body.size()) +
                               "\r\nConnection: close\r\n\r\n" + r.body;
      std::size_t sent = 0;
      while (sent < out.size()) {
        ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }

  // The Content-Length of a request's headers (0 when absent).
  static std::size_t contentLength(const std::string& headers) {
    std::string lower = headers;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) return 0;
    return static_cast<std::size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
  }

  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex m_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
  std::vector<Request> received_;
};

// A port nobody listens on (bound, then closed again).
inline int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  int port = ntohs(a.sin_port);
  ::close(fd);
  return port;
}

}  // namespace qv::net::testing
