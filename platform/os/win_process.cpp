// Started programs: CreateProcess, anonymous pipes, the exit code. See
// win_process.h.
//
// Layer: platform/os, the Windows build only. Sections: the command line,
// the child's streams, WinProcess, start.
#include "platform/os/win_process.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace qv::win {

// ---- The command line -------------------------------------------------------
namespace {

// Quotes one argument. Backslashes are literal to the parser unless a quote follows them, so a run
// of them is counted first and written according to what comes next. An empty argument needs
// quotes too, or it would vanish from the line.
std::string quoted(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos) return a;
  std::string out = "\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t slashes = 0;
    while (i < a.size() && a[i] == '\\') {
      ++i;
      ++slashes;
    }
    if (i == a.size()) {
      // Doubled, the run is read as plain backslashes and the closing quote still closes: "two
      // words\" becomes "two words\\". Left single, the last one would escape that quote.
      out.append(slashes * 2, '\\');  // before the closing quote
      break;
    }
    if (a[i] == '"') {
      // Twice the run plus one: a, two backslashes and a quote become a, five backslashes and a
      // quote. The parser halves four of them to two, and the fifth makes the quote literal.
      out.append(slashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(slashes, '\\');
      out += a[i];
    }
  }
  return out + "\"";
}

// Only s is lowered, so tail must be given in lower case.
bool endsWithNoCase(const std::string& s, const char* tail) {
  std::size_t n = std::char_traits<char>::length(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

}  // namespace

std::string commandLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) {
    if (!line.empty()) line += ' ';
    line += quoted(a);
  }
  return line;
}

// Quoting follows the C library's rules, which the command interpreter does not share, so such
// arguments are refused rather than escaped. The program's own name is searched as well. Spaces
// are allowed; for programs that are not batch files the answer is false whatever they are given.
bool unsafeForBatch(const std::vector<std::string>& argv) {
  if (argv.empty() || !(endsWithNoCase(argv[0], ".bat") || endsWithNoCase(argv[0], ".cmd")))
    return false;
  for (const std::string& a : argv)
    if (a.find_first_of("\"&|<>^%!()\r\n") != std::string::npos) return true;
  return false;
}

namespace {

// Reads the thread's last error, so it must be called straight after the failing call, before
// another Windows call can replace the code. A file that is no valid executable counts as
// NotFound.
Status failure(const std::string& what) {
  DWORD e = ::GetLastError();
  if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_BAD_EXE_FORMAT)
    return Status(StatusCode::NotFound, what, ENOENT);
  if (e == ERROR_ACCESS_DENIED) return Status(StatusCode::AccessDenied, what, EACCES);
  return Status(StatusCode::IoError, what + " (Windows error " + std::to_string(e) + ")", EIO);
}

void closeHandle(HANDLE* h) {
  if (*h && *h != INVALID_HANDLE_VALUE) ::CloseHandle(*h);
  *h = nullptr;
}

// ---- The child's streams ------------------------------------------------------
// The three handles the child inherits; the parent's pipe ends (not
// inherited) in toChild / fromChild.
class Streams {
 public:
  // The child's ends are closed once it runs (or failed to).
  ~Streams() {
    // The parent must not keep these open: while it held a write end of the output pipe itself,
    // read would never see the end. Standard handles taken from the parent are not in owned_ and
    // so stay open.
    for (HANDLE h : owned_) ::CloseHandle(h);
  }

  // Each stream starts as the parent's own and is replaced where asked. Output is settled before
  // errors because the error stream may copy it. On a failure, pipe ends already handed out are
  // left to the caller to close.
  Status build(const StartOptions& o, HANDLE* toChild, HANDLE* fromChild) {
    in_ = ::GetStdHandle(STD_INPUT_HANDLE);
    out_ = ::GetStdHandle(STD_OUTPUT_HANDLE);
    err_ = ::GetStdHandle(STD_ERROR_HANDLE);
    if (o.in == Stream::Pipe) QV_TRY(pipe(&in_, toChild, true));
    if (o.in == Stream::Null) QV_TRY(file("NUL", GENERIC_READ, OPEN_EXISTING, &in_));
    if (o.out == Stream::Pipe) QV_TRY(pipe(&out_, fromChild, false));
    if (o.out == Stream::Null) QV_TRY(file("NUL", GENERIC_WRITE, OPEN_EXISTING, &out_));
    if (o.out == Stream::File) QV_TRY(file(o.outFile, GENERIC_WRITE, CREATE_ALWAYS, &out_));
    if (o.err == Stream::Null) QV_TRY(file("NUL", GENERIC_WRITE, OPEN_EXISTING, &err_));
    // Pipe and File both mean "where the output goes" here: the handle is a duplicate of out_, so
    // the two streams share one pipe or one file position, and no separate error file is opened.
    if (o.err == Stream::Pipe || o.err == Stream::File) {
      if (!::DuplicateHandle(::GetCurrentProcess(), out_, ::GetCurrentProcess(), &err_, 0, TRUE,
                             DUPLICATE_SAME_ACCESS))
        return failure("stderr");
      owned_.push_back(err_);
    }
    return Status::Ok();
  }

  void fill(STARTUPINFOA* si) const {
    si->dwFlags |= STARTF_USESTDHANDLES;
    si->hStdInput = in_;
    si->hStdOutput = out_;
    si->hStdError = err_;
  }

