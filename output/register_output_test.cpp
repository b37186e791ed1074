// The output functions as formulas and scripts call them.
#include "output/register_output.h"

#include <gtest/gtest.h>

#include "platform/formula/runtime.h"

namespace qv {
namespace {

TEST(RegisterOutput, FormulasReachTheFunctions) {
  Runtime rt;
  registerOutputFunctions(rt.registry());
  EXPECT_EQ(rt.eval("XTR(.T.)").str(), "DA");
  EXPECT_EQ(rt.eval("H_NULPRN()").str(), "NUL");
  EXPECT_EQ(rt.eval("X_CVSECV('1B,45')").str(),
            "\x1b"
            "E");
  rt.setVar("T", Value::chr("unu doi trei"));
  EXPECT_EQ(rt.eval("H_STRLINE(@T, 5)", Reach::Script).str(), "unu ");
  EXPECT_EQ(rt.getVar("T").str(), "doi trei");
  rt.setVar("E", Value::chr(""));
  EXPECT_FALSE(rt.eval("H_EXPXLSXML('-', {}, {}, '', @E, '')", Reach::Script).logical());
  EXPECT_EQ(rt.getVar("E").str(), "Cod:140.Erorare secventa de apel h_ExpXlsXml() !");
}

}  // namespace
}  // namespace qv
