// The printed invoice: the demo type's form over an invoice of two rates
// (two copies, a group per row) against its golden file, through FAC_MODEL
// and the general command "DOC_PR"; and the copies of TDOC_NREX (0 prints
// nothing, 3 prints three numbered 1 to 3).
#include <gtest/gtest.h>

#include "invoicing/invoice_print.h"
#include "invoicing/sales_lists_testkit.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// The fixture installs its own printer on the runtime, so each test runs the real job code and
// then checks what landed in the list file. `code` and `printed` hold the latest job, so a test
// that prints twice must look at them in between.
class PrintedInvoice : public testing::SalesLists {
 protected:
  void SetUp() override {
    SalesLists::SetUp();
    mayInvoices();
    installInvoicePrinter(ws->rt, [this](output::PrintJob& job, const output::ListBody& body) {
      job.flags = "D";
      output::PrintContext c;
      c.listDir = path + "/";
      // A fixed clock keeps any date or time in the print equal from run to run, which a
      // comparison with a golden file needs.
      c.clock = [] { return output::Clock{Date::fromYmd(2024, 5, 31), 9, 30, 0}; };
      output::Printer p(c);
      EXPECT_TRUE(p.begin(job));
      // The body writes between begin() and end(), and the file is read after end(). The body's
      // own result is what the print run gets back.
      const bool ok = body(p, job);
      EXPECT_TRUE(p.end(job));
      code = job.code;
      // Emptied first, so a failed read cannot pass off the previous job's text as this one's.
      printed.clear();
      EXPECT_TRUE(readWholeFile(Env::posix(), path + "/" + job.code + ".LST", &printed).ok());
      return ok;
    });
  }
  // The key of order 1 is the type padded to five characters, then the number. A failed ASSERT
  // leaves this helper but not the calling test, which then goes on from wherever fac stands.
  void at(const char* number) {
    table::Table& fac = ws->t("fac");
    ASSERT_TRUE(fac.setOrder(1).ok());
    ASSERT_TRUE(fac.seek(Value::chr(std::string("FACT ") + number), table::SeekMode::Exact).ok());
    ASSERT_TRUE(fac.found());
  }

  std::string code;
};

TEST_F(PrintedInvoice, TheDemoFormPrintsTwoCopiesOfTheInvoice) {
  // 240012: the item ART19 from two lots (one group of rows), then ART9.
  auto c = [](const char* s) { return Value::chr(s); };
  auto n = [](double v) { return Value::num(v, 12, 2); };
  for (auto [code, name] :
       {std::pair{"ART19", "Marfa la cota standard"}, std::pair{"ART9", "Carte tehnica"}})
    ws->append("nomm", {{"COD", c(code)}, {"DENUM", c(name)}, {"UM", c("BUC")}});
  // The header agrees with the rows below: 200 + 100 + 50 = 350 net, VAT 38 + 19 + 4.50 = 61.50,
  // together 411.50.
  testing::addHeader(*ws, "MVF  ", "FACT ", "240012", "AB0000000240012", "V  ",
                     {{"DATAFAC", Value::date(Date::fromYmd(2024, 5, 27))},
                      {"DSCAD", Value::date(Date::fromYmd(2024, 6, 26))},
                      {"CODBENEF", c("0001")},
                      {"CODL", c("F1")},
                      {"FACTVA", Value::logical(true)},
                      {"VALINC", n(411.5)},
                      {"VALICM", n(61.5)},
                      {"VALLIV", n(350)}});
  // Derives the row's base and VAT from quantity, price and rate: 2 at 100 with 19 gives VBAZA 200
  // and VTVA 38.
  auto row = [&](const char* item, const char* lot, double qty, double price, double rate) {
    ws->append("facr", {{"TIP", c("FACT ")},
                        {"NRFAC", c("240012")},
                        {"CODMAT", c(item)},
                        {"GEST", c("01")},
                        {"NRTRAN", c(lot)},
                        {"CANT", Value::num(qty, 12, 3)},
                        {"PULIV", n(price)},
                        {"ICM", Value::num(rate, 3, 0)},
                        {"TVAPOZ", c(rate == 19 ? "AS " : "AR ")},
                        {"VBAZA", n(qty * price)},
                        {"VTVA", n(qty * price * rate / 100)}});
  };
  row("ART19", "240001", 2, 100, 19);
  row("ART19", "240002", 1, 100, 19);
  row("ART9", "240001", 1, 50, 9);
  at("240012");
  table::Table& fac = ws->t("fac");
  const std::uint32_t record = fac.recNo();
  EXPECT_TRUE(eval("FAC_MODEL('P')").logical());
  EXPECT_EQ(code, "F240012");
  same("invoice_240012.lst");
  // Checked apart from the golden file, so the loss of the second copy fails here even if the
  // golden file lost it too.
  EXPECT_NE(printed.find("Exemplarul 2"), std::string::npos);
  // The run walks tables while printing, yet the caller must find fac on the record it left.
  EXPECT_EQ(fac.recNo(), record);
  EXPECT_TRUE(ws->messages.empty()) << ws->messages.front();
}

