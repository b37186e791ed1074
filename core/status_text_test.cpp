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

// An import's write the disk refuses says "Disc plin", the file and the
// document being imported; any other refusal keeps the import's own text.
TEST(StatusText, AnImportWriteRefusedForLackOfRoomNamesTheFileAndTheDocument) {
  struct Case {
    const char* importer;
    Status refused;
    bool append;  // else the record's write after the append
    const char* alias;
    const char* document;
    const char* text;
  };
  const Status full = Status::fromErrno(ENOSPC, "/d/FAC.DBF: injected disk full");
  const Case cases[] = {
      {"items", Status::fromErrno(ENOSPC, "/d/NOMM.DBF: write"), true, "nomm", "articolul A100",
       "Disc plin: /d/NOMM.DBF nu a putut fi scris (articolul A100)"},
      {"receipt", Status::fromErrno(EDQUOT, "/d/LOTM.DBF"), false, "lotm", "receptia 17",
       "Disc plin: /d/LOTM.DBF nu a putut fi scris (receptia 17)"},
      {"invoice header", full, true, "fac", "factura 000100",
       "Disc plin: /d/FAC.DBF nu a putut fi scris (factura 000100)"},
      {"invoice row", Status::fromErrno(ENOSPC, "/d/FACR.NTX: page 3"), false, "facr",
       "factura 000100", "Disc plin: /d/FACR.NTX nu a putut fi scris (factura 000100)"},
      {"cash", Status::fromErrno(ENOSPC, "/d/INC.DBT: memo"), true, "inc", "documentul CHIT 100",
       "Disc plin: /d/INC.DBT nu a putut fi scris (documentul CHIT 100)"},
      {"no document", full, true, "fac", "", "Disc plin: /d/FAC.DBF nu a putut fi scris"},
      // Not for lack of room: the import's own text, as it was.
      {"append locked", Status(StatusCode::Locked, "/d/FAC.DBF"), true, "fac", "factura 000100",
       "Eroare la adaugare in fac !"},
      {"write failed", Status::fromErrno(EIO, "/d/INC.DBF"), false, "inc", "documentul CHIT 100",
       "Eroare la scriere in inc !"},
  };
  for (const Case& c : cases) {
    const std::string text =
        c.append ? appendRefusedText(c.refused, c.alias, c.document)
                 : diskFullOr(c.refused, "Eroare la scriere in " + std::string(c.alias) + " !",
                              c.document);
    EXPECT_EQ(text, c.text) << c.importer;
  }
}

}  // namespace
}  // namespace qv
