// The costed cards written back into lotf. See costed_cards.h.
//
// Layer: stock.
#include "stock/costed_cards.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/table/field.h"
#include "platform/table/table.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::stock {
namespace {

// Whether the stored bytes of a character field hold the text as a write
// would store it (cut or blank-padded to the width).
bool sameText(const char* raw, int width, std::string_view text) {
  const auto w = static_cast<std::size_t>(width);
  const std::size_t n = std::min(text.size(), w);
  if (std::memcmp(raw, text.data(), n) != 0) return false;
  for (std::size_t i = n; i < w; ++i)
    if (raw[i] != ' ') return false;
  return true;
}

// Whether a number's stored text holds the value as a write would store it,
// rounded to the field's decimals (a value equal to it in another layout
// counts as equal).
bool sameNumber(const table::FieldDesc& f, const char* raw, double v) {
  const Value was = table::decodeField(f, raw);
  return was.isNum() && was.num() == roundDecimal(v, f.dec);
}

// The rows over lotf's records in place; false when lotf holds other cards
// or a write fails.
bool writeInPlace(table::Table& t, const std::vector<CardRow>& rows) {
  if (!t.exclusive() || t.readOnly() || t.lastRec() != rows.size()) return false;
  // Only keys that these writes cannot change: every index on CHEIE alone.
  for (int o = 1; o <= t.orderCount(); ++o)
    if (upperAscii(trimBlanks(t.indexKey(o))) != col::CHEIE) return false;
  // lotf's fields but EXTRASLA, each with its place among a row's texts or
  // numbers (the order of the arrays below).
  enum Kind { Text, Number, When };
  struct Column {
    const char* name;
    Kind kind;
    int index;
    int pos = 0;
  };
  Column cols[] = {{col::CHEIE, Text, 0},    {col::CONT, Text, 1},    {col::GEST, Text, 2},
                   {col::GRUPA, Text, 3},    {col::CODMAT, Text, 4},  {col::NRTRAN, Text, 5},
                   {col::METSTOC, Text, 6},  {col::NRJUR, Text, 7},   {col::CODDOC, Text, 8},
                   {col::NRDOC, Text, 9},    {col::TRSF, Text, 10},   {col::TIP, Text, 11},
                   {col::OBS, Text, 12},     {col::DATADOC, When, 0}, {col::CANTI, Number, 0},
                   {col::CANTE, Number, 1},  {col::VALI, Number, 2},  {col::VALE, Number, 3},
                   {col::PUSTOC, Number, 4}, {col::PUMED, Number, 5}};
  for (Column& c : cols) {
    c.pos = t.fieldPos(c.name);
    if (c.pos == 0) continue;
    const char type = t.fields()[static_cast<std::size_t>(c.pos - 1)].type;
    if (type != (c.kind == Text ? 'C' : c.kind == Number ? 'N' : 'D')) return false;
  }
  const int keyPos = cols[0].pos;
  if (keyPos == 0) return false;
  const std::vector<std::uint32_t> order = cardOrder(rows);
  if (!t.setOrder(0).ok()) return false;
  auto done = [&](bool ok) {
    ok = ok && t.flush().ok();
    if (!ok) t.dropChange();
    t.forgetWalkedRecords();
    // Left as writeCards leaves it: in key order, at the top.
    (void)t.setOrder(1);
    (void)t.goTop();
    return ok;
  };
  std::size_t k = 0;
  for (Status s = t.goTop(); k < order.size(); s = t.skip(1), ++k) {
    if (!s.ok()) return done(false);
    if (k % kWalkRun == 0) t.forgetWalkedRecords();
    if (t.eof() || t.deleted() || t.recNo() != k + 1) return done(false);
    const CardRow& r = rows[order[k]];
    const std::string_view texts[] = {r.cheie,  r.cont,    r.gest,  r.grupa,  r.codmat,
                                      r.nrtran, r.metstoc, r.nrjur, r.coddoc, r.nrdoc,
                                      r.trsf,   r.tip,     r.obs};
    const double numbers[] = {r.canti, r.cante, r.vali, r.vale, r.pustoc, r.pumed};
    for (const Column& c : cols) {
      if (c.pos == 0) continue;
      const table::FieldDesc& f = t.fields()[static_cast<std::size_t>(c.pos - 1)];
      const char* at = t.rawRecord().data() + f.offset;
      Value now;
      if (c.kind == Text) {
        const std::string_view text = texts[c.index];
        if (sameText(at, f.width, text)) continue;
        // The key is the record's place: another key, other cards.
        if (c.pos == keyPos) return done(false);
        now = Value::chr(std::string(text));
      } else if (c.kind == Number) {
        const double v = numbers[c.index];
        if (sameNumber(f, at, v)) continue;
        now = Value::num(v);
      } else {
        char b[8];
        now = Value::date(r.datadoc);
        if (!table::encodeField(f, now, b).ok()) return done(false);
        if (std::memcmp(at, b, sizeof b) == 0) continue;
      }
      if (!t.put(c.pos, now).ok()) return done(false);
    }
  }
  return done(true);
}

}  // namespace

bool writeCostedCards(Runtime& rt, const std::vector<CardRow>& rows) {
  table::Table* t = rundata::area(rt, "lotf");
  if (!t) return false;
  return writeInPlace(*t, rows) || writeCards(rt, rows);
}

}  // namespace qv::stock
