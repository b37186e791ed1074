// The list of the browsed cash rows against golden files, and the VAT
// operation of a row's settled document.
#include <gtest/gtest.h>

#include "cash/cash_print.h"
#include "cash/cash_testkit.h"
#include "entity/record/run_tables.h"
#include "output/printer.h"
#include "parties/register_parties.h"
#include "platform/os/textfile.h"

namespace qv::cash {
namespace {

using testing::c;
using testing::d;
using testing::golden;
using testing::n;

// Checks the cash list and the VAT operation on one small sheet of journal MIC. SetUp adds an
// invoice and four rows: a collection that settles it, a payment that settles nothing, a
// collection whose invoice is missing, and a balance. One test prints the rows through a real
// Printer into a list file and compares the text with golden files; the other seeks each row and
// asks for its operation.
class CashPrint : public testing::Cash {
 protected:
  void SetUp() override {
    testing::Cash::SetUp();
    // The partner column calls VF_PART by name, so the parties functions must be in the registry
    // before a list is printed.
    parties::registerPartiesFunctions(ws->rt.registry());
    ASSERT_TRUE(h_UseAlias(ws->rt, {"fac", "tran"}));
    // Journal and number together form the key "MVF  000201" that the first row's lookup seeks.
    ws->append("fac", {{"NRJUR", c("MVF  ")},
                       {"TIP", c("FTVA ")},
                       {"NRFAC", c("000201")},
                       {"OPTVA", c("Iz   ")},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c("0000001")},
                       {"NB_UPD", n(0)}});
    row("I", "CHIT ", "240001", 1190.10, 0, "000201", "F", "0001", 190);
    row("P", "DISP ", "240002", 300.05, 0, "", "", "", 0, "Avans salariu");
    row("I", "CHIT ", "240003", 10, 0, "000999", "", "", 0);
    row("S", "SOLD ", "--------------------", 5900.05);
  }
  void row(const char* kind, const char* type, const char* number, double lei, double currency = 0,
           const char* settled = "", const char* partnerKind = "", const char* partner = "",
           double vat = 0, const char* explanation = "") {
    // The rows share journal, sheet and date, so the list prints them as one run.
    addRow({{"NRJUR", c("MIC  ")},
            {"NRFILA", c("240001")},
            {"DATA", d(5)},
            {"TIPIP", c(kind)},
            {"TIPDOC", c(type)},
            {"MODEL", c("A")},
            {"NRDOC", c(number)},
            {"DATADOC", d(5)},
            {"NRFAC", c(settled)},
            {"TIPPART", c(partnerKind)},
            {"PARTENER", c(partner)},
            {"OBS1FAC", c(explanation)},
            {"SUMA", n(lei)},
            {"SUMAVAL", n(currency)},
            {"TVAIP", n(vat)},
            {"STARE", c("V  ")}});
  }
  std::string print(bool currency) {
    table::Table& t = inc();
    EXPECT_TRUE(t.setOrder(1).ok());
    EXPECT_TRUE(t.seek(c("MIC  240001"), table::SeekMode::Soft).ok());
    output::PrintJob job = output::newPrint(cashListJob(ws->rt, t, currency, "Casa", ""));
    // The list ends where the journal changes as well as at the end of the table, as no browse
    // scope limits the rows here.
    job.atEnd = [&t] { return t.eof() || rundata::text(t, "NRJUR") != "MIC  "; };
    job.flags = "D";
    output::PrintContext ctx;
    ctx.listDir = path + "/";
    // A fixed clock keeps the printed text independent of the day and hour of the run.
    ctx.clock = [] { return output::Clock{Date::fromYmd(2024, 3, 20), 9, 30, 0}; };
    output::Printer p(ctx);
    EXPECT_TRUE(p.begin(job));
    EXPECT_TRUE(p.report(job, false));
    EXPECT_TRUE(p.end(job));
    std::string text;
    EXPECT_TRUE(readWholeFile(Env::posix(), path + "/" + job.code + ".LST", &text).ok());
    return text;
  }
};

TEST_F(CashPrint, TheListOfTheRowsMatchesItsGoldenFiles) {
  EXPECT_EQ(print(false), golden("list_lei.lst"));
  EXPECT_EQ(print(true), golden("list_currency.lst"));
}

TEST_F(CashPrint, TheVatOperationComesFromTheSettledDocument) {
  table::Table& t = inc();
  (void)t.setOrder(2);
  std::vector<std::string> got;
  // Order 2 is sought by type and number, the type being five characters wide. The soft seek lets
  // "SOLD -" find the row whose number is all dashes.
  for (const char* key : {"CHIT 240001", "DISP 240002", "CHIT 240003", "SOLD -"}) {
    ASSERT_TRUE(t.seek(c(key), table::SeekMode::Soft).ok());
    got.push_back(vatOperationOf(ws->rt, t));
  }
  // In the order of the keys: found with its padding, no settled number, missing invoice, balance.
  EXPECT_EQ(got, (std::vector<std::string>{"Iz   ", "", "???", ""}));
}

}  // namespace
}  // namespace qv::cash
