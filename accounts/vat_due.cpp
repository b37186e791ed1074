// The VAT on collection made due at the period end. See vat_due.h.
//
// Layer: accounts.
#include "accounts/vat_due.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "accounts/period_end_records.h"
#include "core/access.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "entity/record/buffer.h"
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

// The journal code keeps its blanks to five characters because it is compared with the stored
// NRJUR as read, without trimming.
constexpr const char* kJournal = "MII  ";

// Day, month and two-digit year, eight characters, so 5 June 2024 gives 05/06/24 and fills the
// date column of the table line.
std::string shortDate(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d/%02d/%02d", d.dayOfMonth(), d.month(), d.year() % 100);
  return b;
}

constexpr const char* kAcross =
    "Intreaga perioada din fisa trebuie sa fie inainte sau dupa 01/01/2014 !";

// "aaaa/ll/zz"
std::string isoDate(Date d) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d/%02d/%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// A card that gets a record: its totals row, the VAT it makes due, the
// invoice, the record's dates and the record it adds to (0: a new one).
struct DueCard {
  CardRow totals;
  // The VAT to make due now, not the record's total: write() adds it to what an existing record
  // already holds.
  double due = 0;
  // Both are record numbers rather than positions, since inc and fac are moved between the check
  // pass and the write; only checkBefore2014 ever sets `existing`.
  std::uint32_t invoice = 0, existing = 0;
  Date day, docDay;
};

// One run over the extracted cards. The check pass fills cards_ without writing, and a single
// problem() on any card keeps generate() from starting. generate() then writes one transaction per
// card, and closing() adds the final lines and sets the result. The rows must not be empty, as the
// constructor reads the first one; vatMadeDue ensures it through vatRule. The initialisers depend
// on each other, so rows_, sel_ and sheet_ must stay declared in this order.
class DueRun {
 public:
  DueRun(Runtime& rt, VatRule rule, std::vector<CardRow> rows, VatDue& out)
      : rt_(rt),
        rule_(rule),
        rows_(std::move(rows)),
        sel_(Selection::parse(rows_.front().filtru)),
        sheet_(sheetOfDay(sel_.end)),
        out_(out),
        lines_(out.lines) {}
  void run();

 private:
  bool early() const { return rule_ == VatRule::Before2014; }
  // Adds a line that also blocks the write pass; a line that is only information goes straight to
  // lines_ instead.
  void problem(std::string line) {
    lines_.push_back(std::move(line));
    problem_ = true;
  }
  bool journalReady();
  std::uint32_t invoiceOf(const std::string& nr);
  // The validated collections of an invoice, each seen by `f` on inc.
  template <typename F>
  void collections(const std::string& nr, F f);
  void checkBefore2014();
  void checkFrom2014();
  void tableLine(const DueCard& c);
  bool write(const DueCard& c);
  void generate();
  void closing();

  Runtime& rt_;
  VatRule rule_;
  std::vector<CardRow> rows_;
  Selection sel_;
  std::string sheet_;
  VatDue& out_;
  std::vector<std::string>& lines_;
  table::Table* inc_ = nullptr;
  table::Table* fac_ = nullptr;
  std::vector<DueCard> cards_;
  bool problem_ = false, failed_ = false;
};

// Journal "MII  " has rows, and the period-end sheet is open with no later
// sheet closed.
bool DueRun::journalReady() {
  {
    KeptPlace keep(*inc_);
    (void)inc_->setOrder(1);
    // A soft seek may stop on the next higher key when "MII  " has no rows, so the journal code
    // found is compared as well.
    const bool rows = inc_->seek(Value::chr(kJournal), table::SeekMode::Soft).ok() &&
                      !inc_->eof() && text(*inc_, col::NRJUR) == kJournal;
    if (!rows) {
      problem("*** Creati jurnalul MII in Incasari/Plati !");
      return false;
    }
  }
  // One question is enough for the whole run, because every record goes to this same sheet.
  const std::optional<Value> closed =
      callByName(rt_, "INC_EXSOLD", {Value::chr(kJournal), Value::chr(sheet_)});
  if (closed && closed->isLogical() && closed->logical()) {
    problem("*** Fila MII/" + sheet_ + " sau fila urmatoare este inchisa");
    return false;
  }
  return true;
}

