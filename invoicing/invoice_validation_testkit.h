// Test support of the invoice validation: the demo database of March 2024
// (its lots of item CALC01 in warehouse 01: 240001 and 240002 with open
// receipts, 240003 validated), an invoice type "MVF  FTVA A" of the VAT-line
// model with flag "S" whose sections sum the totals per row and set the list
// code "F1", a return type "MVR  RTVA A", invoices and their rows written
// directly, a run with the document types and the invoicing registered, the
// messages and questions caught instead of shown.
//
// Layer: invoicing (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/access.h"
#include "core/core_test_util.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/schema_demo.h"
#include "core/startup.h"
#include "core/submemo_port.h"
#include "core/tables.h"
#include "invoicing/register_invoicing.h"
#include "platform/formula/registry.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "reference/register_reference.h"
#include "scripts/doctypes/register_doctypes.h"
#include "stock/stock_testkit.h"

namespace qv::invoicing::testing {

using namespace coretest;
using stock::testing::dbfRecords;

// The invoice type's validation: the totals of every row, the list code.
inline constexpr const char* kInvoiceSections =
    "#INCEPUT\r\n"
    "    # XF_ETTIP:='  '\r\n"
    "#RIND\r\n"
    "    # XF_TOTLIV:=XF_TOTLIV+XF_VLIV\r\n"
    "    # XF_TOTTVA:=XF_TOTTVA+XF_VTVA\r\n"
    "    # XF_TOTFAC:=XF_TOTFAC+XF_VLIV+XF_VTVA\r\n"
    "    # XF_TOTVINZ:=XF_TOTVINZ+XF_VVINZ\r\n"
    "    # XF_TOTCONT:=XF_TOTCONT+XF_VCONT\r\n"
    "#SFIRSIT\r\n"
    "    # XF_CODLISTA:='F1'\r\n";

// One workstation over the demo directory: the receipts' workstation (the
// document types, the reference and stock functions, messages caught) with
// the invoicing registered, the questions answered from a list ("D" when it
// runs out) and fac, facr open.
struct Station : stock::testing::Workstation {
  explicit Station(const std::string& dir) : Workstation(dir) {
    if (!ok) return;
    registerInvoicingFunctions(rt.registry());
    // H_MESQRY(question, letters, @answer): the next prepared answer.
    rt.registry().addCallable("H_MESQRY", [this](Runtime&, Args& a) {
      questions.push_back(a[0].str());
      std::string answer = answers.empty() ? "D" : answers.front();
      if (!answers.empty()) answers.erase(answers.begin());
      a.setRef(2, Value::chr(answer));
      return Value::logical(!answer.empty());
    });
    rt.declarePrivate("FAC_STARE");
    rt.declarePrivate("FAC_NB_UPD");
    ok = h_UseAlias(rt, {"facr", "fac"});
  }
  // Positions fac on a document and takes its state and counter as the
  // header form would read them.
  bool at(const std::string& type, const std::string& number) {
    table::Table& fac = t("fac");
    (void)fac.setOrder(1);
    if (!fac.seek(Value::chr(type + number), table::SeekMode::Exact).ok() || !fac.found())
      return false;
    rt.setVar("FAC_STARE", fac.get(fac.fieldPos("STARE")));
    rt.setVar("FAC_NB_UPD", fac.get(fac.fieldPos("NB_UPD")));
    coreState(rt).areas.select(coreState(rt).areas.areaOf("fac"));
    return true;
  }
  // Positions lotm on a lot of CALC01 in warehouse 01.
  bool lot(const std::string& nrtran) {
    table::Table& l = t("lotm");
    (void)l.setOrder(1);
    return l.seek(Value::chr(nrtran + "CALC01         01  "), table::SeekMode::Exact).ok() &&
           l.found();
  }

