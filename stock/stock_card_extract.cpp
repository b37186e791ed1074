// The extractions of the stock cards. See stock_card_extract.h.
//
// Layer: stock.
#include "stock/stock_card_extract.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/held_lock.h"
#include "stock/log_pair.h"
#include "stock/lot_corrections.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_texts.h"

namespace qv::stock {
namespace {

using namespace cardmsg;

// Values and prices are kept to 2 decimals, quantities (r3 below) to 3. Each sum is rounded again
// after every addition, so floating-point dust does not build up.
double r2(double v) {
  return roundDecimal(v, 2);
}
double r3(double v) {
  return roundDecimal(v, 3);
}

// Only the prefix is trimmed, so a blank criterion selects everything. A value shorter than the
// prefix does not match, because substr() then returns the whole shorter value.
bool prefixed(std::string_view value, std::string_view prefix) {
  const std::string_view p = trimView(prefix);
  return p.empty() || value.substr(0, p.size()) == p;
}

bool validated(std::string_view stare) {
  return trimView(stare) == "V";
}

// The account of an exit line whose lot is missing.
constexpr std::string_view kLotlessAccount = "???";

// "aaaa.ll.zz"
std::string dotted(Date d) {
  // An empty date gives blanks in the same 10-character layout, so the heading keeps its shape.
  if (d.empty()) return "    .  .  ";
  char b[48];
  std::snprintf(b, sizeof b, "%04d.%02d.%02d", d.year(), d.month(), d.dayOfMonth());
  return b;
}

// A receipt as the extraction needs it.
struct Receipt {
  // The record number lets lots() put tran back on this receipt when a costing formula is set.
  std::uint32_t recno = 0;
  std::string nrjur, type, stare, supplierType;
  Date date;
};
// A document of exits: its journal, state and beneficiary's type read once.
struct Document {
  std::string nrjur;
  Date date;
  bool valid = false;     // validated
  bool transfer = false;  // the beneficiary is a warehouse ("G")
};
// A lot as the exit lines need it; with its card and the card's opening
// row once the lot has made them (-1 before).
struct Lot {
  std::string cont, grupa;
  double pcont = 0;
  std::string card;
  std::int64_t opening = -1;
};

// Reads the whole receipts file into memory, keyed by NRTRAN, so that lots() and extractByLot()
// need no seek per lot. Receipts of every state are kept; checking the state is left to the
// caller.
std::unordered_map<std::string, Receipt> readReceipts(table::Table& tran) {
  std::unordered_map<std::string, Receipt> m;
  const int order = tran.order();
  (void)tran.setOrder(0);
  // The numbers given to f.text() and f.date() are positions in this list, so the list and the
  // calls below must change together.
  const FieldsAt f(tran,
                   {col::NRJUR, col::TIPDCM, col::STARE, col::TIPFURN, col::DATAINT, col::NRTRAN});
  m.reserve(tran.lastRec());
  for ((void)tran.goTop(); !tran.eof(); (void)tran.skip(1)) {
    if (tran.deleted()) continue;
    Receipt r{tran.recNo(), f.text(0), f.text(1), f.text(2), f.text(3), f.date(4)};
    // emplace() leaves an existing entry alone: of two live receipts with the same number, the
    // first in record order counts.
    m.emplace(f.text(5), std::move(r));
  }
  tran.forgetWalkedRecords();
  (void)tran.setOrder(order);
  return m;
}

// Reads the exit documents once, keyed by type and number. Documents that are not validated stay
// in the map with valid = false, so a caller can tell "not validated" (line skipped) from
// "absent".
std::unordered_map<std::string, Document> readDocuments(table::Table& fac) {
  std::unordered_map<std::string, Document> m;
  const int order = fac.order();
  (void)fac.setOrder(0);
  const FieldsAt f(fac,
                   {col::NRJUR, col::STARE, col::TIPBENEF, col::DATAFAC, col::TIP, col::NRFAC});
  m.reserve(fac.lastRec());
  std::string key;
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    if (fac.deleted()) continue;
    Document d{f.text(0), f.date(3), validated(f.text(1)), trimView(f.text(2)) == "G"};
    // Type first, then number: exits() and extractByLot() build their lookup keys in the same
    // order.
    key.assign(f.text(4)).append(f.text(5));
    m.emplace(key, std::move(d));
  }
  fac.forgetWalkedRecords();
  (void)fac.setOrder(order);
  return m;
}

// The extraction log: its heading at once (the file erased first), the
// whole text again at the end.
class CardLog {
 public:
  // Removes the old log and writes the heading before any table is opened, so a run that stops
  // early still leaves its criteria on disk. If this write fails, ok() is false and run() neither
  // reports a log path nor tries the final write.
  CardLog(Runtime& rt, std::vector<std::string> head)
      : env_(coreState(rt).areas.env()), path_(cardLogPath(rt)), head_(std::move(head)) {
    (void)env_.remove(path_);
    ok_ = write({});
  }
  // Replaces the whole file, heading included, so the caller passes all its lines each time and
  // not just the new ones.
  bool write(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : head_) all += l + "\r\n";
    for (const std::string& l : lines) all += l + "\r\n";
    return writeWholeFile(env_, path_, all).ok();
  }
  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  Env& env_;
  std::string path_;
  std::vector<std::string> head_;
  bool ok_ = false;
};

// Padding the label to 38 characters lines up the colons of the criteria.
std::string criterionLine(const char* label, const std::string& value) {
  return padRight(label, 38) + ": " + value;
}

