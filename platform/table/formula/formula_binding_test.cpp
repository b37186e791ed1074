// Formulas over tables: field names through aliases, index keys compiled by
// the runtime (concatenation, DTOS, DESCEND) or, for plain fields, by the
// engine, filters, and the built-ins.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/table/formula/formula_binding.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::TempDir;

class FormulaTables : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTableFunctions(rt.registry());
    ASSERT_TRUE(Table::create(Env::posix(), d.file("NOMM.DBF"),
                              {fld("CODE", 'C', 4), fld("DATA", 'D'), fld("QTY", 'N', 8, 2)})
                    .ok());
    areas.select(1);
    ASSERT_TRUE(areas.use(d.file("nomm"), "", {}).ok());
    Table* t = areas.table();
    struct Row {
      const char* code;
      int day;
      double qty;
    } rows[] = {{"B1", 3, 1.5}, {"A1", 5, -2}, {"A1", 1, 7}, {"C9", 2, 0}};
    for (auto r : rows) {
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr(r.code)).ok());
      ASSERT_TRUE(t->put(2, Value::date(Date::fromYmd(2024, 1, r.day))).ok());
      ASSERT_TRUE(t->put(3, Value::num(r.qty)).ok());
    }
    ASSERT_TRUE(t->unlockAll().ok());
  }
  Value eval(const std::string& text) { return rt.eval(text, Reach::Script); }
  TempDir d;
  Runtime rt;
  WorkAreas areas;
  TableBinding binding{rt, areas};
};

TEST_F(FormulaTables, FieldNamesResolveThroughAliases) {
  eval("DBGOTO(2)");
  areas.select(2);
  EXPECT_TRUE(eval("nomm->CODE == 'A1  '").logical());
  rt.setVar("cAlias", Value::chr("nomm"));
  EXPECT_EQ(eval("(cAlias)->QTY").num(), -2);
  EXPECT_EQ(eval("SELECT()").num(), 2);
  EXPECT_EQ(eval("SELECT('NOMM')").num(), 1);
  areas.select(1);
  EXPECT_EQ(eval("CODE").str(), "A1  ");
  EXPECT_EQ(eval("RECNO()").num(), 2);
  EXPECT_EQ(eval("ALIAS()").str(), "NOMM");
  EXPECT_EQ(eval("FCOUNT()").num(), 3);
  EXPECT_EQ(eval("FIELDNAME(2)").str(), "DATA");
  EXPECT_EQ(eval("LEN(DBSTRUCT())").num(), 3);
}

TEST_F(FormulaTables, IndexKeysAreFormulas) {
  Table* t = areas.table();
  ASSERT_TRUE(t->createIndex(d.file("K1.NTX"), "CODE+DTOS(DATA)").ok());
  ASSERT_TRUE(t->createIndex(d.file("K2.NTX"), "DESCEND(CODE)").ok());
  ASSERT_TRUE(t->setOrder(1).ok());
  std::vector<std::uint32_t> order;
  ASSERT_TRUE(t->goTop().ok());
  while (!t->eof()) {
    order.push_back(t->recNo());
    ASSERT_TRUE(t->skip(1).ok());
  }
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 2, 1, 4}));
  EXPECT_TRUE(eval("DBSEEK('A1  20240105')").logical());
  EXPECT_EQ(eval("RECNO()").num(), 2);
  EXPECT_TRUE(eval("DBSEEK('A1', .F., .T.)").logical());
  EXPECT_EQ(eval("RECNO()").num(), 2);
  EXPECT_EQ(eval("INDEXKEY(2)").str(), "DESCEND(CODE)");
  eval("DBSETORDER(2)");
  EXPECT_EQ(eval("INDEXORD()").num(), 2);
  eval("DBGOTOP()");
  EXPECT_EQ(eval("CODE").str(), "C9  ");
  // A change of a key field moves the record in every order.
  ASSERT_TRUE(eval("RLOCK()").logical());
  eval("FIELDPUT(1, 'A0')");
  eval("DBUNLOCK()");
  eval("DBSETORDER(1), DBGOTOP()");
  EXPECT_EQ(eval("RECNO()").num(), 4);
}

