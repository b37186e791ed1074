// The journal hierarchy and the document-type look-ups.
//
// Layer: scripts/doctypes. See journals.h.
#include "scripts/doctypes/journals.h"

#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/record/table_scope.h"

namespace qv::doctypes {
namespace {

using entity::TableScope;

// Cuts to five characters before trimming, so a whole type key works as input: "MV   FAC  A" gives
// "MV".
std::string trimmedJournal(const std::string& code) {
  return rtrimBlanks(code.substr(0, std::min<std::size_t>(code.size(), 5)));
}

bool seekExact(table::Table& t, const std::string& key) {
  (void)t.seek(Value::chr(key), table::SeekMode::Exact);
  // A deleted row counts as missing, even when the seek lands on it.
  return t.found() && !t.eof() && !t.deleted();
}

// The field of the journal `code` (exact); nullopt when there is none.
std::optional<std::string> journalField(Runtime& rt, const std::string& code, const char* field) {
  TableScope ts(rt, "tjur", 1);
  table::Table* t = ts.table();
  if (!t || !seekExact(*t, padJournal(code))) return std::nullopt;
  // A field the table lacks gives an empty string, so nullopt is left to mean that tjur or the
  // journal is missing.
  int pos = t->fieldPos(field);
  return pos ? t->get(pos).str() : std::string();
}

}  // namespace

std::string padJournal(const std::string& code) {
  std::string s = trimmedJournal(code);
  s.resize(5, ' ');
  return s;
}

bool journalExists(Runtime& rt, const std::string& code) {
  // The blank code is turned away first; padded, it would be sought as five blanks.
  return !trimmedJournal(code).empty() && journalField(rt, code, col::NRJUR).has_value();
}

std::string applicationCode(Runtime& rt) {
  std::string c = rt.getVar("H_APPLCODE").str();
  return c.empty() ? "M" : c.substr(0, 1);
}

std::string applicationName(Runtime& rt) {
  if (rt.hasVar("H_APPLIDNT")) {
    const Value v = rt.getVar("H_APPLIDNT");
    if (v.isArray() && v.arrayRef()->items.size() >= 2 && v.arrayRef()->items[1].isText())
      return rtrimBlanks(v.arrayRef()->items[1].str());
  }
  return kApplicationName;
}

bool journalApplies(Runtime& rt, const std::string& code, const std::string& letter) {
  if (trimmedJournal(code).empty()) return false;
  std::optional<std::string> aplic = journalField(rt, code, col::APLIC);
  // An empty letter must be replaced first, because searching for an empty string succeeds on any
  // text. With APLIC "MCOQ", "C" is listed and "X" is not.
  return aplic && aplic->find(letter.empty() ? applicationCode(rt) : letter) != std::string::npos;
}

std::uint32_t findDocType(Runtime& rt, const std::string& key, bool fromParent, bool stay) {
  std::string journal = trimmedJournal(key);
  const std::string rest = key.size() > 5 ? key.substr(5) : std::string();
  // For "MIC  FAC  A" the loop below tries "MIC", "MI" and "M", each with the rest "FAC  A";
  // fromParent leaves out "MIC". A blank journal gives no pass and the answer 0.
  if (fromParent && !journal.empty()) journal.pop_back();
  TableScope ts(rt, "tdoc", 1);
  table::Table* t = ts.table();
  if (!t) return 0;
  for (std::size_t len = journal.size(); len >= 1; --len) {
    const std::string prefix = padJournal(journal.substr(0, len));
    if (!journalExists(rt, prefix)) continue;
    if (seekExact(*t, prefix + rest)) {
      // Without this the scope puts tdoc back on its old record, and the caller gets the record
      // number alone.
      if (stay) ts.keep();
      return t->recNo();
    }
  }
  return 0;
}

bool typeVisible(Runtime& rt, const std::string& filter, std::optional<bool> nearest) {
  TableScope ts(rt, "tdoc");
  table::Table* t = ts.table();
  if (!t || t->eof()) return false;
  // Journal and code are copied now, since the seeks below move the table.
  const std::string journal = rtrimBlanks(t->get(t->fieldPos(col::NRJUR)).str());
  const std::string code = t->get(t->fieldPos(col::COD)).str();
  const std::string f = trimmedJournal(filter);
  if (f.empty() || !nearest) return journalExists(rt, journal);
  // With filter "MI", types of "M", "MI" and "MIC" pass and those of "MV" do not.
  if (!*nearest) return f.starts_with(journal) || journal.starts_with(f);
  if (!f.starts_with(journal)) return false;
  (void)t->setOrder(1);
  // A type on "M" under filter "MICA" is hidden as soon as "MI", "MIC" or "MICA" is a journal with
  // the same type code. The key sought holds no model.
  for (std::size_t len = journal.size() + 1; len <= f.size(); ++len) {
    const std::string nearer = padJournal(f.substr(0, len));
    if (journalExists(rt, nearer) && seekExact(*t, nearer + code)) return false;
  }
  return true;
}

bool lastLevel(Runtime& rt, const std::string& code) {
  const std::string trimmed = trimmedJournal(code);
  const std::string self = padJournal(code);
  TableScope ts(rt, "tjur", 1);
  table::Table* t = ts.table();
  if (!t) return true;
  const int pos = t->fieldPos(col::NRJUR);
  (void)t->seek(Value::chr(trimmed), table::SeekMode::Soft);
  // Order 1 keeps codes with a common start together, so the walk can stop at the first that
  // differs. For "MI", the row "MI   " is passed over and "MIC  " answers false.
  for (; !t->eof() && t->get(pos).str().starts_with(trimmed); (void)t->skip(1))
    if (!t->deleted() && t->get(pos).str() != self) return false;
  return true;
}

std::optional<std::string> nearestAncestor(Runtime& rt, const std::string& code) {
  const std::string trimmed = trimmedJournal(code);
  // The test comes before the decrement: "MIC" tries "MI" and then "M", while one-letter and blank
  // codes try nothing.
  for (std::size_t len = trimmed.size(); len-- > 1;) {
    const std::string prefix = padJournal(trimmed.substr(0, len));
    if (journalExists(rt, prefix)) return prefix;
  }
  return std::nullopt;
}

bool ancestorHasBank(Runtime& rt, const std::string& code) {
  auto father = nearestAncestor(rt, code);
  if (!father) return false;
  // Just the nearest ancestor is asked: an account filled higher up does not count when the
  // nearest one's is blank.
  auto bank = journalField(rt, *father, col::CONTBANCA);
  return bank && !trimBlanks(*bank).empty();
}

bool ancestorHasAccount(Runtime& rt, const std::string& code) {
  auto father = nearestAncestor(rt, code);
  if (!father) return false;
  auto account = journalField(rt, *father, col::CONT);
  auto currency = journalField(rt, *father, col::MONEDA);
  return (account && !trimBlanks(*account).empty()) || (currency && !trimBlanks(*currency).empty());
}

}  // namespace qv::doctypes
