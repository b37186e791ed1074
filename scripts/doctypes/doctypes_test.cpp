// The document and journal types: the hierarchy look-ups, the page format,
// the model rule, copies, the save under the journal's counter (another
// workstation a real process) and the journal's delete refusals.
#include <gtest/gtest.h>

#include "core/submemo_port.h"
#include "scripts/doctypes/doctypes_testkit.h"
#include "scripts/doctypes/journals.h"
#include "scripts/doctypes/sections.h"

namespace qv::doctypes {
namespace {

using testing::DocTypes;

// Builds a section container in the order given. A part that cannot be put is reported as a test
// failure, but the remaining parts are still added.
std::string container(std::initializer_list<std::pair<const char*, std::string>> parts) {
  std::string c;
  for (const auto& [n, t] : parts) EXPECT_TRUE(subMemoPut(c, n, t));
  return c;
}

// Each number takes three characters, so eleven numbers make 33: " 70100 60" starts with 70, 100
// and 60, with no separator between them.
TEST(PageFormat, ThirtyThreeThirtyOrTheDefaults) {
  // Cut to 30 characters, the eleventh number is absent and becomes 1 instead of 2. A cut to 31
  // fits neither length, so the whole text is given up for the defaults, including the ten numbers
  // that could be read.
  const std::string full = " 70100 60 80  3  7 10 11  5  9  2";
  struct Case {
    std::string text;
    PageFormat want;
  } cases[] = {
      {full, {70, 100, 60, 80, 3, 7, 10, 11, 5, 9, 2}},
      {full.substr(0, 30), {70, 100, 60, 80, 3, 7, 10, 11, 5, 9, 1}},
      {full.substr(0, 31), kDefaultPage},
      {"", kDefaultPage},
  };
  for (const Case& c : cases) EXPECT_EQ(readPageFormat(c.text), c.want) << "[" << c.text << "]";
  // Writing out what was read must give the same text, padding included, or each save would alter
  // the section.
  EXPECT_EQ(pageFormatText(readPageFormat(full)), full);
}

// Starts from a container with every section filled, so a section found empty afterwards was
// emptied by the rule and not absent from the start.
TEST(ModelRule, EachModelKeepsItsSections) {
  const std::string all = container({{kMacheta, "L"},
                                     {kFreeText, "text"},
                                     {kInit, "# X:=1"},
                                     {kValidation, "# X:=2"},
                                     {kForm, "{A}"},
                                     {kFields, "A;;1;N3"},
                                     {kPosting, "x"},
                                     {kPageDescr, "old"}});
  // `kept` lists sections that must come through unchanged, `emptied` those that must read as
  // empty. The page description is in no `kept` list because the rule rewrites it.
  struct Case {
    char model;
    std::vector<const char*> kept, emptied;
  } cases[] = {
      {' ', {kInit, kPosting}, {kMacheta, kFreeText, kValidation, kForm, kFields, kPageDescr}},
      {'A', {kMacheta, kFreeText, kInit, kValidation, kForm, kFields, kPosting}, {}},
      {'B', {kInit, kForm, kFields}, {kMacheta, kFreeText, kValidation, kPosting}},
  };
  for (const Case& c : cases) {
    std::string after = applyModelRule(all, c.model, kDefaultPage);
    for (const char* n : c.kept) EXPECT_EQ(sectionOf(after, n), sectionOf(all, n)) << c.model << n;
    for (const char* n : c.emptied) EXPECT_EQ(sectionOf(after, n), "") << c.model << n;
    // The "old" description must not survive under any model: a blank model empties it, while A
    // and B get the text of the page passed in.
    EXPECT_EQ(sectionOf(after, kPageDescr), c.model == ' ' ? "" : pageFormatText(kDefaultPage));
  }
}

// TDOC_WRITE called from a formula writes the buffer as the form's save
// does: a posting-only type loses the sections of a print model.
TEST_F(DocTypes, WriteFromAFormulaAppliesTheModelRule) {
  // Saving through addType already applies the model rule, so the unwanted sections cannot be
  // planted this way. They are put straight into the table further down.
  addType("MV", "POST", " ");
  table::Table& t = *ws->open("tdoc");
  (void)t.setOrder(1);
  (void)t.seek(Value::chr("MV   POST  "), table::SeekMode::Exact);
  // The blank model is part of the key: "MV" padded to five, "POST" padded to five, then one
  // blank, eleven characters in all.
  ASSERT_TRUE(t.found());
  ASSERT_TRUE(t.lockRecord().ok());
  // The record is locked first and the sections are put directly, bypassing the entity's save.
  // This gives a blank-model row holding a form and fields.
  ASSERT_TRUE(t.put(t.fieldPos("DESCR"), Value::memo(container({{kMacheta, "L"},
                                                                {kPosting, "x"},
                                                                {kForm, "{A}"},
                                                                {kFields, "A;;1;N3"},
                                                                {kPageDescr, "old"}})))
                  .ok());
  ASSERT_TRUE(t.flush().ok());
  // The read must come first, since it loads the planted sections into the buffer that the write
  // then reduces.
  EXPECT_TRUE(ws->eval("TDOC_READ() .AND. TDOC_WRITE()").logical());
  ASSERT_TRUE(t.flush().ok());
  (void)t.unlockAll();
  // Checked in the table's own field and not in the buffer, so the test proves that the reduced
  // container was stored.
  const std::string after = t.get(t.fieldPos("DESCR")).str();
  EXPECT_EQ(sectionOf(after, kPosting), "x");
  for (const char* n : {kMacheta, kForm, kFields, kPageDescr})
    EXPECT_EQ(sectionOf(after, n), "") << n;
}

// Two types share code and model on MI and on its parent M, so each look-up shows which level it
// stopped at.
TEST_F(DocTypes, FindsTheTypeOnTheNearestJournal) {
  addType("MI", "FAC", "A");
  addType("M", "FAC", "A");
  Runtime& rt = ws->rt;
  // MIC is asked for, but the row found is MI's: the search climbs from the journal given and
  // takes the nearest level, before M.
  EXPECT_TRUE(ws->eval("SR_TDOC('MIC  FAC  A')").logical());
  table::Table& t = *ws->open("tdoc");
  EXPECT_EQ(t.get(t.fieldPos("NRJUR")).str(), "MI   ");
  // With `true` the search begins above the journal given, so MI's own row is passed over although
  // it matches exactly.
  EXPECT_NE(findDocType(rt, "MI   FAC  A", true), 0u);
  EXPECT_EQ(t.get(t.fieldPos("NRJUR")).str(), "M    ");  // from the parent: MI skipped

  // The nearest flag: for MIC, MI's FAC hides M's; without it both show.
  ASSERT_TRUE(ws->read(*ws->tdoc, "M    FAC  A"));
  // The visibility is that of the type now in the buffer, here M's FAC. With .T. the nearer MI
  // hides it, with .F. both show, and leaving the argument out acts as .F.
  EXPECT_FALSE(ws->eval("TDOC_VIZIBIL('MIC', .T.)").logical());
  EXPECT_TRUE(ws->eval("TDOC_VIZIBIL('MIC', .F.)").logical());
  EXPECT_TRUE(ws->eval("TDOC_VIZIBIL('MIC')").logical());
  ASSERT_TRUE(ws->read(*ws->tdoc, "MI   FAC  A"));
  EXPECT_TRUE(ws->eval("TDOC_VIZIBIL('MIC', .T.)").logical());
  // MI is not an ancestor of MR, so its types do not show there even without the nearest-only
  // flag.
  EXPECT_FALSE(ws->eval("TDOC_VIZIBIL('MR', .F.)").logical());

  // Neither MI nor M a journal: the tdoc rows alone are not found.
  table::Table& j = *ws->open("tjur");
  // Both journals are deleted while their types stay, which separates the journal check from the
  // type look-up.
  for (const char* code : {"MI   ", "M    "}) {
    ASSERT_TRUE(j.seek(Value::chr(code), table::SeekMode::Exact).ok() && j.found());
    ASSERT_TRUE(j.lockRecord(j.recNo()).ok());
    ASSERT_TRUE(j.deleteRecord().ok());
    ASSERT_TRUE(j.unlockAll().ok());
  }
  // The position is noted because a look-up that fails must leave the table on the record where it
  // was.
  const std::uint32_t before = t.recNo();
  EXPECT_FALSE(ws->eval("SR_TDOC('MIC  FAC  A')").logical());
  EXPECT_EQ(t.recNo(), before);
}

TEST_F(DocTypes, JournalHierarchyHelpers) {
  Runtime& rt = ws->rt;
  // MI has journals below it, such as MIC, and MIC has none: the last level is judged by which
  // longer codes exist, not by the length of the code.
  EXPECT_FALSE(lastLevel(rt, "MI"));
  EXPECT_TRUE(lastLevel(rt, "MIC"));
  EXPECT_TRUE(ancestorHasBank(rt, "MIBX"));  // MIB has the demo's bank account
  EXPECT_FALSE(ancestorHasBank(rt, "MICX"));
  // The answer is the stored journal code, padded to five characters.
  EXPECT_EQ(nearestAncestor(rt, "MIQ").value_or(""), "MI   ");
  EXPECT_FALSE(ws->eval("TJUR_UNIVEL('MV')").logical());  // MVF, MVR, MVI below
  EXPECT_TRUE(ws->eval("TJUR_UNIVEL('MVF')").logical());
}

TEST_F(DocTypes, ModelBlankSaveEmptiesTheFormAndCopyKeepsAll) {
  const std::string descr = container({{kForm, "{A}"},
                                       {kFields, "A;;1;N3"},
                                       {kPosting, "x"},
                                       {kPageDescr, pageFormatText(kDefaultPage)}});
  // The flags are given as ten characters, the width the variable is initialised with. The blank
  // model makes this save drop the form, the fields and the page description.
  addType("MV", "AVZ", " ", descr, " XX       ");
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   AVZ   "));
  std::string saved = ws->rt.getVar("TDOC_DESCR").str();
  EXPECT_EQ(sectionOf(saved, kForm), "");
  EXPECT_EQ(sectionOf(saved, kFields), "");
  EXPECT_EQ(sectionOf(saved, kPageDescr), "");
  EXPECT_EQ(sectionOf(saved, kPosting), "x");

  // A copy under another code keeps every section and flag.
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  // The copy starts from a full read of the source, so whatever is not changed below goes along to
  // the new record.
  const std::string original = ws->rt.getVar("TDOC_DESCR").str();
  ws->rt.setVar("TDOC_OK", Value::chr("  X       "));
  ws->rt.setVar("TDOC_COD", Value::chr("FAC2 "));
  // The copy is a new record, so its update counter starts again from 0 instead of carrying on
  // from the source's.
  ws->rt.setVar("TDOC_NB_UPD", Value::num(0));
  entity::Result r = entity::saveAdd(ws->rt, *ws->tdoc);
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC2 A"));
  // The save rebuilds the container for model A, yet the text must come out identical: that model
  // keeps all its sections and the page is written from the values just read.
  EXPECT_EQ(ws->rt.getVar("TDOC_DESCR").str(), original);
  EXPECT_EQ(ws->rt.getVar("TDOC_OK").str(), "  X       ");
  EXPECT_EQ(ws->rt.getVar("TDOC_LUPG").num(), 62);
}

TEST_F(DocTypes, OpenCloseFlipsTheFlag) {
  // Closing comes first, so the type has to be open at the start. The second round then opens what
  // the first one closed.
  for (bool open : {false, true}) {
    // The action works on the buffer, so the type is read before it, and again after it to see the
    // stored flag and not a leftover value.
    ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    EXPECT_TRUE(ws->eval("TDOC_DESCHINCH()").logical());
    ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
    EXPECT_EQ(ws->rt.getVar("TDOC_DESCH").logical(), open);
    // Logged under the action: the opening record of the save.
    table::Table* log = ws->open("hlog");
    // The last row of the log is the one examined, so nothing else may be logged between the
    // action and this check.
    ASSERT_TRUE(log && log->goTo(log->lastRec()).ok());
    EXPECT_EQ(rtrimBlanks(log->get(log->fieldPos("SD03")).str()),
              open ? "Deschidere" : "Inchidere");
  }
}

TEST_F(DocTypes, AJournalSavedElsewhereRefusesTheTypesSave) {
  // This read also takes the journal's update counter as it stands now. The save compares it
  // later, which is why the other station must act after this line.
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  ws->rt.setVar("TDOC_DENUM", Value::chr("Schimbat"));
  // Another workstation saves the journal MV meanwhile.
  EXPECT_EQ(testing::otherStation(d.path,
                                  [](testing::Workstation& b) {
                                    // A false answer becomes a non-zero exit code, so a failed
                                    // read or save over there fails the comparison with 0 here.
                                    if (!b.read(*b.tjur, "MV   ")) return false;
                                    b.rt.setVar("TJUR_DENUM", Value::chr("Iesiri"));
                                    return entity::saveEdit(b.rt, *b.tjur).ok();
                                  }),
            0);
  entity::Result r = entity::saveEdit(ws->rt, *ws->tdoc);
  // Nobody touched the type itself. The save is stale only because its journal's counter moved
  // from 0 to 1 in between.
  EXPECT_EQ(r.outcome, entity::Outcome::Stale);
  EXPECT_EQ(r.message, "Modificari de alt utilizator. MODIFICARE ABANDONATA !");
  // Read again from the table, the type has its old name and its counter is still 0, so the
  // refused save left nothing half written.
  ASSERT_TRUE(ws->read(*ws->tdoc, "MV   FAC  A"));
  EXPECT_EQ(rtrimBlanks(ws->rt.getVar("TDOC_DENUM").str()), "Factura fiscala");
  EXPECT_EQ(ws->rt.getVar("TDOC_NB_UPD").num(), 0);
  ASSERT_TRUE(ws->read(*ws->tjur, "MV   "));
  EXPECT_EQ(rtrimBlanks(ws->rt.getVar("TJUR_DENUM").str()), "Iesiri");
  // The other station's save stands and was counted once; the refused one did not add to the
  // journal's counter.
  EXPECT_EQ(ws->rt.getVar("TJUR_NB_UPD").num(), 1);
}

// A type of model "A" that documents use is not deleted: receipts of its
// journal, exits of the family, cash rows of its journal; a type no document
// uses is.
TEST_F(DocTypes, ATypeDocumentsUseIsNotDeleted) {
  struct Case {
    const char *journal, *alias, *typeField, *message, *told;
    // When false, the document row below is left without a journal, which proves that exits are
    // matched by the type code alone.
    bool sameJournal;
  } cases[] = {
      {"MR", "tran", "TIPDCM", "Tip document existent in Receptii STERGERE ABANDONATA !",
       "Se verifica daca exista in Receptii", true},
      {"MVF", "fac", "TIP", "Tip document existent in Facturi/Iesiri STERGERE ABANDONATA !",
       "Se verifica daca exista in Facturi/Iesiri", false},
      {"MIC", "inc", "TIPDOC", "Tip document existent in Incasari/plati. STERGERE ABANDONATA !",
       "Se verifica daca exista in Incasari/plati", true},
  };
  // Only the family's own documents are looked in, and said so.
  std::vector<std::string> told;
  entity::Feedback fb;
  // Collects the messages by reference, so `told` must outlive `fb` and be cleared before each
  // delete.
  fb.progress = [&told](const std::string& m) { told.push_back(m); };
  for (const Case& c : cases) {
    // TQ1 gets a document and TQ2 none. They differ in nothing else that matters, so the refusal
    // can come only from that document.
    addType(c.journal, "TQ1", "A");
    addType(c.journal, "TQ2", "A");
    table::Table& docs = *ws->open(c.alias);
    ASSERT_TRUE(docs.append().ok()) << c.alias;
    ASSERT_TRUE(docs.put(docs.fieldPos(c.typeField), Value::chr("TQ1")).ok());
    if (c.sameJournal) {
      ASSERT_TRUE(docs.put(docs.fieldPos("NRJUR"), Value::chr(c.journal)).ok());
    }
    ASSERT_TRUE(docs.unlockAll().ok());
    // Pads the code to five characters for the key: "MR" becomes "MR   " and "MVF" becomes "MVF
    // ".
    const std::string journal = (std::string(c.journal) + "     ").substr(0, 5);
    ASSERT_TRUE(ws->read(*ws->tdoc, journal + "TQ1  A")) << c.journal;
    told.clear();
    EXPECT_EQ(entity::deleteCurrent(ws->rt, *ws->tdoc, fb).message, c.message);
    // Exactly one message is expected: the guards of the other two families must be skipped before
    // they look in their tables.
    EXPECT_EQ(told, std::vector<std::string>{c.told});
    ASSERT_TRUE(ws->read(*ws->tdoc, journal + "TQ1  A")) << "kept: " << c.journal;
    ASSERT_TRUE(ws->read(*ws->tdoc, journal + "TQ2  A"));
    told.clear();
    EXPECT_TRUE(entity::deleteCurrent(ws->rt, *ws->tdoc, fb).ok()) << c.journal;
    // The message comes here too, although the delete succeeds, because the guard has to search
    // the documents before it can let the type go.
    EXPECT_EQ(told, std::vector<std::string>{c.told});
  }
}

TEST_F(DocTypes, JournalSaveAndDeleteRules) {
  Runtime& rt = ws->rt;
  addType("MIC", "CH", "A");
  ASSERT_TRUE(ws->read(*ws->tjur, "MI   "));
  entity::Result r = entity::deleteCurrent(rt, *ws->tjur);
  EXPECT_EQ(r.message, "Tip jurnal existent in Tipuri de documente STERGERE ABANDONATA !");
  // A reserved journal is refused already on opening the delete, apart from the guard tested
  // above.
  EXPECT_EQ(ws->tjur->mayOpen(rt, 'D'), "Tip jurnalul este rezervat. STERGERE ABANDONATA !");

  // MIB holds a bank account, so a journal below it is refused even though MIBX itself is
  // correctly filled.
  r = ws->add(*ws->tjur, {{"NRJUR", Value::chr("MIBX")},
                          {"CONTBANCA", Value::chr("RO66BACX0000001234567890")}});
  EXPECT_EQ(r.message, "Tip jurnal parinte cu cont bancar completat. ADAUGARE ABANDONATA !");
  // Added while no MVQ exists, which is allowed. The next add relies on this row being there.
  r = ws->add(*ws->tjur, {{"NRJUR", Value::chr("MVQZ")},
                          {"DENUM", Value::chr("Iesiri Q")},
                          {"XAPL", Value::chr("D")},
                          {"XCONTAB", Value::chr("N")}});
  ASSERT_TRUE(r.ok()) << r.message;
  ASSERT_TRUE(ws->read(*ws->tjur, "MVQZ "));
  // The application flags XAPL and XCONTAB are folded into one field of ten characters: "D" and
  // "N" leave just the "M".
  EXPECT_EQ(rt.getVar("TJUR_APLIC").str(), "M         ");
  // A filled field on a code that is not of the last level (MVQZ is below).
  r = ws->add(*ws->tjur, {{"NRJUR", Value::chr("MVQ")}, {"MONEDA", Value::chr("EUR")}});
  // MVQ would become the parent of MVQZ, and a currency may stand only on a journal with nothing
  // below it.
  EXPECT_EQ(r.message,
            "Cont bancar/ Cont/ Moneda completat. Nu este ultimul nivel. ADAUGARE ABANDONATA !");
  // A journal with a currency: its children are refused.
  r = ws->add(*ws->tjur, {{"NRJUR", Value::chr("MRE")}, {"MONEDA", Value::chr("EUR")}});
  ASSERT_TRUE(r.ok()) << r.message;
  // The same rule from the other side: MRE was accepted with a currency while it had no children,
  // so now it cannot get one.
  r = ws->add(*ws->tjur, {{"NRJUR", Value::chr("MRE1")}});
  EXPECT_EQ(r.message, "Tip jurnal parinte cu cont /moneda. ADAUGARE ABANDONATA !");
  EXPECT_FALSE(ws->eval("TJUR_UNIVEL('MV')").logical());
}

}  // namespace
}  // namespace qv::doctypes
