// Test support of the stock cards: a workstation over the demo database of
// March 2024 with the means to write receipts and their lots, validated
// exit documents and their lines directly, and the settings of section
// FISE_MAGAZIE.
//
// Layer: stock (test support; header only).
#pragma once

#include "core/journal_binding.h"
#include "core/submemo_port.h"
#include "output/list_testkit.h"
#include "platform/value/text.h"
#include "stock/stock_card_extract.h"
#include "stock/stock_card_rows.h"
#include "stock/stock_testkit.h"

namespace qv::stock::testing {

inline Date ymd(int y, int m, int d) {
  return Date::fromYmd(y, m, d);
}

// A workstation that reads the installation's parameters.
struct CardStation : Workstation {
  explicit CardStation(const std::string& dir) : Workstation(dir) { installParamContext(rt); }
};

class StockCards : public Receipts {
 protected:
  void SetUp() override {
    Receipts::SetUp();
    station();
  }
  // A new run over the directory as it now is.
  void station() {
    ws.reset();
    ws = std::make_unique<CardStation>(path);
    ASSERT_TRUE(ws->ok);
    ASSERT_TRUE(h_UseAlias(ws->rt, {"fac", "facr"}));
  }
  void receipt(const std::string& nr, Date when, const char* stare = "V  ",
               const char* supplierType = "F") {
    ws->append("tran", {{"NRJUR", Value::chr("MR")},
                        {"NRTRAN", Value::chr(nr)},
                        {"TIPDCM", Value::chr("NIRC")},
                        {"DATAINT", Value::date(when)},
                        {"TIPFURN", Value::chr(supplierType)},
                        {"STARE", Value::chr(stare)}});
  }
  void lot(const std::string& nr, const std::string& item, const std::string& gest, double in,
           double price, double out = 0, const char* group = "MARF", const char* account = "371") {
    ws->append("lotm", {{"NRTRAN", Value::chr(nr)},
                        {"CODMAT", Value::chr(item)},
                        {"GEST", Value::chr(gest)},
                        {"GRUPA", Value::chr(group)},
                        {"CONT", Value::chr(account)},
                        {"PCONT", Value::num(price)},
                        {"STOCI", Value::num(in)},
                        {"IESIRI", Value::num(out)}});
  }
  void document(const std::string& nr, Date when, const char* beneficiaryType = "C",
                const char* journal = "VZ", const char* stare = "V  ", const char* type = "FACT") {
    ws->append("fac", {{"NRJUR", Value::chr(journal)},
                       {"TIP", Value::chr(type)},
                       {"NRFAC", Value::chr(nr)},
                       {"DATAFAC", Value::date(when)},
                       {"TIPBENEF", Value::chr(beneficiaryType)},
                       {"STARE", Value::chr(stare)}});
  }
  void line(const std::string& nr, const std::string& item, const std::string& gest,
            const std::string& receiptNr, double qty, double price, const char* group = "MARF",
            const char* type = "FACT") {
    ws->append("facr", {{"TIP", Value::chr(type)},
                        {"NRFAC", Value::chr(nr)},
                        {"CODMAT", Value::chr(item)},
                        {"GEST", Value::chr(gest)},
                        {"NRTRAN", Value::chr(receiptNr)},
                        {"GRUPA", Value::chr(group)},
                        {"CANT", Value::num(qty)},
                        {"PUCONT", Value::num(price)}});
  }
  // Section FISE_MAGAZIE of S_PARAM.
  void cardSettings(const std::string& lines) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"stat"}));
    table::Table& st = ws->t("stat");
    ASSERT_TRUE(st.goTop().ok());
    std::string descr = st.get(st.fieldPos("DESCR")).str();
    std::string params = subMemoGet(descr, "S_PARAM").value_or("");
    params += "\r\n[FISE_MAGAZIE]\r\n" + lines + "\r\n";
    ASSERT_TRUE(subMemoPut(descr, "S_PARAM", params));
    ws->set("stat", {{"DESCR", Value::memo(descr)}});
  }
  // The working month, no criteria, cards per account, warehouse, group, item.
  CardCriteria march(char item = ' ') {
    CardCriteria c;
    c.start = ymd(2024, 3, 1);
    c.end = ymd(2024, 3, 31);
    c.grouping.item = item;
    return c;
  }
  // The rows of one item as "TIP|CODDOC|NRDOC|TRSF|CANTI|CANTE|VALI|VALE|PUSTOC|PUMED|METSTOC".
  static std::vector<std::string> rowsOf(const std::vector<CardRow>& rows,
                                         const std::string& item) {
    std::vector<std::string> out;
    for (const CardRow& r : rows) {
      if (trimBlanks(r.codmat) != item) continue;
      char b[200];
      std::snprintf(b, sizeof b, "%s|%s|%s|%s|%.3f|%.3f|%.2f|%.2f|%.2f|%.2f|%s", r.tip.c_str(),
                    trimBlanks(r.coddoc).c_str(), trimBlanks(r.nrdoc).c_str(),
                    trimBlanks(r.trsf).c_str(), r.canti, r.cante, r.vali, r.vale, r.pustoc, r.pumed,
                    trimBlanks(r.metstoc).c_str());
      out.push_back(b);
    }
    return out;
  }
  // A list printed to its file in the test's directory as of `day` 09:30.
  std::string printed(output::JobSpec spec, Date day) {
    return output::testing::printToFile(path, std::move(spec), day);
  }
  std::vector<std::string> lotfRows(const std::string& item) {
    EXPECT_TRUE(openCards(ws->rt));
    return rowsOf(readCards(ws->rt), item);
  }
};

}  // namespace qv::stock::testing
