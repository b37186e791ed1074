// User groups of the definitions: who is admitted, where H_GRUPEUTIL comes
// from, and the definitions the browse, its menus and pick lists are
// offered once the edition turns the gate on.
#include "definable/user_groups.h"

#include "core/core_state.h"
#include "core/station.h"
#include "core/tables.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/definitions.h"
#include "definable/descriptors.h"
#include "definable/file_entry.h"
#include "definable/layout.h"
#include "definable/record_browse_columns.h"
#include "definable/registry.h"
#include "entity/record/table_scope.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// The table covers both lists, blanks in each argument, a user without groups and the default "*".
// A failure prints the three arguments, as the rows have no names.
TEST(UserGroups, Admission) {
  struct Case {
    const char *da, *nu, *user;
    bool admitted;
  };
  for (const Case& c : std::vector<Case>{{"AB", "B", "B", false},
                                         {"AB", "B", "AB", true},  // through A
                                         {"AB", "B", "C", false},
                                         {"", "X", "Y", true},
                                         {"", "X", "X", false},
                                         {" ", "X  ", "XY", true},  // blanks ignored
                                         {"", "", "", false},       // no groups
                                         {"", "", "  ", false},
                                         {"", "", "Q", true},
                                         {"A", "", "*", false},  // the default group
                                         {"", "", "*", true}})
    EXPECT_EQ(tfl_IsGrupeUtil(c.da, c.nu, c.user), c.admitted)
        << "DA \"" << c.da << "\" NU \"" << c.nu << "\" user \"" << c.user << "\"";
}

// Covers the four outcomes: no file, a file without the key, a key in another case with blanks and
// CR LF behind a comment line, and a key with nothing after it. The last must give "" and not "*",
// because the two admit differently.
TEST(UserGroups, FromTheWorkstationSettings) {
  EXPECT_EQ(userGroupsFromSettings(std::nullopt), "*");
  EXPECT_EQ(userGroupsFromSettings("editor=notepad\r\n"), "*");
  EXPECT_EQ(userGroupsFromSettings("// Setari\r\ngrupeutilizator = AB \r\neditor=x\r\n"), "AB");
  EXPECT_EQ(userGroupsFromSettings("GrupeUtilizator=\n"), "");
}

// One definable file, C3, with four windows whose group lists differ, so that the numbers of the
// windows offered show which lists were applied.
class UserGroupsGate : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"C3"}; }
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303"}});
    definitions({testing::field("C3    ", "C", 1), testing::field("C303  ", "C", 4)});
    // TIPF "H" marks a help window. The group lists are set so that 01 and 04 admit only A, while
    // 02 and 03 admit everybody but B.
    auto window = [](const char* nr, const char* tipf, const char* da, const char* nu) {
      return testing::definition(
          "2", nr, "Fereastra",
          {{"TIPF", Value::chr(tipf)}, {"GRUT_DA", Value::chr(da)}, {"GRUT_NU", Value::chr(nu)}});
    };
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {window("01", " ", "A", ""), window("02", "H", "", "B"),
                                  window("03", " ", "", "B"), window("04", "H", "A", "")})
                    .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    // Makes C3, the one registered file, current; the base set-up must come first, as it prepares
    // the runtime used here.
    x_SetFis(rt, 1);
  }
  // Each number is followed by a blank, so the expected strings end in one; an empty string means
  // no window is offered.
  std::string numbers() {
    std::string out;
    for (const Definition& w : readDefinitions(rt, "2")) out += w.number + " ";
    return out;
  }
  std::string helpWindows() {
    std::string out;
    // The second item of each entry is the window's number.
    for (const Value& e : read_HlpDefinitions(rt, "-").arrayRef()->items)
      out += e.arrayRef()->items[1].str() + " ";
    return out;
  }
};

