// The field listings of the field editor (see cmps_print.h).
#include "definable/cmps_print.h"

#include "core/access.h"
#include "definable/cmpf_texts.h"
#include "definable/registry.h"
#include "entity/entity_lists.h"
#include "platform/value/text.h"

namespace qv::definable {
namespace {

// A column the table lacks, or one that holds no text, reads as "", so callers can trim and
// compare without a test of their own.
std::string col(table::Table& t, const char* name) {
  const int p = t.fieldPos(name);
  return p && t.get(p).isText() ? t.get(p).str() : "";
}

// Lines joined as a cell of several lines.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
  return s;
}

}  // namespace

std::vector<std::string> cmpsFormulaLines(Runtime& rt, table::Table& t) {
  std::vector<std::string> out;
  // init keeps its leading blanks because it is the text printed. lead is the same text without
  // them and serves only the test that follows.
  const std::string code = trimBlanks(col(t, "COMP")), init = rtrimBlanks(col(t, "FINI"));
  const std::string lead = trimBlanks(init);
  // A formula of 100 characters gives two lines: the caption padded to 33 and characters 1-72,
  // then 33 blanks and the remaining 28, so the pieces stand under each other.
  if (!lead.empty() && lead != code && lead[0] != '0')
    for (std::size_t at = 0; at < init.size(); at += 72)
      out.push_back(padRight(at == 0 ? "INITIALIZARE SPECIALA          = " : "", 33) +
                    init.substr(at, 72));
  const std::string marks = col(t, "FG");
  if (marks.find_first_of("MC") != std::string::npos) out.push_back("MODIFICABIL MANUAL");
  for (const std::string& l : cmpf_FPrint(rt, code)) out.push_back(rtrimBlanks(l));
  return out;
}

output::JobSpec cmpsFormulaListSpec(Runtime& rt, table::Table& t) {
  const Value plural = entrySlot(rt, currentIndex(rt), kPlural);
  const std::string title = "Lista de cimpuri / " +
                            (plural.isText() ? trimBlanks(plural.str()) : std::string()) +
                            " / formule de calcul";
  output::JobSpec spec;
  spec.code = "CMPS";
  spec.name = title;
  spec.header = {title};
  // The column and skip functions run after this function has returned. They hold the table and
  // the runtime by pointer, so both must outlive the spec.
  table::Table* tp = &t;
  Runtime* r = &rt;
  auto column = [](std::vector<std::string> caption, output::ValueFn value) {
    output::Column c =
        output::newColumnLines(std::move(caption), {std::move(value)}, {}, std::string(" "));
    c.valuesIsList = false;
    return c;
  };
  spec.columns.push_back(
      column({" Cimp "}, [tp] { return Value::chr(padRight(col(*tp, "COMP"), 6)); }));
  spec.columns.push_back(column({"           Denumire           "},
                                [tp] { return Value::chr(padRight(col(*tp, "DENUM"), 30)); }));
  spec.columns.push_back(
      column({"            Conditie              "
              "                              Formule                                   "},
             [tp, r] { return Value::chr(joined(cmpsFormulaLines(*r, *tp))); }));
  // The fields of the current file only.
  const std::string code = currentCode(rt);
  // Stays on a row that already fits, otherwise moves forward to the next one or to the end. The
  // code is compared with the first two characters of COMP, so it must itself be two characters
  // long.
  auto own = [tp, code] {
    while (!tp->eof() && (tp->deleted() || col(*tp, "COMP").compare(0, 2, code) != 0))
      (void)tp->skip(1);
  };
  // The row the job starts on may belong to another file or be deleted, so it is checked before
  // the first line as well as after each step.
  spec.before = [own](output::PrintJob&) { own(); };
  spec.skip = [tp, own](output::PrintJob&) {
    (void)tp->skip(1);
    own();
  };
  return spec;
}

bool cmps_FPrint(Runtime& rt) {
  if (!x_AccesTest(rt, "P")) return false;
  return entity::printOverBrowse(rt, "cmps", "CMPS_FPRINT",
                                 [&rt](table::Table& t) { return cmpsFormulaListSpec(rt, t); });
}

}  // namespace qv::definable