// An index whose key names fields the table lacks (another table's index
// copied over one of this table's) is damage, found before the key is
// evaluated; keys of the table's own fields, functions, quoted texts and
// logical words are not mistaken for it.
TEST_F(FormulaTables, AnotherTablesIndexIsDamageNotAnEvaluation) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("OTHER.DBF"), {fld("NAME", 'C', 4)}).ok());
  areas.select(2);
  ASSERT_TRUE(areas.use(d.file("other"), "", {}).ok());
  for (const char* key : {"NAME", "NAME+'x'", "UPPER(NAME)"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(areas.table()->createIndex(d.file("OTHER.NTX"), key).ok());
    areas.table()->closeIndexes();
    // Removed first: the Windows build's copy refuses to overwrite.
    std::filesystem::remove(d.file("NOMMX.NTX"));
    std::filesystem::copy_file(d.file("OTHER.NTX"), d.file("NOMMX.NTX"));
    areas.select(1);
    Status s = areas.openIndex("nommx");
    EXPECT_TRUE(s.is(StatusCode::Corrupt)) << s.toString();
    EXPECT_NE(s.detail().find("NOMMX.NTX: "), std::string::npos) << s.detail();
    EXPECT_NE(s.detail().find("cimpul NAME"), std::string::npos) << s.detail();
    EXPECT_EQ(areas.table()->orderCount(), 0);
    areas.select(2);
  }
  areas.select(1);
  rt.setVar("nLimit", Value::num(1));
  for (const char* key : {"CODE+DTOS(DATA)", "DESCEND(CODE)", "UPPER(CODE)+\"N.A\"",
                          "IIF(QTY > nLimit .AND. .T., CODE, 'xx  ')", "nomm->CODE"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(areas.table()->createIndex(d.file("OWN.NTX"), key).ok());
    areas.table()->closeIndexes();
  }
}

// A key of plain fields is read by the engine's own field keys: the same
// order a formula gives, the field winning over a variable of its name, and
// a changed key field moving the record.
TEST_F(FormulaTables, PlainFieldKeysReadAsFormulasDo) {
  rt.setVar("CODE", Value::chr("ZZ"));
  Table* t = areas.table();
  ASSERT_TRUE(t->createIndex(d.file("K3.NTX"), "CODE").ok());
  ASSERT_TRUE(t->createIndex(d.file("K4.NTX"), "QTY").ok());
  for (int order : {1, 2}) {
    ASSERT_TRUE(t->setOrder(order).ok());
    std::vector<std::uint32_t> rows;
    for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) rows.push_back(t->recNo());
    EXPECT_EQ(rows, order == 1 ? (std::vector<std::uint32_t>{2, 3, 1, 4})
                               : (std::vector<std::uint32_t>{2, 4, 1, 3}));
  }
  eval("DBSETORDER(1), DBGOTO(4), RLOCK(), FIELDPUT(1, 'A0'), DBUNLOCK(), DBGOTOP()");
  EXPECT_EQ(eval("RECNO()").num(), 4);
  EXPECT_TRUE(eval("DBSEEK('B1')").logical());
}

