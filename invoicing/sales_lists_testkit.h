// Test support of the invoices' lists: a list over fac whose jobs print to
// a list file of the test's directory at a fixed hour, the golden files of
// invoicing/testdata, and the documents of May 2024.
//
// Layer: invoicing (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "entity/record/run_tables.h"
#include "invoicing/invoice_testkit.h"
#include "output/printer.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_lists_testkit.h"

namespace qv::invoicing::testing {

class SalesLists : public stock::testing::ReceiptLists {
 protected:
  void SetUp() override {
    ReceiptLists::SetUp();
    equip(*ws);
    ASSERT_TRUE(ws->ok);
    ASSERT_TRUE(h_UseAlias(ws->rt, {"inc"}));
    ws->rt.setVar("DATAVELTO", Value::date(Date::fromYmd(2024, 5, 1)));
  }
  Value eval(const std::string& formula) { return ws->rt.eval(formula); }

  // A list over fac on `order` from its top; the jobs it prints land in
  // `printed` (nothing when `answer` is false: the dialog's Esc).
  entity::BrowseList list(int order, std::string filter = "") {
    return listOf("fac", order, std::move(filter));
  }
  // The same over the table of `alias`.
  entity::BrowseList listOf(const char* alias, int order, std::string filter = "") {
    table::Table& t = ws->t(alias);
    EXPECT_TRUE(t.setOrder(order).ok());
    (void)t.goTop();
    return entity::BrowseList{
        ws->rt, t, std::move(filter), [this](output::PrintJob& job) {
          if (!answer) return false;
          job.flags = "D";
          output::PrintContext c;
          c.listDir = path + "/";
          c.clock = [] { return output::Clock{Date::fromYmd(2024, 5, 31), 9, 30, 0}; };
          output::Printer p(c);
          EXPECT_TRUE(p.begin(job));
          EXPECT_TRUE(p.report(job, false));
          EXPECT_TRUE(p.end(job));
          printed.clear();
          EXPECT_TRUE(readWholeFile(Env::posix(), path + "/" + job.code + ".LST", &printed).ok());
          return true;
        }};
  }
  // Compares with a golden file of invoicing/testdata; QV_GOLDEN=1 writes
  // it instead.
  void same(const char* name) {
    const std::string file = std::string(QV_SOURCE_DIR) + "/invoicing/testdata/" + name;
    if (std::getenv("QV_GOLDEN")) {
      ASSERT_TRUE(writeWholeFile(Env::posix(), file, printed).ok());
      return;
    }
    std::string want;
    (void)readWholeFile(Env::posix(), file, &want);
    EXPECT_EQ(printed, want) << printed;
  }

