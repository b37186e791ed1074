// Test support of the account cards: the invoices' fixture (the demo
// database of March 2024, journals "MVF  " and "MVR  ") with the parties and
// the accounts registered, and the means to write invoices, returns and
// cash rows directly.
//
// Layer: accounts (test support; header only).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accounts/card_extract.h"
#include "accounts/card_rows.h"
#include "accounts/register_accounts.h"
#include "cash/register_cash.h"
#include "invoicing/invoice_validation_testkit.h"
#include "output/list_testkit.h"
#include "parties/register_parties.h"
#include "platform/os/textfile.h"
#include "platform/value/text.h"

namespace qv::accounts::testing {

// Writes rows straight into the tables "fac", "inc" and "tran" of the fixture's station, runs the
// extraction over them and turns the resulting card rows into text lines that a test can compare.
// The defaults of Inv and Cash fit each other: 400 lei paid on 10 June 2024 against invoice
// "000001" of 1000 from 20 May leave 600, so a test names just the fields it is about. Rows have
// to be appended before extract() runs, and stored() then reads the cards back from their table.
// Printed lists are compared with the golden files instead.
inline Date ymd(int y, int m, int d) {
  return Date::fromYmd(y, m, d);
}

// An invoice (or return) header as the cards read it.
struct Inv {
  std::string nr = "000001";
  Date day = ymd(2024, 5, 20);
  double val = 1000;
  std::string partner = "0001", moneda;
  double dol = 0, vat = 0;
  // Both stay empty unless a test sets them and are written as they are; there is no fallback to
  // the invoice's day, unlike Cash::docDay.
  Date due, vatDue;
  // The codes keep their trailing blanks, because table text is compared at full width, as in "MVF
  // ".
  std::string optva, codl = "F", stare = "V  ", journal = "MVF  ", type = "FTVA ", nrrs, nrsec;
  std::string cont = "4111", nrcmd;
};
// A cash row settling an invoice.
struct Cash {
  std::string nrfac = "000001";
  // Falls inside the period of june(), while the default invoice of 20 May lies before it.
  Date day = ymd(2024, 6, 10);
  double lei = 400;
  // The sheet repeats the day as yymmdd, 240610 for 10 June 2024, but is not derived from it: a
  // test that changes one sets the other too.
  std::string journal = "MIC  ", sheet = "240610", moneda;
  // A negative suma means "not given" and makes cash() use lei; zero could not serve as the mark,
  // being an amount a test may want.
  double cur = 0, suma = -1, sumarev = 0, tvaip = 0;
  std::string tipip = "I", stare = "V  ", tipdoc = "CHIT ", nrdoc = "C1";
  // When empty, cash() writes the day of the row as the document's date.
  Date docDay;
  std::string kind = " ";  // TIPFACT: a receipt's creditor kind
};

class Cards : public invoicing::testing::Validations {
 protected:
  void SetUp() override {
    // The base goes first, because the registration below needs the runtime of its station.
    Validations::SetUp();
    registerFunctions(ws->rt);
  }
  // What the cards call by name: the parties', the register's, their own.
  static void registerFunctions(Runtime& rt) {
    // The runtime is a parameter, so a test can register the same functions for a station it opens
    // itself, as the killed runs do.
    parties::registerPartiesFunctions(rt.registry());
    cash::registerCashFunctions(rt.registry());
    registerAccountsFunctions(rt.registry());
  }
  // The beneficiary type is fixed at "F", so partner gives the code alone.
  void invoice(const Inv& i) {
    ws->append("fac", {{"NRJUR", Value::chr(i.journal)},
                       {"TIP", Value::chr(i.type)},
                       {"MODEL", Value::chr("A")},
                       {"NRFAC", Value::chr(i.nr)},
                       {"NRRS", Value::chr(i.nrrs)},
                       {"NRSEC", Value::chr(i.nrsec)},
                       {"DATAFAC", Value::date(i.day)},
                       {"DSCAD", Value::date(i.due)},
                       {"DSCADTVA", Value::date(i.vatDue)},
                       {"TIPBENEF", Value::chr("F")},
                       {"CODBENEF", Value::chr(i.partner)},
                       {"STARE", Value::chr(i.stare)},
                       {"NRCMD", Value::chr(i.nrcmd)},
                       {"VALINC", Value::num(i.val)},
                       {"DOLINC", Value::num(i.dol)},
                       {"MONEDA", Value::chr(i.moneda)},
                       {"VALICM", Value::num(i.vat)},
                       {"CONT", Value::chr(i.cont)},
                       {"CODL", Value::chr(i.codl)},
                       {"OPTVA", Value::chr(i.optva)},
                       {"NB_UPD", Value::num(0)}});
  }
  void cash(const Cash& c) {
    // SUMAFAC takes lei, SUMA takes suma when that is not negative: lei 400 alone gives 400 in
    // both, suma 500 with lei 400 gives 500 and 400. A negative SUMA can therefore only come from
    // a negative lei with suma left out.
    ws->append("inc", {{"NRJUR", Value::chr(c.journal)},
                       {"NRFILA", Value::chr(c.sheet)},
                       {"DATA", Value::date(c.day)},
                       {"TIPIP", Value::chr(c.tipip)},
                       {"TIPDOC", Value::chr(c.tipdoc)},
                       {"NRDOC", Value::chr(c.nrdoc)},
                       {"DATADOC", Value::date(c.docDay.empty() ? c.day : c.docDay)},
                       {"NRFAC", Value::chr(c.nrfac)},
                       {"TIPFACT", Value::chr(c.kind)},
                       {"SUMA", Value::num(c.suma < 0 ? c.lei : c.suma)},
                       {"SUMAFAC", Value::num(c.lei)},
                       {"SUMAREV", Value::num(c.sumarev)},
                       {"SUMAVAL", Value::num(c.cur)},
                       {"MONEDA", Value::chr(c.moneda)},
                       {"TVAIP", Value::num(c.tvaip)},
                       {"STARE", Value::chr(c.stare)},
                       {"NB_UPD", Value::num(0)}});
  }
  // A validated receipt of supplier F-0002 with customs owed to F-0003.
  void receipt(const std::string& nr, Date day, double val, double customs = 0,
               const std::string& moneda = "", double dol = 0) {
    // Number "12" gives the documents "F12" and "DV12". With customs at zero FURVAMA stays blank,
    // though the customs number, date and account are written all the same.
    ws->append("tran", {{"NRJUR", Value::chr("MR   ")},
                        {"NRTRAN", Value::chr(nr)},
                        {"TIPDCM", Value::chr("NIRC ")},
                        {"DATAINT", Value::date(day)},
                        {"TIPFURN", Value::chr("F")},
                        {"FURNIZOR", Value::chr("0002")},
                        {"NRDOC", Value::chr("F" + nr)},
                        {"DATADOC", Value::date(day)},
                        {"VAL", Value::num(val)},
                        {"MONEDA", Value::chr(moneda)},
                        {"VALDOL", Value::num(dol)},
                        {"CONT", Value::chr("401")},
                        {"FURVAMA", Value::chr(customs != 0 ? "0003" : "")},
                        {"NRVAMA", Value::chr("DV" + nr)},
                        {"DATAVAMA", Value::date(day)},
                        {"VALVAMA", Value::num(customs)},
                        {"CONTVAMA", Value::chr("446")},
                        {"CODL", Value::chr("F")},
                        {"STARE", Value::chr("V  ")},
                        {"NB_UPD", Value::num(0)}});
  }
  // The month of June 2024 with a preset's currency kind and levels.
  static Selection june(char currency = ' ') {
    // Sets the dates and the currency kind, nothing else; the levels go to extract() as a separate
    // text.
    Selection s;
    s.start = ymd(2024, 6, 1);
    s.end = ymd(2024, 6, 30);
    s.currency = currency;
    return s;
  }
  Extraction extract(const Selection& s, const char* levels, const EscapePoll& esc = {}) {
    return extractCards(ws->rt, Side::Customers, s, Levels::parse(levels), esc);
  }
  // The rows as "TIPINR|yyyymmdd|NR|NRDOC|VALFAC|VALPLA|DOLFAC|DOLPLA|VALTVA|INCTVA|RS".
  static std::vector<std::string> lines(const std::vector<CardRow>& rows) {
    std::vector<std::string> out;
    for (const CardRow& r : rows) {
      // Eight digits and the closing zero, which is there from the start because the array is
      // zeroed.
      char d[9] = {0};
      r.data.toDtos(d);
      char b[300];
      // Amounts are rounded to two decimals, so smaller differences do not show in a comparison.
      // TIPINR and RS keep their blanks, while the two numbers are trimmed.
      std::snprintf(b, sizeof b, "%s|%s|%s|%s|%.2f|%.2f|%.2f|%.2f|%.2f|%.2f|%s", r.tipinr.c_str(),
                    d, trimBlanks(r.nr).c_str(), trimBlanks(r.nrdoc).c_str(), r.valfac, r.valpla,
                    r.dolfac, r.dolpla, r.valtva, r.inctva, r.rs.c_str());
      out.push_back(b);
    }
    return out;
  }
  // A list printed to its file in the test's directory as of `day` 09:30.
  std::string printed(output::JobSpec spec, Date day) {
    return output::testing::printToFile(path, std::move(spec), day);
  }
  // A golden list of accounts/testdata; QV_GOLDEN_WRITE=1 writes it instead.
  static std::string golden(const char* name, const std::string& actual) {
    const std::string file = std::string(QV_SOURCE_DIR) + "/accounts/testdata/" + name;
    const char* write = std::getenv("QV_GOLDEN_WRITE");
    // Writing comes before reading, so a run that renews the file gets its own text back and the
    // comparison holds. Any value other than "1" leaves the file alone.
    if (write && std::string(write) == "1") (void)writeWholeFile(Env::posix(), file, actual);
    std::string text;
    (void)readWholeFile(Env::posix(), file, &text);
    return text;
  }
  std::vector<std::string> stored() {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(openCards(ws->rt, Side::Customers));
    return lines(readCards(ws->rt, Side::Customers));
  }
};

}  // namespace qv::accounts::testing