// A record written keeps its keys unless a field they read changed: keys
// of plain fields (engine and formula ones) are left alone when other
// fields change, and follow their own fields; a key whose reads are not
// known (a function of the caller's, a variable) is computed on every
// write, so it follows a field its text never names.
TEST_F(FormulaTables, AWriteMovesEveryKeyWhoseFieldsChanged) {
  rt.registry().addCallable("QTYTAG", [this](Runtime&, Args&) -> Value {
    char b[16];
    std::snprintf(b, sizeof b, "%08.2f", areas.table()->get(3).num() + 1000);
    return Value::chr(b);
  });
  rt.setVar("nLimit", Value::num(1));
  Table* t = areas.table();
  const char* keys[] = {"CODE", "DTOS(DATA)+CODE", "DESCEND(CODE)+\"-\"+STR(QTY,8,2)", "QTYTAG()",
                        "IIF(QTY > nLimit, CODE, 'xx  ')"};
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(t->createIndex(d.file("W" + std::to_string(i) + ".NTX"), keys[i]).ok());
  // The record first in order n after each write.
  auto firstIn = [&](int n) {
    EXPECT_TRUE(t->setOrder(n).ok());
    EXPECT_TRUE(t->goTop().ok());
    return t->recNo();
  };
  // Records 1-4: B1 day 3 qty 1.5, A1 day 5 qty -2, A1 day 1 qty 7, C9 day 2 qty 0.
  struct Write {
    const char* what;
    std::uint32_t recno;
    int field;
    Value value;
    std::uint32_t first[5];  // first record in each order afterwards
  } writes[] = {
      {"non-key field of the plain keys", 4, 3, Value::num(-5), {2, 3, 4, 4, 3}},
      {"key field", 1, 1, Value::chr("A0"), {1, 3, 4, 4, 1}},
      {"date in a formula key", 2, 2, Value::date(Date::fromYmd(2023, 12, 31)), {1, 2, 4, 4, 1}},
      {"a field only a function reads", 3, 3, Value::num(-9), {1, 2, 4, 3, 1}},
      {"over a variable's limit", 2, 3, Value::num(3), {1, 2, 4, 3, 1}},
      {"under it", 1, 3, Value::num(0), {1, 2, 4, 3, 2}},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    ASSERT_TRUE(t->lockRecord(w.recno).ok());
    ASSERT_TRUE(t->goTo(w.recno).ok());
    ASSERT_TRUE(t->put(w.field, w.value).ok());
    ASSERT_TRUE(t->unlockAll().ok());
    Status v = t->verifyIndexes();
    EXPECT_TRUE(v.ok()) << v.toString();
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(firstIn(n), w.first[n - 1]) << keys[n - 1];
  }
}

TEST_F(FormulaTables, FiltersLocksAndErrors) {
  eval("DBSETFILTER({|| QTY > 0}, 'QTY > 0')");
  EXPECT_EQ(eval("DBFILTER()").str(), "QTY > 0");
  rt.setVar("n", Value::num(0));
  eval("DBEVAL({|| n := n + 1})");
  int n = static_cast<int>(rt.getVar("n").num());
  EXPECT_EQ(n, 2);
  eval("DBCLEARFILTER(), DBGOTO(1)");
  EXPECT_TRUE(eval("RLOCK()").logical());
  EXPECT_TRUE(eval("DBRLOCK(2)").logical());
  EXPECT_EQ(areas.table()->lockedRecords().size(), 2u);
  // Overflow on a write is a run-time error, the record keeps its value.
  auto out = rt.protect([&] { return eval("FIELDPUT(3, 123456789)"); });
  EXPECT_FALSE(out.ok);
  ASSERT_TRUE(out.error.has_value());
  EXPECT_EQ(out.error->kind, ErrorKind::Overflow);
  EXPECT_EQ(eval("QTY").num(), 1.5);
  eval("DBAPPEND()");
  EXPECT_FALSE(eval("NETERR()").logical());
  EXPECT_EQ(eval("LASTREC()").num(), 5);
  EXPECT_EQ(areas.table()->lockedRecords().size(), 3u);
}

// A table opened from a formula stands on its first record; an open or a
// create that fails names the file it was given (upper case, extension
// added), a missing file and a missing folder alike.
TEST_F(FormulaTables, DbUseAreaOpensOnTheFirstRecordAndErrorsNameTheFile) {
  eval("DBUSEAREA(.T., NIL, '" + d.file("nomm") + "', 'n2', .T., .F.)");
  EXPECT_EQ(eval("ALIAS()").str(), "N2");
  EXPECT_EQ(eval("RECNO()").num(), 1);
  EXPECT_FALSE(eval("EOF()").logical());
  EXPECT_EQ(eval("CODE").str(), "B1  ");
  eval("DBCLOSEAREA()");
  std::vector<Error> seen;
  rt.setErrorHandler([&](Runtime&, Error& e) {
    seen.push_back(e);
    return ErrorAction::fail();
  });
  const std::string missingFolder = d.file("nodir") + "/x";
  eval("DBUSEAREA(.T., NIL, '" + d.file("nofile") + "', 'nf', .T., .F.)");
  eval("DBUSEAREA(.T., NIL, '" + missingFolder + "', 'nf', .T., .F.)");
  eval("DBSELECTAREA(1), DBSETINDEX('" + d.file("noidx") + "')");
  eval("DBCREATE('" + missingFolder + "', {{'A', 'C', 2, 0}})");
  ASSERT_EQ(seen.size(), 4u);
  const std::string expected[] = {d.file("NOFILE.DBF"), d.file("nodir") + "/X.DBF",
                                  d.file("NOIDX.NTX"), d.file("nodir") + "/X.DBF"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i].fileName, expected[i]) << i;
    EXPECT_NE(seen[i].osCode, 0) << i;
  }
  EXPECT_EQ(seen[0].osCode, 2);
  EXPECT_EQ(seen[1].osCode, 3);
}

