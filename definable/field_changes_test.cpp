// The field editor's changes to a definable file: widths, adds, deletes,
// closing and new codes keep every record (deleted ones, memos, keys) and
// the descriptions in step; another station holding the file refuses them
// whole; workers killed at random points never leave the two disagreeing.
#include "definable/field_changes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/interaction.h"
#include "core/journal.h"
#include "core/register_records.h"
#include "core/testing/other_station.h"
#include "definable/definable_testkit.h"
#include "definable/field_listings.h"
#include "definable/layout.h"
#include "definable/registry.h"
#include "definable/restructure.h"
#include "entity/record/table_scope.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

using testing::definition;
using testing::field;
using testing::formula;

// Fixture around one data file, C3, with six records whose contents are fixed by SetUp().
// agreeing() checks the file against those same facts: six records, 2 and 5 deleted, memo "memo
// r", key "K" plus 7 - r. A test may therefore change columns as it likes, but one that adds
// records or touches SC303, SC304 or the deleted marks makes agreeing() fail.
class CmpsChanges : public testing::DefinableRun {
 protected:
  // C305 is referred to on purpose from many places: a condition, an initial value, two formulas
  // and the tfl row. C301's formula holds it as XC305, c305 and (C305), of which only the last is
  // the code as a whole word in its own case. C307 is used by OPER5 alone, which is what later
  // refuses its deletion.
  void fixtures() override {
    testing::catalogueFile(d.path, {"c3", "C3", "Contracte test", "Contract test", {"SC303+SC3"}});
    definitions(
        {field("C3    ", "C", 1), field("C301  ", "N", 12, 2), field("C303  ", "C", 4),
         field("C304  ", "M", 10, 5), field("C305  ", "N", 8),
         field("C306  ", "C", 6, 0, {{"COND", Value::chr("C305")}, {"FINI", Value::chr("C305+1")}}),
         field("C307  ", "C", 5)},
        {formula("C301  ", "~", "XC305+c305+(C305)"), formula("C305  ", "~", "1")});
    ASSERT_TRUE(schema::fillRows(Env::posix(), d.path, "tfl",
                                 {definition("1", "03", "Calcul",
                                             {{"OPER5", Value::chr("C307*2")},
                                              {"OPER6", Value::chr("C305+1")},
                                              {"FILC", Value::chr("C305")}})})
                    .ok());
  }
  void SetUp() override {
    DefinableRun::SetUp();
    catchMessages();
    x_SetFis(rt, 1);
    ASSERT_TRUE(ensureDataFile(rt, "C3"));
    std::unique_ptr<table::Table> t;
    ASSERT_TRUE(table::Table::open(Env::posix(), data(), {true, false}, nullptr, &t).ok());
    for (int r = 1; r <= 6; ++r) {
      ASSERT_TRUE(t->append().ok());
      // Record 3 is the one value that needs the full width: 123456789.50 takes all 12 characters
      // of N 12,2. The others, at most 63.00, fit any width the tests use.
      ASSERT_TRUE(t->put(t->fieldPos("SC301"), Value::num(r == 3 ? 123456789.5 : r * 10.5)).ok());
      // Keys run from K6 down to K1, so key order is the reverse of record order and a rebuild
      // that copied by key would show up in the per-record checks.
      ASSERT_TRUE(t->put(t->fieldPos("SC303"), Value::chr("K" + std::to_string(7 - r))).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC304"), Value::chr("memo " + std::to_string(r))).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC305"), Value::num(r * 100)).ok());
      ASSERT_TRUE(t->put(t->fieldPos("SC307"), Value::chr("v" + std::to_string(r))).ok());
      // Deleted records are part of the data to keep: a rebuild must carry them over with their
      // mark, not pack them away.
      if (r == 2 || r == 5) {
        ASSERT_TRUE(t->deleteRecord().ok());
      }
    }
    ASSERT_TRUE(t->createIndex(d.path + "/C31.NTX", "SC303+SC3").ok());
    ASSERT_TRUE(t->close().ok());
  }
  std::string data() { return d.path + "/C3.DBF"; }
  // Answers every question with the same letter and notes its text in `asked`; the preset is
  // ignored. The pointer is captured, not the text, so pass a literal.
  Ask answer(const char* a) {
    return [this, a](const std::string& q, const std::string&) {
      asked.push_back(q);
      return std::string(a) == "D";
    };
  }
  FieldRow row(const char* code) {
    FieldRow r;
    EXPECT_TRUE(readFieldRow(rt, code, &r)) << code;
    return r;
  }
  // Reads the live counter, so it is never stale; a test that wants a stale one passes a fixed
  // number.
  int counter(const char* code) { return static_cast<int>(row(code)["NB_UPD"].num()); }
  std::string bytes(const std::string& name) {
    std::string bytes;
    (void)readWholeFile(Env::posix(), d.path + "/" + name, &bytes);
    return bytes;
  }
  // "" when the data file has the columns the descriptions give, every
  // record with its deleted mark, memo and key, and its index agrees.
  std::string agreeing() {
    std::unique_ptr<table::Table> t;
    table::TableSettings all;
    // Records 2 and 5 are checked like the others, so the deleted ones must not be hidden.
    all.hideDeleted = false;
    if (!table::Table::open(Env::posix(), data(), {true, true, &all}, nullptr, &t).ok())
      return "cannot open";
    table::Structure described;
    if (!cmps_BldStr(rt, "C3", &described)) return "no description";
    (void)table::normalizeStructure(described);
    // Name, type and width are compared in column order, written as for example "SC301:N12 ", so a
    // missing, extra or moved column differs too.
    std::string have, want;
    for (const table::FieldDesc& f : t->fields())
      have += f.name + ":" + f.type + std::to_string(f.width) + " ";
    for (const table::FieldDesc& f : described)
      want += f.name + ":" + f.type + std::to_string(f.width) + " ";
    if (have != want) return "columns " + have + "described " + want;
    if (!t->openIndex(d.path + "/C31.NTX").ok()) return "cannot open the index";
    if (t->lastRec() != 6) return "records " + std::to_string(t->lastRec());
    for (std::uint32_t r = 1; r <= 6; ++r) {
      (void)t->goTo(r);
      if (t->deleted() != (r == 2 || r == 5)) return "deleted mark of " + std::to_string(r);
      if (t->get(t->fieldPos("SC304")).str() != "memo " + std::to_string(r))
        return "memo of " + std::to_string(r);
      if (trimBlanks(t->get(t->fieldPos("SC303")).str()) != "K" + std::to_string(7 - r))
        return "key of " + std::to_string(r);
    }
    // Comes last: the loop has shown the records right, so a failure here points at the index
    // alone.
    if (!t->verifyIndexes().ok()) return "index";
    return "";
  }
  // Column values of every record (deleted ones too).
  std::vector<std::string> values(const char* column) {
    // An empty result means that the column is absent (or the file did not open), while an emptied
    // column still gives six entries. The tests rely on this to tell a dropped column from a
    // closed one.
    std::vector<std::string> out;
    std::unique_ptr<table::Table> t;
    table::TableSettings all;
    all.hideDeleted = false;
    if (!table::Table::open(Env::posix(), data(), {false, true, &all}, nullptr, &t).ok())
      return out;
    const int p = t->fieldPos(column);
    if (!p) return out;
    for (std::uint32_t r = 1; r <= t->lastRec(); ++r) {
      (void)t->goTo(r);
      // Numbers are cut to whole ones, so 10.5 reads "10" and 52.5 reads "52"; a blank text reads
      // "".
      const Value v = t->get(p);
      out.push_back(v.isNum() ? std::to_string(static_cast<long>(v.num())) : trimBlanks(v.str()));
    }
    return out;
  }
  std::string cmpfText(const char* key) {
    entity::TableScope s(rt, "cmpf", 1);
    table::Table* t = s.table();
    // A soft seek stops at the first key not below the one asked for, so a short key such as
    // "C301" finds the field's first formula. With no such key the table is at its end and the
    // result is "?".
    if (!t || !t->seek(Value::chr(key), table::SeekMode::Soft).ok() || t->eof()) return "?";
    return trimBlanks(t->get(t->fieldPos("TIPF")).str()) + "=" +
           trimBlanks(t->get(t->fieldPos("FCALC")).str());
  }
  std::string tflColumn(const char* column) {
    entity::TableScope s(rt, "tfl", 1);
    table::Table* t = s.table();
    // The first row is enough, as the fixture writes a single tfl row.
    if (!t || !t->goTop().ok() || t->eof()) return "?";
    return trimBlanks(t->get(t->fieldPos(column)).str());
  }

  std::vector<std::string> asked;
};