// Looks the invoice up by journal "MVF  " and the number padded to six characters, and returns 0
// when there is none, which the check passes report as a problem.
std::uint32_t DueRun::invoiceOf(const std::string& nr) {
  KeptPlace keep(*fac_);
  (void)fac_->setOrder(5);
  if (fac_->seek(Value::chr("MVF  " + padRight(nr, 6)), table::SeekMode::Exact).ok() &&
      fac_->found())
    return fac_->recNo();
  return 0;
}

template <typename F>
void DueRun::collections(const std::string& nr, F f) {
  KeptPlace keep(*inc_);
  (void)inc_->setOrder(3);
  // Six characters of number plus a blank TIPFACT, the same blank that write() stores, so the
  // records generated here are found again by later runs.
  const std::string key = padRight(nr, 6) + " ";
  for ((void)inc_->seek(Value::chr(key), table::SeekMode::Exact); !inc_->eof();
       (void)inc_->skip(1)) {
    // Rows of one invoice stand together in this order, so the first other key ends the walk,
    // while an unsuitable row is only skipped. `f` may read the row but must not move inc, as the
    // skip goes on from where it leaves the table.
    if (text(*inc_, col::NRFAC) + text(*inc_, col::TIPFACT) != key) break;
    if (inc_->deleted() || text(*inc_, col::STARE).find('V') == std::string::npos ||
        text(*inc_, col::TIPIP) != "I")
      continue;
    f(*inc_);
  }
}

// Up to 2013: the cards whose VAT becomes due by the period end.
void DueRun::checkBefore2014() {
  for (const CardRow& r : rows_) {
    // Passes over cards without a VAT due date, without the 'z' option, or with nothing left
    // deferred once both amounts are rounded.
    if (r.dscadtva.empty() || r.optva.find('z') == std::string::npos ||
        roundAmount(r.valtva) == roundAmount(r.inctva))
      continue;
    // VAT already due by the date of the opening row is only reported; the line does not go
    // through problem(), so the other cards can still be written.
    if (r.is(kOpening) && r.dscadtva <= r.data) {
      lines_.push_back("    Factura nr.: " + r.nr + " data scadenta TVA:" + isoDate(r.dscadtva) +
                       " < data sold: " + isoDate(r.data));
      continue;
    }
    if (!r.is(kTotals) || r.dscadtva > sel_.end) continue;
    DueCard c;
    c.totals = r;
    c.invoice = invoiceOf(r.nr);
    if (!c.invoice) {
      problem("*** Factura inexistenta: MVF  " + r.nr);
      continue;
    }
    // The deferred VAT on the card must equal the invoice's VALICM less TVAI to the cent. With
    // 190.00 of VAT and 50.00 made due, both give 140.00. Since write() raises TVAI, a card
    // extracted before an earlier run still shows 140.00 against 0.00 and is refused, so the VAT
    // is not made due twice.
    const double open = roundAmount(r.valtva - r.inctva);
    double billed = 0;
    {
      KeptPlace keep(*fac_);
      (void)fac_->goTo(c.invoice);
      billed = roundAmount(num(*fac_, col::VALICM) - num(*fac_, col::TVAI));
    }
    if (open != billed) {
      problem("*** Factura: MVF  " + r.nr + " - TVA neexigibil diferit in fisa (" +
              trimBlanks(formatNumber(open, 15, 2)) + ") si in factura  (" +
              trimBlanks(formatNumber(billed, 15, 2)) + ") ");
      continue;
    }
    // A collection dated after the VAT due date that carries VAT of its own refuses the card.
    bool later = false;
    collections(r.nr, [&](table::Table& inc) {
      later = later || (date(inc, col::DATA) > r.dscadtva && num(inc, col::TVAIP) != 0);
    });
    if (later) {
      problem("*** Factura nr.: " + r.nr +
              " cu incasari ulterioare care modifica TVA la incasare !");
      continue;
    }
    // The whole deferred rest falls due at once. The document keeps the real due date, but the
    // record may not be dated before the period: due on 20/05/2013 in a period starting
    // 01/06/2013, it is dated 01/06/2013.
    c.due = open;
    c.docDay = r.dscadtva;
    c.day = std::max(r.dscadtva, sel_.start);
    // A "TVAI " record of the same day, the first one met, takes the amount instead of a second
    // record being added.
    collections(r.nr, [&](table::Table& inc) {
      if (!c.existing && text(inc, col::TIPDOC) == "TVAI " && date(inc, col::DATA) == c.day)
        c.existing = inc.recNo();
    });
    cards_.push_back(c);
  }
}