// A run under hold (a user command over a browse) may select, open and close
// as it likes: afterwards the tables open before are back in their areas,
// the same tables on the same records, and the area current before is
// current again.
TEST_F(FormulaTables, UnderHoldTheTablesOpenBeforeComeBack) {
  ASSERT_TRUE(Table::create(Env::posix(), d.file("SUP2.DBF"), {fld("X", 'C', 2)}).ok());
  rt.setVar("SUP2", Value::chr(d.file("SUP2.DBF")));
  rt.setVar("NOMM", Value::chr(d.file("NOMM.DBF")));
  const char* runs[] = {
      "DBUSEAREA(.F., NIL, SUP2, 'sup2'), DBCLOSEAREA()",
      "DBSELECTAREA(0), DBUSEAREA(.F., NIL, SUP2, 'sup2'), DBCLOSEAREA()",
      "DBSELECTAREA(0), DBUSEAREA(.F., NIL, SUP2, 'sup2')",
      "DBCLOSEALL()",
      "DBCLOSEAREA(), DBUSEAREA(.T., NIL, NOMM, 'nomm'), DBGOTO(4)",
  };
  Table* before = areas.table(1);
  for (const char* run : runs) {
    SCOPED_TRACE(run);
    eval("DBGOTO(3)");
    const std::uint64_t stamp = areas.stamp(1);
    areas.hold();
    eval(run);
    areas.release();
    EXPECT_EQ(areas.current(), 1);
    EXPECT_EQ(areas.table(1), before);
    EXPECT_EQ(areas.stamp(1), stamp);
    EXPECT_EQ(eval("ALIAS()").str(), "NOMM");
    EXPECT_EQ(eval("RECNO()").num(), 3);
    EXPECT_EQ(areas.areaOf("nomm"), 1);
  }
  // Closing for good once no hold is left.
  EXPECT_TRUE(areas.close(1).ok());
  EXPECT_EQ(areas.table(1), nullptr);
}

// A key over a memo moves with the memo's text.
TEST_F(FormulaTables, AKeyOverAMemoFollowsItsText) {
  ASSERT_TRUE(
      Table::create(Env::posix(), d.file("NOTES.DBF"), {fld("CODE", 'C', 2), fld("NOTE", 'M')})
          .ok());
  areas.select(2);
  ASSERT_TRUE(areas.use(d.file("notes"), "", {}).ok());
  Table* t = areas.table();
  for (const char* text : {"pear", "apple"}) {
    ASSERT_TRUE(t->append().ok());
    ASSERT_TRUE(t->put(2, Value::memo(text)).ok());
    ASSERT_TRUE(t->unlockAll().ok());
  }
  ASSERT_TRUE(t->createIndex(d.file("NOTES.NTX"), "LEFT(NOTE, 4)").ok());
  ASSERT_TRUE(t->lockRecord(1).ok());
  ASSERT_TRUE(t->goTo(1).ok());
  ASSERT_TRUE(t->put(2, Value::memo("zebra")).ok());
  ASSERT_TRUE(t->unlockAll().ok());
  EXPECT_TRUE(eval("DBSEEK('zebr')").logical());
  EXPECT_EQ(eval("RECNO()").num(), 1);
  EXPECT_FALSE(eval("DBSEEK('pear')").logical());
}

