// Operation, window, list and export definitions (see definitions.h).
#include "definable/definitions.h"

#include <algorithm>
#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "definable/registry.h"
#include "definable/user_groups.h"
#include "entity/record/buffer.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// One row per kind. low and high are compared as two-character text, and message is the refusal
// shown for a number outside them.
struct Kind {
  const char* ord;
  const char* name;
  const char* low;
  const char* high;
  const char* message;
};

// Kinds without a row, such as "4" or "6", make kindOf return null, so kindName and
// numberRangeRefusal answer "". The export row's high stops at "09"; numberRangeRefusal admits the
// letters 0A to 0J itself.
const Kind kKinds[] = {
    {" ", "INC./SF.", "01", "02", "Valori admise: 01, 02 !"},
    {"0", "INITIAL ", "01", "03", "Valori admise: 01, ..., 03 !"},
    {"1", "OPERATIE", "01", "99", "Valori admise: 01, ..., 99 !"},
    {"2", "FISIER  ", "01", "20", "Valori admise: 01, ..., 20 !"},
    {"3", "ARTICOL ", "01", "20", "Valori admise: 01, ..., 20 !"},
    {"5", "LISTA   ", "01", "99", "Valori admise: 01, ..., 99 !"},
    {"7", "EXPORT  ", "01", "09", "Valori admise: 01, ..., 09 sau 0A, ..., 0J !"},
};

const Kind* kindOf(const std::string& kind) {
  for (const Kind& k : kKinds)
    if (kind == k.ord) return &k;
  return nullptr;
}

// Guards the std::stoi calls below, which throw on text that does not start with a number. The
// casts matter because std::isdigit is undefined for negative char values.
bool twoDigits(const std::string& n) {
  return n.size() == 2 && std::isdigit(static_cast<unsigned char>(n[0])) &&
         std::isdigit(static_cast<unsigned char>(n[1]));
}

// The marks column and its number of positions of a kind ("" when none).
std::pair<const char*, int> marksOf(const std::string& kind) {
  // Zero positions tell cmps_Oper that the kind has no marks. Lists have 15 positions although
  // their numbers run to 99, so a list number needs its own check against the count.
  if (kind == "2") return {col::FF, 20};
  if (kind == "3") return {col::FG, 20};
  if (kind == "5") return {col::LL, 15};
  return {"", 0};
}

// Position 0 means the table lacks the column, which then reads as empty text. Trailing blanks are
// kept, so callers that compare or measure must trim.
std::string text(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? t.get(p).str() : "";
}

int fieldNumber(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p ? static_cast<int>(t.get(p).num()) : 0;
}

// Positions count from 1. A string shorter than the position counts as unmarked, and whatever
// non-blank character stands there is a mark.
bool marked(const std::string& marks, int position) {
  return position >= 1 && static_cast<int>(marks.size()) >= position &&
         marks[static_cast<std::size_t>(position - 1)] != ' ';
}

// File-locks a table with one quiet try (a refusal ends the caller's work
// without a message); unlocks at the end.
class FileLock {
 public:
  explicit FileLock(table::Table* t) : t_(t) {
    // A table opened exclusively needs no lock and counts as held; a null table does not.
    held_ = t_ && (t_->exclusive() || t_->lockFile().ok());
  }
  ~FileLock() {
    if (held_ && !t_->exclusive()) (void)t_->unlockAll();
  }
  // A copy would unlock the table a second time while the other object still counts on the lock.
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  table::Table* t_;
  bool held_ = false;
};

}  // namespace

std::string kindName(const std::string& kind) {
  const Kind* k = kindOf(kind);
  return k ? k->name : "";
}