// ---- the per-account cards -------------------------------------------------

class AccountRun {
 public:
  // The criteria and the Esc poll are held by reference and must outlive the object;
  // extractByAccount() uses it within a single expression. The stamp is taken once, so all rows of
  // a run carry the same EXTRASLA.
  AccountRun(Runtime& rt, const CardCriteria& c, const EscapePoll& esc, ExtractTo to)
      : rt_(rt),
        c_(c),
        esc_(esc),
        to_(to),
        settings_(readCardSettings(rt)),
        noCriteria_(c.noCriteria()),
        stamp_(stampNow()) {}

  // To be called once: it moves the rows and the result out of the object.
  Extraction run();

 private:
  // Records the message that ends the run and returns false, so a failing step can simply write
  // "return stop(...)".
  bool stop(const std::string& message) {
    out_.error = message;
    return false;
  }
  // Returns true when the run may go on, and false, with the error set, once Esc was pressed.
  // Without a poll function it goes on.
  bool escaped() {
    if (esc_ && esc_()) return stop(kEscape);
    return true;
  }
  // The card's opening row (made when the card is new): its place in rows_.
  std::size_t opening(const std::string& card, std::string_view cont, std::string_view gest,
                      std::string_view grupa, std::string_view codmat, std::string_view nrtran,
                      double price, std::string_view obs, const std::function<bool()>& cmpl);
  bool lots();
  bool exits();
  void totals();

  Runtime& rt_;
  const CardCriteria& c_;
  const EscapePoll& esc_;
  ExtractTo to_;
  CardSettings settings_;
  bool noCriteria_;
  std::string stamp_;
  // A new row of the card whose opening is row `opening`, made in place
  // (references to other rows may not outlive it).
  CardRow& add(std::size_t opening) {
    // cardOf_ grows in step with rows_, one entry per row; totals() relies on both having the same
    // length. An opening row points to itself.
    cardOf_.push_back(static_cast<std::uint32_t>(opening));
    return rows_.emplace_back();
  }

  Extraction out_;
  std::vector<CardRow> rows_;
  // Rows are linked by index and not by pointer, because rows_ may move its contents when it
  // grows.
  std::vector<std::uint32_t> cardOf_;                      // row -> its card's opening row
  std::unordered_map<std::string, std::size_t> openings_;  // card -> row
  std::unordered_map<std::string, Receipt> receipts_;
  std::unordered_map<std::string, Lot> lotsByKey_;  // NRTRAN+CODMAT+GEST
  // A member and not a local, so its buffer is reused for each lot and exit line.
  std::string key_;                                 // a lot's key being looked up
};

// Finds the card's opening row or makes it. Both lots() and exits() call it, so whichever meets
// the card first sets its fixed fields; later calls with the same key change nothing.
std::size_t AccountRun::opening(const std::string& card, std::string_view cont,
                                std::string_view gest, std::string_view grupa,
                                std::string_view codmat, std::string_view nrtran, double price,
                                std::string_view obs, const std::function<bool()>& cmpl) {
  // The map is given the index that the next row will have, so the add() below must follow with no
  // other row made in between.
  const auto [it, fresh] = openings_.try_emplace(card, rows_.size());
  if (!fresh) return it->second;
  const Grouping& g = c_.grouping;
  const std::size_t at = rows_.size();
  CardRow& r = add(at);
  // The opening is dated the day before the period: a start of 2024.03.01 gives 2024.02.29. It
  // therefore sorts before the card's other rows, and periodOfCards() gets the start back by
  // adding one day.
  const Date before{c_.start.day - 1};
  setRowKey(r, card, before, kOpening, noCriteria_);
  r.extrasla = stamp_;
  // Only the fields that the cards are grouped by are filled. A card across all warehouses, for
  // example, leaves GEST blank, since its lots may lie in several.
  if (g.account) r.cont = cont;
  if (g.warehouse) r.gest = gest;
  if (g.group) r.grupa = grupa;
  r.codmat = codmat;
  if (g.item == 'L') r.nrtran = nrtran;
  r.coddoc = "STOCP";
  r.datadoc = before;
  // For cards by price, the price is part of the card's identity and known now. Otherwise it stays
  // 0 until totals() derives it from the finished value and quantity.
  r.pustoc = g.item == 'P' ? r2(price) : 0;
  r.obs = obs;
  r.tip = kOpening;
  // Asked only for a new card, so the lot that makes the card decides its costing method. exits()
  // passes no function, and a card made there gets no method here.
  if (cmpl && cmpl()) rows_[at].metstoc = kCmpl;
  return at;
}

