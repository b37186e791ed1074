// The parties' entities over the demo database and fixtures of the tables
// that name them: the delete guards (later subsystems' tables and other
// applications' ones, each with only the fields read), the code proposed
// for a new firm, the fiscal-code warning, the envelope queue, and a save
// refused because another workstation saved the firm's locality meanwhile.
#include <sys/wait.h>
#include <unistd.h>

#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/record_protocol.h"
#include "entity/record/texts.h"
#include "parties/firms.h"
#include "parties/parties_testkit.h"
#include "parties/party_forms.h"
#include "parties/people.h"
#include "parties/places.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

using namespace coretest;

using testing::Fixture;

// Runs the parties' entities over the demo database and two fixture tables, one for documents and
// one for telephones. SetUp adds the cash rows that name a person and a section, then opens the
// party tables. From there a test fills an entity's form variables with readRow or setVar and
// calls the template's save or delete, or calls nextCode, fiscalCodeTakenBy or the envelope
// functions directly. The expected texts show which rule answered. The last test adds a second
// process on the same directory, to change a locality between the read and the save of a firm.
class Guards : public testing::Parties {
 protected:
  // The base SetUp calls this after the demo database is built and before beginRun, so the run
  // starts with both tables already in place.
  void fixtures() override {
    // This row is what keeps firm 0002 from being deleted: the guard test expects "Documente" for
    // it, while 0001 and 0003 are stopped by receipts.
    testing::addFixture(d.path, {"dcm",
                                 "DCM",
                                 {fld("FIRMA", 'C', 7), fld("PERS", 'C', 5)},
                                 {{{"FIRMA", Value::chr("0002")}}},
                                 {}});
    testing::addFixture(d.path, {"tel",
                                 "TEL",
                                 {fld("LOCALITATE", 'C', 20)},
                                 {{{"LOCALITATE", Value::chr("Chisinau")}}},
                                 {"LOCALITATE", "LOCALITATE"}});
  }
  // The delete's answer for the row of `key` ("" when deleted).
  std::string remove(const entity::EntityRef& def, const std::string& key) {
    Runtime::Frame frame(rt, "TEST");
    rt.declarePrivate("X_OPER", Value::chr("D"));
    // The form variables are declared before readRow, which fills them from the table; the delete
    // then works on that buffer and on the row the seek found.
    entity::declareBuffer(rt, *def);
    // An empty answer means deleted, so a missing row needs a text of its own or it would pass for
    // a successful delete.
    if (!readRow(*def, key)) return "not found: " + key;
    entity::Result r = entity::deleteCurrent(rt, *def);
    return r.ok() ? "" : r.message;
  }
  void SetUp() override {
    testing::Parties::SetUp();
    runLog(rt).state(true);
    // The demo's receipts name firms 0001 and 0003; the cash register names
    // a person and a section.
    ASSERT_TRUE(h_UseAlias(rt, {"inc"}));
    // The type letter and the code sit in two fields, the shape typedGuard compares: "P" and
    // "00001" are matched as "P-00001", "S" and "S1" as "S-S1".
    for (const Row& r : {Row{{"TIPPART", Value::chr("P")}, {"PARTENER", Value::chr("00001")}},
                         Row{{"TIPPART", Value::chr("S")}, {"PARTENER", Value::chr("S1")}}}) {
      table::Table& inc = table("inc");
      ASSERT_TRUE(inc.append().ok());
      for (const auto& [f, v] : r) ASSERT_TRUE(inc.put(inc.fieldPos(f), v).ok());
      ASSERT_TRUE(inc.flush().ok());
      ASSERT_TRUE(inc.unlockAll().ok());
    }
    // table() and readRow dereference the alias's table, so these must be open before a test body
    // runs.
    ASSERT_TRUE(h_UseAlias(rt, {"firm", "per", "gest", "sect", "loc", "jud", "tari"}));
  }
};

