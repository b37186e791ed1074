// Field descriptors of a definable file: the 43 slots from cmps and cmpf,
// the data file made from the definitions, the optional export columns, the
// reset, a load that fails and a damaged cmps index.
#include "definable/descriptors.h"

#include "definable/definable_testkit.h"
#include "definable/layout.h"
#include "definable/picture.h"
#include "definable/registry.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;
using testing::formula;

// Checks descriptors built from a small set of cmps and cmpf rows, along with the data file,
// pictures, cache reset and code look-up that depend on them. fixtures() writes the catalogue
// entry and definitions; load() then makes C3 the current file and fetches its descriptors, which
// the tests read by slot. A second fixture rebuilds cmps without most of the lettered export
// columns, to show that missing columns load as nil. The assertions rely on the exact widths,
// marks and formulas in the fixture rows, so a changed row usually means changed expectations.
class Descriptors : public DefinableRun {
 protected:
  void fixtures() override {
    // The three keys begin with a plain field, a DESCEND and a date conversion, so the order slot
    // is tested for each form: C302 gets 1, C301 gets 2 and C305 gets 3.
    testing::catalogueFile(d.path, {"c3",
                                    "C3",
                                    "Contracte test",
                                    "Contract test",
                                    {"SC302+SC3", "DESCEND(SC301)", "H_DTOC(SC305,'AAAA.LL.ZZ')"}});
    // C301 fills nearly every optional column, while the other rows each cover one special case: a
    // rubric, an alias, a closed field and a field of another file.
    definitions(
        {field("C3    ", "C", 1, 0, {{"TG", Value::chr("Tip")}}),
         field("C301  ", "N", 12, 2,
               {{"DENUM", Value::chr("Valoare")},
                {"COND", Value::chr("C3    ")},
                {"FVAL", Value::chr(".and. C301>0")},
                {"FINI", Value::chr("1")},
                {"FF", Value::chr("X")},
                {"TF", Value::chr("Valoare   ")},
                {"FG", Value::chr(" M")},
                {"LL", Value::chr("T")},
                {"TL2", Value::chr("lei  ")},
                {"E1COND", Value::chr("C3    ")},
                {"EJCOND", Value::chr("C302  ")}}),
         field("C302  ", "T", 20, 0, {{"RUBR", Value::chr("Tip firma")}}),
         field("C305  ", "D", 8, 0, {{"FISN", Value::chr("firm")}}),
         field("C306  ", "M", 40, 5, {{"DESCH", Value::logical(false)}}), field("X301  ", "C", 4)},
        {formula("C301  ", "~", "C301*2"), formula("C301  ", "A", "10/3"),
         formula("C301  ", "B", "  "), formula("C301  ", "~", "{1}", "E1"),
         formula("C302  ", "~", "'AB'")});
  }
  const std::vector<Value>& load() {
    // descriptors() works on the current file, so C3 must be selected before it is called.
    x_SetFis(rt, sal_FIndex(rt, "C3"));
    const std::vector<Value>* all = descriptors(rt);
    EXPECT_TRUE(all);
    // Static because the function returns a reference; after a failed load the caller gets an
    // empty list that is still valid.
    static const std::vector<Value> none;
    return all ? *all : none;
  }
};

