// The message log: a line per message when the environment names a file,
// nothing (and no failure) otherwise.
#include "platform/term/message_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::term {
namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(MessageLog, EachMessageIsALineOfTheNamedFileAndAnUnwritableOneIsPassedOver) {
  auto dir = std::filesystem::temp_directory_path() / "qv_message_log_test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto log = dir / "messages.log";

  unsetenv("QV_MESSAGE_LOG");
  noteMessage("nimic");  // no log named: nothing written anywhere
  EXPECT_FALSE(std::filesystem::exists(log));

  setenv("QV_MESSAGE_LOG", log.c_str(), 1);
  noteMessage("ESC apasat => Abandon");
  noteMessage("Salvati ?");
  EXPECT_EQ(readAll(log), "ESC apasat => Abandon\nSalvati ?\n");

  setenv("QV_MESSAGE_LOG", (dir / "missing" / "messages.log").c_str(), 1);
  noteMessage("pierdut");  // a folder that is not there: the run goes on
  unsetenv("QV_MESSAGE_LOG");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv::term
