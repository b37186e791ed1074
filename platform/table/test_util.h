// Helpers shared by the table engine's tests: a temporary directory that
// cleans up after itself, the fixture directory, small structure builders;
// on POSIX also a forked worker and a program run to its end (the Windows
// cross-build's tests use the first part only).
#pragma once

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/table/field.h"

namespace qv::table::testing {

struct TempDir {
#ifdef _WIN32
  TempDir() {
    static std::atomic<int> n{0};
    std::filesystem::path p =
        std::filesystem::temp_directory_path() /
        ("qv_table_" + std::to_string(::_getpid()) + "_" + std::to_string(n++));
    std::filesystem::create_directories(p);
    path = p.string();
  }
#else
  TempDir() {
    char t[] = "/tmp/qv_table_XXXXXX";
    path = ::mkdtemp(t);
  }
#endif
  ~TempDir() {
    std::filesystem::remove_all(path);
  }
  std::string file(const std::string& name) const {
    return path + "/" + name;
  }
  std::string path;
};

// The outside files tests read: testdata/<sub> of the source tree, else
// ../shared/fixtures/<sub> beside it (the folder holding `marker`; "" when
// neither has it).
inline std::string fixtureDir(const std::string& sub = "xbase",
                              const std::string& marker = "TEST.DBF") {
  for (const char* rel : {"/testdata/", "/../shared/fixtures/", "/../../shared/fixtures/"}) {
    std::string p = std::string(QV_SOURCE_DIR) + rel + sub;
    if (std::filesystem::exists(p + "/" + marker)) return p;
  }
  return "";
}

inline FieldDesc fld(const char* name, char type, int width = 0, int dec = 0) {
  FieldDesc f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.dec = dec;
  return f;
}

}  // namespace qv::table::testing

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace qv::table::testing {

// A forked worker process with a two-way byte channel: the test says "go"
// with send() and the child answers with tell(). Waits are bounded (poll with
// a timeout), so a stuck child fails the test instead of hanging it.
class Child {
 public:
  explicit Child(const std::function<int(Child&)>& body) {
    if (::pipe(up_) != 0 || ::pipe(down_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      inChild_ = true;
      // The child ends here whatever it meets: an exception left to the
      // test framework would run the rest of the test in the child too.
      int rc = 3;
      try {
        rc = body(*this);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "child: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "child: an exception\n");
      }
      ::_exit(rc);
    }
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {up_[0], up_[1], down_[0], down_[1]}) ::close(fd);
  }
  // Parent side.
  void send(char c) { (void)!::write(down_[1], &c, 1); }
  char receive(int timeoutMs = 20000) { return readOne(up_[0], timeoutMs); }
  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    reaped_ = true;
  }
  int wait(int timeoutMs = 120000) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
      int st = 0;
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      }
      ::usleep(10000);
    }
    kill();
    return -1;
  }
  // Child side.
  void tell(char c) { (void)!::write(up_[1], &c, 1); }
  char await(int timeoutMs = 20000) { return readOne(down_[0], timeoutMs); }

 private:
  static char readOne(int fd, int timeoutMs) {
    for (int waited = 0; waited <= timeoutMs; waited += 5) {
      char c = 0;
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fd, &set);
      struct timeval tv {
        0, 5000
      };
      if (::select(fd + 1, &set, nullptr, nullptr, &tv) > 0 && ::read(fd, &c, 1) == 1) return c;
    }
    return 0;
  }
  int up_[2] = {-1, -1}, down_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool inChild_ = false, reaped_ = false;
};

}  // namespace qv::table::testing

#include <sys/stat.h>