TEST_F(Descriptors, SlotsComeFromTheDefinitions) {
  const std::vector<Value>& all = load();
  ASSERT_EQ(all.size(), 5u);  // X301 belongs to another file
  const Value& typeRow = all[0];
  const Value& c301 = all[1];
  EXPECT_EQ(dtext(typeRow, dCode), "C3    ");
  EXPECT_EQ(dnum(typeRow, dColumn), 1);  // column SC3
  EXPECT_EQ(dtext(typeRow, dFormLabel), "Tip");
  // The C3 row has no FVAL, so there is neither a marker nor a block, and with no RUBR or FISN the
  // reference kind is a blank.
  EXPECT_EQ(dslot(typeRow, dValid).isNil(), true);
  EXPECT_EQ(dtext(typeRow, dJoin), "");
  EXPECT_EQ(dtext(typeRow, dRefKind), " ");
  EXPECT_EQ(dtext(typeRow, dRef), "");

  EXPECT_EQ(dnum(c301, dWidth), 12);
  EXPECT_EQ(dnum(c301, dDec), 2);
  EXPECT_EQ(dtext(c301, dCond), "C3    ");
  EXPECT_TRUE(dslot(c301, dValid).isBlock());
  // The ".and." that opens FVAL is split off, put in upper case and followed by "~"; the rest,
  // C301>0, becomes the validation block.
  EXPECT_EQ(dtext(c301, dJoin), ".AND.~");
  EXPECT_TRUE(dslot(c301, dInit).isBlock());
  EXPECT_EQ(dtext(c301, dFileTitle), "Valoare");
  // dListTitle1 + 1 is slot 17, filled from TL2; the trailing blanks of "lei  " are trimmed.
  EXPECT_EQ(dtext(c301, dListTitle1 + 1), "lei");
  EXPECT_EQ(dnum(c301, dColumn), 2);
  EXPECT_EQ(dnum(c301, dOrder), 2);  // DESCEND(SC301)
  // The name keeps the blanks of its 30-character column, unlike the titles and labels, which are
  // trimmed.
  EXPECT_EQ(dtext(c301, dName), "Valoare                       ");
  EXPECT_TRUE(dslot(c301, dOpen).logical());
  EXPECT_EQ(dtext(c301, dExport1), "C3    ");
  // Slot 25 + 18 = 43, the last one, so this also checks the upper end of the export loop.
  EXPECT_EQ(dtext(c301, dExport1 + 18), "C302  ");  // EJ
  // The calculation formulas in cmpf order, the catch-all last; an empty
  // formula has no block; export formulas are not among them.
  const auto& pairs = dslot(c301, dFormulas).arrayRef()->items;
  // C301 has four formulas in the fixture; the one marked "E1" is left out, which leaves three.
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[0].arrayRef()->items[0].str().substr(0, 1), "A");
  EXPECT_TRUE(pairs[0].arrayRef()->items[1].isBlock());
  EXPECT_TRUE(pairs[1].arrayRef()->items[1].isNil());
  // The catch-all value is "~" repeated over the whole 30-character column, which sorts after the
  // letters and so comes last.
  EXPECT_EQ(pairs[2].arrayRef()->items[0].str(), std::string(30, '~'));

  EXPECT_EQ(dtext(all[2], dRefKind), "D");
  EXPECT_EQ(dtext(all[2], dRef), "Tip firma");
  EXPECT_EQ(dtext(all[3], dRefKind), "N");
  EXPECT_EQ(dtext(all[3], dRef), "firm");
  EXPECT_EQ(dnum(all[3], dOrder), 3);  // after the date conversion
  EXPECT_EQ(dnum(all[2], dOrder), 1);
  EXPECT_FALSE(dslot(all[4], dOpen).logical());  // closed fields keep their descriptor

  // The lower-case code must match as well. C301 is open with " M" as its record-window marks,
  // whereas C302 has no marks and gives false.
  EXPECT_TRUE(eval("H_MODCIMP('c301')").logical());
  EXPECT_FALSE(eval("H_MODCIMP('C302')").logical());
}