// Walks one runtime through several values of H_GRUPEUTIL. Each change must show at the next read,
// with no reset in between.
TEST_F(UserGroupsGate, OnlyTheEditionFiltersDefinitions) {
  rt.declarePublic("H_GRUPEUTIL", Value::chr(""));
  EXPECT_EQ(numbers(), "01 02 03 04 ");  // the gate is off: the lists are left alone
  EXPECT_EQ(firstFileWindow(rt), 1);
  setUserGroupsEdition(rt, true);
  EXPECT_EQ(numbers(), "");  // no groups: nothing
  rt.setVar("H_GRUPEUTIL", Value::chr("*"));
  // "*" is in no list: 01 and 04 ask for A and stay closed, 02 and 03 refuse only B and stay open.
  EXPECT_EQ(numbers(), "02 03 ");
  EXPECT_EQ(firstFileWindow(rt), 3);  // 02 is a help window
  EXPECT_EQ(helpWindows(), "02 ");
  rt.setVar("H_GRUPEUTIL", Value::chr("B"));
  // B lacks the A that 01 and 04 ask for, and is refused by 02 and 03.
  EXPECT_EQ(numbers(), "");
  rt.setVar("H_GRUPEUTIL", Value::chr("AB"));
  // A alone opens all four windows; that B is refused by 02 and 03 does not take this away.
  EXPECT_EQ(numbers(), "01 02 03 04 ");
  EXPECT_EQ(helpWindows(), "02 04 ");
  EXPECT_TRUE(eval("TFL_ISGRUPEUTIL('A', 'C')").logical());
  EXPECT_FALSE(eval("TFL_ISGRUPEUTIL('C', '')").logical());
}

TEST_F(UserGroupsGate, DeclaredFromTheSettingsFile) {
  std::string tmp;
  for (const CatalogueEntry& e : coreState(rt).registry)
    if (e.alias == "tmp") tmp = e.dir;
  ASSERT_FALSE(tmp.empty());
  // Must be the same name that settingsFile builds, or declareUserGroups would not see what the
  // test writes.
  const std::string file = tmp + "GCMD_" + trimBlanks(h_StatId()) + ".INI";
  (void)Env::posix().remove(file);
  // A file left by an earlier run would hide the case of no file; the result is ignored, as
  // usually there is nothing to remove.
  declareUserGroups(rt);
  EXPECT_EQ(rt.getVar("H_GRUPEUTIL").str(), "*");
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "editor=notepad\r\nGrupeUtilizator=\r\n").ok());
  declareUserGroups(rt);
  // The second call replaces the "*" of the first, and the empty key is kept apart from an absent
  // one.
  EXPECT_EQ(rt.getVar("H_GRUPEUTIL").str(), "");
  ASSERT_TRUE(writeWholeFile(Env::posix(), file, "GrupeUtilizator=A\r\n").ok());
  declareUserGroups(rt);
  setUserGroupsEdition(rt, true);
  // A is admitted by 01 and 04 and not refused by 02 and 03.
  EXPECT_EQ(numbers(), "01 02 03 04 ");
}

TEST_F(UserGroupsGate, DescriptionsAreReadUnderTheLockOfCmps) {
  setUserGroupsEdition(rt, true);
  // Drops the descriptions already built, so that the next build has to read CMPS again.
  resetDescriptors(rt);
  {
    // Holds the file only to the end of this block; the build after it must find the file free.
    coretest::FileLockHolder other(d.path + "/CMPS.DBF");
    ASSERT_TRUE(other.ready);
    EXPECT_FALSE(cmps_BldCmpList(rt));
    // The failed build must leave the slot nil, or the retry below could take an incomplete list
    // for a finished one.
    EXPECT_TRUE(entrySlot(rt, 1, kDescriptors).isNil());  // nothing cached
  }
  EXPECT_TRUE(cmps_BldCmpList(rt));
  // One for each of the two fields that the fixtures define, C3 and C303.
  EXPECT_EQ(descriptors(rt)->size(), 2u);
}

// The other differences of the edition's engine: where the operations
// pop-up stands, the description searched from the U3A21.. columns, and an
// operation over a read-only open holding the file.
class EditionDifferences : public testing::DefinableRun {
 protected:
  std::vector<const char*> registry() override { return {"U3"}; }
  // U3A211 holds the value shown in the column and the memo U3M the description, which lets the
  // search test tell the two apart.
  void fixtures() override {
    testing::catalogueFile(d.path, {"u3", "U3", "Utilaje", "Utilaj", {}});
    definitions({testing::field("U3    ", "C", 1),
                 testing::field("U3A211", "T", 20, 0, {{"FF", Value::chr("X")}}),
                 testing::field("U3M   ", "M", 10, 4)});
  }
  void SetUp() override {
    DefinableRun::SetUp();
    x_SetFis(rt, 1);
    // The data file has to exist before the table is opened to take its one row.
    ASSERT_TRUE(ensureDataFile(rt, "U3"));
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(
        table::Table::open(Env::posix(), d.path + "/U3.DBF", {true, false}, nullptr, &t).ok());
    ASSERT_TRUE(t->append().ok());
    // The data file's columns carry an S before the field name of the definition. The value
    // "Strung" and the memo "Piese de schimb" share no word that the tests search for.
    ASSERT_TRUE(t->put(t->fieldPos("SU3A211"), Value::chr("Strung")).ok());
    ASSERT_TRUE(t->put(t->fieldPos("SU3M"), Value::memo("Piese de schimb")).ok());
    // Closed here, so that each test opens the file in its own way.
    ASSERT_TRUE(t->close().ok());
  }
};

