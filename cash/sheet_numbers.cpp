// The sheets and document numbers of the cash and bank register. See
// sheet_numbers.h.
//
// Layer: cash.
#include "cash/sheet_numbers.h"

#include "cash/row_arithmetic.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

// Keeps the order and record of inc over a query (guarantee 1).
class Keep {
 public:
  // The order and record are read before the switch, as members initialise in declaration order,
  // so what is saved is the caller's place and not the query's.
  Keep(table::Table& t, int order) : t_(t), order_(t.order()), rec_(t.recNo()) {
    (void)t_.setOrder(order);
  }
  // The order goes back before the record, so the final positioning happens under the caller's
  // order. Running in the destructor, this covers the early returns of the queries too.
  ~Keep() {
    (void)t_.setOrder(order_);
    (void)t_.goTo(rec_);
  }
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;

 private:
  table::Table& t_;
  int order_;
  std::uint32_t rec_;
};

// Both parts are filled to their column widths so the joined key lines up with order 1: "MIC" and
// "240001" give "MIC  240001".
std::string sheetKey(const std::string& journal, const std::string& sheet) {
  return padRight(journal, 5) + padRight(sheet, 6);
}

// Needs order 1 already set and moves the record, so callers hold a Keep.
bool balanceRowFound(table::Table& inc, const std::string& journal, const std::string& sheet) {
  const std::string key = sheetKey(journal, sheet) + "S";
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    // A soft seek that finds no match stops on the next higher key, so the row must be compared
    // before it counts. Deleted balance rows with the same key are stepped over.
    if (text(inc, col::NRJUR) + text(inc, col::NRFILA) + text(inc, col::TIPIP) != key) return false;
    if (!inc.deleted()) return true;
  }
  return false;
}

std::optional<std::string> sheetAfter(table::Table& inc, const std::string& journal,
                                      const std::string& sheet) {
  const std::string code = padRight(journal, 5);
  // The byte 0xff sorts after the kinds "I", "P" and "S", so the seek passes the whole sheet: from
  // 240001 it lands on the first row of 240002, or of whatever sheet follows.
  for ((void)inc.seek(Value::chr(sheetKey(journal, sheet) + "\xff"), table::SeekMode::Soft);
       !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRJUR) != code) return std::nullopt;
    if (!inc.deleted()) return text(inc, col::NRFILA);
  }
  return std::nullopt;
}

bool cashJournal(const std::string& journal) {
  return journal.starts_with("MIC");
}

}  // namespace

// Looks one sheet ahead and no further: a sheet without its own balance row is closed when the
// very next sheet has one, but a balance two sheets on does not close it.
bool sheetClosed(table::Table& inc, const std::string& journal, const std::string& sheet) {
  Keep keep(inc, 1);
  if (balanceRowFound(inc, journal, sheet)) return true;
  std::optional<std::string> next = sheetAfter(inc, journal, sheet);
  return next && balanceRowFound(inc, journal, *next);
}

std::optional<std::string> nextSheet(table::Table& inc, const std::string& journal,
                                     const std::string& sheet) {
  Keep keep(inc, 1);
  return sheetAfter(inc, journal, sheet);
}

bool nextSheetClosed(table::Table& inc, const std::string& journal, const std::string& sheet) {
  Keep keep(inc, 1);
  std::optional<std::string> next = sheetAfter(inc, journal, sheet);
  return next && balanceRowFound(inc, journal, *next);
}

bool numberTaken(table::Table& inc, const NumberCheck& c) {
  if (!cashJournal(c.journal) || c.kind != "I") return false;
  const std::string number = trimBlanks(c.number);
  if (number.empty()) return false;
  Keep keep(inc, 2);
  const std::string type = padRight(c.type, 5);
  // Every live row of the type whose number begins with `prefix`, the row
  // being edited left out.
  auto walk = [&](const std::string& prefix, const auto& visit) {
    // The type is padded to 5, so the number starts at a fixed place in the key of order 2.
    const std::string key = type + prefix;
    for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
      if ((text(inc, col::TIPDOC) + text(inc, col::NRDOC)).compare(0, key.size(), key) != 0) return;
      if (inc.deleted() || inc.recNo() == c.self) continue;
      if (visit()) return;
    }
  };
  bool taken = false;
  // Padding to the column width makes the prefix a whole number: "100" then matches neither "1001"
  // nor "100/01". The assignment yields true, which ends the walk at the first hit.
  auto exact = [&](const std::string& n) { walk(padRight(n, 20), [&] { return taken = true; }); };
  const std::optional<std::string> base = subRowBase(number);
  if (!base) {
    exact(number);
    // The slash narrows the walk to candidates such as "100/01"; subRowBase then confirms that the
    // row really is a sub-row of this number.
    walk(number + "/", [&] {
      if (cashJournal(text(inc, col::NRJUR)) && subRowBase(text(inc, col::NRDOC)) == number)
        taken = true;
      return taken;
    });
    return taken;
  }
  // A sub-row cannot stand beside its plain base: with "100" present, "100/01" is taken.
  exact(*base);
  if (!taken) exact(number);
  // Siblings are compared on add only, so an edit may move a sub-row to another day.
  if (!taken && c.add)
    walk(*base + "/", [&] {
      if (!cashJournal(text(inc, col::NRJUR)) || subRowBase(text(inc, col::NRDOC)) != *base)
        return false;
      // One sibling that differs in any of these fields settles it; matching siblings let the walk
      // go on. With 200/01 on 4 March, 200/02 is free for that day but taken for 5 March.
      taken = text(inc, col::NRJUR) != padRight(c.journal, 5) ||
              text(inc, col::NRFILA) != padRight(c.sheet, 6) || text(inc, col::TIPIP) != c.kind ||
              date(inc, col::DATA) != c.day || date(inc, col::DATADOC) != c.documentDay;
      return taken;
    });
  return taken;
}

// Walks order 2 over the base and its slash, then keeps the rows that agree in every field. No
// match gives zero sums and zero rows.
SubRowSum subRowSum(table::Table& inc, const std::string& journal, const std::string& sheet,
                    const std::string& kind, const std::string& type, const std::string& base,
                    Date day, Date documentDay) {
  SubRowSum s;
  Keep keep(inc, 2);
  const std::string key = padRight(type, 5) + trimBlanks(base) + "/";
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if ((text(inc, col::TIPDOC) + text(inc, col::NRDOC)).compare(0, key.size(), key) != 0) break;
    // The prefix alone is not enough, since other text may follow the slash; the base is trimmed
    // on both uses so a padded argument works.
    if (inc.deleted() || subRowBase(text(inc, col::NRDOC)) != trimBlanks(base)) continue;
    if (text(inc, col::NRJUR) != padRight(journal, 5) ||
        text(inc, col::NRFILA) != padRight(sheet, 6) || text(inc, col::TIPIP) != kind ||
        date(inc, col::DATA) != day || date(inc, col::DATADOC) != documentDay)
      continue;
    s.currency += num(inc, col::SUMAVAL);
    s.lei += num(inc, col::SUMA);
    ++s.rows;
  }
  return s;
}

}  // namespace qv::cash