// From 2014: the share of the VAT the period's collections make due.
void DueRun::checkFrom2014() {
  for (const CardRow& r : rows_) {
    if (!r.is(kTotals) || r.optva.find('z') == std::string::npos || roundAmount(r.valtva) == 0)
      continue;
    DueCard c;
    c.totals = r;
    c.invoice = invoiceOf(r.nr);
    if (!c.invoice) {
      problem("*** Factura inexistenta: MVF  " + r.nr);
      continue;
    }
    // The period's collections and the VAT they made due are summed again from inc to test the
    // card against the live register. Rounding after each addition keeps binary remainders from
    // spoiling the exact comparison below.
    double paid = 0, madeDue = 0;
    collections(r.nr, [&](table::Table& inc) {
      const Date d = date(inc, col::DATA);
      // A "TVAI " record of this journal after the period end was worked out on top of this
      // period, so changing the period now would leave it wrong. Each such record gets its own
      // line.
      if (d > sel_.end && text(inc, col::TIPDOC) == "TVAI " && text(inc, col::NRJUR) == kJournal &&
          num(inc, col::TVAIP) != 0)
        problem("*** Factura nr.: " + r.nr + " cu incasari ulterioare MII/" +
                text(inc, col::NRFILA) + "/TVAI/" + rtrimBlanks(text(inc, col::NRDOC)) +
                " care modifica TVA la incasare !");
      if (d >= sel_.start && d <= sel_.end) {
        paid = roundAmount(paid + num(inc, col::SUMA));
        madeDue = roundAmount(madeDue + num(inc, col::TVAIP));
      }
    });
    // A run's own records count in madeDue, so a card extracted before that run no longer agrees
    // and is refused. After a new extraction inctva includes them and the share below subtracts
    // them.
    if (paid != roundAmount(r.valpla) || madeDue != roundAmount(r.inctva)) {
      problem("*** Continutul fisei nu este in conformitate cu baza de date. Reextrageti fisa !");
      continue;
    }
    c.due = vatDueShare(r.valfac, r.valpla, r.valtva, r.inctva);
    // Unlike the rule up to 2013, the record and its document both carry the period end.
    c.day = c.docDay = sel_.end;
    if (c.due == 0) continue;
    cards_.push_back(c);
  }
}

// From 2014: the card's line of the operations journal (the table head
// before the first).
void DueRun::tableLine(const DueCard& c) {
  const CardRow& r = c.totals;
  const std::string head[] = {
      "Numar  Data     Facturi       Incasari      Facturi       TVA neexigibil  TVA exigibil  "
      "  TVA facut         TVA neexigibil",
      "fact.  sold     sold initial  in perioada   sold final    sold initial    in perioada   "
      "  exigibil cu TVAI  sold final    ",
      "                     1           2          (3=1-2)            (4)            (5)        "
      "  (6=4*(2/1)-5)      (7=4-5-6)",
      std::string(123, '-')};
  // `written` grows only after a card is committed and the first failure ends the loop, so the
  // head is printed once.
  if (out_.written == 0) lines_.insert(lines_.end(), std::begin(head), std::end(head));
  // For 1190.00 billed, 595.00 collected, 190.00 of VAT and none due so far, the line shows 595.00
  // open, 95.00 made due now and 95.00 still deferred.
  lines_.push_back(padRight(r.nr, 6) + " " + shortDate(r.data) + formatNumber(r.valfac, 13, 2) +
                   formatNumber(r.valpla, 13, 2) + formatNumber(r.valfac - r.valpla, 13, 2) +
                   formatNumber(r.valtva, 15, 2) + formatNumber(r.inctva, 15, 2) +
                   formatNumber(c.due, 16, 2) + formatNumber(r.valtva - c.due - r.inctva, 15, 2));
}