// First pass: records every live lot for exits() to look up, makes the cards of the selected lots,
// and puts each lot into its card either as part of the opening or as an entry row. Returns false
// with the error set when a receipt is missing or Esc was pressed.
bool AccountRun::lots() {
  table::Table& lotm = *area(rt_, "lotm");
  table::Table& tran = *area(rt_, "tran");
  receipts_ = readReceipts(tran);
  const Grouping& g = c_.grouping;
  // In record order: the cards are put in key order at the end, and a walk
  // of the file is many times faster than one along an index.
  const FieldsAt f(lotm, {col::NRTRAN, col::CODMAT, col::GEST, col::CONT, col::GRUPA, col::PCONT,
                          col::STOCI, col::OBS, col::METSTOC});
  const int order = lotm.order();
  (void)lotm.setOrder(0);
  lotsByKey_.reserve(lotm.lastRec());
  for ((void)lotm.goTop(); !lotm.eof(); (void)lotm.skip(1)) {
    if (lotm.deleted()) continue;
    if (!escaped()) return false;
    const std::string nrtran = f.text(0), codmat = f.text(1), gest = f.text(2), cont = f.text(3),
                      grupa = f.text(4);
    const double pcont = f.num(5), qty = f.num(6);
    key_.assign(nrtran).append(codmat).append(gest);
    // The lot is recorded before the selection is tested, so that exits() does not report a lot
    // outside the selection as missing. A later lot with the same key replaces the earlier one.
    Lot& known = lotsByKey_[key_];
    known = Lot{cont, grupa, pcont, {}, -1};
    if (!prefixed(cont, c_.account) || !prefixed(gest, c_.warehouse) || !prefixed(grupa, c_.group))
      continue;
    auto rec = receipts_.find(nrtran);
    // Only a selected lot needs its receipt; outside the selection a missing one does not stop the
    // run.
    if (rec == receipts_.end()) return stop(kNoReceipt + nrtran + kAbsentA);
    const Receipt& receipt = rec->second;
    // The lot stays known with opening = -1. If exits() finds a validated exit for it, the card is
    // made there.
    if (!validated(receipt.stare)) continue;
    // With a formula set, tran is first moved to this lot's receipt, since readReceipts() has
    // walked the table to its end.
    auto cmpl = [&] {
      if (!settings_.cmplFormula.empty()) (void)tran.goTo(receipt.recno);
      return costedMonthly(rt_, settings_);
    };
    const std::string card = cardKey(g, cont, gest, grupa, codmat, pcont, nrtran);
    // The card is made even for a receipt dated after the period. If nothing else comes onto it,
    // totals() drops it as an empty card.
    const std::size_t opened =
        opening(card, cont, gest, grupa, codmat, nrtran, pcont, f.text(7), cmpl);
    // Index of the row whose METSTOC is copied to the lot: the opening, unless an entry row is
    // made below.
    std::size_t written = opened;
    known.card = card;
    known.opening = static_cast<std::int64_t>(opened);
    // Receipts before the period are summed into the opening, each value rounded first. Three lots
    // of 3 at 1.234 add 3.70 each, so 11.10 and not 11.11. This way the opening equals the sum of
    // the values the single lots would show.
    if (receipt.date < c_.start) {
      CardRow& open = rows_[opened];
      open.canti = r3(open.canti + qty);
      open.vali = r2(open.vali + r2(qty * pcont));
    } else if (receipt.date <= c_.end) {
      written = rows_.size();
      CardRow& e = add(opened);
      // Taken after add(), which may move the rows; a reference obtained earlier could dangle.
      const CardRow& open = rows_[opened];
      setRowKey(e, card, receipt.date, kEntry, noCriteria_);
      e.extrasla = stamp_;
      // Account, warehouse and group come from the opening and not from the lot, so all rows of a
      // card show the same fields, blank where the card is not grouped by them.
      e.cont = open.cont;
      e.gest = open.gest;
      e.grupa = open.grupa;
      e.codmat = codmat;
      e.nrtran = nrtran;
      e.nrjur = receipt.nrjur;
      e.coddoc = receipt.type;
      e.nrdoc = nrtran;
      e.datadoc = receipt.date;
      // "D" marks a transfer between warehouses (supplier type "G"), "N" an ordinary receipt.
      e.trsf = trimView(receipt.supplierType) == "G" ? "D" : "N";
      e.canti = r3(qty);
      e.pustoc = r2(pcont);
      // Uses the unrounded price: 3 at 1.234 shows a price of 1.23 and a value of 3.70, not 3.69.
      e.vali = r2(qty * pcont);
      e.tip = kEntry;
      if (cmpl()) rows_[written].metstoc = kCmpl;
    }
    // The lot's costing method follows the card row just written.
    const std::string method = rows_[written].metstoc.str();
    // The lot is written only when its method really changes, which spares a write and a flush per
    // lot. run() holds the lotm lock around this call.
    if (trimBlanks(f.text(8)) != trimBlanks(method)) {
      (void)put(lotm, col::METSTOC, Value::chr(method));
      (void)lotm.flush();
    }
  }
  lotm.forgetWalkedRecords();
  (void)lotm.setOrder(order);
  return true;
}