TEST_F(PrintedInvoice, TheGeneralExitTypePrintsItsShortForm) {
  auto c = [](const char* s) { return Value::chr(s); };
  ws->append("nomm",
             {{"COD", c("ART19")}, {"DENUM", c("Marfa la cota standard")}, {"UM", c("BUC")}});
  // The state is three blanks, so this also shows that a document need not be validated to be
  // printed.
  testing::addHeader(*ws, "MV   ", "FAC  ", "000777", "", "   ",
                     {{"DATAFAC", Value::date(Date::fromYmd(2024, 5, 27))},
                      {"CODBENEF", c("0001")},
                      {"VALINC", Value::num(200, 12, 2)}});
  ws->append("facr", {{"TIP", c("FAC  ")},
                      {"NRFAC", c("000777")},
                      {"CODMAT", c("ART19")},
                      {"GEST", c("01")},
                      {"NRTRAN", c("240001")},
                      {"CANT", Value::num(2, 12, 3)},
                      {"PULIV", Value::num(100, 12, 2)}});
  table::Table& fac = ws->t("fac");
  ASSERT_TRUE(fac.setOrder(1).ok());
  ASSERT_TRUE(fac.seek(c("FAC  000777"), table::SeekMode::Exact).ok() && fac.found());
  // Its fields name the document's own variables: a name that does not
  // exist would end the run.
  EXPECT_EQ(ws->catcher.end([&] { EXPECT_TRUE(eval("FAC_MODEL('P')").logical()); }), "");
  EXPECT_EQ(code, "F000777");
  EXPECT_NE(printed.find("FACTURA FISCALA  Nr. 000777"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Client: ALFA COM SRL"), std::string::npos) << printed;
  // The item's name wraps at a blank within its column.
  EXPECT_NE(printed.find("Marfa la cota         \xB3     2.000\xB3       200.00"),
            std::string::npos)
      << printed;
  // The header's VALINC of 200 matches its single row, 2 at 100.
  EXPECT_NE(printed.find("Total:        200.00"), std::string::npos) << printed;
  EXPECT_TRUE(ws->messages.empty()) << ws->messages.front();
}

TEST_F(PrintedInvoice, TheCopiesOfThePageFormat) {
  // This callable answers for the type's form: every section is empty except "#SFIRSIT", which
  // gives one line with the current copy number. The printed text then shows just how many copies
  // ran and in what order.
  ws->rt.registry().addCallable("TDOC_FRMPROCESS", [](Runtime& rt, Args& a) {
    const std::string section = a[1].arrayRef()->items[0].str();
    if (section != "#SFIRSIT") return Value::chr("");
    // The cast drops the decimals that std::to_string would write for a double, giving "1" and not
    // "1.000000".
    return Value::chr("exemplarul " + std::to_string(static_cast<int>(rt.getVar("XF_NREX").num())) +
                      "\n");
  });
  at("240001");
  // The job is called directly here, without FAC_MODEL around it, so the test declares the
  // variables itself.
  for (const char* v : {"TDOC_NREX", "PRT_DEST", "XF_NREX"}) ws->rt.declarePrivate(v);
  ws->rt.setVar("PRT_DEST", Value::chr("P"));
  struct Case {
    int copies;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{0, {}}, Case{3, {"exemplarul 1", "exemplarul 2", "exemplarul 3"}}}) {
    ws->rt.setVar("TDOC_NREX", Value::num(c.copies));
    // Zero copies is still a successful job: it returns true and leaves a list file, but one
    // without any copy line.
    ASSERT_TRUE(printInvoiceJob(ws->rt));
    std::vector<std::string> seen;
    for (std::size_t from = printed.find("exemplarul"); from != std::string::npos;
         from = printed.find("exemplarul", from + 1))
      seen.push_back(printed.substr(from, 12));
    EXPECT_EQ(seen, c.want) << printed;
  }
}

}  // namespace
}  // namespace qv::invoicing
