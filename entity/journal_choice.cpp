// The journal a document browse opens on (see journal_choice.h).
#include "entity/journal_choice.h"

#include <functional>
#include <optional>
#include <vector>

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/text.h"

namespace qv::entity {

// Narrows tjur to one family of journals, lets HLP_TJURSEL choose, and reads the outcome from the
// arguments passed by reference. The filter and its text are saved first and put back at the end,
// or the filter is cleared if there was none.
JournalChoice chooseJournal(Runtime& rt, const std::string& family, const std::string& proposed) {
  JournalChoice c;
  table::Table* tjur = rundata::area(rt, "tjur");
  if (!tjur) return c;
  const std::function<bool()> before = tjur->filter();
  const std::string beforeText = tjur->filterText();
  const int pos = tjur->fieldPos(col::NRJUR);
  // The first two characters are compared with the whole of `family`, so it must be exactly two
  // long. An earlier filter still applies.
  tjur->setFilter(
      [tjur, pos, before, family] {
        return pos && tjur->get(pos).str().compare(0, 2, family) == 0 && (!before || before());
      },
      "NRJUR='" + family + "'");
  std::vector<Value> args{Value::num(5), Value(), Value(), Value::chr(family),
                          Value::chr(proposed)};
  const std::optional<Value> r = rundata::callWithRefs(rt, "HLP_TJURSEL", args);
  if (r && r->isLogical() && r->logical()) {
    c.chosen = true;
    // A blank fifth argument means the whole family, whose code is then taken from the fourth:
    // "MI" is returned as "MI" and three blanks.
    c.journal = args[4].isText() && !trimBlanks(args[4].str()).empty();
    const Value& code = c.journal ? args[4] : args[3];
    c.code = padRight(trimBlanks(code.isText() ? code.str() : ""), 5);
    // The name comes from the row the choice left tjur on, so it is read before the filter changes
    // back.
    if (!tjur->eof()) c.name = rtrimBlanks(rundata::text(*tjur, col::DENUM));
  }
  if (before)
    tjur->setFilter(before, beforeText);
  else
    tjur->clearFilter();
  return c;
}

}  // namespace qv::entity
