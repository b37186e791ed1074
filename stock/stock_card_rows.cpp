// The rows of the stock cards. See stock_card_rows.h.
//
// Layer: stock.
#include "stock/stock_card_rows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/station.h"
#include "core/tables.h"
#include "platform/table/field.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

// A blank date still takes its eight places, so the row kind after it stays at the same offset in
// CHEIE; blanks sort below digits, which puts an undated row ahead of the dated ones of its card.
std::string dtosOrBlank(Date d) {
  if (d.empty()) return std::string(8, ' ');
  char b[8];
  d.toDtos(b);
  return std::string(b, 8);
}

// The field positions of lotf, found once per write or read.
struct Fields {
  // A position of 0 marks a field the table lacks; the write skips it and the read leaves the
  // row's default.
  explicit Fields(table::Table& t) {
    for (std::size_t i = 0; i < kNames.size(); ++i) pos[i] = t.fieldPos(kNames[i]);
  }
  // The place of a name here is the number by which writeCards and readCards address the field (0
  // is CHEIE, 11 DATADOC, 20 OBS), so inserting or moving a name means renumbering both.
  static constexpr std::array<const char*, 21> kNames = {
      col::CHEIE,   col::EXTRASLA, col::CONT,   col::GEST,   col::GRUPA,   col::CODMAT, col::NRTRAN,
      col::METSTOC, col::NRJUR,    col::CODDOC, col::NRDOC,  col::DATADOC, col::TRSF,   col::CANTI,
      col::CANTE,   col::VALI,     col::VALE,   col::PUSTOC, col::PUMED,   col::TIP,    col::OBS};
  std::array<int, 21> pos{};
};

}  // namespace

// Holds the table by reference, so the table must outlive this object. kept_ gets its full size
// here and is not resized later, so a view chars() gave of one field's copy survives the reading
// of another field.
FieldsAt::FieldsAt(table::Table& t, std::initializer_list<const char*> names)
    : t_(t), kept_(names.size()) {
  for (const char* n : names) pos_.push_back(t.fieldPos(n));
}
std::string FieldsAt::text(int i) const {
  const int p = pos(i);
  return p ? t_.get(p).str() : std::string();
}
std::string_view FieldsAt::chars(int i) const {
  const int p = pos(i);
  // The bytes are viewed in place while the table stands on a record; at end of file, and for
  // fields that are not character, the text goes through get() into the copy below.
  if (p && !t_.eof()) {
    const table::FieldDesc& d = t_.fields()[static_cast<std::size_t>(p - 1)];
    const std::vector<char>& record = t_.rawRecord();
    const auto end = static_cast<std::size_t>(d.offset) + static_cast<std::size_t>(d.width);
    // A character field reads as its bytes (get() gives them unchanged).
    if (d.type == 'C' && end <= record.size())
      return std::string_view(record.data() + d.offset, static_cast<std::size_t>(d.width));
  }
  // One copy per field number: reading the same field again overwrites the text an earlier view
  // points to.
  std::string& k = kept_[static_cast<std::size_t>(i)];
  k = text(i);
  return k;
}
double FieldsAt::num(int i) const {
  const int p = pos(i);
  return p ? t_.get(p).num() : 0;
}
Date FieldsAt::date(int i) const {
  const int p = pos(i);
  return p ? t_.get(p).date() : Date{};
}

std::string Grouping::letters() const {
  return std::string(account ? "D" : "N") + (warehouse ? "D" : "N") + (group ? "D" : "N") + item;
}

Grouping Grouping::fromLetters(std::string_view l) {
  Grouping g;
  // A missing letter counts as yes, and so does anything but 'N'. "DNDL" gives account and group
  // without warehouse, by item and lot; "" gives all three and ' '.
  auto yes = [&](std::size_t i) { return i >= l.size() || l[i] != 'N'; };
  g.account = yes(0);
  g.warehouse = yes(1);
  g.group = yes(2);
  g.item = l.size() > 3 && (l[3] == 'P' || l[3] == 'L') ? l[3] : ' ';
  return g;
}

