// Tests of the journal bound to a run: tables by catalogue entry, borrowed
// when the run has them open.
#include "core/journal_binding.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/journal_test_util.h"
#include "core/schema.h"
#include "core/submemo_port.h"

namespace qv {
namespace {

TEST(JournalBinding, RollsBackThroughTheCatalogue) {
  testing::TempDb db;
  testing::TableSpec spec{"nom", {testing::field("COD", 'C', 6)}, "COD"};
  ASSERT_TRUE(testing::createTable(db.path, spec).ok());
  Runtime rt;
  rt.declarePublic("H_APPLCODE", Value::chr("I"));
  CoreState& s = coreState(rt);
  CatalogueEntry jrn;
  jrn.alias = "jrn";
  jrn.dir = db.path;
  jrn.file = db.path + "JURVELTO";
  CatalogueEntry nom;
  nom.alias = "nom";
  nom.dir = db.path;
  nom.file = db.path + "NOM";
  nom.title = "Nomenclator";
  nom.indexes[0] = db.path + "NOM";
  s.registry = {jrn, nom};

  ASSERT_TRUE(s.areas.select(2));
  ASSERT_TRUE(s.areas.use(db.path + "NOM.DBF", "nom", {}).ok());
  ASSERT_TRUE(s.areas.openIndex(db.path + "NOM").ok());
  table::Table* t = s.areas.table(2);
  ASSERT_TRUE(t->lockFile().ok());
  Journal j(journalConfigFor(rt));
  ASSERT_EQ(j.begin(), std::optional<bool>(true));
  ASSERT_TRUE(j.appendRecord(*t, "nom").ok());
  ASSERT_TRUE(t->put(1, Value::chr("NOU")).ok());
  EXPECT_EQ(j.rollback(), std::optional<bool>(true));  // borrows the open table
  ASSERT_TRUE(t->goTo(1).ok());
  EXPECT_TRUE(t->deleted());

  OpLogConfig lc = opLogConfigFor(rt);
  EXPECT_EQ(lc.path, "");  // no log in this catalogue: logging stays inactive
  EXPECT_EQ(lc.applCode, "I");
  EXPECT_FALSE(lc.changesBlocked());
}

TEST(JournalBinding, ParametersComeFromTheStateEntry) {
  testing::TempDb db;
  ASSERT_TRUE(
      table::Table::create(Env::posix(), db.path + "STARE.DBF", schema::structureOf("stat")).ok());
  {
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), db.path + "STARE.DBF", {true, false}, nullptr, &t).ok());
    std::string descr;
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", "[IESIRI]\r\nN = 2 * 21\r\n"));
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(t->fieldPos("DESCR"), Value::memo(descr)).ok());
  }
  Runtime rt;
  CatalogueEntry stat;
  stat.alias = "stat";
  stat.file = db.path + "STARE";
  coreState(rt).registry = {stat};
  installParamContext(rt);
  EXPECT_EQ(xparam_V("IESIRI", "N", Value::num(0)).num(), 42);  // a formula
  coreState(rt).registry.clear();
  EXPECT_FALSE(xparam_Gdanu("IESIRI", "X", "NU"));
  setParamContext({});
}

}  // namespace
}  // namespace qv