TEST_F(CmpsChanges, NarrowingAsksFirstAndKeepsEveryRecord) {
  FieldRow r = row("C301");
  // Ten characters with two decimals leave seven digits before the point, and record 3 has nine:
  // exactly one value does not fit.
  r["LGE"] = Value::num(10);
  const std::string before = bytes("C3.DBF");
  EXPECT_FALSE(saveEditedField(rt, r, 0, answer("N")));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "Valori care nu incap in noua latime: 1. Continuati ? [D/N] : ");
  EXPECT_EQ(bytes("C3.DBF"), before);
  EXPECT_EQ(row("C301")["LGE"].num(), 12);

  // Counter 0 still holds here because the refused save wrote nothing; the accepted one raises it
  // to 1.
  EXPECT_TRUE(saveEditedField(rt, r, 0, answer("D")));
  EXPECT_EQ(row("C301")["LGE"].num(), 10);
  EXPECT_EQ(counter("C301"), 1);
  EXPECT_EQ(agreeing(), "");
  // The value that did not fit becomes 0, and the others, those of deleted records 2 and 5
  // included, stay as they were.
  EXPECT_EQ(values("SC301"), (std::vector<std::string>{"10", "21", "0", "42", "52", "63"}));
  EXPECT_FALSE(std::filesystem::exists(d.path + "/C3.RST"));
}