// A formula error inside a filter or an index key goes to the run's error
// handler like any other; the handler's answer takes the failing operation's
// place.
TEST_F(FormulaTables, AnErrorInAFilterOrAKeyGoesToTheErrorHandler) {
  std::vector<std::string> seen;
  rt.setErrorHandler([&](Runtime&, Error& e) {
    seen.push_back(e.operation);
    return ErrorAction::substitute(e.kind == ErrorKind::NoFunction ? Value::logical(true)
                                                                   : Value::chr("?"));
  });
  eval("DBSETFILTER({|| NOSUCHFN() .AND. QTY > 0}, 'NOSUCHFN() .AND. QTY > 0')");
  rt.setVar("n", Value::num(0));
  eval("DBEVAL({|| n := n + 1})");
  EXPECT_EQ(rt.getVar("n").num(), 2);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "NOSUCHFN");
  eval("DBCLEARFILTER()");
  seen.clear();
  rt.setVar("cSuffix", Value::num(1));  // CODE + 1: an argument error
  Table* t = areas.table();
  ASSERT_TRUE(t->createIndex(d.file("KS.NTX"), "CODE+cSuffix").ok());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "+");
  EXPECT_TRUE(eval("DBSEEK('?')").logical());
}

// Under the caller's recovery point the error unwinds to it, through the
// table, from a record's flush and from a seek's filter: nothing of the
// change is written, and no index lock stays behind.
TEST_F(FormulaTables, AnErrorUnwindingThroughTheTableLeavesItWhole) {
  rt.setVar("cSuffix", Value::chr("X"));
  Table* t = areas.table();
  ASSERT_TRUE(t->createIndex(d.file("KS.NTX"), "CODE+cSuffix").ok());
  WorkAreas other;  // another open of the same files, with its own locks
  ASSERT_TRUE(other.use(d.file("nomm"), "", {}).ok());
  std::unique_ptr<NtxFile> x;
  ASSERT_TRUE(NtxFile::open(Env::posix(), d.file("KS.NTX"), true, false, &x).ok());
  auto indexIsFreeAndHolds = [&](std::vector<std::string> keys) {
    std::vector<std::string> got;
    if (!x->beginWrite().ok()) return false;  // the update lock is free
    Status s = x->check([&](const NtxFile::Entry& e) { got.push_back(e.key); });
    (void)x->endWrite();
    std::sort(keys.begin(), keys.end());
    std::sort(got.begin(), got.end());
    return s.ok() && got == keys;
  };
  const std::vector<std::string> before = {"B1  X", "A1  X", "A1  X", "C9  X"};

  eval("DBGOTO(1)");
  ASSERT_TRUE(eval("RLOCK()").logical());
  eval("FIELDPUT(1, 'Z1')");
  rt.setVar("cSuffix", Value::num(1));
  auto out = rt.protect([&] { return eval("DBUNLOCK()"); });
  ASSERT_FALSE(out.ok);
  ASSERT_TRUE(out.error.has_value());
  EXPECT_EQ(out.error->operation, "+");
  ASSERT_TRUE(other.table()->goTo(1).ok());
  EXPECT_EQ(other.table()->get(1).str(), "B1  ");
  EXPECT_TRUE(indexIsFreeAndHolds(before));
  // Once the key can be computed again, the buffered change goes out whole.
  rt.setVar("cSuffix", Value::chr("X"));
  eval("DBUNLOCK()");
  ASSERT_TRUE(other.table()->goTo(1).ok());
  EXPECT_EQ(other.table()->get(1).str(), "Z1  ");
  EXPECT_TRUE(indexIsFreeAndHolds({"Z1  X", "A1  X", "A1  X", "C9  X"}));

  rt.setVar("cBad", Value::chr("s"));
  eval("DBSETFILTER({|| QTY + cBad > 0})");
  areas.select(7);
  out = rt.protect([&] { return eval("nomm->(DBSEEK('A1'))"); });
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(areas.current(), 7);
  EXPECT_TRUE(indexIsFreeAndHolds({"Z1  X", "A1  X", "A1  X", "C9  X"}));
}

}  // namespace
}  // namespace qv::table