  std::vector<std::string> questions, answers;
};

// A document header and its rows, written directly.
struct Doc {
  std::string journal = "MVF  ", type = "FTVA ", number = "000100", state = "   ";
  std::string nrsec, codl, optva;
  Date day = Date::fromYmd(2024, 3, 10);
  double valpla = 0;
};
struct Row {
  std::string nrtran = "240003";
  double quantity = 1, delivery = 100, rate = 19;
};

class Validations : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { ws.reset(); }
  void fresh() {
    ws.reset();
    dirs.push_back(std::make_unique<TempDir>());
    path = dirs.back()->path;
    ASSERT_TRUE(schema::buildDemoDatabase(path, {.month = Date::fromYmd(2024, 3, 1)}).ok());
    ws = std::make_unique<Station>(path);
    ASSERT_TRUE(ws->ok);
    for (const char* journal : {"MVF  ", "MVR  "}) addJournal(journal);
    addType("MVF  ", "FTVA ", "lS", kInvoiceSections);
    addType("MVR  ", "RTVA ", "lS", kInvoiceSections);
  }
  // A journal of tjur, when it is not there yet.
  void addJournal(const char* journal) {
    ASSERT_TRUE(h_UseAlias(ws->rt, {"tjur"}));
    table::Table& t = ws->t("tjur");
    (void)t.setOrder(1);
    if (t.seek(Value::chr(journal), table::SeekMode::Exact).ok() && t.found()) return;
    ws->append("tjur", {{"NRJUR", Value::chr(journal)},
                        {"DENUM", Value::chr(journal)},
                        {"APLIC", Value::chr("MC")},
                        {"NB_UPD", Value::num(0)}});
  }
  void addType(const char* journal, const char* code, const char* flags, const std::string& valid) {
    std::string descr;
    (void)subMemoPut(descr, "MACHETA", flags);
    (void)subMemoPut(descr, "VALIDARE", valid);
    ws->append("tdoc", {{"NRJUR", Value::chr(journal)},
                        {"COD", Value::chr(code)},
                        {"MODEL", Value::chr("A")},
                        {"DENUM", Value::chr("Factura test")},
                        {"DESCH", Value::logical(true)},
                        {"DESCR", Value::memo(descr)},
                        {"NB_UPD", Value::num(0)}});
  }
  // Replaces the validation sections of a type.
  void setSections(const char* journal, const char* code, const std::string& valid) {
    table::Table& tdoc = ws->t("tdoc");
    (void)tdoc.setOrder(1);
    ASSERT_TRUE(
        tdoc.seek(Value::chr(std::string(journal) + code + "A"), table::SeekMode::Exact).ok());
    ASSERT_TRUE(tdoc.found());
    std::string descr = tdoc.get(tdoc.fieldPos("DESCR")).str();
    ASSERT_TRUE(subMemoPut(descr, "VALIDARE", valid));
    ws->set("tdoc", {{"DESCR", Value::memo(descr)}});
  }
  void addDoc(const Doc& d, const std::vector<Row>& rows) {
    ws->append("fac", {{"NRJUR", Value::chr(d.journal)},
                       {"TIP", Value::chr(d.type)},
                       {"MODEL", Value::chr("A")},
                       {"NRFAC", Value::chr(d.number)},
                       {"NRSEC", Value::chr(d.nrsec)},
                       {"FACTVA", Value::logical(true)},
                       {"DATAFAC", Value::date(d.day)},
                       {"TIPBENEF", Value::chr("F")},
                       {"CODBENEF", Value::chr("0000001")},
                       {"STARE", Value::chr(d.state)},
                       {"CODL", Value::chr(d.codl)},
                       {"OPTVA", Value::chr(d.optva)},
                       {"VALPLA", Value::num(d.valpla)},
                       {"NB_UPD", Value::num(0)}});
    for (const Row& r : rows)
      ws->append("facr", {{"TIP", Value::chr(d.type)},
                          {"NRFAC", Value::chr(d.number)},
                          {"GRUPA", Value::chr("MARF")},
                          {"CODMAT", Value::chr("CALC01")},
                          {"GEST", Value::chr("01")},
                          {"NRTRAN", Value::chr(r.nrtran)},
                          {"DESCR", Value::chr("Calculator")},
                          {"CANT", Value::num(r.quantity)},
                          {"PUCONT", Value::num(80)},
                          {"PUINI", Value::num(80)},
                          {"PULIV", Value::num(r.delivery)},
                          {"PUVIN", Value::num(roundDecimal(r.delivery * (100 + r.rate) / 100, 2))},
                          {"TVAN", Value::num(r.rate)},
                          {"ICM", Value::num(r.rate)},
                          {"TVAPOZ", Value::chr("19 ")},
                          {"NB_UPD", Value::num(0)}});
  }
  // The records of a table file of the data directory, as on the disk.
  std::string records(const char* file) { return stock::testing::dbfRecords(path + "/" + file); }

  std::vector<std::unique_ptr<TempDir>> dirs;
  std::string path;
  std::unique_ptr<Station> ws;
};

}  // namespace qv::invoicing::testing