std::string numberRangeRefusal(const std::string& kind, const std::string& numberText) {
  const Kind* k = kindOf(kind);
  if (!k) return "";
  // Upper case first, so "0a" is accepted for an export just as "0A" is.
  const std::string n = upperAscii(numberText);
  bool ok = n >= k->low && n <= k->high;
  // Letters sort after digits, so "0A" lies above "09" and needs a second range. "10" fails both,
  // since it sorts after "0J".
  if (kind == "7") ok = ok || (n >= "0A" && n <= "0J");
  // The text range alone would let "1A" through for a window, as it sorts between "01" and "20".
  if (kind == "2" || kind == "3" || kind == "5") ok = ok && twoDigits(n);
  return ok ? "" : k->message;
}

bool tfl_Vero(const std::string& letters, const std::string& allowed) {
  std::string seen;
  for (char c : letters) {
    // Blanks are skipped before both tests, so padding may repeat and empty options pass.
    if (c == ' ') continue;
    if (allowed.find(c) == std::string::npos) return false;
    if (seen.find(c) != std::string::npos) return false;
    seen += c;
  }
  return true;
}

std::string operationOptionsError(const std::string& l) {
  // The letters are checked before the exclusive pairs, so "FAX" is refused for its unknown letter
  // and not for F with A.
  if (!tfl_Vero(l, "RFADN- ")) return "Operatii eronate !";
  auto has = [&](char c) { return l.find(c) != std::string::npos; };
  if (has('F') && has('A')) return "Operatiile \"F\" si \"A\" se exclud reciproc !";
  if (has('D') && has('N')) return "Operatiile \"D\" si \"N\" se exclud reciproc !";
  return "";
}

std::string windowOptionsError(const std::string& l) {
  return tfl_Vero(l, "VMmNAa#S ") ? "" : "Operatii eronate !";
}

TflFound vf_Tfl(Runtime& rt, const std::string& key) {
  TflFound r;
  entity::TableScope s(rt, "tfl");
  table::Table* t = s.table();
  if (!t || t->orderCount() < 1) return r;
  const int order = t->order();
  (void)t->setOrder(1);
  // The row's own key columns, not the index's copy of them: a key the
  // index reports found that the row does not carry means a damaged index.
  auto rowKey = [&] { return text(*t, col::FIS) + text(*t, col::ORD) + text(*t, col::NR); };
  // Compares as many characters as the key has, so the prefix "C35" accepts row "C3503".
  auto begins = [&] { return rowKey().compare(0, key.size(), key) == 0; };
  // When the current row already carries the whole key, no search is made. A prefix fails this
  // test and goes to h_VfCode; trailing blanks do not count on either side.
  if (!t->eof() && !t->deleted() && rtrimBlanks(rowKey()) == rtrimBlanks(key))
    r.found = true;
  else
    r.found = h_VfCode(rt, Value::chr(key), begins, 1);
  if (r.found) {
    s.keep();
    r.name = text(*t, col::DENUM);
    r.counter = fieldNumber(*t, col::NB_UPD);
  } else {
    // Blanks of the column's width, so the name has the same length whether or not the row exists.
    r.name = std::string(30, ' ');
  }
  (void)t->setOrder(order);
  return r;
}