// One card's record and invoice, inside the caller's transaction.
bool DueRun::write(const DueCard& c) {
  Journal& jrn = runJournal(rt_);
  table::Table& inc = *inc_;
  const CardRow& r = c.totals;
  double tvaip = c.due;
  if (c.existing) {
    (void)inc.goTo(c.existing);
    // The journal entry stands ahead of the first change to the record, as it does for the invoice
    // below; keep that order.
    jrn.write(inc, "inc", c.existing, 'E');
    // A record holding 40.00 that receives 95.00 ends with 135.00, because the field list below
    // overwrites TVAIP.
    if (text(inc, col::STARE).find('V') != std::string::npos)
      tvaip = roundAmount(tvaip + num(inc, col::TVAIP));
  } else if (!jrn.appendRecord(inc, "inc").ok()) {
    return false;
  }
  const std::vector<std::pair<const char*, Value>> fields = {
      {col::NRJUR, Value::chr(kJournal)},
      {col::NRFILA, Value::chr(sheet_)},
      {col::DATA, Value::date(c.day)},
      {col::TIPIP, Value::chr("I")},
      {col::TIPDOC, Value::chr("TVAI ")},
      {col::MODEL, Value::chr("A")},
      {col::NRDOC, Value::chr(sheet_ + "-" + rtrimBlanks(r.nr))},
      {col::DATADOC, Value::date(c.docDay)},
      {col::NRFAC, Value::chr(r.nr)},
      {col::TIPFACT, Value::chr(" ")},
      {col::OBS1FAC, Value::chr(rtrimBlanks(r.nr) + "-" + dayMonthYear(c.docDay))},
      {col::OBS2FAC, Value::chr("TVA exigibil")},
      {col::TIPPART, Value::chr(r.tippart)},
      {col::PARTENER, Value::chr(r.partener)},
      {col::OBSPART, Value::chr(r.denumire)},
      {col::TVAIP, Value::num(tvaip)},
      {col::STARE, Value::chr("V  ")},
      {col::CODL, Value::chr("T")},
      {col::NB_UPD, Value::num(c.existing ? entity::nextCounter(num(inc, col::NB_UPD)) : 0)}};
  // A failed put or flush returns false with the record half filled; the caller's rollback undoes
  // it together with the invoice.
  for (const auto& [f, v] : fields)
    if (!put(inc, f, v)) return false;
  if (!inc.flush().ok()) return false;
  table::Table& fac = *fac_;
  (void)fac.goTo(c.invoice);
  jrn.write(fac, "fac", c.invoice, 'E');
  // The invoice grows by the new amount alone, not by the record's total, as its TVAI already
  // holds the earlier part.
  return put(fac, col::TVAI, Value::num(roundAmount(num(fac, col::TVAI) + c.due))) &&
         put(fac, col::NB_UPD, Value::num(entity::nextCounter(num(fac, col::NB_UPD)))) &&
         fac.flush().ok();
}

void DueRun::generate() {
  OpLog& log = runLog(rt_);
  OpContext ctx;
  ctx.oper = 'O';
  ctx.table = inc_;
  ctx.alias = "inc";
  ctx.title = "Incasari/Plati";
  ctx.key = [] { return std::string(); };
  if (!log.lock(ctx)) {
    failed_ = true;
    return;
  }
  // The opening log entry must succeed before any card is written. The log is released straight
  // after it, so it is not held during the write loop.
  const bool opened = log.log('<', ctx, std::nullopt, "Generare TVA exigibil");
  log.unlock();
  if (!opened) {
    failed_ = true;
    return;
  }
  const std::string abandoned = early() ? "Generare TVA exigibil ABANDONATA"
                                        : "Generare TVA exigibil pt.incasarile dupa d.scadentei";
  Journal& jrn = runJournal(rt_);
  // Each card has its own transaction: a failure stops the loop, but the cards committed before it
  // stay written.
  for (const DueCard& c : cards_) {
    if (c.due == 0) continue;
    if (!early()) tableLine(c);
    const std::optional<bool> begun = jrn.begin();
    // An empty answer and a false one both mean that no transaction was started, so nothing is
    // rolled back here.
    if (!begun || !*begun) {
      lines_.push_back("*** Tranzactie JURVELTO neterminata ! " + abandoned);
      failed_ = true;
      break;
    }
    bool written = false;
    try {
      written = write(c);
    } catch (...) {
      // The half-written card is undone before the exception goes on; the closing log entry and
      // closing() are then skipped.
      rundata::rollbackOrEnd(rt_, "", {"inc", "fac"}, "");
      throw;
    }
    if (!written) {
      rundata::rollbackOrEnd(rt_, "", {"inc", "fac"}, "");
      lines_.push_back("*** Factura inexistenta: MVF  " + c.totals.nr);
      lines_.push_back("");
      lines_.push_back(early()
                           ? "Generare TVA exigibil ABANDONATA !"
                           : "Generare TVA exigibil pt.incasarile dupa d.scadentei ABANDONATA !");
      failed_ = true;
      break;
    }
    jrn.end();
    ++out_.written;
  }
  // Also reached after a failed card, so the opened operation gets its end entry; if the log
  // cannot be locked, the run's outcome stays as it is.
  if (log.lock(ctx, true)) {
    (void)log.log('>', ctx);
    log.unlock();
  }
}