// Second pass, over the exit lines. It needs lotsByKey_ and the openings made by lots(), so it
// must run after it. Each selected line with a validated document lowers the card's opening or
// becomes an exit row, and differences between the line and its lot go to the log.
bool AccountRun::exits() {
  table::Table& facr = *area(rt_, "facr");
  const std::unordered_map<std::string, Document> docs = readDocuments(*area(rt_, "fac"));
  const Grouping& g = c_.grouping;
  const FieldsAt f(facr, {col::TIP, col::NRFAC, col::CODMAT, col::GEST, col::NRTRAN, col::GRUPA,
                          col::CANT, col::PUCONT});
  const int order = facr.order();
  (void)facr.setOrder(0);
  std::string docKey;
  for ((void)facr.goTop(); !facr.eof(); (void)facr.skip(1)) {
    // The exit lines are the biggest file read: its records are let go as
    // the walk goes, not only at its end.
    if (facr.recNo() % kWalkRun == 0) facr.forgetWalkedRecords();
    if (facr.deleted()) continue;
    if (!escaped()) return false;
    // The line's texts read in place (views of the record, valid until the
    // walk moves on).
    const std::string_view tip = f.chars(0), nrfac = f.chars(1), codmat = f.chars(2),
                           gest = f.chars(3), nrtran = f.chars(4), lineGroup = f.chars(5);
    const double qty = f.num(6), pucont = f.num(7);
    // Same field order as in lots(): receipt, item, warehouse.
    key_.assign(nrtran).append(codmat).append(gest);
    auto lotIt = lotsByKey_.find(key_);
    const bool haveLot = lotIt != lotsByKey_.end();
    std::string where;
    // The text is built only when the line has no lot or differs from it in group or price, which
    // are the cases where a message below uses it.
    if (!haveLot || lineGroup != lotIt->second.grupa ||
        roundDecimal(pucont, 2) != roundDecimal(lotIt->second.pcont, 2))
      where.append(codmat).append(" ").append(gest).append(" ").append(nrtran);
    // Logged before the selection and the document are checked, so a line without a lot is
    // reported even when it is outside the criteria.
    if (!haveLot)
      out_.lines.push_back(std::string("Lotul de iesire: ")
                               .append(nrfac)
                               .append(" ")
                               .append(where)
                               .append(" --> lipseste intrarea"));
    const std::string_view cont = haveLot ? std::string_view(lotIt->second.cont) : kLotlessAccount;
    const std::string_view grupa = haveLot ? std::string_view(lotIt->second.grupa) : lineGroup;
    const double price = haveLot ? lotIt->second.pcont : pucont;
    if (!haveLot) out_.showLog = true;
    if (!prefixed(cont, c_.account) || !prefixed(gest, c_.warehouse) || !prefixed(grupa, c_.group))
      continue;
    docKey.assign(tip).append(nrfac);
    auto doc = docs.find(docKey);
    // As with receipts, only a selected line needs its document; a missing one ends the whole
    // extraction.
    if (doc == docs.end()) return stop(std::string(kNoDocument) + docKey + kAbsent);
    if (!doc->second.valid) continue;
    // The card of the lot, made with it (by price, the line's price decides).
    const bool lotsCard = haveLot && lotIt->second.opening >= 0 && g.item != 'P';
    // Left empty when the lot's card is used; the exit row then takes its key from the lot.
    const std::string card =
        lotsCard ? std::string() : cardKey(g, cont, gest, grupa, codmat, pucont, nrtran);
    const std::size_t opened =
        lotsCard ? static_cast<std::size_t>(lotIt->second.opening)
                 : opening(card, cont, gest, grupa, codmat, nrtran, pucont, "", {});
    const bool cmplCard = costedCard(rows_[opened].metstoc);
    const Date when = doc->second.date;
    // Exits before the period are taken off the opening that lots() has summed, with the value
    // rounded per line as there. Lines after the period change no card.
    if (when < c_.start) {
      CardRow& open = rows_[opened];
      open.canti = r3(open.canti - qty);
      open.vali = r2(open.vali - r2(qty * pucont));
    } else if (when <= c_.end) {
      CardRow& x = add(opened);
      // Taken after add() for the same reason as in lots(): the rows may have moved.
      const CardRow& open = rows_[opened];
      setRowKey(x, lotsCard ? lotIt->second.card : card, when, kExit, noCriteria_);
      x.extrasla = stamp_;
      x.cont = open.cont;
      x.gest = open.gest;
      x.grupa = open.grupa;
      x.codmat = codmat;
      x.nrtran = nrtran;
      x.nrjur = doc->second.nrjur;
      x.coddoc = tip;
      x.nrdoc = nrfac;
      x.datadoc = when;
      x.trsf = doc->second.transfer ? "D" : "N";
      x.cante = r3(qty);
      // A monthly costed card keeps the price written on the exit line; other cards show the lot's
      // price. When the two differ, the lines below log it.
      x.pustoc = r2(cmplCard ? pucont : price);
      x.vale = r2(qty * x.pustoc);
      x.metstoc = open.metstoc;
      x.tip = kExit;
    }
    // Reached also by lines dated after the period, so their differences from the lot are logged
    // too.
    if (haveLot) {
      const Lot& lot = lotIt->second;
      // Logs a difference as two lines, the exit's value above the lot's, so they can be compared
      // by eye.
      auto pair = [&](const std::string& tail, const std::string& lotTail) {
        out_.lines.push_back(
            std::string("Lotul de iesire:  ").append(nrfac).append(" ").append(where).append(tail));
        out_.lines.push_back("Lotul de intrare:        " + where + lotTail);
        out_.showLog = true;
      };
      if (lineGroup != lot.grupa)
        pair(std::string(" --> Grupa=").append(lineGroup), " --> Grupa=" + lot.grupa);
      // On a monthly costed card the exit price is not expected to equal the lot's, so no
      // difference is logged. Prices are compared at 2 decimals: 5.001 and 5.004 count as equal.
      if (!cmplCard && r2(pucont) != r2(lot.pcont))
        pair(" --> PU Cont=" + formatNumber(pucont, 12, 3),
             " --> PU Cont=" + formatNumber(lot.pcont, 12, 3));
    }
  }
  facr.forgetWalkedRecords();
  (void)facr.setOrder(order);
  return true;
}

