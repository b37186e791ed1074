// The monthly weighted-average costing. See costing.h.
//
// Layer: stock.
#include "stock/costing.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/journal.h"
#include "core/oplog.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "core/shutdown.h"
#include "entity/record/buffer.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/costed_cards.h"
#include "stock/held_lock.h"
#include "stock/log_pair.h"
#include "stock/receipt_data.h"
#include "stock/stock_card_texts.h"

namespace qv::stock {
namespace {

using namespace cardmsg;
using entity::nextCounter;

// Records journalled and written together: two syncs of the journal each.
constexpr std::size_t kBatch = 20000;

double r2(double v) {
  return roundDecimal(v, 2);
}

struct Lot {
  std::string cont, grupa;
  // The lot's card as its first line found it, for the lines after it (per
  // item the card key holds neither the price nor the receipt): whether
  // the cards have its total, and its average when it is costed.
  bool looked = false;
  const bool* total = nullptr;
  const double* average = nullptr;
};

struct LineChange {
  std::uint32_t recno;
  double price;
  bool mvi;
};
struct DocChange {
  std::uint32_t recno;
  double cost;
  bool mvi;
};

// The cards costed in memory: a CMPL total takes its average as PUSTOC,
// the exits that are no transfer take it too, the total's VALE sums the
// exits. Returns the averages of the costed cards and the set of cards.
void costCards(std::vector<CardRow>& rows, std::unordered_map<std::string, double>* averages,
               std::unordered_map<std::string, bool>* cards) {
  for (std::size_t i = 0; i < rows.size();) {
    const std::string_view card = rows[i].cardView();
    std::size_t j = i;
    while (j < rows.size() && rows[j].cardView() == card) ++j;
    CardRow& total = rows[j - 1];
    const bool isTotal = total.tip == kTotal;
    const bool costed = isTotal && costedCard(total.metstoc);
    if (isTotal) (*cards)[std::string(card)] = costed;
    if (costed) {
      const double average = total.pumed;
      double sum = 0;
      for (std::size_t k = i; k + 1 < j; ++k) {
        CardRow& r = rows[k];
        if (r.tip != kExit || !costedCard(r.metstoc)) continue;
        if (r.trsf != "D") {
          r.pustoc = average;
          r.vale = r2(average * r.cante);
        }
        sum += r.vale;
      }
      total.pustoc = average;
      total.vale = r2(sum);
      (*averages)[std::string(card)] = average;
    }
    i = j;
  }
}

}  // namespace

CostingStop costingRefusal(Runtime& rt, CardPeriod* period) {
  if (!openCards(rt)) return CostingStop::Empty;
  *period = periodOfCards(rt);
  if (period->letters.empty()) return CostingStop::Empty;
  if (Grouping::fromLetters(period->letters).item != ' ') return CostingStop::Grouped;
  const Value archive = rt.getVar("DATAARHIVA");
  if (archive.isDate() && !archive.date().empty() && period->start <= archive.date())
    return CostingStop::Archived;
  if (!period->noCriteria) return CostingStop::Criteria;
  if (period->start.empty() || period->start.dayOfMonth() != 1 ||
      period->end != h_Ldom(period->start))
    return CostingStop::NotAMonth;
  return CostingStop::None;
}

std::string costingRefusalText(CostingStop stop) {
  switch (stop) {
    case CostingStop::Empty:
      return kEmpty;
    case CostingStop::Archived:
      return kArchived;
    case CostingStop::Criteria:
      return kWithCriteria;
    case CostingStop::NotAMonth:
      return kNotAMonth;
    default:
      return "";
  }
}

namespace {

constexpr const char* kCostedAliases[4] = {"tran", "lotm", "fac", "facr"};

// 3. The locks for the whole run; a refused one ends it silently (the
// locks taken let go again, newest first).
bool lockCostedTables(Runtime& rt, std::optional<HeldLock> (&locks)[4]) {
  for (int i = 0; i < 4; ++i) {
    locks[i].emplace(rt, kCostedAliases[i]);
    if (!locks[i]->ok()) {
      for (int k = i; k >= 0; --k) locks[k].reset();
      return false;
    }
  }
  return true;
}

// The lots by NRTRAN+CODMAT+GEST, read in record order.
std::unordered_map<std::string, Lot> readLots(table::Table& lotm) {
  std::unordered_map<std::string, Lot> lots;
  const FieldsAt at(lotm, {col::NRTRAN, col::CODMAT, col::GEST, col::CONT, col::GRUPA});
  const int order = lotm.order();
  (void)lotm.setOrder(0);
  lots.reserve(lotm.lastRec());
  for ((void)lotm.goTop(); !lotm.eof(); (void)lotm.skip(1))
    if (!lotm.deleted()) lots[at.text(0) + at.text(1) + at.text(2)] = Lot{at.text(3), at.text(4)};
  lotm.forgetWalkedRecords();
  (void)lotm.setOrder(order);
  return lots;
}

// A validated document of the month.
struct Doc {
  Date when;
  std::uint32_t recno;
  std::uint32_t lines;  // its list in lineLists (documents of one key share one)
  bool mvi;
  double inr, inc, liv, vin;
};

// The documents of the month in the order of their date index (DTOS of
// DATAFAC, ties in record order) and the lines of each in the order of the
// TIP+NRFAC index (record order within a document), both read in record
// order: a walk of the file is many times faster than one along an index.
struct MonthDocs {
  std::vector<Doc> docs;
  std::vector<std::vector<std::uint32_t>> lineLists;
};

MonthDocs readMonthDocs(table::Table& fac, table::Table& facr, const CardPeriod& period) {
  MonthDocs m;
  std::unordered_map<std::string, std::uint32_t> listOf;  // by TIP+NRFAC
  const FieldsAt docAt(fac, {col::DATAFAC, col::STARE, col::TIPBENEF, col::NRJUR, col::TIP,
                             col::NRFAC, col::VALINR, col::VALINC, col::VALLIV, col::VALVIN});
  (void)fac.setOrder(0);
  for ((void)fac.goTop(); !fac.eof(); (void)fac.skip(1)) {
    if (fac.deleted()) continue;
    const Date when = docAt.date(0);
    if (when < period.start || when > period.end || trimBlanks(docAt.text(1)) != "V" ||
        trimBlanks(docAt.text(2)) == "G")
      continue;
    const auto [list, fresh] = listOf.emplace(docAt.text(4) + docAt.text(5),
                                              static_cast<std::uint32_t>(m.lineLists.size()));
    if (fresh) m.lineLists.emplace_back();
    m.docs.push_back({when, fac.recNo(), list->second, docAt.text(3).compare(0, 3, "MVI") == 0,
                      docAt.num(6), docAt.num(7), docAt.num(8), docAt.num(9)});
  }
  fac.forgetWalkedRecords();
  std::stable_sort(m.docs.begin(), m.docs.end(),
                   [](const Doc& a, const Doc& b) { return a.when < b.when; });
  const FieldsAt keyAt(facr, {col::TIP, col::NRFAC});
  (void)facr.setOrder(0);
  std::string key;
  for ((void)facr.goTop(); !facr.eof(); (void)facr.skip(1)) {
    if (facr.recNo() % kWalkRun == 0) facr.forgetWalkedRecords();
    if (facr.deleted()) continue;
    key.assign(keyAt.chars(0)).append(keyAt.chars(1));
    if (auto it = listOf.find(key); it != listOf.end())
      m.lineLists[it->second].push_back(facr.recNo());
  }
  facr.forgetWalkedRecords();
  return m;
}

// The costed cards: the averages and the cards with a total, by card key.
struct CostedCards {
  std::unordered_map<std::string, double> averages;
  std::unordered_map<std::string, bool> cards;
};

// What the documents' writes will change: every change decided before
// anything is written.
struct Changes {
  std::vector<LineChange> lines;
  std::vector<DocChange> docs;
};

// 5. The changes of every document's lines and of the document's cost: an
// exit line takes its card's average; a line whose lot is missing is
// logged; one without its card's total ends the run with its error.
Changes decideChanges(table::Table& facr, const MonthDocs& month,
                      std::unordered_map<std::string, Lot>& lots, const CostedCards& cardsCosted,
                      const Grouping& grouping, Costing& out) {
  Changes ch;
  std::string key;  // a lot's key being looked up
  const FieldsAt lineAt(facr, {col::TIP, col::NRFAC, col::CODMAT, col::GEST, col::NRTRAN,
                               col::PUCONT, col::GRUPA, col::PULIV, col::PUVIN, col::CANT});
  std::size_t read = 0;  // lines read since their records were let go
  for (const Doc& d : month.docs) {
    if (!out.error.empty()) break;
    if (read >= kWalkRun) {
      facr.forgetWalkedRecords();
      read = 0;
    }
    const std::vector<std::uint32_t>& lines = month.lineLists[d.lines];
    read += lines.size();
    const bool mvi = d.mvi;
    double cost = 0;
    bool costed = false;
    for (std::uint32_t recno : lines) {
      if (!facr.goTo(recno).ok()) {
        out.error = kCostingWriteFailed;
        break;
      }
      const std::string_view codmat = lineAt.chars(2), gest = lineAt.chars(3),
                             nrtran = lineAt.chars(4);
      double price = lineAt.num(5);
      key.assign(nrtran).append(codmat).append(gest);
      auto lot = lots.find(key);
      if (lot == lots.end())
        out.lines.push_back("Lotul de iesire: " + lineAt.text(1) + " " + std::string(codmat) + " " +
                            std::string(gest) + " " + std::string(nrtran) +
                            " --> lipseste intrarea");
      const bool reuse = lot != lots.end() && grouping.item == ' ';
      const bool* total = nullptr;
      const double* average = nullptr;
      if (reuse && lot->second.looked) {
        total = lot->second.total;
        average = lot->second.average;
      } else {
        const std::string cont = lot == lots.end() ? "???" : lot->second.cont;
        const std::string grupa = lot == lots.end() ? lineAt.text(6) : lot->second.grupa;
        const std::string card = cardKey(grouping, cont, gest, grupa, codmat, price, nrtran);
        if (auto k = cardsCosted.cards.find(card); k != cardsCosted.cards.end()) total = &k->second;
        if (auto a = cardsCosted.averages.find(card); a != cardsCosted.averages.end())
          average = &a->second;
        if (reuse) {
          lot->second.looked = true;
          lot->second.total = total;
          lot->second.average = average;
        }
      }
      if (!total) {
        const std::string grupa = lot == lots.end() ? lineAt.text(6) : lot->second.grupa;
        out.error =
            "TSUME: " + std::string(gest) + "-" + grupa + "-" + std::string(codmat) + kNoTotal;
        break;
      }
      if (average) {
        costed = true;
        const double was = price;
        price = *average;
        if (r2(was) != price || (mvi && (r2(lineAt.num(7)) != price || r2(lineAt.num(8)) != price)))
          ch.lines.push_back({recno, price, mvi});
      }
      cost += r2(price * lineAt.num(9));
    }
    cost = r2(cost);
    if (costed && out.error.empty()) {
      const bool differs = r2(d.inr) != cost ||
                           (mvi && (r2(d.inc) != cost || r2(d.liv) != cost || r2(d.vin) != cost));
      if (differs) ch.docs.push_back({d.recno, cost, mvi});
    }
  }
  facr.forgetWalkedRecords();
  return ch;
}

// A field written by position (0: the table lacks it, nothing to write).
bool setAt(table::Table& t, int pos, const Value& v) {
  return !pos || t.put(pos, v).ok();
}
bool bumpAt(table::Table& t, int pos) {
  return !pos || t.put(pos, Value::num(nextCounter(t.get(pos).num()))).ok();
}

// The exit lines' prices in batches, each journalled ahead and flushed.
bool writeLineChanges(Journal& journal, table::Table& facr, const std::vector<LineChange>& changes,
                      Costing& out) {
  const int lPu = facr.fieldPos(col::PUCONT), lLiv = facr.fieldPos(col::PULIV),
            lVin = facr.fieldPos(col::PUVIN), lUpd = facr.fieldPos(col::NB_UPD);
  for (std::size_t at = 0; at < changes.size(); at += kBatch) {
    const std::size_t to = std::min(changes.size(), at + kBatch);
    std::vector<std::uint32_t> recnos;
    for (std::size_t k = at; k < to; ++k) recnos.push_back(changes[k].recno);
    journal.writeBatch(facr, "facr", recnos);
    for (std::size_t k = at; k < to; ++k) {
      const LineChange& l = changes[k];
      if (!facr.goTo(l.recno).ok()) return false;
      const Value p = Value::num(l.price);
      if (!setAt(facr, lPu, p) || (l.mvi && (!setAt(facr, lLiv, p) || !setAt(facr, lVin, p))) ||
          !bumpAt(facr, lUpd))
        return false;
      ++out.linesWritten;
    }
    if (!facr.flush().ok()) return false;
    facr.forgetWalkedRecords();  // the batch is on disk: its pages need not stay resident
  }
  return true;
}

// The documents' costs in batches, each journalled ahead and flushed.
bool writeDocChanges(Journal& journal, table::Table& fac, const std::vector<DocChange>& changes,
                     Costing& out) {
  const int dInr = fac.fieldPos(col::VALINR), dInc = fac.fieldPos(col::VALINC),
            dLiv = fac.fieldPos(col::VALLIV), dVin = fac.fieldPos(col::VALVIN),
            dUpd = fac.fieldPos(col::NB_UPD);
  for (std::size_t at = 0; at < changes.size(); at += kBatch) {
    const std::size_t to = std::min(changes.size(), at + kBatch);
    std::vector<std::uint32_t> recnos;
    for (std::size_t k = at; k < to; ++k) recnos.push_back(changes[k].recno);
    journal.writeBatch(fac, "fac", recnos);
    for (std::size_t k = at; k < to; ++k) {
      const DocChange& d = changes[k];
      if (!fac.goTo(d.recno).ok()) return false;
      const Value v = Value::num(d.cost);
      if (!setAt(fac, dInr, v) ||
          (d.mvi && (!setAt(fac, dInc, v) || !setAt(fac, dLiv, v) || !setAt(fac, dVin, v))) ||
          !bumpAt(fac, dUpd))
        return false;
      ++out.documentsWritten;
    }
    if (!fac.flush().ok()) return false;
    fac.forgetWalkedRecords();
  }
  return true;
}

// The documents, all or nothing, under the log pair and one journalled
// transaction; then the cards as costed (lotf needs no journal: it is this
// run's own). A rollback that fails ends the run.
void writeChanges(Runtime& rt, table::Table& fac, table::Table& facr, const Changes& ch,
                  const std::vector<CardRow>& rows, Costing& out) {
  std::optional<LogPair> pair;
  pair.emplace(rt, &fac, "fac", "Facturi/iesiri", 'E', kCostingLog);
  if (!pair->opened()) return;
  Journal& journal = runJournal(rt);
  std::optional<bool> begun = journal.begin();
  if (!begun || !*begun) {
    pair.reset();
    out.error = kCostingUnfinished;
    return;
  }
  auto rollback = [&] {
    std::optional<bool> undone = journal.rollback();
    if (undone && *undone) return;
    closeTables(rt, {"fac", "facr"});
    h_End(rt, 1, std::string(kRestoreFailed));
  };
  bool done = false;
  try {
    done = writeLineChanges(journal, facr, ch.lines, out) &&
           writeDocChanges(journal, fac, ch.docs, out);
  } catch (...) {
    rollback();
    pair.reset();
    throw;
  }
  if (done) {
    journal.end();
    if (!writeCostedCards(rt, rows)) out.error = kCostingWriteFailed;
  } else {
    rollback();
    out.linesWritten = out.documentsWritten = 0;
    out.error = kCostingWriteFailed;
  }
  pair.reset();
  out.done = done;
}

}  // namespace

Costing costMonthly(Runtime& rt, const CardPeriod& period) {
  Costing out;
  std::vector<std::string> opened;
  if (!openTables(rt, {"tran", "lotm", "fac", "facr"}, &opened)) return out;
  auto close = [&] { closeTables(rt, opened); };
  table::Table& fac = *area(rt, "fac");
  table::Table& facr = *area(rt, "facr");
  if (fac.readOnly() || facr.readOnly()) {
    close();
    return out;
  }
  std::optional<HeldLock> locks[4];
  if (!lockCostedTables(rt, locks)) {
    close();
    return out;
  }
  auto release = [&] {
    for (int k = 3; k >= 0; --k) locks[k].reset();
    close();
  };
  // The month extracted again under the locks.
  CardCriteria c;
  c.start = period.start;
  c.end = period.end;
  c.grouping = Grouping::fromLetters(period.letters);
  out.extraction = extractByAccount(rt, c, {}, ExtractTo::Memory);
  if (!out.extraction.done) {
    out.error = out.extraction.error;
    release();
    return out;
  }
  // 4. The cards.
  std::vector<CardRow> rows = std::move(out.extraction.rows);
  CostedCards costed;
  costCards(rows, &costed.averages, &costed.cards);
  out.cards = costed.averages.size();
  // 5. The documents: every change decided before anything is written; what
  // deciding them took is let go before the writes and the cards' write.
  Changes ch;
  {
    std::unordered_map<std::string, Lot> lots = readLots(*area(rt, "lotm"));
    const int facOrder = fac.order(), lineOrder = facr.order();
    MonthDocs month = readMonthDocs(fac, facr, period);
    ch = decideChanges(facr, month, lots, costed, c.grouping, out);
    (void)fac.setOrder(facOrder);
    (void)facr.setOrder(lineOrder);
  }
  if (out.error.empty()) writeChanges(rt, fac, facr, ch, rows, out);
  release();
  return out;
}

}  // namespace qv::stock
