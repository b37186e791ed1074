// qvupdpack run as a process: the keys it makes sign packages that the
// update's reader accepts; an incomplete text or a wrong key writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/textfile.h"
#include "scripts/update/container.h"
#include "scripts/update/signature.h"
#include "scripts/update/update_text.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::scripts::update;

// Runs the program in a child and gives its exit code: 127 when it could not be started, -1 when
// it ended by a signal. The arguments come by value because execv wants writable char pointers,
// and the copies must live until the call.
int run(std::vector<std::string> args) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv{const_cast<char*>(QVUPDPACK_PATH)};
    for (auto& a : args) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(QVUPDPACK_PATH, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The read's status is dropped, so a missing file has to be noticed by the caller's own check of
// the contents.
std::string slurp(const fs::path& p) {
  std::string s;
  (void)qv::readWholeFile(qv::Env::posix(), p.string(), &s);
  return s;
}

struct QvUpdPack : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/qvupdpack_XXXXXX";
    dir = ::mkdtemp(t);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string at(const char* name) { return (dir / name).string(); }
};

TEST_F(QvUpdPack, KeygenThenPackGivesAPackageTheReaderTrusts) {
  ASSERT_EQ(run({"keygen", at("priv.pem"), at("pub.pem")}), 0);
  struct stat st {};
  ASSERT_EQ(::stat(at("priv.pem").c_str(), &st), 0);
  // 077 masks the bits of group and others: mode 0600 leaves 0, while 0644 would leave 044.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the private key is the owner's only";
  // pub2.pem does not exist yet, so the refusal can only come from the private key. The first pair
  // stays in place and signs the package below.
  EXPECT_NE(run({"keygen", at("priv.pem"), at("pub2.pem")}), 0) << "no key is overwritten";

  const std::string text =
      "//Inceput update: 0.2.0\n//V 0.1\n//#DO\n//Inceput script\nRETURN .T.\n"
      "//Sfarsit script\n//Sfarsit update: 0.2.0\n";
  ASSERT_TRUE(qv::writeWholeFile(qv::Env::posix(), at("u.txt"), text).ok());
  ASSERT_EQ(run({"pack", at("u.txt"), at("priv.pem"), at("QVELT10.UPD")}), 0);

  std::string bytes = slurp(dir / "QVELT10.UPD"), back;
  // The signature covers the container's bytes, not the text, so it is checked before the
  // container is opened.
  EXPECT_TRUE(verifySignature(bytes, slurp(dir / "QVELT10.SIG"), slurp(dir / "pub.pem")));
  ASSERT_TRUE(readContainer(bytes, &back));
  EXPECT_EQ(back, text);
}

TEST_F(QvUpdPack, RefusesAnIncompleteTextAndAPublicKey) {
  // Expecting exactly 0 here also proves that the program starts, which the nonzero results below
  // could not tell.
  ASSERT_EQ(run({"keygen", at("priv.pem"), at("pub.pem")}), 0);
  // This text stops after the script's line, without the two closing lines that good.txt has.
  ASSERT_TRUE(qv::writeWholeFile(qv::Env::posix(), at("bad.txt"),
                                 "//Inceput update: 0.2\n//Inceput script\nX\n")
                  .ok());
  EXPECT_NE(run({"pack", at("bad.txt"), at("priv.pem"), at("A.UPD")}), 0);
  ASSERT_TRUE(qv::writeWholeFile(qv::Env::posix(), at("good.txt"),
                                 "//Inceput update: 0.2\n//Inceput script\nX\n"
                                 "//Sfarsit script\n//Sfarsit update: 0.2\n")
                  .ok());
  // The text is whole this time, so the run gets as far as signing and fails on the key, before
  // either output file is written.
  EXPECT_NE(run({"pack", at("good.txt"), at("pub.pem"), at("B.UPD")}), 0);
  EXPECT_NE(run({"pack"}), 0);
  EXPECT_FALSE(fs::exists(dir / "A.UPD"));
  EXPECT_FALSE(fs::exists(dir / "B.UPD"));
  EXPECT_FALSE(fs::exists(dir / "B.SIG"));
}

}  // namespace
