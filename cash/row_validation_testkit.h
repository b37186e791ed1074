// Test support of the register's validation: the register's fixture with
// sales invoices and rows of inc written directly, a row read into the
// buffer INC_ as the browse reads it, INC_VALID called on it, and the
// records of INC, FAC and TRAN as on the disk.
//
// Layer: cash (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cash/cash_testkit.h"
#include "cash/row_validation.h"
#include "core/core_state.h"
#include "entity/record/buffer.h"

namespace qv::cash::testing {

// A sales invoice of journal "MVF  " (type FTVA), validated.
struct Invoice {
  std::string number = "000500", currency = "", optva = "", codl = "F1", account = "";
  double lei = 0, currencyTotal = 0, vat = 0, paid = 0, currencyPaid = 0, vatDue = 0;
  int day = 5;
};

// A row of inc.
struct IncRow {
  std::string journal = "MIC", sheet = "240001", kind = "I", type = "CHIT", number = "240101";
  std::string invoice = "000500", part = " ", currency = "", state = "   ", codl = "";
  double lei = 0, currencyAmount = 0, vat = 0;
  int day = 10;  // of March 2024; a negative one: of April
};

inline Value dayOf(int day) {
  return day > 0 ? d(day) : Value::date(Date::fromYmd(2024, 4, -day));
}

class Valid : public Cash {
 public:
  // A type of the register with its flags and validation sections.
  void addCashType(const char* journal, const char* code, const char* flags,
                   const std::string& sections) {
    addType(journal, code, flags, sections);
  }
  void addInvoice(const Invoice& f) {
    ws->append("fac", {{"NRJUR", c("MVF")},
                       {"TIP", c("FTVA")},
                       {"MODEL", c("A")},
                       {"NRFAC", c(f.number.c_str())},
                       {"DATAFAC", d(f.day)},
                       {"TIPBENEF", c("F")},
                       {"CODBENEF", c("0000001")},
                       {"STARE", c("V  ")},
                       {"MONEDA", c(f.currency.c_str())},
                       {"VALINC", n(f.lei)},
                       {"DOLINC", n(f.currencyTotal)},
                       {"VALICM", n(f.vat)},
                       {"VALPLA", n(f.paid)},
                       {"DOLPLA", n(f.currencyPaid)},
                       {"TVAI", n(f.vatDue)},
                       {"OPTVA", c(f.optva.c_str())},
                       {"CODL", c(f.codl.c_str())},
                       {"CONT", c(f.account.c_str())},
                       {"NB_UPD", n(0)}});
  }
  // Appends the row; its record number.
  std::uint32_t addIncRow(const IncRow& r) {
    addRow({{"NRJUR", c(r.journal.c_str())},
            {"NRFILA", c(r.sheet.c_str())},
            {"DATA", dayOf(r.day)},
            {"TIPIP", c(r.kind.c_str())},
            {"TIPDOC", c(r.type.c_str())},
            {"MODEL", c("A")},
            {"NRDOC", c(r.number.c_str())},
            {"DATADOC", dayOf(r.day)},
            {"NRFAC", c(r.invoice.c_str())},
            {"TIPFACT", c(r.part.c_str())},
            {"TIPPART", c("F")},
            {"PARTENER", c("0000001")},
            {"MONEDA", c(r.currency.c_str())},
            {"SUMA", n(r.lei)},
            {"SUMAVAL", n(r.currencyAmount)},
            {"TVAIP", n(r.vat)},
            {"CODL", c(r.codl.c_str())},
            {"STARE", c(r.state.c_str())}});
    return inc().recNo();
  }
  // Reads the row into the buffer as the browse does, then INC_VALID.
  bool valid(std::uint32_t recno, const char* state) {
    EXPECT_TRUE(inc().goTo(recno).ok());
    EXPECT_TRUE(entity::readBuffer(ws->rt, *incDefinition()));
    auto& areas = coreState(ws->rt).areas;
    areas.select(areas.areaOf("inc"));
    return incValid(ws->rt, state);
  }
  double incNum(std::uint32_t recno, const char* field) {
    (void)inc().goTo(recno);
    return ws->field("inc", field).num();
  }
  std::string incText(std::uint32_t recno, const char* field) {
    (void)inc().goTo(recno);
    return ws->field("inc", field).str();
  }
  // A field of an invoice of "MVF  ".
  Value invoice(const std::string& number, const char* field) {
    table::Table& fac = ws->t("fac");
    (void)fac.setOrder(5);
    if (!fac.seek(c(("MVF  " + number).c_str()), table::SeekMode::Exact).ok() || !fac.found())
      return Value();
    return ws->field("fac", field);
  }
  std::string disk() { return records("INC.DBF") + records("FAC.DBF") + records("TRAN.DBF"); }
};

}  // namespace qv::cash::testing