TEST_F(Descriptors, TheMissingDataFileIsMadeFromTheDefinitions) {
  // An empty result means the load finished without ending the run, although the data file did not
  // exist yet.
  EXPECT_EQ(catcher.end([&] { (void)load(); }), "");
  table::Structure s;
  ASSERT_TRUE(cmps_BldStr(rt, "C3", &s));
  std::vector<std::string> got;
  for (const auto& f : s)
    got.push_back(f.name + " " + f.type + std::to_string(f.width) + "." + std::to_string(f.dec));
  // The data file's types differ from the field types: the "T" field becomes C20, and the "M"
  // field defined as 40 wide with 5 decimals becomes M10.0. NB_UPD is added after the defined
  // fields.
  EXPECT_EQ(got, (std::vector<std::string>{"SC3 C1.0", "SC301 N12.2", "SC302 C20.0", "SC305 D8.0",
                                           "SC306 M10.0", "NB_UPD N3.0"}));
  // The file the descriptors were read against is that layout, indexed.
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(table::Table::open(Env::posix(), d.path + "/C3.DBF", {true, true}, nullptr, &t).ok());
  EXPECT_EQ(t->fieldCount(), 6);
  EXPECT_EQ(t->fields()[1].name, "SC301");
  // One index file for each of the three keys in the catalogue entry.
  for (const char* ntx : {"/C31.NTX", "/C32.NTX", "/C33.NTX"})
    EXPECT_TRUE(Env::posix().exists(d.path + ntx)) << ntx;
}

TEST_F(Descriptors, ResetDropsTheCacheOfOneFileOrAll) {
  EXPECT_EQ(load().size(), 5u);
  EXPECT_TRUE(entrySlot(rt, 1, kDescriptors).isArray());
  // Adds a sixth C3 field straight to the table, so the counts below tell a cached list (5) from a
  // fresh one (6).
  ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "cmps", {field("C307  ", "N", 5)}).ok());
  EXPECT_EQ(load().size(), 5u);  // cached
  // Resetting another file's code must leave the cached C3 list alone.
  resetDescriptors(rt, "X3");
  EXPECT_EQ(load().size(), 5u);
  resetDescriptors(rt, "C3");
  EXPECT_TRUE(entrySlot(rt, 1, kDescriptors).isNil());
  EXPECT_EQ(load().size(), 6u);
  // Without a code the reset covers all files, so the C3 slot is nil again.
  resetDescriptors(rt);
  EXPECT_TRUE(entrySlot(rt, 1, kDescriptors).isNil());
}

// In these rows mode "3" keeps the full width and adds @S when fewer characters are shown, while
// mode "2" cuts the picture itself. With terms of 3, widths 8 and 7 both give two groups (2 * 4
// and 2 * 4 - 1); width 10 fits neither form and gets a plain row of X.
TEST_F(Descriptors, PicturesOfTheFieldTypes) {
  struct Case {
    const char* type;
    int width, dec;
    const char* mode;
    int shown, terms;
    const char* picture;
  } cases[] = {
      {"N", 12, 2, "2", 15, 0, "999999999999.99"},
      {"N", 12, 2, "5", 12, 0, "999999999.99"},
      {"N", 12, 0, "3", 8, 0, "@S8 999999999999"},
      {"N", 5, 0, "3", 8, 0, "99999"},
      {"C", 10, 0, "3", 6, 0, "@S6 !!!!!!!!!!"},
      {"C", 10, 0, "2", 6, 0, "!!!!!!"},
      {"T", 8, 0, "3", 8, 3, "@x XXX,XXX,"},
      {"T", 7, 0, "3", 5, 3, "@xS5 XXX,XXX,"},
      {"T", 10, 0, "3", 6, 3, "@xS6 XXXXXXXXXX"},
      {"F", 10, 0, "2", 4, 0, "@x XXXX"},
      {"D", 8, 0, "2", 10, 0, "@D"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(salPicture(c.type, c.width, c.dec, c.mode, c.shown, c.terms), c.picture)
        << c.type << c.width << " mode " << c.mode;
  // The rubric's term width comes from the dictionary: "Tip firma" terms are 3.
  const std::vector<Value>& all = load();
  // C302 is 20 wide, which makes five groups of three characters and a comma.
  EXPECT_EQ(sal_Picture(rt, all[2], "3", 0), "@x XXX,XXX,XXX,XXX,XXX,");
}

TEST_F(Descriptors, ADamagedIndexEndsTheRun) {
  // Change the C3 row's code behind the index's back
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), d.path + "/CMPS.DBF", {true, false}, nullptr, &t).ok());
  // (the demo's own definitions come first)
  std::uint32_t r = 1;
  while (r <= t->lastRec() && t->goTo(r).ok() && t->get(t->fieldPos("COMP")).str() != "C3    ") ++r;
  ASSERT_LE(r, t->lastRec());
  // Only the table was opened here, so the index still holds the key "C3    " for a row that now
  // says "C9    ".
  ASSERT_TRUE(t->put(t->fieldPos("COMP"), Value::chr("C9    ")).ok());
  ASSERT_TRUE(t->close().ok());
  // The look-up finds the old key, sees that the row disagrees and ends the run instead of
  // answering "not found".
  EXPECT_EQ(ends("VF_CMPS('C3    ')"),
            "1: EROARE: Indecsii fisierului Descrieri cimpuri distrusi !");
}

