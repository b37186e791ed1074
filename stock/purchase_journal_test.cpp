// The purchase VAT journal: the split of a line by rate as a table of cases
// (standard, mixed lots, "-", zero, a bad VAT type, "a", the 9 % document
// the standard rate used to take, the tolerance at 9.99 and 10.00, a
// customs line of an import), the journal of May 2024 against its golden
// file with its totals equal to the list of receipts', the missing rates,
// the quarter, and the error file gone after every run.
#include "stock/purchase_journal.h"

#include <gtest/gtest.h>

#include "core/params.h"
#include "stock/receipt_data.h"
#include "stock/receipt_lists_testkit.h"

namespace qv::stock {
namespace {

LotValue lot(const char* item, const char* type, double value) {
  return {item, type, value};
}

TEST(PurchaseJournalSplit, EachCaseLandsInItsColumns) {
  struct Case {
    const char* what;
    SplitInput in;
    JournalLine want;
    std::vector<std::string> errors;
  };
  auto in = [](int kind, const char* codl, double total, double base, double vat, double tolerance,
               std::vector<LotValue> lots = {}) {
    SplitInput s;
    s.kind = kind;
    s.receipt = "240101";
    s.codl = codl;
    s.total = total;
    s.base = base;
    s.vat = vat;
    s.standardRate = 19;
    s.reducedRate = 9;
    s.tolerance = tolerance;
    s.hasLots = !lots.empty();
    s.lots = std::move(lots);
    return s;
  };
  const std::vector<LotValue> mixed = {lot("ART19", "AS", 1000), lot("ART9", "AR", 500),
                                       lot("ARTSC", "C", 200)};
  std::vector<Case> cases = {
      {"standard", in(1, "F1", 119, 100, 19, 1), {119, 0, 100, 19, 0, 0, 0, 0}, {}},
      {"mixed lots",
       in(1, "F1", 1935, 1700, 235, 1, mixed),
       {1935, 200, 1000, 190, 500, 45, 0, 0},
       {}},
      // 88.00 off at 19 %, within 100 lei, but 82.00 off at 9 %: the lots.
      {"mixed lots, tolerance 100",
       in(1, "F1", 1935, 1700, 235, 100, mixed),
       {1935, 200, 1000, 190, 500, 45, 0, 0},
       {}},
      {"no lots, \"-\"", in(1, "F-1", 300, 281, 19, 1), {300, 181, 100, 19, 0, 0, 0, 0}, {}},
      {"zero", in(1, "F1", 50, 0, 0, 1), {50, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"a bad VAT type",
       in(1, "F1", 1935, 1700, 235, 1, {lot("ART19", "AS", 1000), lot("ARTXX", "XX", 700)}),
       {1935, 0, 1700, 235, 0, 0, 0, 0},
       {"Receptia:240101 lotul:ARTXX pozitia TVA XX eronata",
        "Receptia:240101 baza/doc: 1700.00 # suma baze/rinduri: 1000.00",
        "Receptia:240101 TVA/doc: 235.00 # suma TVA/rinduri: 190.00"}},
      {"\"a\"", in(1, "F1a", 119, 100, 19, 1), {119, 0, 0, 0, 0, 0, 100, 19}, {}},
      // 100.00 off at 19 % (within the default tolerance) but exact at 9 %.
      {"9 % of 1000.00", in(1, "F1", 1090, 1000, 90, 100), {1090, 0, 0, 0, 1000, 90, 0, 0}, {}},
      {"tolerance 10.00", in(1, "F1", 1180, 1000, 180, 10), {1180, 0, 1000, 180, 0, 0, 0, 0}, {}},
      {"tolerance 9.99",
       in(1, "F1", 1180, 1000, 180, 9.99),
       {1180, 0, 1000, 180, 0, 0, 0, 0},
       {"Receptia:240101 fara rinduri: dif.semnificativa la baza/val.TVA"}},
      // Customs VAT over exempt lots only: no rate to share by (R + S = 0).
      {"customs over exempt lots",
       in(2, "F1", 50, 1000, 50, 1, {lot("ARTSC", "C", 1000)}),
       {50, 1000, 263.16, 50, 0, 0, 0, 0},
       {}},
      {"customs over mixed lots",
       in(2, "F1", 235, 1700, 235, 1, mixed),
       {235, 200, 1000, 190, 500, 45, 0, 0},
       {}},
      // Lots without prices: nothing to share the base by.
      {"lots of value 0",
       in(1, "F1", 105, 100, 5, 1, {lot("ART19", "AS", 0)}),
       {105, 100, 0, 5, 0, 0, 0, 0},
       {"Receptia:240101 baza/doc: 100.00 # suma baze/rinduri: 0.00",
        "Receptia:240101 TVA/doc: 5.00 # suma TVA/rinduri: 0.00"}},
  };
  // An import whose customs document carries it (FAC_EXT "NU"): goods and
  // customs in one line.
  SplitInput imp = in(2, "F1", 944.3, 4970, 944.3, 100);
  imp.importOnCustoms = true;
  cases.push_back({"import on customs", imp, {5914.3, 0, 4970, 944.3, 0, 0, 0, 0}, {}});
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    const JournalLine x = splitLine(c.in, errors);
    EXPECT_DOUBLE_EQ(x.total, c.want.total) << c.what;
    EXPECT_DOUBLE_EQ(x.exempt, c.want.exempt) << c.what;
    EXPECT_DOUBLE_EQ(x.standardBase, c.want.standardBase) << c.what;
    EXPECT_DOUBLE_EQ(x.standardVat, c.want.standardVat) << c.what;
    EXPECT_DOUBLE_EQ(x.reducedBase, c.want.reducedBase) << c.what;
    EXPECT_DOUBLE_EQ(x.reducedVat, c.want.reducedVat) << c.what;
    EXPECT_DOUBLE_EQ(x.asideBase, c.want.asideBase) << c.what;
    EXPECT_DOUBLE_EQ(x.asideVat, c.want.asideVat) << c.what;
    EXPECT_EQ(errors, c.errors) << c.what;
  }
}

TEST(PurchaseJournalPeriod, AMonthOrItsQuarter) {
  const Date may = Date::fromYmd(2024, 5, 1);
  JournalPeriod m = journalPeriod(may, false), q = journalPeriod(may, true);
  EXPECT_EQ(m.first, "2024.05");
  EXPECT_EQ(m.last, "2024.05");
  EXPECT_EQ(m.text, "luna: mai 2024");
  EXPECT_EQ(q.first, "2024.04");
  EXPECT_EQ(q.last, "2024.06");
  EXPECT_EQ(q.text, "trimestrul: aprilie-iunie 2024");
}

class PurchaseJournal : public testing::ReceiptLists {
 protected:
  void SetUp() override {
    ReceiptLists::SetUp();
    mayReceipts();
    ws->rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 5, 1)));
  }
  bool journal() {
    ListContext c = context(1);
    JournalRun run;
    run.ask = [this](const std::string& q) {
      asked.push_back(q);
      return listErrors;
    };
    return purchaseJournal(c, run);
  }
  // The first amount after " TOTAL:" in the text printed.
  double total() {
    const std::size_t at = printed.rfind(" TOTAL:");
    EXPECT_NE(at, std::string::npos) << printed;
    return at == std::string::npos ? 0 : std::strtod(printed.c_str() + at + 7, nullptr);
  }

  std::vector<std::string> asked;
  bool listErrors = false;
};