// Third pass: sorts the rows by card, day and kind, sets the opening prices, drops empty cards and
// adds a total row to each card kept. It leaves rows_ in final order, ready for writeCards().
void AccountRun::totals() {
  const Grouping& g = c_.grouping;
  // The rows in key order, sorted by index (a row is big to move). CHEIE is
  // the card, the day and the row kind at fixed places, so the cards are
  // ranked once by their keys and the rows by (card rank, day, kind, row).
  std::vector<std::pair<std::string_view, std::uint32_t>> cards;
  cards.reserve(openings_.size());
  // The views point into the keys of openings_, which must not change while the ranks are being
  // made.
  for (const auto& [card, row] : openings_)
    cards.emplace_back(card, static_cast<std::uint32_t>(row));
  std::sort(cards.begin(), cards.end());
  // Indexed by opening row; other slots stay 0 and are never read, because cardOf_ yields only
  // opening rows.
  std::vector<std::uint32_t> rank(rows_.size(), 0);
  for (std::uint32_t k = 0; k < cards.size(); ++k) rank[cards[k].second] = k;
  struct SortKey {
    std::uint32_t card;
    std::int32_t day;
    std::uint8_t kind;
    std::uint32_t row;
    bool operator<(const SortKey& o) const {
      return std::tie(card, day, kind, row) < std::tie(o.card, o.day, o.kind, o.row);
    }
  };
  auto kindOf = [](std::string_view tip) -> std::uint8_t {
    // Within a day the opening comes first, then entries, then exits, so goods received and issued
    // on one day show the receipt first.
    return tip == kOpening ? 0 : tip == kEntry ? 1 : tip == kExit ? 2 : 3;
  };
  std::vector<SortKey> keys(rows_.size());
  // The row index is the last sort key, so rows equal in card, day and kind keep the order they
  // were made in and the result is the same on each run.
  for (std::uint32_t i = 0; i < keys.size(); ++i)
    keys[i] = {rank[cardOf_[i]], rows_[i].datadoc.day, kindOf(rows_[i].tip), i};
  std::sort(keys.begin(), keys.end());
  std::vector<std::uint32_t> order(rows_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = keys[i].row;
  auto at = [&](std::size_t k) -> CardRow& { return rows_[order[k]]; };
  auto sameCard = [&](std::size_t a, std::size_t b) {
    return cardOf_[order[a]] == cardOf_[order[b]];
  };
  // The result is put in place: `src` lists the rows kept in their final
  // order, each card's rows followed by a place for its total (a blank row
  // appended here), then rows_ is permuted into it, so no second copy of
  // every row is ever held; the totals are then summed along each card's
  // rows, which lie together by then.
  std::vector<std::uint32_t> src;
  src.reserve(rows_.size() + openings_.size());
  std::vector<std::uint32_t> lengths;  // the rows of each card kept, its total aside
  // Totals get the indexes after the last existing row; the rows themselves are created by the
  // resize below.
  auto next = static_cast<std::uint32_t>(rows_.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i;
    while (j < order.size() && sameCard(i, j)) ++j;
    // The opening sorts first in its card, so position i is the opening row.
    CardRow& open = at(i);
    // The opening price: the card's by price, else its value / quantity.
    if (g.item != 'P') open.pustoc = r2(h_Div(open.vali, open.canti));
    // Dropped only when the opening is the card's sole row, its quantity rounds to 0 and its value
    // is within the tolerance. The 1e-9 keeps a value equal to the tolerance from failing on its
    // binary representation. A card with movements stays, even if it ends at zero.
    if (j == i + 1 && r3(open.canti) == 0 && std::fabs(open.vali) <= settings_.tolerance + 1e-9) {
      if (r2(open.vali) != 0) {
        out_.lines.push_back("Sters fisa fara stoc: Cod: " + open.codmat + " Cont: " + open.cont +
                             " Gest: " + open.gest + " Grupa: " + open.grupa +
                             " Sold: " + trimBlanks(formatNumber(open.vali, 14, 2)));
        out_.showLog = true;
      }
      i = j;
      continue;
    }
    for (std::size_t k = i; k < j; ++k) src.push_back(order[k]);
    src.push_back(next++);
    lengths.push_back(static_cast<std::uint32_t>(j - i));
    i = j;
  }
  // Counted before the dropped rows are appended, so the resize after the permutation cuts off
  // exactly those.
  const std::size_t kept = src.size();
  rows_.resize(next);  // the totals' places
  {
    // The cycle walk needs src to name every row exactly once. Without the dropped rows at its
    // end, a cycle would not close.
    std::vector<bool> placed(rows_.size(), false);
    for (std::uint32_t r : src) placed[r] = true;
    for (std::uint32_t r = 0; r < rows_.size(); ++r)
      if (!placed[r]) src.push_back(r);  // the rows left out go past the kept ones
  }
  // Each cycle of the permutation is followed once, its first row held
  // aside: a row is moved once, straight to its place.
  constexpr std::uint32_t kDone = UINT32_MAX;
  // src[p] is the row that belongs at place p. With src = {2, 0, 1}: row 0 is held, row 2 moves to
  // place 0, row 1 to place 2, and the held row goes to place 1, giving rows 2, 0, 1.
  for (std::uint32_t p = 0; p < src.size(); ++p) {
    if (src[p] == kDone) continue;
    if (src[p] == p) {
      src[p] = kDone;
      continue;
    }
    CardRow held = std::move(rows_[p]);
    std::uint32_t hole = p;
    while (src[hole] != p) {
      const std::uint32_t from = src[hole];
      rows_[hole] = std::move(rows_[from]);
      src[hole] = kDone;
      hole = from;
    }
    rows_[hole] = std::move(held);
    src[hole] = kDone;
  }
  // From here the indexes in cardOf_, order and openings_ no longer match rows_. The code below
  // goes by position and lengths alone.
  rows_.resize(kept);
  // The totals, card by card along the rows.
  std::size_t i = 0;
  // Each card takes n rows plus its total at place j, so the next card starts at j + 1.
  for (const std::uint32_t n : lengths) {
    const std::size_t j = i + n;
    const CardRow& open = rows_[i];
    double qi = 0, qe = 0, vi = 0, ve = 0, tq = 0, tv = 0;
    for (std::size_t k = i; k < j; ++k) {
      const CardRow& r = rows_[k];
      // The opening's quantity and value sit in the entry columns, so qi and vi already hold
      // opening plus entries.
      qi += r.canti;
      qe += r.cante;
      vi += r.vali;
      ve += r.vale;
      // Transfers out are summed apart, for the average price below.
      if (r.tip == kExit && r.trsf == "D") {
        tq += r.cante;
        tv += r2(r.pustoc * r.cante);
      }
    }
    CardRow& t = rows_[j];
    setRowKey(t, open.cardView(), c_.end, kTotal, noCriteria_);
    t.extrasla = stamp_;
    t.cont = open.cont;
    t.gest = open.gest;
    t.grupa = open.grupa;
    t.codmat = open.codmat;
    t.nrtran = open.nrtran;
    t.metstoc = open.metstoc;
    t.coddoc = "TSUME";
    t.datadoc = c_.end;
    t.canti = r3(qi);
    t.cante = r3(qe);
    t.vali = r2(vi);
    t.vale = r2(ve);
    t.tip = kTotal;
    if (g.item == 'P') {
      t.pustoc = t.pumed = open.pustoc;
    } else {
      // PUSTOC is the price of what is left; PUMED leaves out only the transfers. Opening 10 for
      // 20.00, entry 10 for 40.00, transfer 5 for 10.00, other exit 5 for 15.00: PUSTOC = 35.00 /
      // 10 = 3.50, PUMED = 50.00 / 15 = 3.33.
      t.pustoc = r2(h_Div(r2(vi - ve), r3(qi - qe)));
      t.pumed = r2(h_Div(r2(vi - tv), r3(qi - tq)));
    }
    i = j + 1;
  }
}

// Runs the whole extraction: log heading, tables, lots() and exits() under the lot lock, then
// totals() and the writing of lotf. Each way out goes through finish(), after the tables opened
// here are closed.
Extraction AccountRun::run() {
  // The log and its heading.
  std::string base = rtrimBlanks(coreState(rt_).dataDir);
  std::vector<std::string> head = {
      "Extragere fise de magazie",
      "Societatea:      " + x_SocData(rt_),
      "Baza de date:    " + base,
      "Statia de lucru: " + h_StatId(),
      std::string(120, '-'),
      "Fisier jurnal extragere: " + cardLogPath(rt_),
      "",
      "CRITERII DE SELECTARE: Perioada: " + dotted(c_.start) + " - " + dotted(c_.end),
      criterionLine("    Cont", c_.account),
      criterionLine("    Gestiune", c_.warehouse),
      criterionLine("    Grupa", c_.group),
      criterionLine("    Fise pe conturi [D,N]", c_.grouping.account ? "D" : "N"),
      criterionLine("    Fise pe gestiuni [D,N]", c_.grouping.warehouse ? "D" : "N"),
      criterionLine("    Fise pe grupe de articole [D,N]", c_.grouping.group ? "D" : "N"),
      criterionLine("    Fise pe articole/Pu/Lot [' ',P,L]", std::string(1, c_.grouping.item))};
  CardLog log(rt_, head);
  if (log.ok()) out_.log = log.path();
  // The single way out. On failure it empties lotf, whatever the target, discards the rows and
  // adds the error to the log lines; in both cases it closes the log text and rewrites the file.
  auto finish = [&](bool done) {
    out_.done = done;
    if (!done) {
      (void)emptyCards(rt_);
      if (!out_.error.empty()) out_.lines.push_back(out_.error);
      out_.rows.clear();
    }
    out_.lines.push_back("");
    out_.lines.push_back(kLogDone);
    if (log.ok()) (void)log.write(out_.lines);
    return std::move(out_);  // the run ends here: its rows are handed over, not copied
  };
  if (!openCards(rt_)) {
    out_.error = kOpenFailed + std::string("lotf !");
    return finish(false);
  }
  LogPair pair(rt_, area(rt_, "lotf"), "lotf", "Fise de magazie", 'O', kLogAction);
  // With ExtractTo::Memory the old cards stay in lotf unless the run fails.
  if (to_ == ExtractTo::Cards) (void)emptyCards(rt_);
  std::vector<std::string> opened;
  if (!openTables(rt_, {"tran", "lotm"}, &opened)) {
    out_.error = kOpenFailed + std::string("tran lotm !");
    out_.showLog = true;
    return finish(false);
  }
  // Only tables that were not open before are listed, so close() leaves the caller's own tables
  // open.
  std::vector<std::string> openedExits;
  auto& areas = coreState(rt_).areas;
  // Opening a table may change the current area, so the caller's is selected again afterwards.
  const int caller = areas.current();
  bool exitsOpen = true;
  for (const char* a : {"fac", "facr"})
    if (!area(rt_, a)) {
      if (!h_UseAlias(rt_, {a}, nullptr, "R"))
        exitsOpen = false;
      else
        openedExits.push_back(a);
    }
  areas.select(caller);
  auto close = [&] {
    closeTables(rt_, openedExits);
    closeTables(rt_, opened);
  };
  if (!exitsOpen) {
    out_.error = kOpenFailed + std::string("fac facr !");
    out_.showLog = true;
    close();
    return finish(false);
  }
  bool done = false;
  {
    // The lock covers just this block, where lotm is read and written. The steps after it work on
    // rows_.
    HeldLock lock(rt_, "lotm");
    if (!lock.ok()) {
      out_.error = kLockFailed + std::string("lotm !");
      out_.showLog = true;
    } else {
      // A row per lot and per exit line at most, and an opening per lot.
      const std::size_t most =
          2 * static_cast<std::size_t>(area(rt_, "lotm")->lastRec()) + area(rt_, "facr")->lastRec();
      // A reservation to avoid moving large rows, not a limit: exits() can also make openings, and
      // the vectors then grow.
      rows_.reserve(most);
      cardOf_.reserve(most);
      // The order matters, and a failed lots() keeps exits() from running.
      done = lots() && exits();
    }
  }
  if (done) {
    totals();
    // A failed write turns the run into a failed one, and finish() then empties lotf.
    if (to_ == ExtractTo::Cards) done = writeCards(rt_, rows_);
    if (done) out_.rows = std::move(rows_);
  }
  close();
  return finish(done);
}

// ---- the per-lot cards ------------------------------------------------------

}  // namespace

