// The VAT correspondence table of the declaration 394.
//
// Layer: parties. See correspondence.h.
#include "parties/d394/correspondence.h"

#include <algorithm>

#include "core/columns/columns.h"
#include "parties/d394/d394_common.h"
#include "platform/table/table.h"
#include "platform/value/text.h"

namespace qv::parties::d394 {
namespace {

// A column the table lacks, or a value that is not text, reads as "", so the row merely fails to
// match and no error is raised.
std::string field(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  Value v = pos ? t.get(pos) : Value();
  return v.isText() ? v.str() : "";
}

// A text shorter than the prefix does not match, and an empty prefix matches every text. "A19  "
// begins with "A19", so the column's trailing blanks do no harm.
bool beginsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The field names of a direction.
struct Names {
  // The first pass of operationCodes uses kind as the start of SP1020, operation as the column
  // searched and key as the column read. The second pass uses row as the start of SP1020. The
  // patterns stand in the order of values[] there, so the two lists must change together.
  const char *kind, *operation, *key, *row;
  const char* patterns[5];
  const char* results[4];
};
constexpr Names kPurchase{"JC",
                          "SP102B",
                          "SP1DT",
                          "A",
                          {col::SP1FA1, col::SP1FA2, col::SP1FA21, col::SP1FA22, col::SP1FA6},
                          {col::SP1FB1, col::SP1FB3, col::SP1FB4, col::SP1FB5}};
constexpr Names kSale{"JV",
                      "SP102A",
                      "SP1CT",
                      "L",
                      {col::SP1EA1, col::SP1EA2, col::SP1EA21, col::SP1EA22, col::SP1EA6},
                      {col::SP1EB1, col::SP1EB3, col::SP1EB4, col::SP1EB5}};

}  // namespace

// Only the value is padded, never the pattern: "A" matches "A ", but "A " fails against "A"
// because surplus blanks are not cut.
bool cmpChei(const std::string& value, const std::string& pattern) {
  std::string v = value.size() < pattern.size() ? padRight(value, pattern.size()) : value;
  if (v.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (pattern[i] != '~' && pattern[i] != v[i]) return false;
  return true;
}

// Works in two passes over p1: the first turns the operation into a key, the second looks for the
// row whose five patterns accept that key and the other arguments. On failure the results keep
// their blank start values and only the message is set.
OperationCodes operationCodes(Runtime& rt, Direction d, const std::string& operation,
                              const std::string& partnerType, const std::string& key2,
                              const std::string& key3, const std::string& documentType) {
  const Names& n = d == Direction::Purchase ? kPurchase : kSale;
  OperationCodes out;
  TableVisit visit(rt, "p1");
  table::Table* t = visit.table();
  if (!t) {
    out.message = kNoCorrespondences;
    return out;
  }
  const std::string wrong = "OpTVA:" + operation + ",P" + partnerType + ",TipDoc:" + documentType +
                            " corespondenta eronata";
  (void)t->setOrder(0);
  std::optional<std::string> key;
  // The first undeleted row that fits supplies the key; later rows for the same operation are not
  // looked at.
  for (Status s = t->goTop(); s.ok() && !t->eof() && !key; s = t->skip(1))
    if (!t->deleted() && beginsWith(field(*t, col::SP1020), n.kind) &&
        beginsWith(field(*t, n.operation), operation))
      key = field(*t, n.key);
  if (!key) {
    out.message = wrong;
    return out;
  }
  // An operation found with a blank key is a success without codes: the results stay blank and the
  // second pass is skipped.
  if (isBlank(*key)) {
    out.ok = true;
    return out;
  }
  // The order must follow Names::patterns, since the two are compared index by index.
  const std::string values[5] = {*key, partnerType, key2, key3, documentType};
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
    if (t->deleted() || !beginsWith(field(*t, col::SP1020), n.row)) continue;
    bool match = true;
    for (int i = 0; i < 5 && match; ++i) match = cmpChei(values[i], field(*t, n.patterns[i]));
    if (!match) continue;
    // The first matching row decides, so in p1 a specific row has to come before a more general
    // one with "~".
    for (int i = 0; i < 4; ++i) out.results[i] = field(*t, n.results[i]);
    out.ok = true;
    return out;
  }
  out.message = wrong;
  return out;
}

// Trailing blanks are cut on both sides of each comparison, so "FA" equals a padded "FA ". The
// scan stops at the first hit.
std::optional<bool> documentTypeValid(Runtime& rt, const std::string& partnerType,
                                      const std::string& person, const std::string& code) {
  TableVisit visit(rt, "p1");
  table::Table* t = visit.table();
  if (!t) return std::nullopt;
  (void)t->setOrder(0);
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1))
    if (!t->deleted() && rtrimBlanks(field(*t, col::SP1020)) == "DA" &&
        rtrimBlanks(field(*t, col::SP1H2)) == rtrimBlanks(partnerType) &&
        rtrimBlanks(field(*t, col::SP1H21)) == rtrimBlanks(person) &&
        rtrimBlanks(field(*t, col::SP1H6)) == rtrimBlanks(code))
      return true;
  return false;
}

std::optional<std::vector<DocumentType>> documentTypes(Runtime& rt,
                                                       const std::optional<std::string>& type,
                                                       const std::optional<std::string>& person) {
  TableVisit visit(rt, "p1");
  table::Table* t = visit.table();
  if (!t) return std::nullopt;
  std::vector<DocumentType> out;
  std::size_t width = 0;
  // fieldPos counts from 1 and fields() from 0, hence the - 1. Without the column the width stays
  // 0.
  if (int pos = t->fieldPos(col::SP1H62))
    width = static_cast<std::size_t>(t->fields()[pos - 1].width);
  (void)t->setOrder(0);
  for (Status s = t->goTop(); s.ok() && !t->eof(); s = t->skip(1)) {
    if (t->deleted() || rtrimBlanks(field(*t, col::SP1020)) != "DA") continue;
    if (type && rtrimBlanks(field(*t, col::SP1H2)) != rtrimBlanks(*type)) continue;
    if (person && rtrimBlanks(field(*t, col::SP1H21)) != rtrimBlanks(*person)) continue;
    DocumentType row{field(*t, col::SP1H6), field(*t, col::SP1H61), field(*t, col::SP1H62),
                     field(*t, col::SP1H63)};
    auto same = std::find_if(out.begin(), out.end(),
                             [&](const DocumentType& d) { return d.code == row.code; });
    // Rows with one code are merged into the first of them, which keeps its text1 and sortKey. If
    // text2 differs it becomes blanks of the column's width, and it stays blank whatever later
    // rows hold.
    if (same == out.end())
      out.push_back(row);
    else if (same->text2 != row.text2)
      same->text2 = std::string(width, ' ');
  }
  // The stable sort leaves codes with equal sort keys in the order the table gave them.
  std::stable_sort(out.begin(), out.end(), [](const DocumentType& a, const DocumentType& b) {
    return a.sortKey < b.sortKey;
  });
  return out;
}

}  // namespace qv::parties::d394
