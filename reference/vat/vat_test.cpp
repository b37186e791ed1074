// The VAT rate types over the demo database: the type and rate at a date
// through previous types, the current flag each row keeps, the level of
// a chapter, the rate guess and the VAT operation codes.
#include <gtest/gtest.h>

#include "reference/items.h"
#include "reference/reference_testkit.h"
#include "reference/vat/vat_operations.h"
#include "reference/vat/vat_rates.h"
#include "reference/vat/vat_types.h"

namespace qv::reference {
namespace {

using namespace testing;

Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

std::map<std::string, Value> row(Value from, const char* type, int rate, const char* prev) {
  return {{"DATA", from},
          {"ICMPOZ", Value::chr(type)},
          {"DENUM", Value::chr("Tip de proba")},
          {"ICM", Value::num(rate)},
          {"POZPRC", Value::chr(prev)}};
}

class VatTypes : public DemoDatabase {
 protected:
  entity::EntityRef def = vatTypesEntity();
  // The rows of a type in date order: "yyyymmdd:rate:crt:counter".
  std::string rowsOf(const char* type) {
    table::Table* t = ws->open("icm");
    std::string key = type;
    key.resize(6, ' ');
    std::string out;
    (void)t->setOrder(1);
    for ((void)t->seek(Value::chr(key), table::SeekMode::Soft);
         !t->eof() && ws->text(*t, "ICMPOZ") == key; (void)t->skip(1)) {
      char b[8];
      t->get(t->fieldPos("DATA")).date().toDtos(b);
      out += std::string(b, 8) + ":" + std::to_string(int(t->get(t->fieldPos("ICM")).num())) +
             (t->get(t->fieldPos("CRT")).logical() ? ":C" : ":-") + ":" +
             std::to_string(int(t->get(t->fieldPos("NB_UPD")).num())) + " ";
    }
    return out;
  }
  bool onRow(const char* type, int y) {
    std::string key = type;
    key.resize(6, ' ');
    return ws->find(*def, [&](table::Table& t) {
      return ws->text(t, "ICMPOZ") == key && t.get(t.fieldPos("DATA")).date().year() == y;
    });
  }
};

TEST_F(VatTypes, TheTypeAtADateFollowsThePreviousTypes) {
  ASSERT_TRUE(ws->add(*def, row(day(2010, 1, 1), "B", 24, "B")).ok());
  ASSERT_TRUE(ws->add(*def, row(day(2016, 1, 1), "Q", 20, "B")).ok());
  ASSERT_TRUE(ws->add(*def, row(day(2017, 1, 1), "Q", 19, "Q")).ok());
  // A type whose previous type has no row before its first date.
  ASSERT_TRUE(ws->add(*def, row(day(2020, 1, 1), "C", 5, "D")).ok());
  ASSERT_TRUE(ws->add(*def, row(day(2021, 1, 1), "D", 9, "D")).ok());
  struct Case {
    Date at;
    const char* type;
    const char* want;
    int rate;
  } cases[] = {
      {Date::fromYmd(2016, 6, 1), "Q", "Q     ", 20},
      {Date::fromYmd(2018, 1, 1), "Q", "Q     ", 19},
      {Date::fromYmd(2012, 1, 1), "Q", "B     ", 24},
      {Date::fromYmd(2009, 1, 1), "Q", "      ", 0},
      {Date::fromYmd(2019, 12, 31), "C", "      ", 0},
      {Date::fromYmd(2020, 1, 1), "C", "C     ", 5},
      {Date::fromYmd(2020, 1, 1), "X", "      ", 0},
  };
  for (const Case& c : cases) {
    TypeAtDate r = typeAtDate(rt(), c.at, c.type);
    EXPECT_EQ(r.type, c.want) << c.type << " " << c.at.year();
    EXPECT_EQ(r.rate, c.rate) << c.type << " " << c.at.year();
  }
  // The same through the formula functions.
  EXPECT_TRUE(rt().eval("GET_TVACT(STOD('20160601'), 'Q', @X_T, @X_R)").logical());
  EXPECT_EQ(rt().getVar("X_T").str(), "Q     ");
  EXPECT_EQ(rt().getVar("X_R").num(), 20);
  EXPECT_EQ(rt().eval("GET_TVAC(STOD('20120101'), 'Q')").num(), 24);
  EXPECT_EQ(rt().eval("GET_TVAT(STOD('20090101'), 'Q')").str(), "      ");
  EXPECT_TRUE(rt().eval("VAL_TVAC(DATE(), 'Q', 20)").logical());
  EXPECT_FALSE(rt().eval("VAL_TVAC(DATE(), 'Q', 24)").logical());
}

// The flag is the row's own: a new row is not current (a later date takes
// nothing from the current row), a copy keeps its source's flag, an edit
// keeps the row's, a delete leaves the others as they are.
TEST_F(VatTypes, ARowKeepsTheCurrentFlagItIsSavedWith) {
  // The demo's standard type: 2010 24 %, 2016 20 %, 2017 19 % current.
  EXPECT_EQ(rowsOf("AS"), "20100701:24:-:0 20160101:20:-:0 20170101:19:C:0 ");
  ASSERT_TRUE(ws->add(*def, row(day(2025, 8, 1), "AS", 21, "AS")).ok());
  EXPECT_EQ(rowsOf("AS"), "20100701:24:-:0 20160101:20:-:0 20170101:19:C:0 20250801:21:-:0 ");
  // The item form still takes the current row's rate for the type.
  auto items = itemsEntity();
  ASSERT_TRUE(ws->open("nomm"));
  {
    Runtime::Frame f(rt(), "ITEM");
    entity::declareBuffer(rt(), *items);
    entity::initBuffer(rt(), *items);
    EXPECT_EQ(rt().getVar("NOMM_TVA").num(), 19);
  }
  // A copy of the current row (the buffer read from it) is current too.
  auto copy = row(day(2018, 1, 1), "AS", 19, "AS");
  copy["CRT"] = Value::logical(true);
  ASSERT_TRUE(ws->add(*def, copy).ok());
  EXPECT_EQ(rowsOf("AS"),
            "20100701:24:-:0 20160101:20:-:0 20170101:19:C:0 20180101:19:C:0 20250801:21:-:0 ");
  // An edit keeps each row's flag; a delete moves none.
  ASSERT_TRUE(onRow("AS", 2017));
  ASSERT_TRUE(ws->edit(*def, {{"DENUM", Value::chr("Cota veche")}}).ok());
  ASSERT_TRUE(onRow("AS", 2025));
  ASSERT_TRUE(ws->edit(*def, {{"DENUM", Value::chr("Cota noua")}}).ok());
  ASSERT_TRUE(onRow("AS", 2018));
  ASSERT_TRUE(ws->remove(*def).ok());
  EXPECT_EQ(rowsOf("AS"), "20100701:24:-:0 20160101:20:-:0 20170101:19:C:1 20250801:21:-:1 ");
  // The type and date of a new row must be free.
  EXPECT_EQ(ws->add(*def, row(day(2016, 1, 1), "AS", 5, "AS")).message,
            "Modificari de alt utilizator. ADAUGARE ABANDONATA !");
}

TEST_F(VatTypes, AChapterHasNoRateAndNoLinks) {
  Runtime::Frame f(rt(), "FORM");
  entity::declareBuffer(rt(), *def);
  rt().setVar("ICM_ICM", Value::num(19));
  rt().setVar("ICM_POZPRC", Value::chr("AS    "));
  rt().setVar("ICM_POZURM", Value::chr("AR    "));
  EXPECT_EQ(checkVatLevel(rt(), Value::chr("X")), "Nivel eronat !");
  EXPECT_EQ(rt().getVar("ICM_ICM").num(), 19);
  EXPECT_EQ(checkVatLevel(rt(), Value::chr("C")), "");
  EXPECT_EQ(rt().getVar("ICM_ICM").num(), 0);
  EXPECT_EQ(rt().getVar("ICM_POZPRC").str(), "      ");
  EXPECT_EQ(rt().getVar("ICM_POZURM").str(), "      ");
  EXPECT_EQ(checkVatLevel(rt(), Value::chr(" ")), "");
}

TEST(VatRateGuess, OnlyTheClosestRateKeepsItsAmounts) {
  std::vector<RateGuess> g = guessRate(100, 9, {5, 9, 19});
  ASSERT_EQ(g.size(), 3u);
  EXPECT_EQ(g[0].rate, 5);
  EXPECT_EQ(g[0].base + g[0].vat + g[0].difference, 0);
  EXPECT_EQ(g[1].base, 100);
  EXPECT_EQ(g[1].vat, 9);
  EXPECT_EQ(g[1].difference, 0);
  EXPECT_EQ(g[2].rate, 19);
  EXPECT_EQ(g[2].base + g[2].vat + g[2].difference, 0);
  // Ties keep the first; a rate of VAT above the base's answers by the base.
  g = guessRate(100, 7, {5, 9});
  EXPECT_EQ(g[0].vat, 5);
  EXPECT_EQ(g[0].difference, 2);
  EXPECT_EQ(g[1].difference, 0);  // 7 / 9 % = 77.78: 22.22 away, dropped
  EXPECT_EQ(g[1].base, 0);
}

TEST(VatOperationCodes, PartsByCharacterClass) {
  struct Case {
    char c;
    const char* into;
    const char* want;
  } puts[] = {{'b', "1Aa", "1Ab"},
              {'x', "1A", "1Ax"},
              {'2', "1Aa", "2Aa"},
              {'*', "1Aa", "1Aa*"},
              {'B', "", "B"}};
  for (const Case& c : puts) EXPECT_EQ(putOptva(c.c, c.into), c.want) << c.c << " " << c.into;
  EXPECT_EQ(optvaPart('1', "12Ab-"), "12");
  EXPECT_EQ(optvaPart('A', "12Ab-"), "A");
  EXPECT_EQ(optvaPart('a', "12Ab-"), "b");
  EXPECT_EQ(optvaPart('*', "12Ab-"), "-");
}

TEST_F(VatTypes, OperationCodesAreTermsOfTheirRubric) {
  struct Case {
    const char* kind;
    const char* code;
    bool valid;
    const char* text;
  } cases[] = {
      {"E", "1A", false, "Operatie TVA incompleta !"},
      {"E", "1Aa", true, "Livrare, Taxabila, Cota standard"},
      {"E", "1Ab", true, "Livrare, Taxabila, Cota redusa"},
      {"I", "1Ab", false, "b -Operatie TVA INEXISTENTA !"},
      {"E", "2Aa", false, "2 -Operatie TVA INEXISTENTA !"},
      {"E", "1Aa-", false, "- -Operatie TVA INEXISTENTA !"},
      {"E", "     ", true, "Neinclus"},
  };
  for (const Case& c : cases) {
    OptvaCheck r = checkOptva(rt(), c.kind, c.code);
    EXPECT_EQ(r.valid, c.valid) << c.code;
    EXPECT_EQ(r.text, c.text) << c.code;
  }
  EXPECT_FALSE(rt().eval("VAL_OPTVA('E', '1A', @X_M)").logical());
  EXPECT_EQ(rt().getVar("X_M").str(), "Operatie TVA incompleta !");
  EXPECT_EQ(rt().eval("PUT_OPTVA('x', '1A')").str(), "1Ax");
  // The first valid code of the sales list.
  rt().declarePublic("XF_LOPTVA", Value::array({Value::chr("1A"), Value::chr("1Ab")}));
  EXPECT_EQ(firstOptva(rt(), "E"), "1Ab  ");
  EXPECT_EQ(rt().eval("READ_1OPTVA('I')").str(), "     ");
}

}  // namespace
}  // namespace qv::reference
