// Definitions of a definable file: number ranges and option letters of the
// kinds, the look-up, the refresh of the computed counts and the marks that
// follow a moved or emptied definition.
#include "definable/definitions.h"

#include <fstream>
#include <iterator>

#include "core/tables.h"
#include "definable/definable_testkit.h"
#include "definable/descriptors.h"
#include "definable/registry.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::DefinableRun;
using testing::field;
using testing::Row;

// Probes the edges of the text comparison. "1A" passes for an operation but fails for a window,
// and "0K" and "10" lie just past the export letters.
TEST(DefinitionNumbers, EachKindHasItsRange) {
  struct Case {
    const char* kind;
    const char* number;
    const char* refusal;
  } cases[] = {
      {"1", "1A", ""},  // text comparison: an operation number
      {"1", "99", ""},
      {"2", "1A", "Valori admise: 01, ..., 20 !"},  // a window takes two digits
      {"3", "21", "Valori admise: 01, ..., 20 !"},
      {"5", "16", ""},
      {"5", "1a", "Valori admise: 01, ..., 99 !"},
      {" ", "03", "Valori admise: 01, 02 !"},
      {"0", "03", ""},
      {"7", "0a", ""},
      {"7", "0J", ""},
      {"7", "0K", "Valori admise: 01, ..., 09 sau 0A, ..., 0J !"},
      {"7", "10", "Valori admise: 01, ..., 09 sau 0A, ..., 0J !"},
  };
  // The kind is printed in quotes because the blank kind would otherwise vanish from a failure
  // message.
  for (const Case& c : cases)
    EXPECT_EQ(numberRangeRefusal(c.kind, c.number), c.refusal) << "'" << c.kind << "' " << c.number;
  // The two trailing blanks belong to the name, which is padded to 8.
  EXPECT_EQ(kindName("7"), "EXPORT  ");
}

// The operation flag picks the function under test. A repeated letter, an unknown letter and a
// wrong case share one refusal, while the exclusive pairs have their own.
TEST(DefinitionOptions, LettersOnceFromTheirKind) {
  struct Case {
    bool operation;
    const char* letters;
    const char* refusal;
  } cases[] = {
      {false, "MmA", ""},  // "M" and "m" are different letters
      {false, "VV", "Operatii eronate !"},
      {false, "VX", "Operatii eronate !"},
      {false, "V#S  ", ""},
      {true, "R-D", ""},
      {true, "FA", "Operatiile \"F\" si \"A\" se exclud reciproc !"},
      {true, "DN", "Operatiile \"D\" si \"N\" se exclud reciproc !"},
      {true, "RR", "Operatii eronate !"},
      {true, "r", "Operatii eronate !"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.operation ? operationOptionsError(c.letters) : windowOptionsError(c.letters),
              c.refusal)
        << c.letters;
}

// Builds a definition of file C3. The counter starts at 7, a value that shows whether a refresh
// touched it and that the look-up can report back. Columns in more are appended after the common
// ones.
schema::Row tflRow(const char* ord, const char* nr, const char* name, Row more = {}) {
  schema::Row r = {{"FIS", Value::chr("C3")},          {"ORD", Value::chr(ord)},
                   {"TIP", Value::chr(kindName(ord))}, {"NR", Value::chr(nr)},
                   {"DENUM", Value::chr(name)},        {"NB_UPD", Value::num(7)}};
  r.insert(r.end(), more.begin(), more.end());
  return r;
}

// Sets up one file, C3, with four fields marked for window 01, record window 01 and list 03, plus
// definitions whose stored counts are partly wrong on purpose.
class Definitions : public DefinableRun {
 protected:
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC3"}});
    definitions(
        {field("C3    ", "C", 1),
         field("C301  ", "C", 10, 0, {{"FF", Value::chr("X")}, {"LL", Value::chr("  T")}}),
         field("C302  ", "N", 5, 0,
               {{"FF", Value::chr("X")}, {"TF", Value::chr("Cant")}, {"FG", Value::chr("M")}}),
         field("C303  ", "T", 80, 0,
               {{"FF", Value::chr("X")},
                {"TF", Value::chr("Observatii")},
                {"LL", Value::chr("  X")},
                {"TL1", Value::chr("Observatii")}}),
         field("C304  ", "N", 9, 0, {{"FF", Value::chr("X")}, {"DESCH", Value::logical(false)}})});
    // The stored NCOL 5 of operation 1A must be reset to 0, while the 9 and 99 of list 16 must
    // survive a refresh.
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {tflRow("1", "1A", "Recalculare", {{"NCOL", Value::num(5)}}),
                                  tflRow("2", "01", "Fereastra"), tflRow("3", "01", "Articol"),
                                  tflRow("5", "03", "Lista"),
                                  tflRow("5", "16", "Lista lunga",
                                         {{"NCOL", Value::num(9)}, {"LAT", Value::num(99)}})})
                    .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    // Makes entry 1 the current file. Without a current code tfl_Refr returns false and cmps_Oper
    // does nothing.
    x_SetFis(rt, 1);
  }
  // Reads one definition as fixed-width text: NCOL in 4 characters, LAT in 5 and NB_UPD in 4, so
  // one comparison covers all three.
  std::string row(const char* key) {
    return eval(std::string("tfl->(DBSEEK('") + key +
                "'), STR(NCOL, 4) + STR(LAT, 5) + STR(NB_UPD, 4))")
        .str();
  }
};