// Blank prefixes count as none, as in prefixed(). The answer goes into the key of each row, where
// periodOfCards() reads it back.
bool CardCriteria::noCriteria() const {
  return trimBlanks(account).empty() && trimBlanks(warehouse).empty() && trimBlanks(group).empty();
}

std::string cardLogPath(Runtime& rt) {
  return reportPath(rt);
}

Extraction extractByAccount(Runtime& rt, const CardCriteria& c, const EscapePoll& esc,
                            ExtractTo to) {
  return AccountRun(rt, c, esc, to).run();
}

// Each code has exactly three places, with a blank for a part not used, since extractByLot() reads
// them by position. The flag is true for the codes whose second letter is set.
const std::vector<LotCardCode>& lotCardCodes() {
  static const std::vector<LotCardCode> v = {{"G L", "gestiune+articol+lot ", false},
                                             {"G  ", "gestiune+articol+pret", false},
                                             {"   ", "articol+pret", false},
                                             {"GGL", "gestiune+grupa+articol+lot", true},
                                             {"GG ", "gestiune+grupa+articol+pret", true},
                                             {" G ", "grupa+articol+pret", true},
                                             {"GCL", "gestiune+cont+articol+lot", true},
                                             {" CL", "cont+articol+lot", true},
                                             {" C ", "cont+articol+pret", true}};
  return v;
}

