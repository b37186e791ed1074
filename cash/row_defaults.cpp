// The defaults of a new row of the register. See row_defaults.h.
//
// Layer: cash.
#include "cash/row_defaults.h"

#include <algorithm>
#include <cstdio>

#include "cash/row_arithmetic.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/number_text.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::text;

// Works out what a new register row proposes and writes it into the INC_ variables. proposeRow
// gathers the values in a RowDefaults; the sheet and day are settled first, because the document
// day copies the day and the exchange rate is looked up for it. The helpers change inc's order and
// record freely, and proposeRow puts both back at its end, so an early return added there would
// leave the table displaced. fillBuffer reads no table: it turns the finished RowDefaults into
// variables.
Date workingDay(Runtime& rt) {
  Value v = rt.getVar("DATACURENTA");
  return v.isDate() && !v.date().empty() ? v.date() : Date{};
}

// The last two digits of the year, then the sequence in four: a day in 2024 gives "240001" for
// sequence 1 and "240000" for 0.
std::string yearSheet(Date day, int sequence) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d%04d", day.year() % 100, sequence);
  return b;
}

// Needs inc in order 1, which proposeSheet has set. Deleted rows are stepped over, so a sheet
// holding nothing but deleted rows counts as free.
bool sheetExists(table::Table& inc, const std::string& journal, const std::string& sheet) {
  const std::string key = padRight(journal, 5) + padRight(sheet, 6);
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRJUR) + text(inc, col::NRFILA) != key) return false;
    if (!inc.deleted()) return true;
  }
  return false;
}

// The sheet after a balance row (the row inc stands on) and the later date.
void afterBalance(table::Table& inc, Date today, RowDefaults& d) {
  d.sheet = padRight(h_IncNrDoc(text(inc, col::NRFILA)), 6);
  // A balance dated after the working day wins, so the new row is not dated before it.
  d.day = std::max(today, date(inc, col::DATA));
}

void proposeSheet(table::Table& inc, Date today, std::uint32_t current, RowDefaults& d) {
  (void)inc.setOrder(1);
  // The "\xff" makes the seek land beyond the journal's rows, so one step back reaches the last of
  // them.
  const std::string code = padRight(d.journal, 5);
  (void)inc.seek(Value::chr(code + "\xff"), table::SeekMode::Soft);
  if (inc.eof())
    (void)inc.goBottom();
  else
    (void)inc.skip(-1);
  while (!inc.bof() && !inc.eof() && text(inc, col::NRJUR) == code && inc.deleted())
    (void)inc.skip(-1);
  // The step back lands in another journal when this one has no rows, or when the walk has passed
  // over nothing but deleted ones.
  if (inc.bof() || inc.eof() || text(inc, col::NRJUR) != code) {
    d.day = today;
    d.sheet = yearSheet(today, 1);
    return;
  }
  if (text(inc, col::TIPIP) == "S") {
    // Reads the row inc stands on, so it must come before sheetExists, which moves inc.
    afterBalance(inc, today, d);
    const std::string proposed = d.sheet;
    if (sheetExists(inc, d.journal, proposed)) d.sheet = std::string(6, ' ');
    return;
  }
  // Kept for the case where the walk leaves the journal without meeting the current row or a
  // balance row.
  const std::string lastSheet = text(inc, col::NRFILA);
  const Date lastDay = date(inc, col::DATA);
  for (; !inc.bof() && !inc.eof() && text(inc, col::NRJUR) == code; (void)inc.skip(-1)) {
    if (inc.deleted()) continue;
    if (inc.recNo() == current) {
      d.sheet = text(inc, col::NRFILA);
      d.day = date(inc, col::DATA);
      return;
    }
    if (text(inc, col::TIPIP) == "S") {
      afterBalance(inc, today, d);
      return;
    }
  }
  d.sheet = lastSheet;
  d.day = lastDay;
}

// The automatic number of a type: the last number of the journal and type
// (order 6) without its "/nn", counted up; else the year + "0001".
std::string proposeNumber(table::Table& inc, const RowDefaults& d, Date today) {
  // The key fills the whole index key: the last row is found walking the
  // rows of the key, not one step back from a longer one.
  (void)inc.setOrder(6);
  const std::string key = padRight(d.journal, 5) + padRight(d.type, 5);
  std::string last;
  // Tells a journal without live rows of the type from one whose last number is blank.
  bool any = false;
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft);
       !inc.eof() && text(inc, col::NRJUR) + text(inc, col::TIPDOC) == key; (void)inc.skip(1))
    if (!inc.deleted()) {
      last = text(inc, col::NRDOC);
      any = true;
    }
  std::string number = any ? h_IncNrDoc(dropSubRow(last)) : yearSheet(today, 1);
  number = padRight(number, 20);
  (void)inc.setOrder(2);
  // The key has the type and number but no journal, so a live row of another journal with the same
  // pair also makes the proposal blank.
  const std::string used = padRight(d.type, 5) + number;
  for ((void)inc.seek(Value::chr(used), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::TIPDOC) + text(inc, col::NRDOC) != used) break;
    if (!inc.deleted()) return std::string(20, ' ');
  }
  return number;
}

}  // namespace

