// Files and directories: permission bits, copies, recursive listings,
// file-name templates, kinds of executables and the printer list.
#include "core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/core_state.h"
#include "core/fatal_catcher_test.h"
#include "core/paths.h"
#include "platform/table/test_util.h"

namespace qv {
namespace {

using table::testing::TempDir;

// Binary mode keeps "\r\n" as given, and the temporary stream closes at the end of the statement,
// so the text is in the file before the next call.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(Files, DirectoriesCopiesAndModes) {
  TempDir d;
  ::umask(022);
  // Neither parent exists yet, so h_Md has to create all three levels.
  std::string deep = d.file("a/b/c");
  EXPECT_TRUE(h_Md(Env::posix(), deep));
  EXPECT_EQ(h_FdExist(Env::posix(), deep), "D");
  // Under umask 022 a plain creation would leave 0755; 0775 shows that the mode was set
  // afterwards.
  EXPECT_EQ(h_RAttrib(Env::posix(), d.file("a/b")) & 0777, 0775);
  write(d.file("a/f.txt"), "data");
  EXPECT_EQ(h_FdExist(Env::posix(), d.file("a/f.txt")), "F");
  EXPECT_EQ(h_FdExist(Env::posix(), d.file("none")), "");
  EXPECT_TRUE(h_CopyFile(Env::posix(), d.file("a/f.txt"), d.file("a/b/g.txt")));
  EXPECT_EQ(h_RAttrib(Env::posix(), d.file("a/b/g.txt")) & 0777, 0664);  // never executable
  EXPECT_FALSE(h_CopyFile(Env::posix(), d.file("none"), d.file("x")));
  // Narrowed to 0600 so that h_HfdAttrib has bits to add: 0600 | 0664 is 0664.
  EXPECT_EQ(h_Chmod(Env::posix(), d.file("a/f.txt"), 0600), 0);
  EXPECT_TRUE(h_HfdAttrib(Env::posix(), d.file("a/f.txt")));
  EXPECT_EQ(h_RAttrib(Env::posix(), d.file("a/f.txt")) & 0777, 0664);
  EXPECT_TRUE(h_HfdAttrib(Env::posix(), d.file("a/b")));
  EXPECT_EQ(h_RAttrib(Env::posix(), d.file("a/b")) & 0777, 0775);
  EXPECT_EQ(h_Chmod(Env::posix(), d.file("none"), 0600), -1);