TEST_F(CmpsChanges, NameMarksAndConditionAloneLeaveTheDataFileAlone) {
  FieldRow r = row("C301");
  r["DENUM"] = Value::chr("Alt nume");
  r["FF"] = Value::chr("X");
  // Neither the name, the mark nor the condition changes a column, so no question is asked and the
  // data file must stay the same byte for byte.
  r["COND"] = Value::chr("C303");
  const std::string before = bytes("C3.DBF");
  EXPECT_TRUE(saveEditedField(rt, r, 0, answer("D")));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(bytes("C3.DBF"), before);
  EXPECT_EQ(trimBlanks(row("C301")["DENUM"].str()), "Alt nume");
  // The catch-all formula follows the new condition field's width.
  EXPECT_EQ(cmpfText("C301    "), "~~~~=XC305+c305+(C305)");
  // A second save over the counter read before the first is refused.
  EXPECT_FALSE(saveEditedField(rt, r, 0, answer("D")));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
}

TEST_F(CmpsChanges, AddCloseOpenAndDeleteKeepTheRecords) {
  // C307's row serves as a template, so the new field has every column filled and only code, type
  // and width differ.
  FieldRow r = row("C307");
  r["COMP"] = Value::chr("C308");
  r["TIP"] = Value::chr("N");
  r["LGE"] = Value::num(6);
  r["LGZ"] = Value::num(0);
  EXPECT_TRUE(saveNewField(rt, r));
  EXPECT_EQ(agreeing(), "");
  EXPECT_EQ(values("SC308"), std::vector<std::string>(6, "0"));
  // The same row again: its code now exists, and this is reported as another user's change.
  EXPECT_FALSE(saveNewField(rt, r));
  EXPECT_EQ(shown.back(), "Modificari de alt utilizator. ADAUGARE ABANDONATA !");

  EXPECT_FALSE(toggleField(rt, "C307", answer("N")));
  EXPECT_EQ(asked.back(), "Cimpul se goleste in toate articolele. Inchideti ? [D/N] : ");
  EXPECT_EQ(values("SC307")[0], "v1");
  EXPECT_TRUE(toggleField(rt, "C307", answer("D")));
  // DESCH is true for an open field and false for a closed one. Closing keeps the column, so the
  // descriptions still agree with the file.
  EXPECT_FALSE(row("C307")["DESCH"].logical());
  EXPECT_EQ(values("SC307"), std::vector<std::string>(6, ""));
  EXPECT_EQ(agreeing(), "");
  EXPECT_TRUE(toggleField(rt, "C307", answer("N")));  // opening asks nothing
  EXPECT_TRUE(row("C307")["DESCH"].logical());

  struct Refusal {
    const char* code;
    std::string why;
  } refusals[] = {
      {"C301", "Cimp cu formule de calcul si/sau export. STERGERE ABANDONATA !"},
      {"C303", "Cimp referit din expresiile cheilor de index !"},
      {"C307", "C307 referit din " + trimBlanks(kindName("1")) + " 03"},
  };
  for (const Refusal& f : refusals) {
    const std::string before = bytes("C3.DBF");
    // Cleared so that the comparison below proves one message and no more. The live counter is
    // passed for the same reason: a stale one would be refused before the reference is seen.
    shown.clear();
    EXPECT_FALSE(deleteField(rt, f.code, counter(f.code), answer("D"))) << f.code;
    EXPECT_EQ(shown, std::vector<std::string>{f.why}) << f.code;  // once
    EXPECT_EQ(bytes("C3.DBF"), before) << f.code;
  }
  EXPECT_TRUE(deleteField(rt, "C308", 0, answer("D")));
  EXPECT_EQ(asked.back(), "Stergeti ? [D,N] : ");
  FieldRow gone;
  EXPECT_FALSE(readFieldRow(rt, "C308", &gone));
  EXPECT_TRUE(values("SC308").empty());
  EXPECT_EQ(agreeing(), "");
}