namespace qv::table::testing {

// Runs a program from an argument vector (no shell), collecting its standard
// output; returns the exit status, or -1 when it could not start. Bounded by
// a timeout in seconds.
inline int runTool(const std::vector<std::string>& argv, std::string* out, int timeoutSec = 60) {
  int p[2];
  if (::pipe(p) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(p[1], 1);
    ::close(p[0]);
    ::close(p[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(p[1]);
  out->clear();
  char buf[4096];
  for (int waited = 0; waited < timeoutSec * 100;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(p[0], &set);
    struct timeval tv {
      0, 10000
    };
    int r = ::select(p[0] + 1, &set, nullptr, nullptr, &tv);
    if (r > 0) {
      ssize_t n = ::read(p[0], buf, sizeof buf);
      if (n <= 0) break;
      out->append(buf, static_cast<std::size_t>(n));
    } else {
      ++waited;
    }
  }
  ::close(p[0]);
  int st = 0;
  for (int i = 0; i < 1000 && ::waitpid(pid, &st, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::waitpid(pid, &st, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &st, 0);
    return -1;
  }
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

inline bool executable(const std::string& p) {
  return ::access(p.c_str(), X_OK) == 0;
}

}  // namespace qv::table::testing
#endif  // _WIN32

#include <gtest/gtest.h>

#include "platform/os/env.h"
#include "platform/table/table.h"
#include "platform/table/workareas.h"

namespace qv::table::testing {

// NOMM.DBF (CODE C<codeWidth>, QTY N6) with the ten codes K1..K10 and its
// index NOMM.NTX on CODE: the table several workstations share in the tests.
inline void makeTenCodes(const TempDir& d, int codeWidth) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("NOMM.DBF"),
                            {fld("CODE", 'C', codeWidth), fld("QTY", 'N', 6)})
                  .ok());
  WorkAreas w;
  Status s = w.use(d.file("nomm"), "", {true, false});
  ASSERT_TRUE(s.ok()) << s.toString();
  Table* t = w.table();
  for (int i = 1; i <= 10; ++i) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(1, Value::chr("K" + std::to_string(i))).ok());
  }
  ASSERT_TRUE(t->createIndex(d.file("NOMM.NTX"), "CODE").ok());
}

}  // namespace qv::table::testing

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>

namespace qv::table::testing {

inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// An NTX file walked from its bytes alone, without the engine (so that a test
// does not take the engine's word for what the engine wrote): every entry in
// tree order, or why the tree is not whole.
struct RawNtx {
  struct Entry {
    std::string key;
    std::uint32_t recno;
    std::size_t at;  // offset of the key bytes in the file
    bool leaf;
  };
  std::uint16_t counter = 0;
  std::vector<Entry> entries;
  std::string why;  // empty when the tree is whole and its keys ascend

  explicit RawNtx(const std::string& b) {
    auto u16 = [&](std::size_t o) {
      return static_cast<unsigned>(static_cast<unsigned char>(b[o]) |
                                   (static_cast<unsigned char>(b[o + 1]) << 8));
    };
    auto u32 = [&](std::size_t o) {
      return u16(o) | (static_cast<std::uint32_t>(u16(o + 2)) << 16);
    };
    if (b.size() < 1024) {
      why = "no header";
      return;
    }
    counter = static_cast<std::uint16_t>(u16(2));
    unsigned keySize = u16(14);
    std::set<std::uint32_t> seen;
    int leafDepth = -1;
    std::function<bool(std::uint32_t, int)> walk = [&](std::uint32_t off, int depth) -> bool {
      if (off % 1024 || off < 1024 || off + 1024 > b.size() || !seen.insert(off).second) {
        why = "page " + std::to_string(off) + " outside the file or reached twice";
        return false;
      }
      unsigned n = u16(off);
      for (unsigned i = 0; i <= n; ++i) {
        std::size_t item = off + u16(off + 2 + 2 * i);
        if (item + 8 + keySize > off + 1024) {
          why = "item outside its page";
          return false;
        }
        std::uint32_t child = u32(item);
        if (child) {
          if (!walk(child, depth + 1)) return false;
        } else if (leafDepth < 0) {
          leafDepth = depth;
        } else if (leafDepth != depth) {
          why = "leaves at different depths";
          return false;
        }
        if (i < n) {
          Entry e{b.substr(item + 8, keySize), u32(item + 4), item + 8, child == 0};
          if (!entries.empty() && e.key < entries.back().key) {
            why = "keys out of order at record " + std::to_string(e.recno);
            return false;
          }
          entries.push_back(std::move(e));
        }
      }
      return true;
    };
    walk(u32(4), 0);
  }
};

}  // namespace qv::table::testing

#include <map>

#include "platform/os/textfile.h"

namespace qv::table::testing {

// Every regular file under dir, read whole through the Env, by its name
// relative to dir ("SUB/NOM.DBF"): what a test compares byte for byte before
// and after a piece of work.
inline void addFolderFiles(Env& env, const std::string& dir, const std::string& prefix,
                           std::map<std::string, std::string>* out) {
  std::vector<std::string> names;
  if (!env.listDir(dir, &names).ok()) return;
  for (const std::string& name : names) {
    const std::string path = dir + "/" + name;
    FileInfo info;
    if (!env.stat(path, &info, false).ok()) continue;
    if (info.isDir()) {
      addFolderFiles(env, path, prefix + name + "/", out);
    } else if (info.isFile()) {
      std::string bytes;
      (void)readWholeFile(env, path, &bytes);
      (*out)[prefix + name] = std::move(bytes);
    }
  }
}

inline std::map<std::string, std::string> folderFiles(Env& env, const std::string& dir) {
  std::map<std::string, std::string> out;
  std::string root = dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  addFolderFiles(env, root, "", &out);
  return out;
}

}  // namespace qv::table::testing