// With the gate off the place is 4, 72 on any screen. With it on, 79 - 7 gives the same 72, 49
// falls below 50 and gives 49 - 2 = 47, 131 gives 124, and a last row of 15 moves the top to 1.
TEST_F(EditionDifferences, TheOperationsPopupStandsWhereTheScreenAllows) {
  struct Case {
    bool edition;
    int maxRow, maxCol, top, right;
  } cases[] = {{false, 24, 79, 4, 72}, {false, 12, 40, 4, 72}, {true, 24, 79, 4, 72},
               {true, 15, 79, 1, 72},  {true, 24, 49, 4, 47},  {true, 24, 131, 4, 124}};
  for (const Case& c : cases) {
    // Set for each case, as all of them share one runtime.
    setUserGroupsEdition(rt, c.edition);
    const PopupPlace p = operationsPopupPlace(rt, c.maxRow, c.maxCol);
    EXPECT_EQ(p.top, c.top) << c.edition << " " << c.maxRow << "x" << c.maxCol;
    EXPECT_EQ(p.right, c.right) << c.edition << " " << c.maxRow << "x" << c.maxCol;
  }
}

TEST_F(EditionDifferences, TheU3A21ColumnSearchesTheDescription) {
  entity::TableScope s(rt, "u3", 0);
  table::Table* t = s.table();
  // The row added in SetUp must be current, since the description is read from the table and not
  // from the value passed to match.
  ASSERT_TRUE(t && !t->eof());
  const Value d = salOpenField(rt, "U3A211");
  ASSERT_FALSE(d.isNil());
  const Value shown = t->get(t->fieldPos("SU3A211"));
  // With the gate off the search looks at "Strung" itself, which does not contain the word.
  EXPECT_FALSE(salColumn(rt, *t, d).match(shown, "SCHIMB"));  // the value itself elsewhere
  setUserGroupsEdition(rt, true);
  // The column is built again after the switch, so that the edition's way of matching is the one
  // tested.
  const ui::FColumn c = salColumn(rt, *t, d);
  EXPECT_TRUE(c.match(shown, "schimb"));
  EXPECT_TRUE(c.match(shown, "PIESE DE"));
  // The description replaces the value in the search; it is not searched in addition to it.
  EXPECT_FALSE(c.match(shown, "STRUNG"));
}

// Runs the same open under both settings, so the lock result at the end can differ only through
// the edition.
TEST_F(EditionDifferences, AnOperationOverAReadOnlyOpenHoldsTheFile) {
  for (const bool edition : {false, true}) {
    setUserGroupsEdition(rt, edition);
    // Makes the operation open its table read-only, which is checked below before the lock is
    // tried.
    coreState(rt).accessMode = "R";
    // Filled by x_UseXFis and handed to h_CloseAlias at the end of the round.
    Value save = Value::array(std::vector<Value>{});
    ASSERT_TRUE(x_UseXFis(rt, save.arrayRef().get(), "O"));
    table::Table* t = coreState(rt).areas.table(slotOf(rt, "u3"));
    ASSERT_TRUE(t && t->readOnly());
    std::unique_ptr<table::Table> other;
    // The second open succeeds in both editions; the hold shows only when a record is to be
    // locked.
    ASSERT_TRUE(
        table::Table::open(Env::posix(), d.path + "/U3.DBF", {false, false}, nullptr, &other).ok());
    // Locked with the edition on, Ok with it off.
    EXPECT_EQ(other->lockRecord(1).code(), edition ? StatusCode::Locked : StatusCode::Ok)
        << edition;
    // The second handle goes first, then the operation's own tables, so the next round starts with
    // neither open.
    other.reset();
    h_CloseAlias(rt, nullptr, save.arrayRef().get());
  }
}

}  // namespace
}  // namespace qv::definable