TEST_F(CmpsChanges, ANewCodeIsWrittenEverywhereAsAWholeWord) {
  EXPECT_FALSE(renameField(rt, "C305", "C301", answer("D")));
  EXPECT_EQ(shown.back(), "Cod componenta existent !");
  EXPECT_FALSE(renameField(rt, "C303", "C309", answer("D")));
  EXPECT_EQ(shown.back(), "Cimp referit din expresiile cheilor de index !");

  ASSERT_TRUE(renameField(rt, "C305", "C309", answer("D")));
  EXPECT_EQ(asked.back(), "Modificati ? [D/N] : ");
  EXPECT_EQ(agreeing(), "");
  EXPECT_EQ(values("SC309"), (std::vector<std::string>{"100", "200", "300", "400", "500", "600"}));
  EXPECT_TRUE(values("SC305").empty());
  FieldRow r;
  EXPECT_FALSE(readFieldRow(rt, "C305", &r));
  EXPECT_EQ(trimBlanks(row("C306")["COND"].str()), "C309");
  EXPECT_EQ(trimBlanks(row("C306")["FINI"].str()), "C309+1");
  // XC305 and c305 stay: the code is replaced only as a whole word and in its own case.
  EXPECT_EQ(cmpfText("C301"), std::string(30, '~') + "=XC305+c305+(C309)");
  // The renamed field's own formula moves with it, as it is found under the new code.
  EXPECT_EQ(cmpfText("C309"), std::string(30, '~') + "=1");
  EXPECT_EQ(tflColumn("OPER6"), "C309+1");
  EXPECT_EQ(tflColumn("FILC"), "C309");
}

TEST_F(CmpsChanges, AnotherStationHoldingTheFileRefusesEveryRebuildWhole) {
  coretest::FileLockHolder other(data());
  ASSERT_TRUE(other.ready);
  const std::string before = bytes("C3.DBF");
  FieldRow r = row("C301");
  // Widening raises no question about lost values, so the refusal can come only from the held
  // file.
  r["LGE"] = Value::num(14);
  EXPECT_FALSE(saveEditedField(rt, r, 0, answer("D")));
  EXPECT_EQ(shown.back(), "Fisierul Contracte test nu poate fi deschis !");
  EXPECT_FALSE(renameField(rt, "C305", "C309", answer("D")));
  EXPECT_FALSE(toggleField(rt, "C307", answer("D")));
  // The descriptions are read after all three refusals: none may have been written ahead of the
  // data file.
  EXPECT_EQ(row("C301")["LGE"].num(), 12);
  EXPECT_TRUE(row("C307")["DESCH"].logical());
  EXPECT_EQ(trimBlanks(row("C306")["COND"].str()), "C305");
  EXPECT_EQ(bytes("C3.DBF"), before);
}