 private:
  // A pipe whose one end (*childEnd) the child inherits: it reads it when
  // `childReads`, else writes it; *mine is the parent's end.
  Status pipe(HANDLE* childEnd, HANDLE* mine, bool childReads) {
    // Both ends are created inheritable, then the parent's is taken out of inheritance. If the
    // child inherited the write end of its own input, it would never see the end of input after
    // closeInput.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!::CreatePipe(&r, &w, &sa, 0)) return failure("pipe");
    *childEnd = childReads ? r : w;
    *mine = childReads ? w : r;
    ::SetHandleInformation(*mine, HANDLE_FLAG_INHERIT, 0);
    owned_.push_back(*childEnd);
    return Status::Ok();
  }

  Status file(const std::string& path, DWORD access, DWORD disposition, HANDLE* out) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE h = ::CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failure(path);
    *out = h;
    owned_.push_back(h);
    return Status::Ok();
  }

  HANDLE in_ = nullptr, out_ = nullptr, err_ = nullptr;
  std::vector<HANDLE> owned_;
};

// ---- WinProcess -----------------------------------------------------------------
class WinProcess final : public Process {
 public:
  WinProcess(HANDLE process, HANDLE toChild, HANDLE fromChild)
      : process_(process), toChild_(toChild), fromChild_(fromChild) {}
  // Waits without a time limit, so dropping a Process blocks until the child ends.
  ~WinProcess() override {
    ProcessEnd end;
    (void)wait(&end);
    closeHandle(&process_);
  }

  Status write(std::string_view bytes) override {
    if (!toChild_) return Status(StatusCode::Invalid, "no input pipe");
    while (!bytes.empty()) {
      DWORD n = 0;
      // At most 1 MiB goes out at a time, which also keeps the size within a DWORD. The loop
      // continues from the bytes actually written.
      DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
      if (!::WriteFile(toChild_, bytes.data(), want, &n, nullptr))
        return Status(StatusCode::IoError, "pipe", EPIPE);
      bytes.remove_prefix(n);
    }
    return Status::Ok();
  }

  Status read(void* buf, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (!fromChild_) return Status(StatusCode::Invalid, "no output pipe");
    DWORD r = 0;
    DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 20));
    if (!::ReadFile(fromChild_, buf, want, &r, nullptr)) {
      // The child's side has been closed and the pipe is empty: success with *got at 0, which
      // callers take as the end of the output.
      if (::GetLastError() == ERROR_BROKEN_PIPE) return Status::Ok();  // its end
      return Status(StatusCode::IoError, "pipe", EIO);
    }
    *got = r;
    return Status::Ok();
  }

  void closeInput() override { closeHandle(&toChild_); }

  // Closes both pipes first, so a child reading its input sees the end of it; output must
  // therefore be read before this call. The result is kept, so a second call, such as the
  // destructor's, returns the same answer without waiting again.
  Status wait(ProcessEnd* end) override {
    closeHandle(&toChild_);
    closeHandle(&fromChild_);
    if (!waited_) {
      waited_ = true;
      DWORD code = 0;
      if (::WaitForSingleObject(process_, INFINITE) != WAIT_OBJECT_0 ||
          !::GetExitCodeProcess(process_, &code)) {
        status_ = failure("wait");
      } else {
        end_.exited = true;
        // Codes above the int range turn negative: 0xC0000005, an access violation, reads as
        // -1073741819.
        end_.code = static_cast<int>(code);
      }
    }
    *end = end_;
    return status_;
  }

 private:
  HANDLE process_;
  HANDLE toChild_, fromChild_;
  bool waited_ = false;
  ProcessEnd end_;
  Status status_;
};

// The form CreateProcess expects: each NAME=value text ends in a zero byte, and one more ends the
// block.
std::string environmentBlock(const std::vector<std::string>& vars) {
  std::string block;
  for (const std::string& v : vars) {
    block += v;
    block += '\0';
  }
  block += '\0';
  return block;
}

}  // namespace

// ---- start -------------------------------------------------------------------------
Status startProcess(const std::vector<std::string>& argv, const StartOptions& o,
                    std::unique_ptr<Process>* out) {
  if (argv.empty() || argv[0].empty()) return Status(StatusCode::Invalid, "no program");
  if (unsafeForBatch(argv))
    return Status(StatusCode::Invalid, argv[0] + ": a batch file with special characters", EINVAL);
  HANDLE toChild = nullptr, fromChild = nullptr;
  PROCESS_INFORMATION pi{};
  Status st;
  {
    // The scope makes the child's ends close as soon as the start has been tried, before the
    // Process is handed out.
    Streams streams;
    st = streams.build(o, &toChild, &fromChild);
    if (st.ok()) {
      STARTUPINFOA si{};
      si.cb = sizeof si;
      streams.fill(&si);
      std::string line = commandLine(argv);
      std::string env = o.environment ? environmentBlock(*o.environment) : std::string();
      // With no application name given, the system takes the program from the first word of the
      // line and searches for it. Inheritance has to be on for the redirected handles to reach the
      // child.
      if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                            o.environment ? env.data() : nullptr, nullptr, &si, &pi))
        st = failure(argv[0]);
    }
  }
  // No WinProcess exists to own the parent's ends yet, so they are closed here; ends never made
  // are null and are skipped.
  if (!st.ok()) {
    closeHandle(&toChild);
    closeHandle(&fromChild);
    return st;
  }
  ::CloseHandle(pi.hThread);
  *out = std::make_unique<WinProcess>(pi.hProcess, toChild, fromChild);
  return Status::Ok();
}

}  // namespace qv::win