TEST_F(Descriptors, LookUpByCode) {
  rt.declarePublic("CNAME", Value::chr("x"));
  rt.declarePublic("NUPD", Value::num(5));
  EXPECT_TRUE(eval("VF_CMPS('C301', @CNAME, @NUPD)").logical());
  EXPECT_EQ(rt.getVar("CNAME").str(), "Valoare                       ");
  // A miss overwrites both variables passed by reference: the name becomes 30 blanks and the
  // counter 0, so no values from an earlier look-up remain.
  EXPECT_FALSE(eval("VF_CMPS('C399', @CNAME, @NUPD)").logical());
  EXPECT_EQ(rt.getVar("CNAME").str(), std::string(30, ' '));
  EXPECT_EQ(rt.getVar("NUPD").num(), 0);
}

// A cmps table of an older release: of the optional export columns only
// EACOND and ECCOND exist; every other one loads as nil.
class OlderDefinitions : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC3"}});
    table::Structure s = schema::structureOf("cmps");
    // The test on the second character spares E1COND to E9COND, because digits sort below 'A'; of
    // the lettered columns only EACOND and ECCOND stay.
    std::erase_if(s, [](const table::FieldDesc& f) {
      return f.name.size() == 6 && f.name[0] == 'E' && f.name[1] >= 'A' && f.name != "EACOND" &&
             f.name != "ECCOND";
    });
    // The table and its index have to go first, so that both can be made again with the shorter
    // structure.
    ASSERT_TRUE(Env::posix().remove(d.path + "/CMPS.DBF").ok());
    ASSERT_TRUE(Env::posix().remove(d.path + "/CMPS1.NTX").ok());
    coretest::makeTable(d.path + "/CMPS.DBF", s, {});
    table::WorkAreas areas;
    Runtime keys;
    table::TableBinding binding(keys, areas);
    ASSERT_TRUE(areas.use(d.path + "/CMPS.DBF", "cmps", {true, false}).ok());
    ASSERT_TRUE(areas.table()->createIndex(d.path + "/CMPS1.NTX", "COMP").ok());
    // Closed before definitions() adds its row to the same table.
    ASSERT_TRUE(areas.close().ok());
    definitions({field("C3    ", "C", 1, 0,
                       {{"E9COND", Value::chr("C3    ")},
                        {"EACOND", Value::chr("C3    ")},
                        {"ECCOND", Value::chr("C3    ")}})});
  }
};

TEST_F(OlderDefinitions, AbsentExportColumnsLoadAsNil) {
  x_SetFis(rt, 1);
  const std::vector<Value>* all = descriptors(rt);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  const Value& c3 = (*all)[0];
  EXPECT_EQ(dtext(c3, 33), "C3    ");  // E9
  // Slots 34 to 43 stand for EA to EJ, so the two remaining columns must show up at 34 and 36
  // without shifting into the gaps.
  for (int slot = 34; slot <= 43; ++slot) {
    const bool present = slot == 34 || slot == 36;  // EA, EC
    EXPECT_EQ(dslot(c3, slot).isNil(), !present) << slot;
    if (present) {
      EXPECT_EQ(dtext(c3, slot), "C3    ") << slot;
    }
  }
}

}  // namespace
}  // namespace qv::definable
