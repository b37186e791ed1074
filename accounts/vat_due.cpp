// The VAT on collection made due at the period end. See vat_due.h.
//
// Layer: accounts.
#include "accounts/vat_due.h"

#include <cstdio>
#include <optional>

#include "accounts/period_end_records.h"
#include "core/access.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounts {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::put;
using rundata::text;

constexpr const char* kJournal = "MII  ";

double r2(double v) {
  return roundDecimal(v, 2);
}
std::string shortDate(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.dayOfMonth(), d.month(), d.year() % 100);
  return b;
}

struct Card {
  CardRow totals;
  double due = 0;
  std::uint32_t invoice = 0;
};

}  // namespace

double vatDueShare(double valfac, double valpla, double valtva, double inctva) {
  const double open = r2(valtva - inctva);
  if (open == 0 || r2(valfac) == 0) return 0;
  double v = r2(valtva * (valpla / valfac) - inctva);
  if (open >= 0 ? v > open : v < open) v = open;
  return v;
}

VatDue vatMadeDue(Runtime& rt) {
  VatDue out;
  const std::vector<CardRow> rows = readCards(rt, Side::Customers);
  if (rows.empty()) return out;
  const Selection sel = Selection::parse(rows.front().filtru);
  if (Levels::parse(rows.front().grupare).last() != 'F') {
    out.message = "Ultimul criteriu de grupare trebuie sa fie: pe facturi !";
    return out;
  }
  if (sel.start.year() < 2014 && sel.end.year() < 2014) return out;  // not offered
  if (sel.start.year() < 2014) {
    out.message = "Intreaga perioada din fisa trebuie sa fie inainte sau dupa 01/01/2014 !";
    return out;
  }
  if (!x_AccesTest(rt, "A") || !rundata::openTables(rt, {"inc", "fac"})) return out;
  table::Table& inc = *area(rt, "inc");
  table::Table& fac = *area(rt, "fac");
  if (std::string why = lockBoth(inc, fac); !why.empty()) {
    out.message = why;
    return out;
  }
  BothLocked unlock{inc, fac};
  const Date end = sel.end;
  const std::string sheet = sheetOfDay(end);
  auto& lines = out.lines;
  // The journal and its sheet.
  {
    KeptPlace keep(inc);
    (void)inc.setOrder(1);
    const bool rows = inc.seek(Value::chr(kJournal), table::SeekMode::Soft).ok() && !inc.eof() &&
                      text(inc, "NRJUR") == kJournal;
    if (!rows) {
      lines.push_back("*** Creati jurnalul MII in Incasari/Plati !");
      lines.push_back("*** Operatia nu a fost executata corect");
      return out;
    }
  }
  const std::optional<Value> closed =
      rundata::callOptional(rt, "INC_EXSOLD", {Value::chr(kJournal), Value::chr(sheet)});
  if (closed && closed->isLogical() && closed->logical()) {
    lines.push_back("*** Fila MII/" + sheet + " sau fila urmatoare este inchisa");
    lines.push_back("*** Operatia nu a fost executata corect");
    return out;
  }
  // The check pass.
  std::vector<Card> cards;
  bool problem = false;
  for (const CardRow& r : rows) {
    if (!r.is(kTotals) || r.optva.find('z') == std::string::npos || r2(r.valtva) == 0) continue;
    Card c;
    c.totals = r;
    {
      KeptPlace keep(fac);
      (void)fac.setOrder(5);
      if (fac.seek(Value::chr("MVF  " + padRight(r.nr, 6)), table::SeekMode::Exact).ok() &&
          fac.found())
        c.invoice = fac.recNo();
    }
    if (!c.invoice) {
      lines.push_back("*** Factura inexistenta: MVF  " + r.nr);
      problem = true;
      continue;
    }
    double paid = 0, madeDue = 0;
    KeptPlace keep(inc);
    (void)inc.setOrder(3);
    const std::string key = padRight(r.nr, 6) + " ";
    for ((void)inc.seek(Value::chr(key), table::SeekMode::Exact); !inc.eof(); (void)inc.skip(1)) {
      if (text(inc, "NRFAC") + text(inc, "TIPFACT") != key) break;
      if (inc.deleted() || text(inc, "STARE").find('V') == std::string::npos ||
          text(inc, "TIPIP") != "I")
        continue;
      const Date d = date(inc, "DATA");
      if (d > end && text(inc, "TIPDOC") == "TVAI " && text(inc, "NRJUR") == kJournal &&
          num(inc, "TVAIP") != 0) {
        lines.push_back("*** Factura nr.: " + r.nr + " cu incasari ulterioare MII/" +
                        text(inc, "NRFILA") + "/TVAI/" + rtrimBlanks(text(inc, "NRDOC")) +
                        " care modifica TVA la incasare !");
        problem = true;
      }
      if (d >= sel.start && d <= end) {
        paid = r2(paid + num(inc, "SUMA"));
        madeDue = r2(madeDue + num(inc, "TVAIP"));
      }
    }
    if (paid != r2(r.valpla) || madeDue != r2(r.inctva)) {
      lines.push_back(
          "*** Continutul fisei nu este in conformitate cu baza de date. Reextrageti fisa !");
      problem = true;
      continue;
    }
    c.due = vatDueShare(r.valfac, r.valpla, r.valtva, r.inctva);
    cards.push_back(c);
  }
  if (problem) {
    lines.push_back("*** Operatia nu a fost executata corect");
    return out;
  }
  // The records, one transaction per invoice.
  OpLog& log = runLog(rt);
  OpContext ctx;
  ctx.oper = 'O';
  ctx.table = &inc;
  ctx.alias = "inc";
  ctx.title = "Incasari/Plati";
  ctx.key = [] { return std::string(); };
  if (!log.lock(ctx)) return out;
  const bool opened = log.log('<', ctx, std::nullopt, "Generare TVA exigibil");
  log.unlock();
  if (!opened) return out;
  Journal& jrn = runJournal(rt);
  bool ok = true;
  for (const Card& c : cards) {
    if (c.due == 0) continue;
    const CardRow& r = c.totals;
    if (out.written == 0) {
      lines.push_back(
          "Numar  Data     Facturi       Incasari      Facturi       TVA neexigibil  TVA "
          "exigibil    TVA facut         TVA neexigibil");
      lines.push_back(
          "fact.  sold     sold initial  in perioada   sold final    sold initial    in "
          "perioada     exigibil cu TVAI  sold final    ");
      lines.push_back(
          "                     1           2          (3=1-2)            (4)            (5)   "
          "       (6=4*(2/1)-5)      (7=4-5-6)");
      lines.push_back(std::string(123, '-'));
    }
    lines.push_back(padRight(r.nr, 6) + " " + shortDate(r.data) + formatNumber(r.valfac, 13, 2) +
                    formatNumber(r.valpla, 13, 2) + formatNumber(r.valfac - r.valpla, 13, 2) +
                    formatNumber(r.valtva, 15, 2) + formatNumber(r.inctva, 15, 2) +
                    formatNumber(c.due, 16, 2) + formatNumber(r.valtva - c.due - r.inctva, 15, 2));
    const std::optional<bool> begun = jrn.begin();
    if (!begun || !*begun) {
      lines.push_back(
          "*** Tranzactie JURVELTO neterminata ! Generare TVA exigibil pt.incasarile dupa "
          "d.scadentei");
      ok = false;
      break;
    }
    bool written = false;
    try {
      written = jrn.appendRecord(inc, "inc").ok();
      const std::vector<std::pair<const char*, Value>> fields = {
          {"NRJUR", Value::chr(kJournal)},
          {"NRFILA", Value::chr(sheet)},
          {"DATA", Value::date(end)},
          {"TIPIP", Value::chr("I")},
          {"TIPDOC", Value::chr("TVAI ")},
          {"MODEL", Value::chr("A")},
          {"NRDOC", Value::chr(sheet + "-" + rtrimBlanks(r.nr))},
          {"DATADOC", Value::date(end)},
          {"NRFAC", Value::chr(r.nr)},
          {"TIPFACT", Value::chr(" ")},
          {"OBS1FAC", Value::chr(rtrimBlanks(r.nr) + "-" + dayMonthYear(end))},
          {"OBS2FAC", Value::chr("TVA exigibil")},
          {"TIPPART", Value::chr(r.tippart)},
          {"PARTENER", Value::chr(r.partener)},
          {"OBSPART", Value::chr(r.denumire)},
          {"TVAIP", Value::num(c.due)},
          {"STARE", Value::chr("V  ")},
          {"CODL", Value::chr("T")},
          {"NB_UPD", Value::num(0)}};
      for (const auto& [f, v] : fields) written = written && put(inc, f, v);
      written = written && inc.flush().ok();
      if (written) {
        (void)fac.goTo(c.invoice);
        jrn.write(fac, "fac", c.invoice, 'E');
        written = put(fac, "TVAI", Value::num(r2(num(fac, "TVAI") + c.due))) && fac.flush().ok();
      }
    } catch (...) {
      rundata::rollbackOrEnd(rt, "", {"inc", "fac"}, "");
      throw;
    }
    if (!written) {
      rundata::rollbackOrEnd(rt, "", {"inc", "fac"}, "");
      lines.push_back("*** Factura inexistenta: MVF  " + r.nr);
      lines.push_back("");
      lines.push_back("Generare TVA exigibil pt.incasarile dupa d.scadentei ABANDONATA !");
      ok = false;
      break;
    }
    jrn.end();
    ++out.written;
  }
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
  if (ok && out.written) {
    lines.push_back("Inregistrarile au fost generate in jurnalul/fila: MII/" + sheet);
    lines.push_back("Executati Extragere pentru includere TVAI create/actualizate");
  } else if (ok) {
    lines.push_back("Nu au fost generate inregistrari");
  }
  out.done = ok;
  return out;
}

}  // namespace qv::accounts
