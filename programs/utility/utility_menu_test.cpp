// The utility's edition, its menu and the exit level of an unattended check.
#include "programs/utility/utility_menu.h"

#include <gtest/gtest.h>

#include "core/access.h"
#include "programs/utility/utility_edition.h"
#include "programs/utility/utility_run.h"

namespace qv::utility {
namespace {

TEST(UtilityEdition, TheSecondArgument) {
  // No argument may be both unattended and a batch command. Without its slash "coer_gl" is plain
  // text, so it is kept as a batch.
  struct Case {
    std::string arg;
    bool unattended;
    std::string batch;
  } cases[] = {
      {"", false, ""},
      {"$", false, ""},
      {"/coer_gl", true, ""},
      {"/COER_GL", true, ""},
      {"/Coer_Gl_noaptea", true, ""},
      {"coer_gl", false, "coer_gl"},
      {"IMPEXP NOMM", false, "IMPEXP NOMM"},
  };
  UtilityEdition ed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    EXPECT_EQ(ed.unattended(c.arg), c.unattended);
    EXPECT_EQ(ed.batchCommand(c.arg), c.batch);
  }
  // The operations program: any text but "$" is its batch, run unattended.
  const operations::EditionHooks operations;
  // The same "coer_gl" that is not unattended in the utility is unattended here, which shows that
  // the override makes the difference.
  EXPECT_TRUE(operations.unattended("coer_gl"));
  EXPECT_EQ(operations.batchCommand("IMPEXP NOMM"), "IMPEXP NOMM");
  EXPECT_FALSE(operations.unattended("$"));
  EXPECT_TRUE(operations.readsArchiveDate());
  EXPECT_TRUE(operations.endCommands());
  EXPECT_EQ(ed.product(), "QBRANU");
  EXPECT_FALSE(ed.readsArchiveDate());
  EXPECT_FALSE(ed.endCommands());
  EXPECT_EQ(ed.leftoverJournalText(),
            "Incident in ultima op.de actualizare. Exista tranzactii jurnalizate !");
}

// An interrupted check is never a success, whatever it counted.
TEST(UtilityEdition, TheExitLevelOfAnUnattendedCheck) {
  // The count takes 6 positions after a text that already ends in a blank: 3 is preceded by six
  // blanks in all, 123456 by one.
  struct Case {
    bool whole;
    int errors, level;
    std::string message;
  } cases[] = {
      {true, 0, 0, ""},
      {true, 3, 1, "Verif.globala terminata cu erori.Nr.erori:      3"},
      {true, 123456, 1, "Verif.globala terminata cu erori.Nr.erori: 123456"},
      {false, 0, 1, "           Verificare coerenta globala intrerupta !"},
      {false, 4, 1, "           Verificare coerenta globala intrerupta !"},
  };
  for (const Case& c : cases) {
    const operations::RunEnd e = unattendedEnd(c.whole, c.errors);
    EXPECT_EQ(e.level, c.level);
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(UtilityMenu, EntriesCaptionsAndSeparators) {
  Runtime rt;
  AccessHooks h;
  // The access state is set before the menu is built and its rows are run: stored passwords left
  // empty, and a run that is not read-only.
  h.passwords = [](const std::string&) {
    return std::optional<StoredPasswords>(StoredPasswords{});
  };
  h.readOnlyRun = [] { return false; };
  setAccessHooks(rt, std::move(h));
  resetAccessState(rt);
  std::vector<std::string> calls;
  // COR_DIFSTOC, TRA_NOMM, COR_CODECH, TRA_FIRM and DELREC are left out on purpose, so that their
  // rows must disappear.
  for (const char* name : {"VER_COER", "VER_COERU", "VER_STOC", "VER_IES", "VER_INCPL", "VER_PLA",
                           "VER_INC", "VER_COERN", "COR_IES", "DELVELTOM"})
    rt.registry().addCallable(name, [&calls, name](Runtime&, Args& a) {
      // A text argument is joined to the name, so a call of COR_IES with "GRUPA" is recorded as
      // "COR_IESGRUPA".
      calls.push_back(std::string(name) + (a[0].isText() ? a[0].str() : ""));
      return Value::logical(true);
    });
  int cleared = 0;
  bool viewed = false;
  UtilityMenuHost host;
  host.clearErrors = [&cleared] { ++cleared; };
  host.setViewed = [&viewed](bool v) { viewed = v; };
  const operations::MainMenu m =
      operations::buildMainMenu(rt, utilityPads(rt), utilityRows(rt, host));
  // Four of the six entries remain: in this bare runtime " e-Facturi " and " Utilitare " have no
  // rows, and " Terminare " is on the bar without any.
  ASSERT_EQ(m.bar.size(), 4u);
  EXPECT_EQ(m.bar[0].text, " Verificari ");
  EXPECT_EQ(m.bar[1].text, " Corectari ");
  EXPECT_EQ(m.bar[2].text, " Ordine ");
  EXPECT_EQ(m.bar[3].text, " Terminare ");
  // Captions come back padded with blanks to the entry's width of 37, the length of the separator
  // line as well.
  const std::vector<std::string> checks = {
      "- recomandari                        ", "- coerenta globala                   ",
      "- vizualizare ultima coerenta globala", std::string(37, '\xC4'),
      "- coerenta unicitate coduri          ", "- stocuri                            ",
      "- iesiri (PU contabil)               ", "- incasari si plati                  ",
      "- solduri furnizori  (plati)         ", "- solduri clienti (incasari)         ",
      "- coerenta nomenclatoare             "};
  ASSERT_EQ(m.bar[0].items.size(), checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) EXPECT_EQ(m.bar[0].items[i].text, checks[i]);
  // The recommendation and the two COR_IES rows; the row of COR_DIFSTOC is gone.
  ASSERT_EQ(m.bar[1].items.size(), 3u);
  EXPECT_EQ(m.bar[1].items[2].text, "- grupe in iesiri      ");
  // With TRA_FIRM absent the two separators would touch, so the second is dropped. The first stays
  // because DELVELTOM still follows it.
  ASSERT_EQ(m.bar[2].items.size(), 3u);
  EXPECT_EQ(m.bar[2].items[0].text, "Recomandari                 ");
  EXPECT_EQ(m.bar[2].items[1].text, std::string(28, '\xC4'));
  EXPECT_EQ(m.bar[2].items[2].text, "Stergeri documente          ");

  // The global check sets the view flag to its result; each check clears
  // the error counter first.
  EXPECT_TRUE(m.run(1, 2));
  EXPECT_TRUE(viewed);
  // Reset so that the next row has to set the flag by itself.
  viewed = false;
  EXPECT_TRUE(m.run(1, 3));
  EXPECT_TRUE(viewed);
  // The separator counts as row 4, which makes row 6 the stock check.
  EXPECT_TRUE(m.run(1, 6));
  EXPECT_TRUE(m.run(2, 3));
  EXPECT_TRUE(m.run(3, 3));
  // Viewing the last report, row 3, leaves no trace here because it calls no registered function.
  EXPECT_EQ(calls, (std::vector<std::string>{"VER_COER", "VER_STOC", "COR_IESGRUPA", "DELVELTOM"}));
  // One for VER_COER and one for VER_STOC; the correction and the purge leave the counter alone.
  EXPECT_EQ(cleared, 2);
  // An entry without rows has nothing to run, so the result is false.
  EXPECT_FALSE(m.run(4, 0));
}

TEST(UtilityMenu, RecommendationLines) {
  EXPECT_EQ(mesRecLines(1),
            (std::vector<std::string>{"", "Inainte de VERIFICARI executati cu qDRAX:",
                                      "- reorganizarea intregii baze de date (Reorganizare/Totala)",
                                      "- sau macar reindexarea bazei de date (Indexare    /Totala)",
                                      ""}));
  const std::vector<std::string> change = mesRecLines(2);
  ASSERT_EQ(change.size(), 6u);
  EXPECT_EQ(change[1], "Inainte de MODIFICARI/UPDATE executati cu qDRAX:");
  EXPECT_EQ(change[4], "- si o copie de siguranta a bazei de date                  ");
  // Any number other than 1 gives the lines shown before changes.
  EXPECT_EQ(mesRecLines(3), change);
}

}  // namespace
}  // namespace qv::utility