// Works in two passes: the field definitions are added up per mark position, then the sums are
// written into the file's tfl rows. It returns false when there is no current file, a table or
// column is unavailable, the lock is refused or a write fails.
bool tfl_Refr(Runtime& rt) {
  const std::string code = currentCode(rt);
  if (code.empty()) return false;
  entity::TableScope tflScope(rt, "tfl", 1);
  entity::TableScope cmpsScope(rt, "cmps", 1);
  table::Table* tfl = tflScope.table();
  table::Table* cmps = cmpsScope.table();
  if (!tfl || !cmps) return false;
  FileLock lock(tfl);
  if (!lock.held()) return false;
  // Pass 1: per position, counts and widths of the open fields.
  int fileCount[21] = {}, fileWidth[21] = {}, formCount[21] = {}, listCount[16] = {},
      listWidth[16] = {};
  (void)cmps->seek(Value::chr(code), table::SeekMode::Soft);
  for (; !cmps->eof() && text(*cmps, col::COMP).compare(0, 2, code) == 0; (void)cmps->skip(1)) {
    if (cmps->deleted()) continue;
    const int desch = cmps->fieldPos(col::DESCH);
    // Fields whose DESCH is false, or tables lacking that column, contribute neither count nor
    // width.
    if (!desch || !cmps->get(desch).logical()) continue;
    const int width = fieldNumber(*cmps, col::LGE);
    const std::string ff = text(*cmps, col::FF), fg = text(*cmps, col::FG),
                      ll = text(*cmps, col::LL);
    // A text field is capped at 50 in lists, but a longer column title among TL1 to TL4 still
    // widens it. File windows use the full width.
    int listW = text(*cmps, col::TIP) == "T" ? std::min(width, 50) : width;
    for (const char* tl : {col::TL1, col::TL2, col::TL3, col::TL4})
      listW = std::max(listW, static_cast<int>(trimBlanks(text(*cmps, tl)).size()));
    const int fileW = std::max(width, static_cast<int>(trimBlanks(text(*cmps, col::TF)).size()));
    for (int p = 1; p <= 20; ++p) {
      if (marked(ff, p)) ++fileCount[p], fileWidth[p] += fileW;
      if (marked(fg, p)) ++formCount[p];
      // The bound comes first because the list arrays end at index 15, while this loop runs to 20.
      if (p <= 15 && marked(ll, p)) ++listCount[p], listWidth[p] += listW;
    }
  }
  // Pass 2: the definitions of the file.
  const int ncol = tfl->fieldPos(col::NCOL), lat = tfl->fieldPos(col::LAT);
  if (!ncol || !lat) return false;
  bool ok = true;
  (void)tfl->seek(Value::chr(code), table::SeekMode::Soft);
  for (; !tfl->eof() && text(*tfl, col::FIS) == code; (void)tfl->skip(1)) {
    if (tfl->deleted()) continue;
    const std::string ord = text(*tfl, col::ORD), nr = text(*tfl, col::NR);
    // Numbers such as "1A" give 0, which no branch with mark positions accepts.
    const int p = twoDigits(nr) ? std::stoi(nr) : 0;
    // A count of -1 means the row keeps its stored NCOL and LAT.
    int count = -1, width = 0;
    if (ord == "1") {
      count = 0;
    } else if (ord == "2" && p >= 1 && p <= 20) {
      count = fileCount[p];
      // Column widths, plus one per column, plus one: widths 10, 5 and 80 give 95 + 3 + 1 = 99.
      width = fileWidth[p] > 0 ? fileWidth[p] + count + 1 : 0;
    } else if (ord == "3" && p >= 1 && p <= 20) {
      count = formCount[p];
    } else if (ord == "5" && p >= 1 && p <= 15) {
      count = listCount[p];
      // Lists add 11 beside one per column: widths 10 and 50 give 60 + 2 + 11 = 73. Kind "E", or a
      // list with no marked width, stores 0.
      width = text(*tfl, col::TIPL) == "E" || listWidth[p] == 0 ? 0 : listWidth[p] + count + 11;
    }
    if (count < 0) continue;
    // The write stands before "&& ok" so that a failed row does not stop the later ones from being
    // written.
    ok = tfl->put(ncol, Value::num(count)).ok() && ok;
    ok = tfl->put(lat, Value::num(width)).ok() && ok;
  }
  ok = tfl->flush().ok() && ok;
  return ok;
}

