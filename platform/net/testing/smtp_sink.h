// Test support: the SMTP server of smtp_sink.py (python3-aiosmtpd) started
// by a test on an address of this machine, and what it received.
//
// Layer: platform/net (test support; header only). available() is false
// when the module is absent: the test then skips. Messages come back in the
// order received, each as its JSON line (see smtp_sink.py); finish() closes
// the server and gives the lines not yet read, so a test can tell that
// nothing more arrived.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/os/env.h"

namespace qv::net::testing {

inline const char* const kSinkPython = "/usr/bin/python3";

class SmtpSink {
 public:
  static bool available() {
    ProcessEnd end;
    std::unique_ptr<Process> p;
    StartOptions o;
    o.out = Stream::Null;
    o.err = Stream::Null;
    if (!Env::posix().start({kSinkPython, "-c", "import aiosmtpd"}, o, &p).ok()) return false;
    return p->wait(&end).ok() && end.success();
  }

  // Starts the server on host; false when it did not come up.
  bool start(const std::string& host, const std::vector<std::string>& refused = {}) {
    std::vector<std::string> argv{
        kSinkPython, std::string(QV_SOURCE_DIR) + "/platform/net/testing/smtp_sink.py", host};
    argv.insert(argv.end(), refused.begin(), refused.end());
    StartOptions o;
    o.in = Stream::Pipe;
    o.out = Stream::Pipe;
    o.err = Stream::Null;
    if (!Env::posix().start(argv, o, &proc_).ok()) return false;
    const std::string first = line();
    if (first.rfind("PORT ", 0) != 0) return false;
    port_ = first.substr(5);
    address_ = host + ":" + port_;
    return true;
  }
  const std::string& address() const { return address_; }

  // The next message's JSON line ("" when the server ended).
  std::string line() {
    std::string out;
    char c = 0;
    std::size_t got = 0;
    while (proc_ && proc_->read(&c, 1, &got).ok() && got == 1 && c != '\n') out += c;
    return out;
  }
  // Stops the server; the lines it had not yet handed over.
  std::vector<std::string> finish() {
    std::vector<std::string> rest;
    if (!proc_) return rest;
    proc_->closeInput();
    for (std::string l = line(); !l.empty(); l = line()) rest.push_back(l);
    ProcessEnd end;
    (void)proc_->wait(&end);
    proc_.reset();
    return rest;
  }
  ~SmtpSink() { (void)finish(); }

 private:
  std::unique_ptr<Process> proc_;
  std::string port_, address_;
};

}  // namespace qv::net::testing
