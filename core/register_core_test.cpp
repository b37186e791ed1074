// The core's functions as formulas and scripts call them.
#include "core/register_core.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/errorlog.h"

#include "core/core_test_util.h"
#include "platform/formula/registry.h"
#include "platform/os/build_kind.h"
#include "platform/os/env_wrapper.h"

namespace qv {
namespace {

using namespace coretest;

TEST(RegisterCore, FormulasReachTheCore) {
  EnvVars env{{"STATION", "PC12"}, {"QVX", "/srv/x/"}, {"NOPE_X", nullptr}};
  Runtime rt;
  registerCoreFunctions(rt.registry());
  EXPECT_EQ(rt.eval("H_STATID()").str(), "12");
  EXPECT_EQ(rt.eval("H_OSPATH('%QVX%/firma')").str(), "/srv/x/firma");
  rt.declarePublic("CERR", Value::chr(""));
  EXPECT_EQ(rt.eval("H_OSPATH('%NOPE_X%/a', .T., @CERR)", Reach::Script).str(), "%NOPE_X%/a");
  EXPECT_EQ(rt.getVar("CERR").str(), "Variabila de mediu: NOPE_X nu este definita !");
  EXPECT_EQ(rt.eval("H_TRUEPATH('/a/b/../c')").str(), "/a/c");
  EXPECT_EQ(rt.eval("X_MERGE_SINI('', '', 'DOS', 'LPT', '1B,45', .T.)").str(),
            "1B,44,4F,53,1B,70,4C,50,54,00,1B,45");
  // Programs, deletes and the end of the run are for scripts only.
  for (const char* name : {"H_DOS", "H_RUNQSONRI", "H_SAFEERASE", "H_END", "H_NEWALIAS", "H_ZAP",
                           "H_BEGIN", "LOGERROR", "H_COPYFILE"}) {
    const Registry::Entry* e = rt.registry().find(name);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_FALSE(e->inFormulas) << name;
  }
  for (const char* name : {"H_USEALIAS", "H_CLOSEALIAS", "H_NETUSE", "H_RECLOCK", "H_FILLOCK",
                           "H_ADDREC", "WAIT_FOR_LAN", "H_VFCODE", "H_GETINDORD", "GETPRINTERS",
                           "H_STFILEEX", "H_PATHVALID", "X_SHEX2SCAR", "H_QOSKSTARTED"})
    EXPECT_NE(rt.registry().find(name), nullptr) << name;
}

// The "cif" of a file-name template is the data owner's fiscal code (the
// second company record when there is one) from its first digit, without the
// blanks that pad the field.
TEST(RegisterCore, FileNameTemplateTakesTheDataOwnersFiscalCode) {
  EnvVars env{{"STATION", "07"}};
  TempDir d;
  makeTable(d.file("COMP.DBF"), {fld("COD_FISCAL", 'C', 20)},
            {{{"COD_FISCAL", Value::chr("RO111")}}, {{"COD_FISCAL", Value::chr("RO123")}}});
  Runtime rt;
  registerCoreFunctions(rt.registry());
  CoreState& s = coreState(rt);
  s.registry.resize(1);
  s.registry[0].alias = "comp";
  s.registry[0].dir = d.path + "/";
  s.registry[0].file = d.file("COMP");
  setSlot(rt, "comp", 1);
  publishRegistry(rt);
  rt.declarePublic("DATAAPPL", Value::date(Date::fromYmd(2024, 3, 1)));
  EXPECT_EQ(rt.eval("H_TRSFFNAME('D394_cif_aaaa_ll_ss.xml')").str(), "D394_123_2024_03_07.xml");
}

// The path functions whose Windows forms differ: the Linux ones, then the
// Windows edition's over them.
TEST(RegisterCore, ThePathFunctionsOfEachBuild) {
  Runtime rt;
  registerCoreFunctions(rt.registry());
  const struct {
    const char* formula;
    const char* onLinux;
    const char* onWindows;
  } cases[] = {
      {"H_ALLF()", "*", "*.*"},
      {"H_DRIVE(' d:\\date')", "", "d:"},
      {"H_DRIVE('date\\a')", "", ""},
      {"H_RESOURCE('\\\\srv\\share\\x')", ".F.", ".T."},
      {"H_RESOURCE('c:\\x')", ".F.", ".F."},
      {"H_VALFNAME('a:b.txt')", ".T.", ".F."},
      {"H_VALFNAME('ab.txt')", ".T.", ".T."},
      {"H_PATHVALID('d:\\date\\a.dbf')", nullptr, ".T."},
      {"H_PATHVALID('d:\\da:te')", nullptr, ".F."},
      {"H_ABSPATH('\\\\srv\\share\\a')", nullptr, "\\\\srv\\share\\a"},
      {"H_TRUEPATH('d:\\date\\..\\x\\.\\a')", nullptr, "D:\\x\\a"},
      {"H_TRPATH('a/b')", "a/b", "a\\b"},
      // Unforced calls leave the mode (the default 2); forced ones change it.
      {"STR(H_SETFILECASE(1),1)+STR(H_SETFILECASE(2, .F.),1)+STR(H_SETFILECASE(0, .T.),1)+"
       "STR(H_SETFILECASE(1, .T.),1)",
       nullptr, "0020"},
  };
  auto text = [&](const char* f) {
    const Value v = rt.eval(f);
    return v.isLogical() ? std::string(v.logical() ? ".T." : ".F.") : v.str();
  };
  if (!sys::kWindowsBuild) {
    for (const auto& c : cases) {
      if (c.onLinux) {
        EXPECT_EQ(text(c.formula), c.onLinux) << c.formula;
      }
    }
  }
  registerWindowsPathFunctions(rt.registry());
  for (const auto& c : cases) EXPECT_EQ(text(c.formula), c.onWindows) << c.formula;
  // H_HFDATTRIB leaves the attributes to Windows: true, a read-only file
  // stays read-only, a missing one is no failure.
  TempDir d;
  const std::string file = d.file("ro.dbf");
  std::ofstream(file) << "x";
  ASSERT_TRUE(Env::posix().setMode(file, 0444).ok());
  for (const std::string& f : {file, d.file("lipsa.dbf")})
    EXPECT_TRUE(rt.eval("H_HFDATTRIB('" + f + "')", Reach::Script).logical()) << f;
  FileInfo st;
  ASSERT_TRUE(Env::posix().stat(file, &st).ok());
  EXPECT_EQ(st.mode & 0777, 0444u);
  EXPECT_EQ(text("H_CURDRIVE()").size(), 2u);
  EXPECT_EQ(rt.eval("H_DIRCHANGE(5)", Reach::Script).num(), -1);
}

// The Windows build's absolute paths take each drive's own current
// directory from the system; a drive it does not know stands at its root.
TEST(RegisterCore, AnotherDrivesCurrentDirectory) {
  struct Drives : EnvWrapper {
    Drives() : EnvWrapper(Env::posix()) {}
    std::string currentDir() override { return "C:\\DATE"; }
    std::string driveDirectory(char letter) override {
      return letter == 'D' || letter == 'd' ? "D:\\WORK\\LUNA" : "";
    }
  } env;
  Runtime rt;
  useEnv(rt, env);
  registerCoreFunctions(rt.registry());
  registerWindowsPathFunctions(rt.registry());
  const std::pair<const char*, const char*> cases[] = {
      {"H_ABSPATH('a.txt')", "C:\\DATE\\a.txt"},
      {"H_ABSPATH('d:a.txt')", "D:\\WORK\\LUNA\\a.txt"},
      {"H_ABSPATH('e:a.txt')", "E:\\a.txt"},
      {"H_ABSPATH('d:\\x\\a.txt')", "D:\\x\\a.txt"},
  };
  for (const auto& [formula, want] : cases) EXPECT_EQ(rt.eval(formula).str(), want) << formula;
}

TEST(RegisterCore, LogErrorTakesTheErrorObjectAndEveryMessageLine) {
  TempDir d;
  Runtime rt;
  errorLogName(rt) = d.file("error.log");
  registerCoreFunctions(rt.registry());
  Error e;
  e.kind = ErrorKind::Open;
  e.subsystem = "DBFNTX";
  e.subcode = 1001;
  e.description = "Open error";
  e.fileName = "nomm.dbf";
  e.osCode = 32;
  e.args = {Value::chr("NOMM"), Value()};
  rt.declarePublic("OERR", errorValue(e));
  EXPECT_FALSE(rt.eval("LOGERROR(OERR, {'linia 1', 'linia 2'})", Reach::Script).logical());
  EXPECT_FALSE(rt.eval("LOGERROR(NIL, 'un singur text')", Reach::Script).logical());
  std::ifstream f(d.file("error.log"), std::ios::binary);
  std::string log((std::istreambuf_iterator<char>(f)), {});
  for (const char* part : {" Error message\r\n--------------\r\nlinia 1\r\nlinia 2\r\n",
                           "Subsystem Call ....: DBFNTX\r\n", "Description .......: Open error\r\n",
                           "Arguments .........:  [1] = Type: C Val: NOMM [2] = Type: U\r\n",
                           "Involved File .....: nomm.dbf\r\n", "Dos Error Code ....: 32\r\n",
                           "--------------\r\nun singur text\r\n"})
    EXPECT_NE(log.find(part), std::string::npos) << part;
  // The second entry has no error object: its handling section stays empty.
  std::size_t second = log.find("un singur text");
  EXPECT_EQ(log.find("Subsystem Call", second), std::string::npos);
}

}  // namespace
}  // namespace qv