  // Files first, then each directory followed by its content.
  std::vector<std::string> names;
  // h_DirRec gives full paths; the temporary directory's part is cut off for the comparison.
  for (const auto& e : h_DirRec(Env::posix(), d.file("a")))
    names.push_back(e.name.substr(d.path.size()));
  EXPECT_EQ(names, (std::vector<std::string>{"/a/f.txt", "/a/b", "/a/b/g.txt", "/a/b/c"}));
  auto listed = h_Directory(Env::posix(), d.file("a/b/*.txt"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "g.txt");
  // With "D" the subdirectory b counts beside f.txt.
  EXPECT_EQ(h_Directory(Env::posix(), d.file("a/*"), "D").size(), 2u);

  EXPECT_TRUE(h_PushD(Env::posix(), d.file("a")));
  // The relative name is found only while "a" is the current directory, which shows that both the
  // push and the pop took effect.
  EXPECT_TRUE(h_FileEx(Env::posix(), "f.txt"));
  EXPECT_TRUE(h_PopD(Env::posix()));
  EXPECT_FALSE(h_FileEx(Env::posix(), "f.txt"));
  // The one pushed entry has been used. The stack is shared by the process, so other tests must
  // leave it balanced.
  EXPECT_FALSE(h_PopD(Env::posix()));
  // Needs a PATH that leads to sh.
  EXPECT_EQ(h_FileOnPath(Env::posix(), "sh").empty(), false);
  EXPECT_EQ(h_FileOnPath(Env::posix(), "no-such-program-here"), "");
  Runtime rt;
  EXPECT_EQ(h_SetFileCase(rt, 0), 2);
  EXPECT_FALSE(runTableSettings(rt).upperCaseNames);
  EXPECT_EQ(h_SetFileCase(rt, 2), 0);
  EXPECT_TRUE(runTableSettings(rt).upperCaseNames);
}

TEST(Files, TemplatesAndDigits) {
  TemplateDefaults d{"RO123", 2024, 3, "07"};
  // "RO" is dropped from the fiscal code, and "aaaa" gives the full year rather than "24" twice.
  EXPECT_EQ(h_TrsfFname("D394_cif_aaaa_ll.xml", d), "D394_123_2024_03.xml");
  EXPECT_EQ(h_TrsfFname("f_aa_ss", d), "f_24_07");
  EXPECT_EQ(h_TrsfFname("x_cif", d, {{"cif", "999"}}), "x_999");
  EXPECT_EQ(h_DelToDigit("RO 0123"), "0123");
  EXPECT_EQ(h_DelToDigit("abc"), "");
  // fatalText expects level 1 by default; another level would show up in the returned text.
  EXPECT_EQ(testing::fatalText([&] {
              h_TrsfFname("x", d, {{"", "1"}});
            }),
            "parametru eronat in h_TrsfFname()");
}

TEST(Files, KindsOfPrograms) {
  TempDir d;
  // The message starts at byte 62 and ends at byte 100, inside the 120 bytes h_ProgType reads.
  std::string dosStub = "MZ" + std::string(60, '\0') + "This program cannot be run in DOS mode";
  write(d.file("w.exe"), dosStub);
  write(d.file("d.exe"), "MZ" + std::string(200, 'x'));
  // The literal is split because "\x7fELF" would take the E as another hex digit.
  write(d.file("l"), std::string("\x7f") + "ELF" + std::string(10, '\0'));
  write(d.file("t.txt"), "hello");
  EXPECT_EQ(h_ProgType(Env::posix(), d.file("w.exe")), "W");
  EXPECT_EQ(h_ProgType(Env::posix(), d.file("d.exe")), "D");
  EXPECT_EQ(h_ProgType(Env::posix(), d.file("l")), "L");
  EXPECT_EQ(h_ProgType(Env::posix(), d.file("t.txt")), "U");
  EXPECT_EQ(h_ProgType(Env::posix(), d.file("none")), "U");
}

TEST(Files, PrinterList) {
  TempDir d;
  // The second line's fifth field is empty and the third's is a blank: both still count as fields,
  // and neither marks a default.
  write(d.file("PRINTR07.TXT"),
        "HP1;laser;LOCAL;usb;D\r\nNET2;ink;REMOTE;ip;\r\nLOC3;dot;LOCAL;lpt; \r\n");
  auto list = readPrinterList(Env::posix(), d.file("PRINTR07.TXT"));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(getPrinterNames(list, false), (std::vector<std::string>{"HP1", "NET2", "LOC3"}));
  EXPECT_EQ(getPrinterNames(list, true), (std::vector<std::string>{"HP1", "LOC3"}));
  EXPECT_EQ(getDefaultPrinter(list), "HP1");
  // The valid first line must not survive the short second one.
  write(d.file("BAD.TXT"), "HP1;laser;LOCAL;usb;D\nshort;line\n");
  EXPECT_TRUE(readPrinterList(Env::posix(), d.file("BAD.TXT")).empty());
  EXPECT_TRUE(readPrinterList(Env::posix(), d.file("none")).empty());
  Runtime rt;
  EXPECT_EQ(runPrinters(rt, d.file("PRINTR07.TXT")).size(), 3u);
  // The second file name is ignored because this runtime already holds its list.
  EXPECT_EQ(runPrinters(rt, d.file("BAD.TXT")).size(), 3u);  // read once per run
  Runtime other;
  EXPECT_TRUE(runPrinters(other, d.file("BAD.TXT")).empty());  // each run reads its own
}

}  // namespace
}  // namespace qv