// Makes an entry row per chosen lot and an exit row per line that refers to it, without opening or
// total rows. Unlike the per-account extraction, it goes on when a receipt or document is missing,
// and it does not check the receipt's state.
Extraction extractByLot(Runtime& rt, const std::string& codeIn,
                        const std::vector<std::uint32_t>& lotRecords, const EscapePoll& esc) {
  Extraction out;
  // Padding makes code[0] to code[2] readable for a shorter input: "G" becomes "G  ", cards per
  // warehouse, item and price.
  const std::string code = padRight(codeIn, 3);
  if (!openCards(rt)) {
    out.error = kOpenFailed + std::string("lotf !");
    return out;
  }
  LogPair pair(rt, area(rt, "lotf"), "lotf", "Fise de magazie", 'O', kLogAction);
  (void)emptyCards(rt);
  std::vector<std::string> opened;
  if (!openTables(rt, {"tran", "lotm", "nomm", "fac", "facr"}, &opened)) {
    out.error = kOpenFailed + std::string("tran lotm nomm fac facr !");
    return out;
  }
  table::Table& lotm = *area(rt, "lotm");
  table::Table& facr = *area(rt, "facr");
  table::Table* nomm = area(rt, "nomm");
  const std::unordered_map<std::string, Receipt> receipts = readReceipts(*area(rt, "tran"));
  const std::unordered_map<std::string, Document> docs = readDocuments(*area(rt, "fac"));
  const std::string stamp = stampNow();
  const int lotOrder = lotm.order(), exitOrder = facr.order();
  // 0 stands for "at the end of the file", in which case there is no record to return to.
  const std::uint32_t at = lotm.eof() ? 0 : lotm.recNo();
  (void)facr.setOrder(2);
  bool done = true;
  for (std::uint32_t recno : lotRecords) {
    if (esc && esc()) {
      out.error = kEscape;
      done = false;
      break;
    }
    // A record number that cannot be reached or is deleted is passed over without an error.
    if (!lotm.goTo(recno).ok() || lotm.eof() || lotm.deleted()) continue;
    const std::string nrtran = text(lotm, col::NRTRAN), codmat = text(lotm, col::CODMAT),
                      gest = text(lotm, col::GEST);
    std::string grupa;
    // With "C" the GRUPA column carries the lot's account instead of an item group.
    if (code[1] == 'C') grupa = text(lotm, col::CONT);
    if (code[1] == 'G') {
      // Kept when the item is not found in nomm.
      grupa = "???";
      if (nomm) {
        (void)nomm->setOrder(1);
        if (nomm->seek(Value::chr(codmat), table::SeekMode::Exact).ok() && nomm->found())
          grupa = text(*nomm, col::GRUPA);
      }
    }
    // Builds the fields common to entry and exit rows. The card key is warehouse (4), group or
    // account (11), item, then receipt (6) or price (15, 2 decimals), each only if the code asks
    // for it, brought to kCardKeyWidth. The code and a blank follow as the four letters that
    // periodOfCards() reads.
    auto row = [&](const std::string& tip, Date when, double price) {
      CardRow r;
      r.gest = code[0] == 'G' ? gest : "";
      r.grupa = grupa;
      r.codmat = codmat;
      r.nrtran = code[2] == 'L' ? nrtran : "";
      const std::string card =
          padRight((r.gest.empty() ? "" : padRight(r.gest, 4)) +
                       (code[1] == ' ' ? "" : padRight(grupa, 11)) + codmat +
                       (code[2] == 'L' ? padRight(nrtran, 6) : formatNumber(price, 15, 2)),
                   kCardKeyWidth)
              .substr(0, kCardKeyWidth) +
          code + " ";
      r.cheie = rowKey(card, when, tip, false);
      r.extrasla = stamp;
      r.tip = tip;
      r.datadoc = when;
      r.pustoc = r2(price);
      return r;
    };
    const double pcont = num(lotm, col::PCONT);
    auto rec = receipts.find(nrtran);
    CardRow e = row(kEntry, rec == receipts.end() ? Date{} : rec->second.date, pcont);
    e.nrjur = rec == receipts.end() ? "" : rec->second.nrjur;
    e.coddoc = rec == receipts.end() ? "???" : rec->second.type;
    e.nrdoc = nrtran;
    e.canti = r3(num(lotm, col::STOCI));
    e.obs = text(lotm, col::OBS);
    out.rows.push_back(std::move(e));
    // Item, warehouse, receipt: another order than in lotsByKey_, because it has to match the facr
    // index chosen above.
    const std::string key = codmat + gest + nrtran;
    // The soft seek stops at the first line at or after the key, and the loop ends when the key
    // changes. A lot without exits thus gives no turn of the loop.
    for ((void)facr.seek(Value::chr(key), table::SeekMode::Soft);
         !facr.eof() &&
         text(facr, col::CODMAT) + text(facr, col::GEST) + text(facr, col::NRTRAN) == key;
         (void)facr.skip(1)) {
      if (facr.deleted()) continue;
      auto doc = docs.find(text(facr, col::TIP) + text(facr, col::NRFAC));
      if (doc != docs.end() && !doc->second.valid) continue;
      // The line's own price is used, so on cards by price an exit may fall on a different card
      // than the lot's entry.
      CardRow x = row(kExit, doc == docs.end() ? Date{} : doc->second.date, num(facr, col::PUCONT));
      x.nrjur = doc == docs.end() ? "" : doc->second.nrjur;
      x.coddoc = doc == docs.end() ? "???" : text(facr, col::TIP);
      x.nrdoc = text(facr, col::NRFAC);
      x.cante = r3(num(facr, col::CANT));
      out.rows.push_back(std::move(x));
    }
  }
  (void)facr.setOrder(exitOrder);
  (void)lotm.setOrder(lotOrder);
  if (at) (void)lotm.goTo(at);
  // After Esc nothing is written; the block below then clears lotf and the rows, as it does after
  // a failed write.
  if (done) done = writeCards(rt, out.rows);
  if (!done) {
    (void)emptyCards(rt);
    out.rows.clear();
  }
  closeTables(rt, opened);
  out.done = done;
  return out;
}