void DueRun::closing() {
  const bool ok = !problem_ && !failed_;
  if (ok && out_.written) {
    lines_.push_back("Inregistrarile au fost generate in jurnalul/fila: " +
                     std::string(early() ? kJournal : "MII") + "/" + sheet_);
    lines_.push_back("Executati Extragere pentru includere TVAI create/actualizate");
  } else if (early()) {
    lines_.push_back("Nu au fost generate inregistrari pentru TVA incasare");
  } else if (problem_) {
    lines_.push_back("*** Operatia nu a fost executata corect");
  } else if (ok) {
    lines_.push_back("Nu au fost generate inregistrari");
  }
  // A run without problems counts as done even when it had nothing to write.
  out_.done = ok;
}

void DueRun::run() {
  if (!x_AccesTest(rt_, "A") || !rundata::openTables(rt_, {"inc", "fac"})) return;
  inc_ = area(rt_, "inc");
  fac_ = area(rt_, "fac");
  if (std::string why = lockBoth(*inc_, *fac_); !why.empty()) {
    out_.message = why;
    return;
  }
  // Created only once both locks are held, and kept for both passes, so the amounts checked are
  // still the ones in the tables when the cards are written.
  BothLocked unlock{*inc_, *fac_};
  if (journalReady()) {
    if (early())
      checkBefore2014();
    else
      checkFrom2014();
    // One faulty card holds back all of them, so the user corrects the list and repeats the whole
    // run.
    if (!problem_) generate();
  }
  closing();
}

}  // namespace

VatRule vatRule(Runtime& rt, std::string* refusal) {
  const std::vector<CardRow> rows = readCards(rt, Side::Customers, true);
  // Without cards `refusal` is left untouched; past this point it is overwritten, with an empty
  // text when the cards are accepted.
  if (rows.empty()) return VatRule::None;
  const Selection sel = Selection::parse(rows.front().filtru);
  std::string why;
  // The last level must be the invoice, since the check passes treat each totals row as one
  // invoice. A period from 01/12/2013 to 31/01/2014 is refused because the two rules would both
  // apply; one ending 31/12/2013 follows the old rule.
  if (Levels::parse(rows.front().grupare).last() != 'F')
    why = kLastLevel;
  else if (sel.start.year() < 2014 && sel.end.year() >= 2014)
    why = kAcross;
  if (refusal) *refusal = why;
  if (!why.empty()) return VatRule::None;
  return sel.end.year() < 2014 ? VatRule::Before2014 : VatRule::From2014;
}

double vatDueShare(double valfac, double valpla, double valtva, double inctva) {
  const double open = roundAmount(valtva - inctva);
  // Nothing is left to make due, or the invoice value is zero and would be a zero divisor.
  if (open == 0 || roundAmount(valfac) == 0) return 0;
  double v = roundAmount(valtva * (valpla / valfac) - inctva);
  // An overpaid invoice cannot make more due than is deferred: 1309.00 collected on 1190.00 gives
  // 209.00, cut to 190.00. For a negative invoice the comparison turns round.
  if (open >= 0 ? v > open : v < open) v = open;
  return v;
}

VatDue vatMadeDue(Runtime& rt) {
  VatDue out;
  const VatRule rule = vatRule(rt, &out.message);
  if (rule == VatRule::None) return out;
  // The run works through references to `out`, so its lines and result are already there when the
  // temporary object ends.
  DueRun(rt, rule, readCards(rt, Side::Customers, true), out).run();
  return out;
}

}  // namespace qv::accounts
