// The lots of an item for an import's walk. See lot_reads.h.
//
// Layer: invoicing.
#include "invoicing/lot_reads.h"

#include <string_view>

#include "core/columns/columns.h"
#include "platform/table/field.h"
#include "platform/table/key_range.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

// The generation order n's index of t is at now (another workstation's
// change is seen at the start of a read session).
Status generationOf(table::Table& t, int n, std::uint64_t* out) {
  *out = 0;
  table::NtxFile* x = t.index(n);
  if (!x) return Status(StatusCode::Invalid, t.path() + ": no order " + std::to_string(n));
  QV_TRY(t.flush());
  QV_TRY(x->beginRead());
  *out = x->generation();
  x->endRead();
  return Status::Ok();
}

// Record r's bytes when it shows (not filtered, deleted ones not hidden),
// else null. A filter reads the record where the table stands: the table
// goes to it then.
Status shown(table::Table& t, std::uint32_t r, const char** out) {
  *out = nullptr;
  if (t.filter()) {
    QV_TRY(t.goTo(r));
    if (t.visible()) *out = t.rawRecord().data();
    return Status::Ok();
  }
  const char* b = nullptr;
  QV_TRY(t.peekRecord(r, &b));
  if (b[0] != '*' || !t.settings().hideDeleted) *out = b;
  return Status::Ok();
}

// A field of a record's bytes (0: absent, read as empty or 0).
struct Field {
  Field(const table::Table& t, const char* name) {
    if (const int pos = t.fieldPos(name)) desc = &t.fields()[static_cast<std::size_t>(pos - 1)];
  }
  double num(const char* bytes) const {
    return desc ? table::decodeField(*desc, bytes + desc->offset).num() : 0;
  }
  // The field's text: a character field's stored bytes copied as they are
  // (no value decoded), any other field decoded.
  std::string text(const char* bytes) const {
    if (!desc) return std::string();
    if (desc->type == 'C') return std::string(bytes + desc->offset, desc->width);
    return table::decodeField(*desc, bytes + desc->offset).str();
  }
  bool textHas(const char* bytes, char c) const {
    if (desc && desc->type == 'C')
      return std::string_view(bytes + desc->offset, desc->width).find(c) != std::string::npos;
    return text(bytes).find(c) != std::string::npos;
  }
  bool textIs(const char* bytes, const std::string& s) const {
    if (desc && desc->type == 'C') return std::string_view(bytes + desc->offset, desc->width) == s;
    return text(bytes) == s;
  }
  const table::FieldDesc* desc = nullptr;
};

}  // namespace

Status LotReads::lotsUnder(table::Table& lots, int order, const std::string& key, Lots** out) {
  std::uint64_t generation = 0;
  QV_TRY(generationOf(lots, order, &generation));
  Lots& l = lots_[std::to_string(order) + key];
  if (l.generation != generation || l.lots.empty()) {
    std::vector<std::uint32_t> recs;
    QV_TRY(table::recordsUnder(lots, order, Value::chr(key), &recs));
    l.generation = generation;
    l.lots.assign(recs.size(), Lot{});
    for (std::size_t i = 0; i < recs.size(); ++i) l.lots[i].rec = recs[i];
  }
  *out = &l;
  return Status::Ok();
}

Status LotReads::receiptFiled(table::Table& tran, const std::string& receipt,
                              std::uint64_t generation, const std::vector<std::uint32_t>** out) {
  Receipt& r = receipts_[receipt];
  if (r.generation != generation) {
    QV_TRY(table::recordsUnder(tran, 1, Value::chr(receipt), &r.recs));
    r.generation = generation;
  }
  *out = &r.recs;
  return Status::Ok();
}

Status LotReads::read(table::Table& lots, table::Table* tran, int order, const std::string& key,
                      std::vector<WalkLot>* out) {
  out->clear();
  if (!keep_) keep(false);
  Lots* filed = nullptr;
  QV_TRY(lotsUnder(lots, order, key, &filed));
  if (tran && !tran->index(1)) tran = nullptr;
  std::uint64_t tranGeneration = 0;
  if (tran) QV_TRY(generationOf(*tran, 1, &tranGeneration));
  const Field stoci(lots, col::STOCI), iesiri(lots, col::IESIRI), nrtran(lots, col::NRTRAN);
  const Field stare = tran ? Field(*tran, col::STARE) : Field(lots, "");
  const std::uint32_t lotHere = lots.recNo();
  const std::uint32_t tranHere = tran ? tran->recNo() : 0;
  // Two passes, lotm's records then tran's: each a walk in one direction
  // through one file, which the processor's read-ahead follows.
  std::vector<const Lot*> of;
  Status s;
  for (Lot& lot : filed->lots) {
    const char* b = nullptr;
    if (!(s = shown(lots, lot.rec, &b)).ok()) break;
    if (!b || b[0] == '*') continue;
    WalkLot l;
    l.rec = lot.rec;
    l.stoci = stoci.num(b);
    l.iesiri = iesiri.num(b);
    out->push_back(l);
    of.push_back(&lot);
    if (!tran || (lot.tranGeneration == tranGeneration && nrtran.textIs(b, lot.receipt))) continue;
    // Where its receipt is filed, for this number and this index.
    lot.receipt = nrtran.text(b);
    lot.tranGeneration = tranGeneration;
    lot.tranRecs.clear();
    const std::vector<std::uint32_t>* recs = nullptr;
    if (isBlank(lot.receipt)) continue;
    if (!(s = receiptFiled(*tran, lot.receipt, tranGeneration, &recs)).ok()) break;
    lot.tranRecs = *recs;
  }
  for (std::size_t i = 0; tran && s.ok() && i < of.size(); ++i) {
    for (std::uint32_t r : of[i]->tranRecs) {
      const char* t = nullptr;
      if (!(s = shown(*tran, r, &t)).ok()) break;
      if (!t) continue;
      (*out)[i].validated = t[0] != '*' && stare.textHas(t, 'V');
      break;
    }
  }
  const Status lotBack = lots.goTo(lotHere);
  const Status tranBack = tran ? tran->goTo(tranHere) : Status::Ok();
  QV_TRY(s);
  QV_TRY(lotBack);
  return tranBack;
}

}  // namespace qv::invoicing