// Reads the period back from the cards already in lotf. Cards made by extractByLot() have no
// opening or total rows, so their dates stay empty. The caller's order and record are restored.
CardPeriod periodOfCards(Runtime& rt) {
  CardPeriod p;
  table::Table* t = area(rt, "lotf");
  if (!t) return p;
  const int order = t->order();
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(1);
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
    if (t->deleted()) continue;
    const std::string tip = text(*t, col::TIP);
    const std::string key = text(*t, col::CHEIE);
    // Empty letters mean that no live row was read yet, so the first one sets both fields.
    if (p.letters.empty()) {
      p.letters = key.substr(kCardKeyWidth, 4);
      p.noCriteria = key.size() >= 64 && key[63] == 'X';
    }
    const Date d = date(*t, col::DATADOC);
    // Reverses the dating done in opening(): a row of 2024.02.29 gives a start of 2024.03.01.
    // Undated openings are passed over.
    if (tip == kOpening && p.start.empty() && !d.empty()) p.start = Date{d.day + 1};
    if (tip == kTotal && p.end.empty()) p.end = d;
    // The first dated opening and total are enough, so normally only the first card is read.
    if (!p.start.empty() && !p.end.empty()) break;
  }
  (void)t->setOrder(order);
  if (at) (void)t->goTo(at);
  return p;
}

std::string periodText(Date start, Date end, bool* oneMonth) {
  // Set before the early returns, so the flag is false in all cases but the single month.
  if (oneMonth) *oneMonth = false;
  if (start.empty() || end.empty()) return "";
  // Whole months: from the first of a month to the last day of a month, not necessarily the same
  // one.
  const bool whole = start.dayOfMonth() == 1 && end == h_Ldom(end);
  if (whole && start.year() == end.year() && start.month() == end.month()) {
    if (oneMonth) *oneMonth = true;
    return x_LunaAn(start);
  }
  // 2024.01.01 to 2024.03.31 gives a range of months. A period across two years, or one whose end
  // lies before its start, falls through to the two plain dates.
  if (whole && start.year() == end.year() && start <= end)
    return x_Luna(start.month()) + "-" + x_LunaAn(end);
  return h_Dtoc(start) + " - " + h_Dtoc(end);
}

}  // namespace qv::stock