TEST_F(CmpsChanges, TheFormulaListingOfAField) {
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  // The listing takes the table itself and reads the row it stands on, so the seek must come
  // first.
  ASSERT_TRUE(t && t->seek(Value::chr("C306"), table::SeekMode::Exact).ok() && t->found());
  EXPECT_EQ(cmpsFormulaLines(rt, *t),
            std::vector<std::string>{"INITIALIZARE SPECIALA          = C305+1"});
  ASSERT_TRUE(t->seek(Value::chr("C301"), table::SeekMode::Exact).ok() && t->found());
  EXPECT_EQ(cmpsFormulaLines(rt, *t),
            std::vector<std::string>{std::string(30, '~') + " = XC305+c305+(C305)"});
}

TEST_F(CmpsChanges, HeavyKilledEditorsNeverLeaveDescriptionAndDataDisagreeing) {
  // The seed fixes the pauses, in microseconds, but not the step at which a kill lands.
  std::mt19937 rng(20261216);
  std::uniform_int_distribution<int> pause(2000, std::getenv("QV_CI") ? 80000 : 200000);
  const int rounds = std::getenv("QV_CI") ? 10 : 40;
  int reached = 0;
  // On a loaded machine a worker may get nothing through in its pause: the
  // pauses grow until one does.
  int scale = 1;
  for (int n = 0; n < rounds; ++n) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The worker never leaves this loop; only SIGKILL ends it, so no cleanup of the test runs in
    // the child.
    if (pid == 0) {
      const Ask yes = [](const std::string&, const std::string&) { return true; };
      for (;;) {
        FieldRow f;
        // Each pass takes the next step from what the tables hold: no field, add C308; C308,
        // rename it to C309; C309, delete it. A new worker thus carries on from wherever the last
        // one was killed.
        if (readFieldRow(rt, "C308", &f)) {
          (void)renameField(rt, "C308", "C309", yes);
        } else if (readFieldRow(rt, "C309", &f)) {
          (void)deleteField(rt, "C309", static_cast<int>(f["NB_UPD"].num()), yes);
        } else {
          FieldRow add = row("C307");
          add["COMP"] = Value::chr("C308");
          (void)saveNewField(rt, add);
        }
        (void)toggleField(rt, "C307", yes);
        if (readFieldRow(rt, "C301", &f)) {
          // The width swings between 12 and 14, so both widening and narrowing get interrupted,
          // and record 3 fits either way.
          f["LGE"] = Value::num(f["LGE"].num() == 12 ? 14 : 12);
          (void)saveEditedField(rt, f, static_cast<int>(f["NB_UPD"].num()), yes);
        }
      }
    }
    ::usleep(static_cast<useconds_t>(pause(rng) * scale));
    ::kill(pid, SIGKILL);
    int st = 0;
    // The worker must be gone, and its locks with it, before the parent starts to repair.
    ASSERT_EQ(::waitpid(pid, &st, 0), pid);
    // The order matters: the journal first undoes half-written descriptions, then settleRebuild()
    // settles the data file against them, and only then can the two be compared.
    const std::optional<bool> undone = runJournal(rt).rollback();
    ASSERT_TRUE(undone && *undone) << "round " << n;
    ASSERT_TRUE(settleRebuild(rt, "C3")) << "round " << n;
    ASSERT_EQ(agreeing(), "") << "round " << n;
    FieldRow f;
    // Counts rounds that left a visible trace. A worker killed with both codes absent and the
    // width at 12 looks idle, so the pause doubles, up to 64 times: 200 ms can grow to 12.8 s.
    if (readFieldRow(rt, "C308", &f) || readFieldRow(rt, "C309", &f) ||
        row("C301")["LGE"].num() == 14)
      ++reached;
    else
      scale = std::min(scale * 2, 64);
  }
  EXPECT_GT(reached, 0);  // the workers got some changes through
}

}  // namespace
}  // namespace qv::definable