TEST_F(Definitions, RefreshCountsTheMarkedOpenFields) {
  ASSERT_TRUE(h_UseAlias(rt, {"tfl"}));
  ASSERT_TRUE(tfl_Refr(rt));
  // Window 01: widths 10, 5 (title "Cant" is shorter) and 80 plus the count
  // and 1; the closed C304 does not count; the counter is not touched.
  EXPECT_EQ(row("C3201"), "   3   99   7");
  // Only C302 has an FG mark. Record windows store a count, and their width is 0.
  EXPECT_EQ(row("C3301"), "   1    0   7");
  // List 03: the text field at most 50 wide, 10 + 50 + 2 + 11.
  EXPECT_EQ(row("C3503"), "   2   73   7");
  EXPECT_EQ(row("C3516"), "   9   99   7");  // no mark position: as stored
  // Operations have no columns, so both values become 0 whatever was stored.
  EXPECT_EQ(row("C311A"), "   0    0   7");
}

TEST_F(Definitions, MovedListCarriesItsMarks) {
  // Filling the cache first gives the nil check after the move its meaning.
  ASSERT_TRUE(descriptors(rt));  // cached now
  ASSERT_TRUE(h_UseAlias(rt, {"cmps"}));
  auto marks = [&](const char* code, const char* column) {
    return eval(std::string("cmps->(DBSEEK('") + code + "'), " + column + ")").str();
  };
  // Position 3 goes to position 5 in C301 and C303, the two fields with an LL mark.
  ASSERT_TRUE(eval("CMPS_OPER('MUTARE', '5', '03', '05')").logical());
  EXPECT_TRUE(entrySlot(rt, 1, kDescriptors).isNil());  // rebuilt on next use
  EXPECT_EQ(marks("C301", "LL"), "    T          ");
  EXPECT_EQ(marks("C303", "LL"), "    X          ");
  // C301 was rewritten once, so its counter stands at 1.
  EXPECT_EQ(eval("cmps->(DBSEEK('C301'), NB_UPD)").num(), 1);
  // List 16 has no mark position: nothing moves.
  ASSERT_TRUE(eval("CMPS_OPER('COPIERE', '5', '05', '16')").logical());
  EXPECT_EQ(marks("C301", "LL"), "    T          ");
  // The target is empty because emptying does not read it. Kind "2" works on FF.
  ASSERT_TRUE(eval("CMPS_OPER('GOLIRE', '2', '01', '')").logical());
  EXPECT_EQ(marks("C302", "FF"), std::string(20, ' '));
  // FG holds the marks of record windows, so emptying file window 01 leaves it alone.
  EXPECT_EQ(marks("C302", "FG"), "M" + std::string(19, ' '));
}

TEST_F(Definitions, LookUpByKind) {
  // Both variables are declared first because the look-up writes its results into them by
  // reference.
  rt.declarePublic("CNAME", Value::chr(""));
  rt.declarePublic("NUPD", Value::num(0));
  EXPECT_TRUE(eval("VF_TFL('C3503', @CNAME, @NUPD)").logical());
  EXPECT_EQ(rt.getVar("CNAME").str(), padRight("Lista", 30));
  EXPECT_EQ(rt.getVar("NUPD").num(), 7);
  EXPECT_FALSE(eval("VF_TFL('C3504', @CNAME, @NUPD)").logical());
  // A failed look-up resets the counter, so the 7 from the earlier hit does not linger.
  EXPECT_EQ(rt.getVar("NUPD").num(), 0);
  EXPECT_TRUE(eval("VAL_NR('1', '1A')").logical() == false);  // exists already
  // "1B" is free and within the operations' text range, while the next line refuses it for a
  // window, which takes two digits.
  EXPECT_TRUE(eval("VAL_NR('1', '1B')").logical());
  EXPECT_FALSE(eval("VAL_NR('2', '1B')").logical());
}

TEST_F(Definitions, ADamagedIndexEndsTheRunAndLeavesTheTable) {
  // Renumber list 03 behind the index's back: the index still finds "C3503"
  // on a row that now reads "C3504".
  std::unique_ptr<table::Table> t;
  ASSERT_TRUE(
      table::Table::open(Env::posix(), d.path + "/TFL.DBF", {true, false}, nullptr, &t).ok());
  // Walks by record number, which does not depend on the index, until the name of list 03 turns
  // up.
  std::uint32_t r = 1;
  while (r <= t->lastRec() && t->goTo(r).ok() &&
         t->get(t->fieldPos("DENUM")).str() != padRight("Lista", 30))
    ++r;
  // Shows that the loop stopped on the row and did not run past the last record.
  ASSERT_LE(r, t->lastRec());
  ASSERT_TRUE(t->put(t->fieldPos("NR"), Value::chr("04")).ok());
  // Closed before the files are read as bytes and before the look-up opens the table again.
  ASSERT_TRUE(t->close().ok());
  auto bytes = [&](const char* name) {
    std::ifstream in(d.path + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Taken after the row was changed, so the comparisons below show that the failing look-up itself
  // wrote to neither file.
  const std::string dbf = bytes("TFL.DBF"), ntx = bytes("TFL1.NTX");
  // The index leads to a row reading "C3504", which does not begin with the key "C3503", so the
  // run ends instead of reporting the definition as missing.
  EXPECT_EQ(ends("VF_TFL('C3503')"), "1: EROARE: Indecsii fisierului Definitii fisiere distrusi !");
  EXPECT_EQ(bytes("TFL.DBF"), dbf);
  EXPECT_EQ(bytes("TFL1.NTX"), ntx);
}

}  // namespace
}  // namespace qv::definable
