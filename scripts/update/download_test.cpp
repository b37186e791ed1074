// Fetches from files and from a loopback HTTP server, and unzip runs: every
// failure gives its text and leaves no target file.
#include "scripts/update/download.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/net/testing/loopback_server.h"
#include "platform/os/env_wrapper.h"
#include "platform/os/textfile.h"
#include "platform/table/test_util.h"

namespace qv::scripts::update {
namespace {

namespace fs = std::filesystem;
using net::testing::LoopbackServer;
using table::testing::TempDir;

// PATH as the run sees it.
class PathEnv : public EnvWrapper {
 public:
  // Only variable("PATH") is replaced, which is where unpackZip's search looks; other names are
  // passed on to the wrapped Env.
  PathEnv(Env& e, std::string path) : EnvWrapper(e), path_(std::move(path)) {}
  std::optional<std::string> variable(const std::string& name) override {
    if (name == "PATH") return path_;
    return EnvWrapper::variable(name);
  }

 private:
  std::string path_;
};

std::string slurp(const std::string& p) {
  std::string s;
  (void)readWholeFile(Env::posix(), p, &s);
  return s;
}

struct Download : ::testing::Test {
  TempDir dir;
  Env& env = Env::posix();
  DownloadPlace place;
  void SetUp() override {
    // downloadOrUnpack joins the directory and the file name without a separator, so the slash is
    // needed.
    place.tempDir = dir.path + "/";
    place.station = "07";
  }
  bool fetch(const std::string& source, std::string* error) {
    return downloadOrUnpack(env, place, source, dir.file("QVELT10.UPD"), false, error);
  }
};

TEST_F(Download, HttpAndFileSourcesGiveTheBytes) {
  LoopbackServer server;
  std::string bytes = "HUPD:\x01\x02 package";
  server.set("/update/QVELT10.UPD",
             LoopbackServer::Reply{200, bytes, 0, "", "application/octet-stream"});
  std::string error;
  ASSERT_TRUE(fetch(server.url("/update/QVELT10.UPD"), &error)) << error;
  EXPECT_EQ(slurp(dir.file("QVELT10.UPD")), bytes);

  ASSERT_TRUE(writeWholeFile(env, dir.file("src.bin"), "from a file").ok());
  ASSERT_TRUE(fetch(dir.file("src.bin"), &error)) << error;
  EXPECT_EQ(slurp(dir.file("QVELT10.UPD")), "from a file");
}

TEST_F(Download, FailuresLeaveNoTarget) {
  LoopbackServer server;
  server.set("/empty", "");
  LoopbackServer::Reply cut;
  // Promises 1000 bytes, sends 11 and closes, so the transfer ends early although status 200
  // arrived.
  cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly a part";
  server.set("/cut", cut);
  int closedPort;
  {
    // The port comes from a server that is gone when the block ends, so nothing should be
    // listening on it.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  // The first three reach a server and so get the download message; the closed port gives no HTTP
  // status and reports the connection.
  struct Case {
    const char* what;
    std::string source, message;
  } cases[] = {
      {"404", server.url("/none"), "Nu se poate descarca pachetul update !"},
      {"empty body", server.url("/empty"), "Nu se poate descarca pachetul update !"},
      {"cut transfer", server.url("/cut"), "Nu se poate descarca pachetul update !"},
      {"closed port", "http://127.0.0.1:" + std::to_string(closedPort) + "/x",
       "Nu exista conexiune la pagina de update !"},
      {"missing file", dir.file("nothing.upd"), "Fisier inexistent: " + dir.file("nothing.upd")},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so the missing file at the end proves a removal and not just
    // that nothing was written.
    ASSERT_TRUE(writeWholeFile(env, dir.file("QVELT10.UPD"), "old").ok());
    std::string error;
    EXPECT_FALSE(fetch(c.source, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_FALSE(fs::exists(dir.file("QVELT10.UPD"))) << c.what;
  }
}

TEST_F(Download, UnpacksWithUnzipAndErasesTheArchive) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no zip program";
  ASSERT_TRUE(writeWholeFile(env, dir.file("A.TXT"), "alpha").ok());
  std::string cmd = "cd " + dir.path + " && zip -q pack.zip A.TXT";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string error;
  // Neither out nor out/sub exists yet, so the target must be created together with its parent.
  ASSERT_TRUE(downloadOrUnpack(env, place, dir.file("pack.zip"), dir.file("out/sub"), true, &error))
      << error;
  EXPECT_EQ(slurp(dir.file("out/sub/A.TXT")), "alpha");
  EXPECT_FALSE(fs::exists(dir.file("UP_07_PACK__.ZIP")));

  // Not empty, so it passes the size check and fails only in unzip. The message names the
  // temporary copy, not bad.zip.
  ASSERT_TRUE(writeWholeFile(env, dir.file("bad.zip"), "PK not really a zip").ok());
  EXPECT_FALSE(downloadOrUnpack(env, place, dir.file("bad.zip"), dir.file("out2"), true, &error));
  EXPECT_EQ(error, "Arhiva UP_07_PACK__.ZIP nu poate fi dezarhivata !");
  EXPECT_FALSE(fs::exists(dir.file("UP_07_PACK__.ZIP")));
}

TEST_F(Download, UnzipIsStartedFromAnArgumentVectorWithTheZone) {
  fs::create_directories(dir.file("bin"));
  {
    std::ofstream f(dir.file("bin/unzip"));
    // This script takes the place of unzip: printf repeats its format for each argument, so the
    // file holds TZ and then the arguments, each closed by a bar.
    f << "#!/bin/sh\nprintf '%s|' \"$TZ\" \"$@\" > " << dir.file("args.txt") << "\n";
  }
  // The PATH search accepts a file only with an execute bit.
  fs::permissions(dir.file("bin/unzip"), fs::perms::owner_all);
  // The relative element comes first and must be passed over.
  PathEnv pathEnv(env, "relative:" + dir.file("bin"));
  std::string error;
  // A shell would split this name at the blank and the semicolon and run $(x); it must arrive as
  // one argument.
  std::string odd = dir.file("a b;$(x).zip");
  ASSERT_TRUE(unpackZip(pathEnv, odd, dir.file("d"), &error)) << error;
  EXPECT_EQ(slurp(dir.file("args.txt")), "GMT+2|-o|" + odd + "|-d|" + dir.file("d") + "|");

  // This directory was never created, so the search finds no program and nothing is started.
  PathEnv none(env, dir.file("empty"));
  EXPECT_FALSE(unpackZip(none, odd, dir.file("d"), &error));
  EXPECT_EQ(error, "Programul unzip nu este accesibil");
}

}  // namespace
}  // namespace qv::scripts::update
