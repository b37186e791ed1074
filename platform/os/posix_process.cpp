// Started programs: posix_spawnp, pipes, waitpid. See posix_process.h.
//
// Layer: platform/os. Sections: the child's streams, PosixProcess, start.
#include "platform/os/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace qv::posix {
namespace {

// The result points into the strings of v, so v must stay alive and unchanged while it is used.
// The closing null marks the end of the list for the spawn call.
std::vector<char*> cArgs(const std::vector<std::string>& v) {
  std::vector<char*> out;
  for (const std::string& a : v) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Setting the descriptor to -1 makes a second call harmless. Otherwise it could close an unrelated
// file that had since been given the same number.
void closeFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// ---- The child's streams ------------------------------------------------
// File actions for stdin, stdout, stderr; the parent's pipe ends are set
// in *toChild / *fromChild.
class Streams {
 public:
  Streams() { posix_spawn_file_actions_init(&fa_); }
  // Closes the parent's copies of the child's pipe ends. If the write end of the output pipe
  // stayed open here, read() would never see the end of the output.
  ~Streams() {
    posix_spawn_file_actions_destroy(&fa_);
    closeFd(&childIn_);
    closeFd(&childOut_);
  }
  // Only records actions, which the child carries out in the order they were added. If the second
  // pipe fails, *toChild may already be set, and startProcess closes it.
  Status build(const StartOptions& o, int* toChild, int* fromChild) {
    if (o.in == Stream::Pipe) {
      QV_TRY(pipeTo(0, &childIn_, toChild));
    } else if (o.in == Stream::Null) {
      posix_spawn_file_actions_addopen(&fa_, 0, "/dev/null", O_RDONLY, 0);
    }
    if (o.out == Stream::Pipe) {
      QV_TRY(pipeTo(1, &childOut_, fromChild));
    } else if (o.out == Stream::Null) {
      posix_spawn_file_actions_addopen(&fa_, 1, "/dev/null", O_WRONLY, 0);
    } else if (o.out == Stream::File) {
      posix_spawn_file_actions_addopen(&fa_, 1, o.outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    }
    // Handled after stdout, because the dup2 copies descriptor 1 as it stands by then: with stdout
    // going to a pipe or file, stderr follows it there.
    if (o.err == Stream::Null)
      posix_spawn_file_actions_addopen(&fa_, 2, "/dev/null", O_WRONLY, 0);
    else if (o.err != Stream::Inherit)
      posix_spawn_file_actions_adddup2(&fa_, 1, 2);
    return Status::Ok();
  }
  posix_spawn_file_actions_t* actions() { return &fa_; }

 private:
  // A pipe whose one end becomes the child's descriptor `target` (0 it
  // reads, 1 it writes); *mine is the parent's end.
  Status pipeTo(int target, int* childEnd, int* mine) {
    int fds[2];
    // O_CLOEXEC closes both original ends in the started program. Otherwise the child would hold
    // the write end of its own input and never see it end.
    if (::pipe2(fds, O_CLOEXEC) != 0) return Status::fromErrno(errno, "pipe");
    *childEnd = fds[target == 0 ? 0 : 1];
    *mine = fds[target == 0 ? 1 : 0];
    // The copy made by dup2 does not carry the close-on-exec flag, so it survives into the
    // program.
    posix_spawn_file_actions_adddup2(&fa_, *childEnd, target);
    return Status::Ok();
  }

  posix_spawn_file_actions_t fa_;
  int childIn_ = -1, childOut_ = -1;  // the child's ends, closed once it runs
};

// ---- PosixProcess ---------------------------------------------------------
class PosixProcess final : public Process {
 public:
  PosixProcess(pid_t pid, int toChild, int fromChild)
      : pid_(pid), toChild_(toChild), fromChild_(fromChild) {}
  // Waits for the program, so destroying a running one blocks until it ends. This also keeps it
  // from staying behind as a zombie.
  ~PosixProcess() override {
    ProcessEnd end;
    (void)wait(&end);
  }

  // Sends all the bytes, and blocks while the pipe is full until the child reads some.
  Status write(std::string_view bytes) override {
    if (toChild_ < 0) return Status(StatusCode::Invalid, "no input pipe");
    while (!bytes.empty()) {
      ssize_t n = ::write(toChild_, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return Status::fromErrno(errno, "pipe");
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return Status::Ok();
  }

  // Gives whatever is available, possibly less than n. Ok with *got at 0 for a non-empty buffer
  // means the output has ended.
  Status read(void* buf, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (fromChild_ < 0) return Status(StatusCode::Invalid, "no output pipe");
    for (;;) {
      ssize_t r = ::read(fromChild_, buf, n);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Status::fromErrno(errno, "pipe");
      *got = static_cast<std::size_t>(r);
      return Status::Ok();
    }
  }

  // The child sees the end of its input. A later write() answers Invalid.
  void closeInput() override { closeFd(&toChild_); }

  Status wait(ProcessEnd* end) override {
    // Closing the input first lets a child that reads to the end finish. Closing the output drops
    // whatever was not read, so read it all before waiting.
    closeFd(&toChild_);
    closeFd(&fromChild_);
    // A child can be reaped only once, so the outcome is kept and later calls, including the
    // destructor's, repeat it.
    if (!waited_) {
      waited_ = true;
      int st = 0;
      while (::waitpid(pid_, &st, 0) < 0) {
        if (errno != EINTR) {
          status_ = Status::fromErrno(errno, "waitpid");
          break;
        }
      }
      if (status_.ok()) {
        // An exit with 3 gives exited true, code 3 and signal 0. A kill by SIGKILL gives exited
        // false, code 0 and signal 9.
        end_.exited = WIFEXITED(st);
        end_.code = end_.exited ? WEXITSTATUS(st) : 0;
        end_.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
      }
    }
    *end = end_;
    return status_;
  }

 private:
  pid_t pid_;
  int toChild_, fromChild_;
  bool waited_ = false;
  ProcessEnd end_;
  Status status_;
};

}  // namespace

// ---- start ------------------------------------------------------------------
Status startProcess(const std::vector<std::string>& argv, const StartOptions& o,
                    std::unique_ptr<Process>* out) {
  if (argv.empty()) return Status(StatusCode::Invalid, "no program");
  int toChild = -1, fromChild = -1;
  Status st;
  pid_t pid = 0;
  int rc = 0;
  {
    // The block ends the life of streams as soon as the child is started, which closes the child's
    // ends on our side.
    Streams streams;
    st = streams.build(o, &toChild, &fromChild);
    if (st.ok()) {
      std::vector<char*> args = cArgs(argv);
      std::vector<char*> envp = o.environment ? cArgs(*o.environment) : std::vector<char*>{};
      // The program is looked up along PATH if its name has no slash. Errors come back as the
      // return value and not in errno, hence rc below.
      rc = ::posix_spawnp(&pid, args[0], streams.actions(), nullptr, args.data(),
                          o.environment ? envp.data() : environ);
    }
  }
  if (st.ok() && rc != 0) st = Status::fromErrno(rc, argv[0]);
  if (!st.ok()) {
    closeFd(&toChild);
    closeFd(&fromChild);
    return st;
  }
  // A program that stops reading early must not end this one with SIGPIPE.
  if (o.in == Stream::Pipe) ::signal(SIGPIPE, SIG_IGN);
  *out = std::make_unique<PosixProcess>(pid, toChild, fromChild);
  return Status::Ok();
}

}  // namespace qv::posix