TEST_F(PurchaseJournal, TheJournalOfMayMatchesItsGoldenFile) {
  ASSERT_TRUE(journal());
  matches("purchase_journal_1.lst");
  // The section was written with its defaults.
  std::optional<std::string> memo = xparam_Sgm(ws->rt, kParamSubMemo);
  ASSERT_TRUE(memo);
  EXPECT_NE(memo->find("[JURNAL_CUMPARARI]"), std::string::npos);
  EXPECT_NE(memo->find("DIF_NESEMN = 100"), std::string::npos);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(workFiles().empty());
}

TEST_F(PurchaseJournal, ItsTotalIsTheListOfReceiptsLeiValueOverTheLeiReceipts) {
  // Without the import: the lei receipts only.
  table::Table& t = ws->t("tran");
  (void)t.setOrder(1);
  ASSERT_TRUE(t.seek(Value::chr("240102"), table::SeekMode::Exact).ok() && t.found());
  ASSERT_TRUE(t.lockRecord().ok());
  ASSERT_TRUE(t.deleteRecord().ok());
  ASSERT_TRUE(t.unlockAll().ok());
  ASSERT_TRUE(journal());
  const double journalTotal = total();
  ListContext c = context(1);
  output::PrintJob job = output::newPrint(receiptListJob(c));
  job.atEnd = [&c] { return c.tran.eof(); };
  ASSERT_TRUE(c.print(job));
  // The three lines of " Valoare lei " summed.
  double lines = 0;
  std::size_t at = printed.rfind("TOTAL:");
  for (int i = 0; i < 3; ++i) {
    const std::size_t eol = printed.find('\n', at);
    const std::string line = printed.substr(at, eol - at);
    const std::size_t digits = line.find_last_of(' ');
    lines += std::strtod(line.c_str() + digits + 1, nullptr);
    at = eol + 1;
  }
  EXPECT_DOUBLE_EQ(journalTotal, 3644.00);
  EXPECT_DOUBLE_EQ(lines, journalTotal) << printed;
}

