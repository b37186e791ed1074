// The Romanian wording of platform failures: what a user reads instead of
// the system's English.
#include "core/status_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qv {
namespace {

TEST(StatusText, SystemFailuresInRomanian) {
  struct Case {
    int err;
    const char* text;
  };
  for (Case c :
       {Case{ENOSPC, "Disc plin la scrierea fisierului /d/X.DBF ! Eliberati spatiu pe disc."},
        Case{EDQUOT, "Disc plin la scrierea fisierului /d/X.DBF ! Eliberati spatiu pe disc."},
        Case{EACCES, "Acces nepermis la fisierul /d/X.DBF (drept de scriere sau citire lipsa) !"},
        Case{EROFS, "Acces nepermis la fisierul /d/X.DBF (drept de scriere sau citire lipsa) !"},
        Case{ENOENT, "Fisierul /d/X.DBF NU exista !"},
        Case{EIO, "Eroare de citire/scriere la fisierul /d/X.DBF !"}})
    EXPECT_EQ(statusText(Status::fromErrno(c.err, "/d/X.DBF")), c.text) << c.err;
  EXPECT_EQ(statusText(Status()), "");
  EXPECT_EQ(statusText(Status(StatusCode::Locked, "/d/X.DBF")),
            "Fisierul /d/X.DBF este blocat de alta statie de lucru !");
}

}  // namespace
}  // namespace qv
