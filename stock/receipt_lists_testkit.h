// Test support of the receipts' lists: a list context over tran whose jobs
// print to a list file of the test's directory at a fixed hour, the text
// printed kept, and the golden files of stock/testdata.
//
// Layer: stock (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/journal_binding.h"
#include "output/printer.h"
#include "parties/register_parties.h"
#include "platform/os/textfile.h"
#include "stock/receipt_lists.h"
#include "stock/stock_testkit.h"

namespace qv::stock::testing {

class ReceiptLists : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    parties::registerPartiesFunctions(ws->rt.registry());
    installParamContext(ws->rt);
    ws->rt.setVar("H_APPLIDNT",
                  Value::array({Value::chr("I"), Value::chr("qVELTO"), Value::chr("1.0")}));
  }
  // A context over tran on `order` from its top; the jobs it prints land
  // in `printed` (nothing when `answer` is false: the dialog's Esc).
  ListContext context(int order, std::string filter = "") {
    table::Table& t = ws->t("tran");
    EXPECT_TRUE(t.setOrder(order).ok());
    (void)t.goTop();
    return ListContext{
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
  // Compares with a golden file; QV_GOLDEN=1 writes it instead.
  void matches(const char* name) {
    if (std::getenv("QV_GOLDEN")) {
      ASSERT_TRUE(writeWholeFile(Env::posix(),
                                 std::string(QV_SOURCE_DIR) + "/stock/testdata/" + name, printed)
                      .ok());
      return;
    }
    EXPECT_EQ(printed, golden(name)) << printed;
  }

  // May 2024 instead of the demo's receipts (deleted), all of list "1":
  // 240101 in lei (lots 1000.00 standard, 500.00 reduced, 200.00 exempt;
  // an expenses creditor), 240102 an import in EUR with its customs paid,
  // 240103 exempt and not payable (no "F"), 240104 at 9 % (base 1000.00,
  // VAT 90.00) entered after the 15th; and their
  // supplier payments (an "I" row and an open one that do not count).
  void mayReceipts() {
    table::Table& t = ws->t("tran");
    for ((void)t.goTop(); !t.eof(); (void)t.skip(1)) {
      ASSERT_TRUE(t.lockRecord().ok());
      ASSERT_TRUE(t.deleteRecord().ok());
      ASSERT_TRUE(t.unlockAll().ok());
    }
    auto d = [](int m, int day) { return Value::date(Date::fromYmd(2024, m, day)); };
    auto n = [](double v) { return Value::num(v, 14, 2); };
    auto c = [](const char* s) { return Value::chr(s); };
    using Row = std::vector<std::pair<const char*, Value>>;
    auto receipt = [&](Row extra) {
      Row r = {{"NRJUR", c("MR")},  {"GEST", c("01")}, {"TIPDCM", c("NIRC")}, {"MODEL", c("A")},
               {"STARE", c("V  ")}, {"CODL", c("F1")}, {"TIPFURN", c("F")}};
      for (auto& e : extra) r.push_back(e);
      ws->append("tran", r);
    };
    receipt({{"NRTRAN", c("240101")},
             {"FURNIZOR", c("0001")},
             {"NRDOC", c("F5001")},
             {"DATAINT", d(5, 2)},
             {"DATADOC", d(5, 2)},
             {"FDSCAD", d(5, 10)},
             {"VAL", n(1935)},
             {"TVA", n(235)},
             {"PLA", n(300)},
             {"FURCHEL", c("0002")},
             {"NRCHEL", c("C77")},
             {"DATACHEL", d(5, 3)},
             {"CDSCAD", d(5, 20)},
             {"VALCHEL", n(119)},
             {"TVACHEL", n(19)}});
    receipt({{"NRTRAN", c("240102")},
             {"TIPDCM", c("NIRI")},
             {"FURNIZOR", c("0003")},
             {"NRDOC", c("F2024/88")},
             {"DATAINT", d(5, 5)},
             {"DATADOC", d(4, 5)},
             {"FDSCAD", d(4, 20)},
             {"MONEDA", c("EUR")},
             {"VALDOL", n(1000)},
             {"PLADOL", n(400)},
             {"VAL", n(4970)},
             {"PLA", n(1988)},
             {"FURVAMA", c("0002")},
             {"NRVAMA", c("D900")},
             {"DATAVAMA", d(5, 5)},
             {"VDSCAD", d(5, 5)},
             {"VALVAMA", n(944.3)},
             {"TVAVAMA", n(944.3)},
             {"PLAVAMA", n(944.3)}});
    receipt({{"NRTRAN", c("240103")},
             {"FURNIZOR", c("0001")},
             {"NRDOC", c("F5002")},
             {"CODL", c("1")},
             {"DATAINT", d(5, 6)},
             {"DATADOC", d(5, 6)},
             {"FDSCAD", d(5, 6)},
             {"VAL", n(500)}});
    receipt({{"NRTRAN", c("240104")},
             {"FURNIZOR", c("0002")},
             {"NRDOC", c("F7003")},
             {"DATAINT", d(5, 20)},
             {"DATADOC", d(5, 20)},
             {"FDSCAD", d(6, 19)},
             {"VAL", n(1090)},
             {"TVA", n(90)}});
    // The lots of 240101 and the VAT types of their items.
    for (auto [code, type] :
         {std::pair{"ART19", "AS"}, std::pair{"ART9", "AR"}, std::pair{"ARTSC", "C"}})
      ws->append("nomm",
                 {{"COD", c(code)}, {"DENUM", c(code)}, {"TVAPOZ", c(type)}, {"UM", c("BUC")}});
    for (auto [code, qty] :
         {std::pair{"ART19", 10.0}, std::pair{"ART9", 5.0}, std::pair{"ARTSC", 2.0}})
      ws->append("lotm", {{"NRTRAN", c("240101")},
                          {"CODMAT", c(code)},
                          {"GEST", c("01")},
                          {"PACH", n(100)},
                          {"STOCI", Value::num(qty, 14, 3)}});
    auto payment = [&](const char* nr, const char* kind, Value day, double lei, double cur,
                       const char* type = "P", const char* state = "V  ") {
      ws->append("inc", {{"NRJUR", c("CP")},
                         {"NRFILA", c("000001")},
                         {"DATA", day},
                         {"TIPIP", c(type)},
                         {"NRFAC", c(nr)},
                         {"TIPFACT", c(kind)},
                         {"SUMAFAC", n(lei)},
                         {"SUMAVAL", n(cur)},
                         {"STARE", c(state)}});
    };
    payment("240101", "F", d(5, 20), 100, 0);
    payment("240101", "F", d(5, 10), 200, 0);
    payment("240101", "F", d(5, 11), 999, 0, "I");
    payment("240101", "F", d(5, 11), 999, 0, "P", "   ");
    payment("240102", "F", d(5, 12), 1988, 400);
    payment("240102", "V", d(5, 6), 944.3, 0);
  }
  // Appends a section to the parameter text S_PARAM of the state record.
  void parameters(const std::string& section) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"stat"}));
    table::Table& stat = ws->t("stat");
    ASSERT_TRUE(stat.goTop().ok());
    std::string descr = stat.get(stat.fieldPos("DESCR")).str();
    std::optional<std::string> text = subMemoPort().get(descr, "S_PARAM");
    ASSERT_TRUE(text);
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", *text + section));
    ws->set("stat", {{"DESCR", Value::memo(descr)}});
  }
  // The work table's files left in the temporary folder.
  std::vector<std::string> workFiles() {
    std::vector<std::string> out;
    for (const CatalogueEntry& e : coreState(ws->rt).registry)
      if (!e.removed && e.alias == "tmp") {
        std::vector<std::string> names;
        (void)Env::posix().listDir(e.dir, &names);
        for (const std::string& f : names)
          if (f.rfind("TRANPS", 0) == 0 || f.rfind("ERRJC", 0) == 0) out.push_back(f);
      }
    return out;
  }

  bool answer = true;
  std::string printed;
};

}  // namespace qv::stock::testing