TEST_F(PurchaseJournal, TheSplitIsCallableFromFormulasOverTheCurrentReceipt) {
  // 240104: 9 % of 1000.00 under the default tolerance of 100 lei.
  ASSERT_TRUE(ws->at("240104"));
  for (const char* v : {"X_VAL", "X_VAL0", "X_VALS", "X_TVAS", "X_VALR", "X_TVAR"})
    ws->rt.declarePrivate(v, Value::num(-1));
  ASSERT_TRUE(ws->rt.eval("TRAN_COTECALC(1, '1', 1090, 1000, 90)", Reach::Script).logical());
  EXPECT_EQ(ws->rt.getVar("X_VAL").num(), 1090);
  EXPECT_EQ(ws->rt.getVar("X_VALR").num(), 1000);
  EXPECT_EQ(ws->rt.getVar("X_TVAR").num(), 90);
  EXPECT_EQ(ws->rt.getVar("X_VALS").num(), 0);
  EXPECT_EQ(ws->rt.getVar("X_TVAS").num(), 0);
}

TEST_F(PurchaseJournal, WithoutTheReducedRateNothingIsPrinted) {
  ASSERT_TRUE(h_UseAlias(ws->rt, {"icm"}));
  table::Table& icm = ws->t("icm");
  for ((void)icm.goTop(); !icm.eof(); (void)icm.skip(1))
    if (text(icm, "ICMPOZ") == "AR    ") {
      ASSERT_TRUE(icm.lockRecord().ok());
      ASSERT_TRUE(icm.deleteRecord().ok());
      ASSERT_TRUE(icm.unlockAll().ok());
    }
  printed = "none";
  EXPECT_FALSE(journal());
  EXPECT_EQ(printed, "none");
  EXPECT_TRUE(ws->heard("Cota redusa AR sau cota standard As nedefinita !"));
}

TEST_F(PurchaseJournal, TheErrorFileIsOfferedAndErasedEitherWay) {
  parameters("[JURNAL_CUMPARARI]\r\nLISTA_ERR = \"DA\"\r\nDIF_NESEMN = 1\r\n");
  // A lot of an item of a VAT type the journal does not know: one error
  // (the lot is left out; the other lots still make the base).
  ws->append("nomm", {{"COD", Value::chr("ARTXX")}, {"TVAPOZ", Value::chr("XX")}});
  ws->append("lotm", {{"NRTRAN", Value::chr("240101")},
                      {"CODMAT", Value::chr("ARTXX")},
                      {"PACH", Value::num(10, 14, 2)},
                      {"STOCI", Value::num(1, 14, 3)}});
  for (bool yes : {false, true}) {
    listErrors = yes;
    asked.clear();
    ASSERT_TRUE(journal());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Nr.erori in jurnal cumparari:   1 Listati erorile ? [DN]");
    if (yes) {
      EXPECT_NE(printed.find("ERORI"), std::string::npos) << printed;
      EXPECT_NE(printed.find("lotul:ARTXX pozitia TVA XX eronata"), std::string::npos) << printed;
    }
    EXPECT_TRUE(workFiles().empty());
  }
  EXPECT_TRUE(ws->messages.empty());
  // Esc in the list dialog: nothing gathered, nothing left.
  answer = false;
  EXPECT_FALSE(journal());
  EXPECT_TRUE(workFiles().empty());
}

}  // namespace
}  // namespace qv::stock
