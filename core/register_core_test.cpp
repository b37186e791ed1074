// The core's functions as formulas and scripts call them.
#include "core/register_core.h"

#include <gtest/gtest.h>

#include "core/core_test_util.h"
#include "platform/formula/registry.h"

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

}  // namespace
}  // namespace qv
