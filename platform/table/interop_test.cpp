// Interoperability with independent xBase readers and writers: the Perl XBase
// module (libdbd-xbase-perl) reads our DBF, DBT and NTX files and walks each
// NTX in our order; python3-dbf reads our DBF; and we read tables both tools
// write. A test is skipped (and says so) only when its tool is missing.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "platform/table/test_util.h"

namespace qv::table {
namespace {

using testing::fld;
using testing::runTool;
using testing::TempDir;

const char* kPerl = "/usr/bin/perl";
const char* kPython = "/usr/bin/python3";

bool havePerlXBase() {
  std::string out;
  // A missing interpreter stops the && before anything runs, and a missing module makes perl exit
  // with an error. Perl's print adds no newline, while the Python probe below has to expect one.
  return testing::executable(kPerl) && runTool({kPerl, "-MXBase", "-e", "print 1"}, &out) == 0 &&
         out == "1";
}
bool havePythonDbf() {
  std::string out;
  return testing::executable(kPython) &&
         runTool({kPython, "-c", "import dbf; print(1)"}, &out) == 0 && out == "1\n";
}

// The generated rows of the table below.
std::string codeOf(int i) {
  // 7919 shares no factor with 1000, so the 400 codes all differ and are out of record order: 1
  // gives K919, 2 gives K838. Without ties the index has one right order.
  return "K" + std::to_string((i * 7919) % 1000);
}
double amountOf(int i) {
  // Odd rows are negative, so numeric order differs from record order: 1 gives -13.25, 2 gives
  // 26.50. Quarters are exact in binary, so two decimals lose nothing.
  return (i % 2 ? -1 : 1) * (i * 13.25);
}
Date dayOf(int i) {
  // Days stop at 28, so the date is valid in February too: 49 gives 2024-02-22.
  return Date::fromYmd(2024, 1 + i % 12, 1 + i % 28);
}
std::string noteOf(int i) {
  // Every fiftieth memo is 700 characters, more than one 512-byte DBT block holds, so a memo that
  // spans blocks is covered.
  return i % 50 == 0 ? std::string(700, 'm') : "memo " + std::to_string(i);
}
// Builds the line a tool should print for row i. With withLength the deleted flag leads and the
// memo length closes, as in the Perl script; otherwise the flag comes last, as in the Python one.
// Row 1 for Perl is 0|K919|-13.25|20240202|0|memo 1|6.
std::string row(int i, const char* okTrue, const char* okFalse, bool deleted, bool withLength) {
  char amount[32], day[9];
  std::snprintf(amount, sizeof amount, "%.2f", amountOf(i));
  dayOf(i).toDtos(day);
  // The date takes eight characters; the ninth is the terminator the string join below needs.
  day[8] = 0;
  std::string r = codeOf(i) + "|" + amount + "|" + day + "|" + (i % 3 == 0 ? okTrue : okFalse) +
                  "|" + noteOf(i);
  if (withLength)
    return std::string(deleted ? "1|" : "0|") + r + "|" + std::to_string(noteOf(i).size());
  return r + (deleted ? "|True" : "|False");
}

// gtest builds a new fixture for each test, so a test works in its own directory. makeOurs writes
// the files and fills ourOrder, whose slots 1 and 2 match the index numbers.
class Interop : public ::testing::Test {
 protected:
  // A table with every field type, a deleted record, and two indexes: CODE
  // (character) and AMOUNT (numeric, negatives included).
  void makeOurs() {
    ASSERT_TRUE(Table::create(Env::posix(), d.file("OURS.DBF"),
                              {fld("CODE", 'C', 10), fld("AMOUNT", 'N', 12, 2), fld("DAY", 'D'),
                               fld("OK", 'L'), fld("NOTE", 'M')})
                    .ok());
    std::unique_ptr<Table> t;
    // The table is opened with a pointer to these settings, so the changes to hideDeleted below
    // reach it while it is open.
    TableSettings settings;
    ASSERT_TRUE(
        Table::open(Env::posix(), d.file("OURS.DBF"), {true, false, &settings}, nullptr, &t).ok());
    for (int i = 0; i < 400; ++i) {  // enough keys for a tree of several levels
      ASSERT_TRUE(t->append().ok());
      ASSERT_TRUE(t->put(1, Value::chr(codeOf(i))).ok());
      ASSERT_TRUE(t->put(2, Value::num(amountOf(i))).ok());
      ASSERT_TRUE(t->put(3, Value::date(dayOf(i))).ok());
      ASSERT_TRUE(t->put(4, Value::logical(i % 3 == 0)).ok());
      ASSERT_TRUE(t->put(5, Value::memo(noteOf(i))).ok());
    }
    // Record numbers start at 1 and i at 0, so record 5 is row 4.
    ASSERT_TRUE(t->goTo(5).ok());
    ASSERT_TRUE(t->deleteRecord().ok());
    ASSERT_TRUE(t->createIndex(d.file("OURS1.NTX"), "CODE").ok());
    ASSERT_TRUE(t->createIndex(d.file("OURS2.NTX"), "AMOUNT").ok());
    for (int n : {1, 2}) {
      ASSERT_TRUE(t->setOrder(n).ok());
      std::string order;
      // The index files keep the key of the deleted record and the Perl walk returns it, so the
      // expected order must include it.
      settings.hideDeleted = false;
      ASSERT_TRUE(t->goTop().ok());
      while (!t->eof()) {
        order += std::to_string(t->recNo()) + "\n";
        ASSERT_TRUE(t->skip(1).ok());
      }
      settings.hideDeleted = true;
      ourOrder[n] = order;
    }
    ASSERT_TRUE(t->close().ok());
  }
  TempDir d;
  std::string ourOrder[3];
};

TEST_F(Interop, PerlXBaseReadsOurTablesMemosAndIndexes) {
  if (!havePerlXBase()) GTEST_SKIP() << "perl XBase module (libdbd-xbase-perl) is not installed";
  makeOurs();
  std::string out;
  // This module counts records from 0, so 1, 4 and 50 are the same i that row() takes. The index
  // walks go to files of their own, which leaves four lines of output to check.
  const char* script = R"(
use XBase; use XBase::Index;
my ($dir) = @ARGV;
my $t = XBase->new("$dir/OURS.DBF") or die XBase->errstr;
for my $i (1, 4, 50) {
  my @r = $t->get_record($i);
  $r[2] = sprintf("%.2f", $r[2]);
  print join("|", @r[0..5]), "|", length($r[5]), "\n";
}
print "last=", $t->last_record, "\n";
for my $n (1, 2) {
  my $x = XBase::Index->new("$dir/OURS$n.NTX", dbf => $t) or die XBase::Index->errstr;
  $x->prepare_select;
  my $walk = "";
  while (my ($k, $v) = $x->fetch) { $walk .= "$v\n"; }
  open(my $f, ">", "$dir/walk$n.txt") or die; print $f $walk; close $f;
}
)";
  ASSERT_EQ(runTool({kPerl, "-e", script, d.path}, &out), 0) << out;
  std::istringstream lines(out);
  std::string l;
  std::getline(lines, l);
  EXPECT_EQ(l, row(1, "1", "0", false, true));
  std::getline(lines, l);
  EXPECT_EQ(l, row(4, "1", "0", true, true));  // record 5, deleted
  std::getline(lines, l);
  EXPECT_EQ(l, row(50, "1", "0", false, true));
  std::getline(lines, l);
  // Counted from 0, the last of 400 records is 399.
  EXPECT_EQ(l, "last=399");
  for (int n : {1, 2}) {
    std::string walk;
    ASSERT_EQ(runTool({"/bin/cat", d.file("walk" + std::to_string(n) + ".txt")}, &walk), 0);
    EXPECT_EQ(walk, ourOrder[n]) << "index " << n;
  }
}

TEST_F(Interop, PythonDbfReadsOurTable) {
  if (!havePythonDbf()) GTEST_SKIP() << "python3-dbf is not installed";
  makeOurs();
  std::string out;
  const char* script = R"(
import sys, dbf
t = dbf.Table(sys.argv[1] + '/OURS.DBF')
t.open(dbf.READ_ONLY)
print(len(t))
for i in (1, 4, 50):
    r = t[i]
    print('%s|%.2f|%s|%s|%s|%s' % (r.code.strip(), r.amount, r.day.strftime('%Y%m%d'), r.ok, r.note.strip(), dbf.is_deleted(r)))
t.close()
)";
  ASSERT_EQ(runTool({kPython, "-c", script, d.path}, &out), 0) << out;
  // The count is 400 because the deleted record is included.
  EXPECT_EQ(out, "400\n" + row(1, "True", "False", false, false) + "\n" +
                     row(4, "True", "False", true, false) + "\n" +
                     row(50, "True", "False", false, false) + "\n");
}