bool cmps_Oper(Runtime& rt, const std::string& op, const std::string& kind, const std::string& src,
               const std::string& dst) {
  const auto [column, positions] = marksOf(kind);
  // A kind without marks has nothing to carry over, which counts as success.
  if (!positions) return true;
  const std::string code = currentCode(rt);
  const int from = twoDigits(src) ? std::stoi(src) : 0;
  const int to = twoDigits(dst) ? std::stoi(dst) : 0;
  // The first letter decides, so whole words such as "MUTARE" or "GOLIRE" work too. A letter other
  // than M, C or G changes no row.
  const char what = op.empty() ? ' ' : upperAscii(op[0]);
  // Emptying ignores dst, which may then be blank.
  const bool usesTo = what == 'M' || what == 'C';
  // A position the marks do not have (lists 16-99) leaves them as they are.
  if (code.empty() || from < 1 || from > positions || (usesTo && (to < 1 || to > positions)))
    return true;
  entity::TableScope s(rt, "cmps", 1);
  table::Table* t = s.table();
  if (!t) return false;
  FileLock lock(t);
  if (!lock.held()) return false;
  const int pos = t->fieldPos(column), upd = t->fieldPos(col::NB_UPD);
  bool ok = true;
  (void)t->seek(Value::chr(code), table::SeekMode::Soft);
  for (; !t->eof() && text(*t, col::COMP).compare(0, 2, code) == 0; (void)t->skip(1)) {
    if (t->deleted()) continue;
    // Padding to the full number of positions keeps the indexing below within the string.
    std::string m = padRight(t->get(pos).str(), static_cast<std::size_t>(positions));
    const char c = m[static_cast<std::size_t>(from - 1)];
    // The target takes the source character even when it is blank, so its former mark is replaced,
    // not merged. Moving 03 to 05 turns "  T" into "    T".
    if (usesTo) m[static_cast<std::size_t>(to - 1)] = c;
    if (what == 'M' || what == 'G') m[static_cast<std::size_t>(from - 1)] = ' ';
    // Unchanged rows are skipped, so their update counters do not rise.
    if (m == padRight(t->get(pos).str(), static_cast<std::size_t>(positions))) continue;
    ok = t->put(pos, Value::chr(m)).ok() && ok;
    if (upd)
      ok = t->put(upd, Value::num(entity::nextCounter(fieldNumber(*t, col::NB_UPD)), 3, 0)).ok() &&
           ok;
  }
  ok = t->flush().ok() && ok;
  // Done even after a failed write, since some rows may already have new marks and cached
  // descriptors would no longer match them.
  resetDescriptors(rt, code);
  return ok;
}

namespace {
// Kept in the runtime, so the list survives between calls. It reflects the user's group admission
// as it stood when built.
struct HelpCatalogue {
  bool built = false;
  Value list;
};
}  // namespace

Value read_HlpDefinitions(Runtime& rt, const std::string& mode) {
  HelpCatalogue& c = rt.ext<HelpCatalogue>();
  // The reset falls through to the build, so a call with "-" already returns the fresh list.
  if (mode == "-") c.built = false;
  if (c.built) return c.list;
  std::vector<Value> out;
  entity::TableScope s(rt, "tfl", 1);
  if (table::Table* t = s.table()) {
    for (int n = 1; n <= entryCount(rt); ++n) {
      const std::string code = entryCode(rt, n);
      if (code.empty()) continue;
      (void)t->seek(Value::chr(code + "2"), table::SeekMode::Soft);
      // Every matching window gives an entry, so a file with two admitted "H" windows appears
      // twice.
      for (; !t->eof() && text(*t, col::FIS) == code && text(*t, col::ORD) == "2"; (void)t->skip(1))
        if (!t->deleted() && text(*t, col::TIPF).compare(0, 1, "H") == 0 &&
            admittedLists(rt, text(*t, col::GRUT_DA), text(*t, col::GRUT_NU)))
          out.push_back(Value::array(
              {Value::chr(padRight(lowerAscii(code), 4)), Value::chr(text(*t, col::NR))}));
    }
    // Set only when the table was available; otherwise this call returns an empty list and the
    // next one tries again.
    c.built = true;
  }
  c.list = Value::array(std::move(out));
  return c.list;
}

}  // namespace qv::definable
