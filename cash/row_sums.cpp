// Sums of register rows. See row_sums.h.
//
// Layer: cash.
#include "cash/row_sums.h"

#include <optional>

#include "cash/row_arithmetic.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/table/kept_place.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

// An empty prefix matches any text, which is how a filter field left empty lets rows through in
// sumValidated; a text shorter than the prefix does not match.
bool startsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Seeks the first row of the journal prefix in order 1 and walks on until NRJUR leaves it; the
// prefix "MI" therefore takes in both MIC and MIB.
IpSum sumValidated(table::Table& inc, const IpFilter& f) {
  table::KeptPlace keep(inc);
  IpSum sum;
  (void)inc.setOrder(1);
  for ((void)inc.seek(Value::chr(f.journal), table::SeekMode::Soft); !inc.eof();
       (void)inc.skip(1)) {
    if (!startsWith(text(inc, col::NRJUR), f.journal)) break;
    // The V may stand anywhere in STARE, so a generated row in state "VF " counts too.
    if (inc.deleted() || text(inc, col::TIPIP) != f.kind ||
        text(inc, col::STARE).find('V') == std::string::npos)
      continue;
    if (!f.upTo.empty() && date(inc, col::DATA) > f.upTo) continue;
    if (!startsWith(text(inc, col::TIPPART) + "-" + text(inc, col::PARTENER), f.partner)) continue;
    if (!startsWith(text(inc, col::NRFAC) + text(inc, col::TIPFACT), f.document)) continue;
    // Rounded at each addition, so binary remainders do not build up over many rows.
    sum.lei = roundDecimal(sum.lei + num(inc, col::SUMA), 2);
    ++sum.rows;
  }
  return sum;
}

MultiSum sumSubRows(table::Table& inc) {
  MultiSum m;
  const std::string number = text(inc, col::NRDOC);
  const std::optional<std::string> base = subRowBase(number);
  if (!base) {
    // A row without a sub-row number gives its own values and leaves ok true, whatever its state.
    m.base = trimBlanks(number);
    m.lei = num(inc, col::SUMA);
    m.currency = num(inc, col::SUMAVAL);
    m.explanations = rtrimBlanks(text(inc, col::OBS1FAC));
    return m;
  }
  m.base = *base;
  // The identity of the starting row is copied first, because the walk below moves inc off it.
  const std::string journal = text(inc, col::NRJUR), sheet = text(inc, col::NRFILA),
                    kind = text(inc, col::TIPIP), type = text(inc, col::TIPDOC),
                    partner = text(inc, col::TIPPART) + text(inc, col::PARTENER);
  const Date day = date(inc, col::DATA), docDay = date(inc, col::DATADOC);
  const bool cashCollection = startsWith(journal, "MIC") && kind == "I";
  table::KeptPlace keep(inc);
  (void)inc.setOrder(2);
  const std::string key = type + *base + "/";
  // The starting row is met in this walk like its siblings, so nothing is added for it beforehand.
  for ((void)inc.seek(Value::chr(key), table::SeekMode::Soft); !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::TIPDOC) != type || !startsWith(text(inc, col::NRDOC), *base + "/")) break;
    // A number whose ending is not two digits has no base and is passed over.
    if (inc.deleted() || subRowBase(text(inc, col::NRDOC)) != base) continue;
    const std::string other = trimBlanks(text(inc, col::NRDOC));
    const bool sameDates = date(inc, col::DATA) == day && date(inc, col::DATADOC) == docDay;
    if (text(inc, col::NRJUR) == journal && text(inc, col::NRFILA) == sheet &&
        text(inc, col::TIPIP) == kind && sameDates) {
      if (text(inc, col::STARE).find('V') == std::string::npos) {
        // Leaving here keeps the sums gathered so far, so a caller must test ok before using lei
        // or currency.
        m.ok = false;
        m.reason = other + " este nevalidat";
        return m;
      }
      m.lei = roundDecimal(m.lei + num(inc, col::SUMA), 2);
      m.currency = roundDecimal(m.currency + num(inc, col::SUMAVAL), 2);
      const std::string obs = rtrimBlanks(text(inc, col::OBS1FAC));
      if (!obs.empty()) m.explanations += (m.explanations.empty() ? "" : ", ") + obs;
    } else if (cashCollection && startsWith(text(inc, col::NRJUR), "MIC") &&
               text(inc, col::TIPIP) == "I" &&
               (!sameDates || text(inc, col::TIPPART) + text(inc, col::PARTENER) != partner)) {
      // A sub-row of another sheet with the same dates and partner does not come here: it is
      // neither added nor refused.
      m.ok = false;
      m.reason = other + " este incasare in casa pe alta data/partener";
      return m;
    }
  }
  return m;
}

}  // namespace qv::cash