TEST_F(Interop, WeReadTablesTheToolsWrite) {
  bool perl = havePerlXBase(), python = havePythonDbf();
  // One tool is enough to run the test; the half for the missing one is passed over.
  if (!perl && !python) GTEST_SKIP() << "neither perl XBase nor python3-dbf is installed";
  std::string out;
  if (perl) {
    const char* script = R"(
use XBase;
my $t = XBase->create("name" => "$ARGV[0]/PERL.dbf", "field_names" => ["CODE", "QTY", "DAY", "OK", "NOTE"],
  "field_types" => ["C", "N", "D", "L", "M"], "field_lengths" => [8, 9, 8, 1, 10],
  "field_decimals" => [0, 3, 0, 0, 0]) or die XBase->errstr;
$t->set_record(0, "abc", -12.5, "20231231", 1, "perl memo") or die;
$t->set_record(1, "xyz", 7, "", 0, "") or die;
$t->close;
)";
    ASSERT_EQ(runTool({kPerl, "-e", script, d.path}, &out), 0) << out;
    std::unique_ptr<Table> t;
    Status s = Table::open(Env::posix(), d.file("PERL.dbf"), {}, nullptr, &t);
    ASSERT_TRUE(s.ok()) << s.toString();
    ASSERT_EQ(t->lastRec(), 2u);
    ASSERT_TRUE(t->goTo(1).ok());
    // Character fields come back padded to their width: three letters and five blanks for a width
    // of 8.
    EXPECT_EQ(t->get(1).str(), "abc     ");
    EXPECT_EQ(t->get(2).num(), -12.5);
    EXPECT_EQ(t->get(3).date(), Date::fromYmd(2023, 12, 31));
    EXPECT_TRUE(t->get(4).logical());
    EXPECT_EQ(t->get(5).str(), "perl memo");
    ASSERT_TRUE(t->goTo(2).ok());
    // The script wrote this record with an empty date and memo, and both must read back as empty
    // values.
    EXPECT_TRUE(t->get(3).date().empty());
    EXPECT_EQ(t->get(5).str(), "");
  }
  if (python) {
    const char* script = R"(
import sys, dbf
t = dbf.Table(sys.argv[1] + '/PY.DBF', 'code C(6); qty N(8,2); day D; ok L', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('py1', 3.25, dbf.Date(2024, 3, 5), True))
t.append(('py2', -1, None, False))
t.close()
)";
    ASSERT_EQ(runTool({kPython, "-c", script, d.path}, &out), 0) << out;
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Table::open(Env::posix(), d.file("PY.DBF"), {}, nullptr, &t).ok());
    ASSERT_EQ(t->lastRec(), 2u);
    ASSERT_TRUE(t->goTo(1).ok());
    // The script declares the field as code in lower case, and the lookup by CODE must still find
    // it.
    EXPECT_EQ(t->get(t->fieldPos("CODE")).str(), "py1   ");
    EXPECT_EQ(t->get(2).num(), 3.25);
    EXPECT_EQ(t->get(3).date(), Date::fromYmd(2024, 3, 5));
    EXPECT_TRUE(t->get(4).logical());
    ASSERT_TRUE(t->goTo(2).ok());
    EXPECT_EQ(t->get(2).num(), -1);
  }
}

}  // namespace
}  // namespace qv::table