// The message names the table that stopped the delete. The cases run in order over one database,
// and those that really delete a row come last, so no earlier case loses a row it relies on.
TEST_F(Guards, EachTableThatNamesAPartnerStopsItsDelete) {
  struct Case {
    entity::EntityRef def;
    const char *key, *message;
  } cases[] = {
      {firmsEntity(), "0001", "Firma existenta in Receptii. STERGERE ABANDONATA !"},
      {firmsEntity(), "0002", "Firma existenta in Documente. STERGERE ABANDONATA !"},
      {firmsEntity(), "0003", "Firma existenta in Receptii. STERGERE ABANDONATA !"},
      {personsEntity(), "00001", "Persoana existenta in Incasari/plati. STERGERE ABANDONATA !"},
      {storesEntity(), "01", "Gestiune existenta in Functii de conturi. STERGERE ABANDONATA !"},
      {sectionsEntity(), "S1", "Sectie existenta in Incasari/plati. STERGERE ABANDONATA !"},
      {localitiesEntity(), "Bucuresti", "Localitate existenta in Firme. STERGERE ABANDONATA !"},
      {localitiesEntity(), "Timisoara", "Localitate existenta in Judete. STERGERE ABANDONATA !"},
      {localitiesEntity(), "Chisinau",
       "Localitate existenta in Adrese/telefoane. STERGERE ABANDONATA !"},
      {countiesEntity(), "CJ", "Judet existent in Localitati. STERGERE ABANDONATA !"},
      {countriesEntity(), "DE", "Tara existenta in Localitati. STERGERE ABANDONATA !"},
      // Nothing names these: they go.
      {storesEntity(), "02", ""},
      {countiesEntity(), "IF", ""},
      {countriesEntity(), "HU", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(remove(c.def, c.key), c.message) << c.key;
}

// The same firm is tried twice: refused while person 00009 names it, deleted once that person is
// gone. The person's own delete between the two must therefore succeed.
TEST_F(Guards, AFirmWithPersonsStaysAndItsLastPersonGoes) {
  // Firm 0001's receipt aside, a firm of its own with one person.
  {
    // This frame ends with the block, before remove opens its own with X_OPER "D".
    Runtime::Frame frame(rt, "TEST");
    rt.declarePrivate("X_OPER", Value::chr("A"));
    auto firm = firmsEntity();
    entity::declareBuffer(rt, *firm);
    entity::initBuffer(rt, *firm);
    // The code is given in the firm's full 7 characters, and PER_CODFIRMA below repeats it in the
    // same form. The person is saved after the firm it names.
    rt.setVar("FIRM_COD", Value::chr("0005   "));
    rt.setVar("FIRM_INITIALE", Value::chr("DELTA"));
    rt.setVar("FIRM_LOCALITATE", Value::chr("Iasi"));
    ASSERT_TRUE(entity::saveAdd(rt, *firm).ok());
    auto per = personsEntity();
    entity::declareBuffer(rt, *per);
    entity::initBuffer(rt, *per);
    rt.setVar("PER_MARCA", Value::chr("00009"));
    rt.setVar("PER_NUME", Value::chr("VASILE"));
    rt.setVar("PER_CODFIRMA", Value::chr("0005   "));
    ASSERT_TRUE(entity::saveAdd(rt, *per).ok());
  }
  EXPECT_EQ(remove(firmsEntity(), "0005"), "Firma existenta in Persoane. STERGERE ABANDONATA !");
  EXPECT_EQ(remove(personsEntity(), "00009"), "");
  EXPECT_EQ(remove(firmsEntity(), "0005"), "");
}

// The codes beginning with nines are put straight into the table, with 0012 as the highest
// ordinary one, so the proposal must come from 0012 and not from 9999.
TEST_F(Guards, TheNextCodeStepsOverTheReservedNines) {
  table::Table& t = table("firm");
  for (const char* code : {"0012", "9998", "9999"}) {
    ASSERT_TRUE(t.append().ok());
    ASSERT_TRUE(t.put(t.fieldPos("COD"), Value::chr(code)).ok());
    ASSERT_TRUE(t.flush().ok());
  }
  (void)t.unlockAll();
  // The last code "9999" gives the prefix "999"; 9999 and 9998 begin with it and are stepped over,
  // 0012 does not, so 0013 is proposed, padded to 7.
  EXPECT_EQ(nextCode(rt, "firm", "COD"), "0013   ");
  // The warehouse code is 4 wide, so the proposal carries two trailing blanks.
  EXPECT_EQ(nextCode(rt, "gest", "COD"), "03  ");
  EXPECT_EQ(nextCode(rt, "sect", "COD"), "    ");  // "S1" does not begin with a digit
}

TEST_F(Guards, AFiscalCodeOfAnotherFirmWarnsAndZeroNever) {
  table::Table& t = table("firm");
  ASSERT_TRUE(t.append().ok());
  ASSERT_TRUE(t.put(t.fieldPos("COD"), Value::chr("X")).ok());
  ASSERT_TRUE(t.put(t.fieldPos("COD1"), Value::chr("123")).ok());
  ASSERT_TRUE(t.flush().ok());
  // The record number lets the firm be left out of its own check; the calls that pass 0 leave no
  // firm out.
  std::uint32_t x = t.recNo();
  (void)t.unlockAll();
  EXPECT_EQ(fiscalCodeTakenBy(rt, "RO123", 0), "X      ");
  EXPECT_EQ(fiscalCodeTakenBy(rt, "123", 0), "X      ");
  EXPECT_EQ(fiscalCodeTakenBy(rt, "123", x), "");  // the firm itself
  EXPECT_EQ(fiscalCodeTakenBy(rt, "18547290", 0), "0001   ");
  // "0" is not treated as a shared identifier; firmValCif likewise accepts a stored "0" without
  // checking it.
  EXPECT_EQ(fiscalCodeTakenBy(rt, "0", 0), "");
  EXPECT_TRUE(vfFirc(rt, "RO1854").found);
  EXPECT_TRUE(fiscalCodeOrder(t));
}

// Firm 0001 gets its office address and firm 0002 its postal one. The person's envelope takes the
// address of the firm in PER_CODFIRMA, and a blank firm code must give a message and no envelope.
TEST_F(Guards, AnEnvelopeTakesTheOfficeAddressWithoutAPostalOne) {
  Runtime::Frame frame(rt, "TEST");
  auto firm = firmsEntity();
  entity::declareBuffer(rt, *firm);
  ASSERT_TRUE(readRow(*firm, "0001"));
  // firmPlic takes the firm the table stands on, so each call must follow the readRow that moves
  // the table there.
  ASSERT_TRUE(firmPlic(rt));
  ASSERT_TRUE(readRow(*firm, "0002"));
  ASSERT_TRUE(firmPlic(rt));
  auto per = personsEntity();
  entity::declareBuffer(rt, *per);
  ASSERT_TRUE(readRow(*per, "00001"));
  EXPECT_EQ(personPlic(rt, "firma"), "");
  rt.setVar("PER_CODFIRMA", Value::chr("       "));
  EXPECT_EQ(personPlic(rt, "firma"), "00001 - POPESCU ION nu are firma asociata !");
  ASSERT_TRUE(h_UseAlias(rt, {"plic"}));
  table::Table& p = table("plic");
  std::vector<std::string> got;
  for ((void)p.goTop(); !p.eof(); (void)p.skip(1))
    got.push_back(trimBlanks(p.get(p.fieldPos("ADR1")).str()) + "|" +
                  trimBlanks(p.get(p.fieldPos("JUD")).str()) + "|" +
                  trimBlanks(p.get(p.fieldPos("NUME")).str()));
  // Exactly three rows are expected, so the refused call for the person without a firm appended
  // nothing. NUME is filled only on the person's envelope.
  EXPECT_EQ(got, (std::vector<std::string>{"Str. Lunga nr. 10|B|", "CP 12, Oficiul postal 1|CJ|",
                                           "Str. Lunga nr. 10|B|POPESCU ION"}));
}

// FIRM_PLIC from a formula (a user command over the firm browse) takes the
// firm the table stands on, with no form read before.
TEST_F(Guards, AnEnvelopeFromAFormulaTakesTheCurrentFirm) {
  table::Table& f = table("firm");
  ASSERT_TRUE(f.setOrder(1).ok());
  ASSERT_TRUE(f.seek(Value::chr("0002"), table::SeekMode::Exact).ok());
  ASSERT_FALSE(f.eof());
  ASSERT_TRUE(eval("FIRM_PLIC()").logical());
  ASSERT_TRUE(h_UseAlias(rt, {"plic"}));
  table::Table& p = table("plic");
  // The new envelope is read as the last record of the table.
  ASSERT_TRUE(p.goBottom().ok());
  ASSERT_FALSE(p.eof());
  EXPECT_EQ(trimBlanks(p.get(p.fieldPos("INITIALE")).str()), "BETA DISTRIBUTIE SRL");
  EXPECT_EQ(trimBlanks(p.get(p.fieldPos("ADR1")).str()), "CP 12, Oficiul postal 1");
  EXPECT_EQ(trimBlanks(p.get(p.fieldPos("LOCALITATE")).str()), "Cluj-Napoca");
  // The county is not typed anywhere in the test: appendEnvelope finds it through the locality,
  // Cluj-Napoca giving CJ.
  EXPECT_EQ(trimBlanks(p.get(p.fieldPos("JUD")).str()), "CJ");
}

// The firm's own row is never touched by the other process. The save is refused because the
// locality's counter no longer equals the one read with the firm, and reading the firm again takes
// the new counter.
TEST_F(Guards, AFirmSavedAfterItsLocalityChangedElsewhereIsRefused) {
  Runtime::Frame frame(rt, "TEST");
  rt.declarePrivate("X_OPER", Value::chr("E"));
  auto firm = firmsEntity();
  entity::declareBuffer(rt, *firm);
  ASSERT_TRUE(readRow(*firm, "0002"));
  EXPECT_EQ(rt.getVar("LOC_NB_UPD").num(), 0);  // Cluj-Napoca as read
  // Another workstation saves the locality meanwhile.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The exit code tells the parent how far the child came: 1 when it stopped before the save, 3
    // when the save was refused, 0 when the locality was saved.
    int code = 1;
    {
      // The child's run lives in an inner block so that its destructors finish before _exit, which
      // runs none. _exit also keeps the child from going on with the test and removing the
      // directory it shares with the parent.
      Runtime other;
      EndCatcher end(other);
      if (beginRun(other, end, d.path, "M").empty()) {
        registerPartiesFunctions(other.registry());
        runLog(other).state(true);
        Runtime::Frame f(other, "OTHER");
        other.declarePrivate("X_OPER", Value::chr("E"));
        auto loc = localitiesEntity();
        if (h_UseAlias(other, {"loc", "jud", "tari"})) {
          entity::declareBuffer(other, *loc);
          table::Table& t = *coreState(other).areas.table(coreState(other).areas.areaOf("loc"));
          if (t.seek(Value::chr("Cluj-Napoca"), table::SeekMode::Exact).ok() && t.found() &&
              entity::readBuffer(other, *loc)) {
            other.setVar("LOC_PREFIX", Value::chr("0364"));
            code = entity::saveEdit(other, *loc).ok() ? 0 : 3;
          }
        }
      }
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The parent goes on only after the child has ended with 0, so the firm's save surely comes
  // after the locality's.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  rt.setVar("FIRM_TEL1", Value::chr("0264-111111"));
  entity::Result r = entity::saveEdit(rt, *firm);
  EXPECT_EQ(r.message, entity::text::kEditStale);
  // Read again, it saves.
  ASSERT_TRUE(readRow(*firm, "0002"));
  // The second readRow overwrote the form variables, so the telephone must be set again.
  rt.setVar("FIRM_TEL1", Value::chr("0264-111111"));
  EXPECT_TRUE(entity::saveEdit(rt, *firm).ok());
}

}  // namespace
}  // namespace qv::parties