  // The documents of May 2024 (and one of April and June, outside it), of
  // the firms 0001-0003:
  //   240001 two rates (100.00 + 19.00 standard, 50.00 + 4.50 reduced),
  //          collected 100.00 on the 10th and 14.00 on the 20th, the rest
  //          settled by the return 240006 of the 17th;
  //   240002 the rounding trap: three rows of 33.33 at 19 %, VAT 6.33
  //          each, the document's totals summed row by row (118.98, 18.99,
  //          not 118.99 and 19.00 of the rows' base);
  //          50.00 collected (and 18.99 in a collection not validated);
  //   240003 in EUR (100.00 at 4.97, 19 %), half collected;
  //   240004 VAT on collection ("Iz"), lists "1" and "4"; 100.00 collected
  //          that its stored VALPLA does not know;
  //   240005 a proforma ("P"), without rows (1190.00 / 190.00);
  //   240006 the return of 50.00 + 9.50 of 240001 (journal "MVR  ");
  //   240007 exempt with deduction ("s": "B2 ");
  //   240008 an internal exit ("MVI  ", not invoiced, no list code "F");
  //   240009 not validated;
  //   240011 a service without invoice (list "2").
  void mayInvoices() {
    auto d = [](int m, int day) { return Value::date(Date::fromYmd(2024, m, day)); };
    auto n = [](double v) { return Value::num(v, 14, 2); };
    auto c = [](const char* s) { return Value::chr(s); };
    using Fields = std::vector<std::pair<const char*, Value>>;
    // The demo's types: the invoice "FACT", the return "RETUR".
    std::map<std::string, std::string> types;
    auto header = [&](const char* journal, const char* nr, Value day, const char* client,
                      const char* codl, const char* state, double total, double vat,
                      Fields more = {}) {
      Fields f = {{"DATAFAC", day},           {"CODBENEF", c(client)},
                  {"CODL", c(codl)},          {"VALINC", n(total)},
                  {"VALICM", n(vat)},         {"VALVIN", n(total - vat)},
                  {"VALLIV", n(total - vat)}, {"FACTVA", Value::logical(true)}};
      f.insert(f.end(), more.begin(), more.end());
      const std::string j = journal;
      types[nr] = j == "MVF  " ? "FACT " : j == "MVR  " ? "RETUR" : "BC   ";
      addHeader(*ws, journal, types[nr].c_str(), nr, "", state, f);
    };
    auto row = [&](const char* nr, const char* item, const char* pos, double rate, double base,
                   double vat) {
      ws->append("facr", {{"TIP", Value::chr(types[nr])},
                          {"NRFAC", c(nr)},
                          {"CODMAT", c(item)},
                          {"GEST", c("01")},
                          {"NRTRAN", c("240001")},
                          {"CANT", Value::num(1, 12, 3)},
                          {"PULIV", n(base)},
                          {"ICM", Value::num(rate, 3, 0)},
                          {"TVAPOZ", c(pos)},
                          {"VBAZA", n(base)},
                          {"VTVA", n(vat)},
                          {"PUCONT", n(roundDecimal(base * 0.8, 2))},
                          {"GRUPA", c(rate == 0 ? "SERV" : "MARF")},
                          {"CENT", c(std::string(item) == "ART19" ? "C1" : "C2")}});
    };
    header("MVF  ", "240000", d(4, 28), "0001", "F1", "V  ", 119, 19);
    row("240000", "ART19", "AS ", 19, 100, 19);
    header("MVF  ", "240001", d(5, 3), "0001", "F1", "V  ", 173.5, 23.5,
           {{"DSCAD", d(5, 13)}, {"VALPLA", n(173.5)}, {"NRRS", c("AB0000000240001")}});
    row("240001", "ART19", "AS ", 19, 100, 19);
    row("240001", "ART9", "AR ", 9, 50, 4.5);
    header("MVF  ", "240002", d(5, 6), "0002", "F1", "V  ", 118.98, 18.99,
           {{"DSCAD", d(5, 10)}, {"VALPLA", n(50)}});
    for (const char* item : {"ART1", "ART2", "ART3"}) row("240002", item, "AS ", 19, 33.33, 6.33);
    header("MVF  ", "240003", d(5, 8), "0003", "F1", "V  ", 591.43, 94.43,
           {{"DSCAD", d(5, 20)},
            {"MONEDA", c("EUR")},
            {"CURS", Value::num(4.97, 9, 6)},
            {"DOLINC", n(119)},
            {"VALPLA", n(295.72)},
            {"DOLPLA", n(59.5)}});
    row("240003", "ART19", "AS ", 19, 497, 94.43);
    header("MVF  ", "240004", d(5, 14), "0002", "F14", "V  ", 1190, 190,
           {{"OPTVA", c("Iz")}, {"DSCAD", d(6, 14)}});
    row("240004", "ART19", "AS ", 19, 1000, 190);
    header("MVF  ", "240005", d(5, 16), "0001", "F1", "P  ", 1190, 190, {{"DSCAD", d(5, 16)}});
    header("MVR  ", "240006", d(5, 17), "0001", "F1", "V  ", -59.5, -9.5,
           {{"NRSEC", c("240001")}, {"VALPLA", n(-59.5)}});
    row("240006", "ART19", "AS ", 19, -50, -9.5);
    header("MVF  ", "240007", d(5, 21), "0003", "F1s", "V  ", 800, 0, {{"DSCAD", d(5, 31)}});
    row("240007", "ARTSC", "B2 ", 0, 800, 0);
    header("MVI  ", "240008", d(5, 22), "0001", "", "V  ", 300, 0);
    row("240008", "ARTSC", "C3 ", 0, 300, 0);
    header("MVF  ", "240009", d(5, 23), "0002", "F1", "   ", 500, 0);
    header("MVF  ", "240011", d(5, 24), "0003", "2", "V  ", 238, 38,
           {{"TXTLIB", Value::memo("Servicii de transport\r\nluna mai")}});
    row("240011", "TRANSP", "AS ", 19, 200, 38);
    header("MVF  ", "240010", d(6, 1), "0002", "F1", "V  ", 119, 19);
    row("240010", "ART19", "AS ", 19, 100, 19);
    collection("240001", d(5, 10), 100);
    collection("240001", d(5, 20), 14);
    collection("240002", d(5, 8), 50);
    collection("240002", d(5, 9), 18.99, 0, "   ");
    collection("240003", d(5, 12), 295.72, 59.5);
    collection("240004", d(5, 14), 100);
  }

  // A collection ("I") of an invoice in the cash register.
  void collection(const char* invoice, Value day, double lei, double currency = 0,
                  const char* state = "V  ") {
    ws->append("inc", {{"NRJUR", Value::chr("CI")},
                       {"NRFILA", Value::chr("000001")},
                       {"DATA", day},
                       {"TIPIP", Value::chr("I")},
                       {"NRFAC", Value::chr(invoice)},
                       {"TIPFACT", Value::chr(" ")},
                       {"SUMAFAC", Value::num(lei, 14, 2)},
                       {"SUMAVAL", Value::num(currency, 14, 2)},
                       {"STARE", Value::chr(state)}});
  }

  // The error files of the journal left in the temporary folder.
  std::vector<std::string> errorFiles() {
    std::vector<std::string> out;
    for (const CatalogueEntry& e : coreState(ws->rt).registry)
      if (!e.removed && e.alias == "tmp") {
        std::vector<std::string> names;
        (void)Env::posix().listDir(e.dir, &names);
        for (const std::string& f : names)
          if (f.rfind("ERRJV", 0) == 0 || f.rfind("FACNP", 0) == 0) out.push_back(f);
      }
    return out;
  }
};

}  // namespace qv::invoicing::testing
