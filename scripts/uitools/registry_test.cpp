// Saving and restoring table-registry entries: sets, entries saved as
// nothing, aliases without a slot and wrong arguments.
#include "scripts/uitools/registry.h"

#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/fatal_catcher_test.h"

namespace qv::scripts {
namespace {

// Two aliases, nom in slot 1 and fac in slot 2, are registered and published before each test, so
// tests can compare the core's registry with the formula arrays.
struct RegistryFixture : ::testing::Test {
  void SetUp() override {
    CoreState& s = coreState(rt);
    s.registry.push_back(entry("nom", "/d/", "/d/NOMM", "Nomenclator"));
    s.registry.push_back(entry("fac", "/d/", "/d/FACT", "Facturi"));
    // Slot numbers count from 1 in the order of the push_back calls above, so slot n is registry[n
    // - 1]; another order breaks the tests' indexes.
    setSlot(rt, "nom", 1);
    setSlot(rt, "fac", 2);
    publishRegistry(rt);
  }
  static CatalogueEntry entry(std::string alias, std::string dir, std::string file,
                              std::string title) {
    CatalogueEntry e;
    e.alias = std::move(alias);
    e.dir = std::move(dir);
    e.file = std::move(file);
    e.title = std::move(title);
    e.indexes[0] = e.file + "1.NTX";
    e.key = "COD";
    e.logKey = Value::chr("COD");
    return e;
  }
  std::string published(const char* array, int slot) {
    return rt.getVar(array).arrayRef()->items[static_cast<std::size_t>(slot - 1)].str();
  }
  Runtime rt;
};

TEST_F(RegistryFixture, SavedSetComesBackAfterReRegistration) {
  // The alias was registered as nom and is saved as NOM, so the lookup must ignore letter case.
  Value set = saveRegistry(rt, Value::array({Value::chr("NOM"), Value::chr("nosuch")}));
  ASSERT_EQ(set.arrayRef()->items.size(), 2u);
  EXPECT_TRUE(set.arrayRef()->items[1].arrayRef()->items[1].isNil());  // no slot: nothing
  // A screen points the alias to another file.
  CoreState& s = coreState(rt);
  // Only file and access change; the index keeps its old value, so the checks on file and access
  // are the ones that prove a restore.
  s.registry[0].file = "/tmp/IMPORT";
  s.registry[0].access = "R";
  publishRegistry(rt);
  restoreRegistry(rt, set);
  EXPECT_EQ(s.registry[0].file, "/d/NOMM");
  EXPECT_EQ(s.registry[0].access, "W");
  EXPECT_EQ(s.registry[0].indexes[0], "/d/NOMM1.NTX");
  // No publishRegistry call follows the restore, so this passes only if restoreRegistry publishes
  // by itself.
  EXPECT_EQ(published("H_FILENAMES", 1), "/d/NOMM");
  // One slot alone, and one alias with its entry.
  Value one = saveRegistry(rt, Value::num(2));
  ASSERT_TRUE(one.isArray());
  EXPECT_EQ(one.arrayRef()->items.size(), 7u);
  s.registry[1].title = "Altceva";
  restoreRegistry(rt, Value::chr("fac"), one);
  EXPECT_EQ(s.registry[1].title, "Facturi");
}

TEST_F(RegistryFixture, EntrySavedAsNothingIsRemovedOnRestore) {
  Value set = Value::array({Value::array({Value::chr("fac"), Value()})});
  restoreRegistry(rt, set);
  // The slot is marked removed and not erased from the vector, so entries behind it would keep
  // their slot numbers.
  EXPECT_TRUE(coreState(rt).registry[1].removed);
  EXPECT_TRUE(rt.getVar("FIL_FAC").isNil());
  EXPECT_TRUE(rt.getVar("H_FILENAMES").arrayRef()->items[1].isNil());
  EXPECT_TRUE(saveRegistrySlot(rt, 2).isNil());
  EXPECT_EQ(published("H_FILENAMES", 1), "/d/NOMM");  // the other entry stays
}

TEST_F(RegistryFixture, WrongArgumentsEndTheRun) {
  EXPECT_EQ(qv::testing::fatalText([&] { saveRegistry(rt, Value::logical(true)); }), kSaveFileArgs);
  // A plain number is enough for saving, where it names a slot, but a restore needs an alias or a
  // saved set.
  EXPECT_EQ(qv::testing::fatalText([&] { restoreRegistry(rt, Value::num(1)); }), kRestFileArgs);
  EXPECT_EQ(qv::testing::fatalText([&] { restoreRegistry(rt, Value::chr("nom"), Value::num(3)); }),
            kRestFileArgs);
}

}  // namespace
}  // namespace qv::scripts