std::vector<std::uint32_t> cardOrder(const std::vector<CardRow>& rows) {
  std::vector<std::uint32_t> order(rows.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Places are compared through the rows' keys, so the rows, near 300 bytes each, stay where they
  // are. Rows that arrive in order cost one pass and no sort.
  auto byKey = [&rows](std::uint32_t a, std::uint32_t b) { return rows[a].cheie < rows[b].cheie; };
  if (!std::is_sorted(order.begin(), order.end(), byKey))
    std::stable_sort(order.begin(), order.end(), byKey);
  return order;
}

std::string cardKey(const Grouping& g, std::string_view account, std::string_view warehouse,
                    std::string_view group, std::string_view item, double price,
                    std::string_view receipt) {
  // The parts that are grouped close up to the left. With all three and the price the widths are
  // 11 + 4 + 6 + 15 + 12 = 48, the whole card key; with the receipt they come to 42 and six blanks
  // follow.
  std::string k;
  if (g.account) k += padRight(std::string(account), 11);
  if (g.warehouse) k += padRight(std::string(warehouse), 4);
  if (g.group) k += padRight(std::string(group), 6);
  k += padRight(std::string(item), 15);
  // The price enters as text with two decimals, so lots whose prices agree to the cent fall on one
  // card.
  if (g.item == 'P') k += formatNumber(price, 12, 2);
  if (g.item == 'L') k += padRight(std::string(receipt), 6);
  // Cut before padding, so the letters start at byte 48 whatever the length of the parts. They
  // also keep apart cards of different groupings whose parts happen to read the same.
  k = padRight(k.substr(0, kCardKeyWidth), kCardKeyWidth);
  return k + g.letters();
}

std::string rowKey(std::string_view card, Date date, std::string_view tip, bool noCriteria) {
  std::string k;
  // For a 52-byte card and a three-letter kind this is 52 + 8 + 3 + 1 = 64, the room CardRow keeps
  // in place for the key.
  k.reserve(card.size() + 8 + tip.size() + 1);
  k.append(card).append(dtosOrBlank(date)).append(tip).push_back(noCriteria ? 'X' : ' ');
  return k;
}

void setRowKey(CardRow& r, std::string_view card, Date date, std::string_view tip,
               bool noCriteria) {
  // Must yield the same bytes as rowKey. The usual 64 fit this buffer; a longer key is built by
  // rowKey instead.
  char b[96];
  const std::size_t n = card.size() + 8 + tip.size() + 1;
  if (n > sizeof b) {
    r.cheie = rowKey(card, date, tip, noCriteria);
    return;
  }
  std::memcpy(b, card.data(), card.size());
  if (date.empty())
    std::memset(b + card.size(), ' ', 8);
  else
    date.toDtos(b + card.size());
  std::memcpy(b + card.size() + 8, tip.data(), tip.size());
  b[n - 1] = noCriteria ? 'X' : ' ';
  r.cheie = std::string_view(b, n);
}

CardSettings readCardSettings(Runtime& rt) {
  // These values stand for settings the section does not give; the result of the read is ignored
  // for that reason.
  ParamPairs pairs = {{"CRIT_CMPL", Value::logical(false)},
                      {"DIF_NESEMN", Value::num(0.10)},
                      {"DIF_NESEMNBA", Value::num(0)}};
  (void)xparam_Sct(rt, kParamSubMemo, "FISE_MAGAZIE", pairs);
  CardSettings s;
  Value v;
  if (xparam_Gv(pairs, "CRIT_CMPL", &v)) {
    // The type of the value decides: a logical is the constant, a text is a formula, and a formula
    // that is not blank wins over the constant in costedMonthly.
    if (v.isLogical()) s.cmplConstant = v.logical();
    if (v.isText()) s.cmplFormula = trimBlanks(v.str());
  }
  if (xparam_Gv(pairs, "DIF_NESEMN", &v) && v.isNum()) s.tolerance = v.num();
  if (xparam_Gv(pairs, "DIF_NESEMNBA", &v) && v.isNum()) s.balanceTolerance = std::abs(v.num());
  return s;
}

bool costedMonthly(Runtime& rt, const CardSettings& s) {
  if (s.cmplFormula.empty()) return s.cmplConstant;
  // A formula that fails, or gives something other than a logical, counts as no, so one bad
  // setting does not stop the extraction.
  const Runtime::Outcome o = rt.protect([&] { return rt.eval(s.cmplFormula); });
  return o.ok && o.value.isLogical() && o.value.logical();
}

std::string stampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char b[64];
  // tm counts years from 1900 and months from 0. 5 March 2024 at 09:07:02 gives
  // "2024030509:07:02", 16 characters before the workstation.
  std::snprintf(b, sizeof b, "%04d%02d%02d%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return b + h_StatId();
}

bool openCards(Runtime& rt) {
  if (area(rt, "lotf")) return true;
  auto& areas = coreState(rt).areas;
  // The caller's work area is selected again whether or not the opening succeeded.
  const int caller = areas.current();
  const bool ok = h_UseAlias(rt, {"lotf"}, nullptr, "EW");
  areas.select(caller);
  return ok;
}

bool emptyCards(Runtime& rt) {
  table::Table* t = area(rt, "lotf");
  return t && t->zap().ok();
}

// Needs openCards first: it does not open lotf itself and returns false when the table is not
// there.
bool writeCards(Runtime& rt, const std::vector<CardRow>& rows) {
  table::Table* t = area(rt, "lotf");
  if (!t) return false;
  // The table is the run's own (exclusive): emptied with its indexes, which
  // are then put aside while the rows are appended and built once over all
  // of them, far quicker than a key inserted per row. A run killed meanwhile
  // leaves indexes that show no row.
  if (!t->zap().ok()) return false;
  // The paths are copied before the indexes are closed, since they are needed to open them again.
  std::vector<std::string> indexes;
  for (int o = 1; o <= t->orderCount(); ++o) indexes.push_back(t->indexPath(o));
  t->closeIndexes();
  auto indexed = [t, &indexes] {
    bool ok = true;
    // Each index is tried even after one has failed; the rebuild runs when all of them opened.
    for (const std::string& path : indexes) ok = t->openIndex(path).ok() && ok;
    return ok && t->reindex().ok();
  };
  // The rows in CHEIE order (rows of one key as given), without moving them.
  const std::vector<std::uint32_t> order = cardOrder(rows);
  // Each row is laid out as the record's bytes, the fields as put() would
  // store them, and handed over in one step.
  const Fields f(*t);
  const std::vector<table::FieldDesc>& fields = t->fields();
  std::string rec;
  auto desc = [&](int i) -> const table::FieldDesc* {
    const int pos = f.pos[static_cast<std::size_t>(i)];
    return pos ? &fields[static_cast<std::size_t>(pos - 1)] : nullptr;
  };
  // Field offsets count the deletion mark at the head of the record, which rec leaves out; a field
  // at offset 1 therefore starts at rec[0].
  auto at = [&](const table::FieldDesc& d) { return rec.data() + d.offset - 1; };
  auto encode = [&](const table::FieldDesc& d, const Value& v) {
    return table::encodeField(d, v, at(d)).ok();
  };
  // A text into a character field as its bytes, blank-padded or cut.
  auto text = [&](int i, std::string_view v) {
    const table::FieldDesc* d = desc(i);
    if (!d) return true;
    if (d->type != 'C') return encode(*d, Value::chr(v));
    // Nothing is padded here: rec was filled with blanks for this row, so a shorter text leaves
    // them behind it.
    std::memcpy(at(*d), v.data(), std::min(v.size(), static_cast<std::size_t>(d->width)));
    return true;
  };
  // A number formatted once for a run of rows with the same value (most
  // rows repeat the zeros of a field).
  struct Formatted {
    bool has = false;
    double v = 0;
    std::string bytes;
  };
  std::array<Formatted, Fields::kNames.size()> last;
  auto number = [&](int i, double v) {
    const table::FieldDesc* d = desc(i);
    if (!d) return true;
    Formatted& l = last[static_cast<std::size_t>(i)];
    if (d->type != 'N') return encode(*d, Value::num(v));
    // 0.0 and -0.0 compare equal though their texts may differ, hence the test of the sign as
    // well.
    if (!l.has || l.v != v || std::signbit(l.v) != std::signbit(v)) {
      // Cleared before formatting, because formatNumber works in l.bytes: after a failure those
      // bytes must not pass for the text of the earlier value. The value then goes through
      // encodeField, whose result decides.
      l.has = false;
      if (!table::formatNumber(v, d->width, d->dec, &l.bytes) ||
          l.bytes.size() != static_cast<std::size_t>(d->width))
        return encode(*d, Value::num(v));
      l.has = true;
      l.v = v;
    }
    std::memcpy(at(*d), l.bytes.data(), l.bytes.size());
    return true;
  };
  auto day = [&](int i, Date v) {
    const table::FieldDesc* d = desc(i);
    if (!d) return true;
    // toDtos writes eight bytes, so a field of another type or width goes through the general
    // encoding rather than spill into its neighbour.
    if (d->type != 'D' || d->width != 8) return encode(*d, Value::date(v));
    v.toDtos(at(*d));
    return true;
  };
  bool memo = false;
  for (const table::FieldDesc& d : fields) memo = memo || d.type == 'M';
  // With a memo field among them, the fields laid out go one by one.
  auto hand = [&] {
    if (!memo) return t->putFieldBytes(rec).ok();
    for (int pos : f.pos)
      if (pos) {
        const table::FieldDesc& d = fields[static_cast<std::size_t>(pos - 1)];
        if (d.type != 'M' &&
            !t->putRaw(pos, std::string_view(at(d), static_cast<std::size_t>(d.width))).ok())
          return false;
      }
    return true;
  };
  // The record length less the deletion mark, matching the offsets used by at().
  const auto width = static_cast<std::size_t>(t->recordLength() - 1);
  for (std::uint32_t i : order) {
    const CardRow& r = rows[i];
    rec.assign(width, ' ');  // what append() leaves in every field
    // The numbers follow Fields::kNames. The chain stops at the first failure, and append() comes
    // after all the fields are laid out, so a value that cannot be stored adds no record; hand()
    // then fills the record just appended.
    const bool ok = text(0, r.cheie) && text(1, r.extrasla) && text(2, r.cont) && text(3, r.gest) &&
                    text(4, r.grupa) && text(5, r.codmat) && text(6, r.nrtran) &&
                    text(7, r.metstoc) && text(8, r.nrjur) && text(9, r.coddoc) &&
                    text(10, r.nrdoc) && day(11, r.datadoc) && text(12, r.trsf) &&
                    number(13, r.canti) && number(14, r.cante) && number(15, r.vali) &&
                    number(16, r.vale) && number(17, r.pustoc) && number(18, r.pumed) &&
                    text(19, r.tip) && text(20, r.obs) && t->append().ok() && hand();
    // The rows already appended are dropped and the indexes put back, so the caller gets an empty
    // lotf rather than part of an extraction.
    if (!ok) {
      (void)t->zap();
      (void)indexed();
      return false;
    }
  }
  // The rows are flushed before the indexes are built over them; a failure of either empties the
  // table as above.
  if (!t->flush().ok() || !indexed()) {
    (void)t->zap();
    (void)indexed();
    return false;
  }
  (void)t->setOrder(1);
  (void)t->goTop();
  return true;
}

std::vector<CardRow> readCards(Runtime& rt) {
  std::vector<CardRow> rows;
  table::Table* t = area(rt, "lotf");
  if (!t) return rows;
  const int order = t->order();
  // 0 stands for a table at its end, which has no record to come back to.
  const std::uint32_t at = t->eof() ? 0 : t->recNo();
  (void)t->setOrder(1);
  const Fields f(*t);
  auto s = [&](int i) { return f.pos[i] ? t->get(f.pos[i]).str() : std::string(); };
  auto n = [&](int i) { return f.pos[i] ? t->get(f.pos[i]).num() : 0.0; };
  for ((void)t->goTop(); !t->eof(); (void)t->skip(1)) {
    // Deleted records are passed over, so the rows returned can be fewer than the records of the
    // table.
    if (t->deleted()) continue;
    CardRow r;
    r.cheie = s(0);
    r.extrasla = s(1);
    r.cont = s(2);
    r.gest = s(3);
    r.grupa = s(4);
    r.codmat = s(5);
    r.nrtran = s(6);
    r.metstoc = s(7);
    r.nrjur = s(8);
    r.coddoc = s(9);
    r.nrdoc = s(10);
    if (f.pos[11]) r.datadoc = t->get(f.pos[11]).date();
    r.trsf = s(12);
    r.canti = n(13);
    r.cante = n(14);
    r.vali = n(15);
    r.vale = n(16);
    r.pustoc = n(17);
    r.pumed = n(18);
    r.tip = s(19);
    r.obs = s(20);
    rows.push_back(std::move(r));
  }
  (void)t->setOrder(order);
  // The caller's order is set again before its record is sought; a table that stood at its end is
  // left where the walk finished.
  if (at) (void)t->goTo(at);
  return rows;
}

}  // namespace qv::stock