RowDefaults proposeRow(Runtime& rt, table::Table& inc, const std::string& journal,
                       const std::string& kind, const std::string& type, const std::string& model,
                       std::uint32_t current) {
  const int order = inc.order();
  const std::uint32_t rec = inc.recNo();
  RowDefaults d;
  d.journal = padRight(journal, 5);
  Value currency = rt.getVar("X_MONEDA");
  d.currency = padRight(currency.isText() ? trimBlanks(currency.str()) : "", 3);
  const Date today = workingDay(rt);
  if (kind == "S") {
    d.balance = true;
    d.kind = "S";
    d.day = today;
    // Sequence 0 puts the balance ahead of the year's first ordinary sheet in order 1: "240000"
    // sorts before "240001".
    d.sheet = yearSheet(today, 0);
    d.type = "SOLD ";
    d.model = " ";
    d.number = std::string(20, '-');
    d.documentDay = d.day;
  } else {
    proposeSheet(inc, today, current, d);
    d.type = padRight(type, 5);
    d.model = padRight(model, 1);
    d.flags = rundata::typeFlags(rt, d.journal, d.type);
    // A type without flag "I", or with no flags at all, becomes "P".
    d.kind = d.flags.find('I') != std::string::npos ? "I" : "P";
    if (d.flags.find('+') != std::string::npos) {
      d.number = proposeNumber(inc, d, today);
      d.documentDay = d.day;
    } else {
      d.number = std::string(20, ' ');
    }
  }
  if (!trimBlanks(d.currency).empty()) {
    const bool revaluation = d.type == "REEV ";
    // A call that gives no number leaves the rate at 0.
    std::optional<Value> r = callByName(rt, revaluation ? "VF_CSCHREV" : "VF_CSCHD",
                                        {Value::chr(d.currency), Value::date(d.day)});
    d.rate = r && r->isNum() ? r->num() : 0;
  }
  (void)inc.setOrder(order);
  (void)inc.goTo(rec);
  return d;
}

// A balance row gets 40 dashes in OBS1FAC and OBSPART where an ordinary row gets blanks. TIPFACT
// starts as "F" for kind "P" and blank for the others.
void fillBuffer(Runtime& rt, const RowDefaults& d) {
  auto set = [&rt](const char* field, Value v) { rt.setVar(std::string("INC_") + field, v); };
  auto blanks = [](int n) { return Value::chr(std::string(static_cast<std::size_t>(n), ' ')); };
  auto zero = [] { return Value::num(0, 12, 2); };
  set(col::NRJUR, Value::chr(d.journal));
  set(col::NRFILA, Value::chr(padRight(d.sheet, 6)));
  set(col::DATA, Value::date(d.day));
  set(col::TIPIP, Value::chr(d.kind));
  set(col::TIPDOC, Value::chr(d.type));
  set(col::MODEL, Value::chr(d.model));
  set(col::NRDOC, Value::chr(padRight(d.number, 20)));
  set(col::DATADOC, Value::date(d.documentDay));
  set(col::NRFAC, blanks(6));
  set(col::TIPFACT, Value::chr(d.kind == "P" ? "F" : " "));
  set(col::CENTDOC, blanks(11));
  set(col::OBS1FAC, d.balance ? Value::chr(std::string(40, '-')) : blanks(40));
  set(col::OBS2FAC, blanks(40));
  set(col::TIPPART, blanks(1));
  set(col::PARTENER, blanks(7));
  set(col::OBSPART, d.balance ? Value::chr(std::string(40, '-')) : blanks(40));
  for (const char* f : {col::SUMAVAL, col::SUMA, col::SUMAFAC, col::SUMAREV, col::SUMAREV2,
                        col::SUMAPRV2, col::TVAIP})
    set(f, zero());
  set(col::MONEDA, Value::chr(d.currency));
  set(col::STARE, blanks(3));
  set(col::CODL, blanks(10));
  set(col::CONTCR, blanks(11));
  set(col::NB_UPD, Value::num(0, 3, 0));
  set("FL", Value::chr(d.flags));
  set(col::CURS, Value::num(d.rate, 12, 6));
}

}  // namespace qv::cash
