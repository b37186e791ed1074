// A stand-in for the Windows-side command agent, for tests only.
//
// Usage: qv_fake_qsonri <request dir> <seconds to run>
// Watches the request directory for "*.CMD" files, finds the batch named by
// EXE= (mapping drive letters back through the environment variables A..Z),
// "runs" the batch's command and writes the result line the batch would
// write. Understood commands: "exit N" (exit code N), dir "X" /b >P (lists
// the file X into P when it exists, exit code 1 otherwise); anything else
// exits with 0. The request file is removed once answered.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/paths.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<std::string> out;
  std::string l;
  while (std::getline(f, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

void answer(const std::string& cmdFile) {
  std::string exe;
  for (const auto& l : lines(cmdFile))
    if (l.rfind("EXE=", 0) == 0) exe = l.substr(4);
  std::string bat = qv::localFromStationPath(exe);
  std::vector<std::string> b = lines(bat);
  std::string echo, command;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i].find("%ERRORLEVEL% >") != std::string::npos) {
      echo = b[i];
      if (i >= 2) command = b[i - 2];
    }
  }
  std::remove(cmdFile.c_str());
  if (echo.empty()) return;
  std::size_t mark = echo.find("%ERRORLEVEL% >");
  std::string stamp = echo.substr(5, mark - 5);
  std::string result = qv::localFromStationPath(echo.substr(mark + 14));
  int code = 0;
  if (command.rfind("exit ", 0) == 0) {
    code = std::atoi(command.c_str() + 5);
  } else if (command.rfind("dir \"", 0) == 0) {
    std::size_t close = command.find('"', 5);
    std::string target = qv::localFromStationPath(command.substr(5, close - 5));
    std::size_t gt = command.find('>', close);
    std::string listing = qv::localFromStationPath(command.substr(gt + 1));
    std::ofstream out(listing, std::ios::binary);
    if (qv::h_FileEx(qv::Env::posix(), target))
      out << qv::h_FileName(target) << "\r\n";
    else
      code = 1;
  }
  std::ofstream r(result, std::ios::binary);
  r << stamp << code << " \r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string dir = qv::h_AddSl(argv[1]);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  while (std::chrono::steady_clock::now() < until) {
    for (const auto& e : qv::h_Directory(qv::Env::posix(), dir + "*.CMD")) answer(dir + e.name);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}
