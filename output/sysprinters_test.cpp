/*
 * Checks the printer list and the spool command by running real shell scripts in place of `lpstat`
 * and `lp`. Each test that starts programs makes its own temporary directory, writes the scripts
 * and files it needs there, and passes their full paths to the functions under test. Results are
 * judged by the returned lists and by the files the scripts leave behind; the parser and the
 * environment switch are tested on plain strings.
 */
#include "output/sysprinters.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::output {
namespace {

namespace fs = std::filesystem;

struct ScriptDir {
  fs::path dir;
  ScriptDir() {
    char tmpl[] = "/tmp/qv_sysprn_XXXXXX";
    // mkdtemp replaces the X's in `tmpl` itself, so the buffer must be a writable array.
    dir = mkdtemp(tmpl);
  }
  ~ScriptDir() { fs::remove_all(dir); }
  std::string script(const std::string& name, const std::string& body) {
    fs::path p = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the script is complete
    // before it is made executable and run.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    chmod(p.c_str(), 0755);
    return p.string();
  }
  std::string read(const std::string& name) {
    std::ifstream in(dir / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST(SystemPrinters, LpstatAnswersBecomeTheListWithItsDefault) {
  auto list = parseLpstat("laser\nPDF_virtual\n\nsome remark here\n",
                          "system default destination: PDF_virtual\n");
  // The empty line and the remark with blanks are dropped, leaving two of four lines.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "laser");
  EXPECT_FALSE(list[0].isDefault);
  EXPECT_TRUE(list[1].isDefault);
  EXPECT_TRUE(parseLpstat("", "no system default destination").empty());
}

TEST(SystemPrinters, ProgramAbsentOrFailingGivesAnEmptyList) {
  ScriptDir t;
  EXPECT_TRUE(systemPrinters(Env::posix(), "", (t.dir / "no_such_lpstat").string()).empty());
  // It prints a name and then fails, so the exit status must outweigh the output.
  std::string failing = t.script("lpstat", "echo laser; exit 1\n");
  EXPECT_TRUE(systemPrinters(Env::posix(), "", failing).empty());
  std::string good = t.script("lpstat2",
                              "if [ \"$1\" = -e ]; then echo laser; echo office; else "
                              "echo 'system default destination: office'; fi\n");
  // The list file was not created in this directory, so the answer has to come from the script.
  auto list = systemPrinters(Env::posix(), (t.dir / "PRINTR01.TXT").string(), good);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[1].isDefault);
}

TEST(SystemPrinters, WorkstationListFileComesFirst) {
  ScriptDir t;
  std::ofstream(t.dir / "PRINTR01.TXT") << "Birou;x;LOCAL;y;D\nDepozit;x;RETEA;y;N\n";
  auto list =
      systemPrinters(Env::posix(), (t.dir / "PRINTR01.TXT").string(), (t.dir / "none").string());
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Birou");
  EXPECT_TRUE(list[0].isDefault);
}

TEST(SpoolCommand, HostileFileNameIsOneWholeArgumentAndOutputIsErased) {
  ScriptDir t;
  std::string file = (t.dir / "A $(touch PWNED) & 'b'; rm -rf x.LST").string();
  std::ofstream(file) << "list\n";
  // Each argument is logged in brackets on its own line, which would show a name split at its
  // blanks.
  std::string lp = t.script("lp", "for a in \"$@\"; do echo \"[$a]\" >> \"" +
                                      (t.dir / "args").string() + "\"; done\necho queued\n");
  auto argv = spoolCommand(file);
  EXPECT_EQ(argv, (std::vector<std::string>{"lp", "--", file}));
  argv[0] = lp;
  std::string outFile = (t.dir / "PRINT01.LST").string();
  EXPECT_TRUE(runSpool(Env::posix(), argv, outFile));
  EXPECT_EQ(t.read("args"), "[--]\n[" + file + "]\n");
  EXPECT_FALSE(fs::exists(outFile));
  EXPECT_FALSE(fs::exists(t.dir / "PWNED"));
  // A shell expanding the name would run touch in the working directory, so that is checked too.
  EXPECT_FALSE(fs::exists(fs::current_path() / "PWNED"));
  EXPECT_FALSE(runSpool(Env::posix(), {(t.dir / "missing_lp").string(), file}, outFile));
}

TEST(PrinterTest, OnlyOffSkipsIt) {
  EXPECT_TRUE(printerTestFromEnv(nullptr));
  EXPECT_TRUE(printerTestFromEnv("ON"));
  EXPECT_TRUE(printerTestFromEnv(""));
  EXPECT_FALSE(printerTestFromEnv("OFF"));
  EXPECT_FALSE(printerTestFromEnv(" off "));
}

}  // namespace
}  // namespace qv::output
