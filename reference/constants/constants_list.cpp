// The list of the named constants and functions.
//
// Layer: reference. See constants_list.h.
#include "reference/constants/constants_list.h"

#include <algorithm>
#include <memory>

#include "core/columns/columns.h"
#include "entity/entity_lists.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "reference/constants/constants.h"

namespace qv::reference {
namespace {

constexpr char kCrLf[] = "\r\n";
constexpr std::size_t kName = 50;  // the constant's own column (a name is 50 wide)
constexpr char kHeading[] =
    "                Constanta/functie                  Lim. inferioara Lim. superioara "
    "Cota fixa/ val.  Cota % ";

std::string fieldText(table::Table& t, const char* name) {
  int pos = t.fieldPos(name);
  return pos ? rtrimBlanks(t.get(pos).str()) : std::string();
}

std::string cell(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The block of the current constant: its own lines on the left, beside
// them its value (C, O, D) or one row per interval.
std::string blockOf(Runtime& rt, table::Table& t) {
  const std::string type = fieldText(t, col::TIP);
  std::vector<std::string> left{"Cod        : " + fieldText(t, col::COD),
                                fieldText(t, col::DENUMIRE),
                                "Tip        : " + typeName(type).substr(0, kName - 13)};
  if (!fieldText(t, col::TLEG).empty()) left.push_back("Temei legal: " + fieldText(t, col::TLEG));
  if (!fieldText(t, col::RARG).empty()) left.push_back("Argumentul : " + fieldText(t, col::RARG));
  if (!fieldText(t, col::RVAL).empty()) left.push_back("Valoarea   : " + fieldText(t, col::RVAL));
  std::vector<std::string> right;
  if (type == "C") {
    right.push_back(std::string(32, ' ') +
                    formatNumber(t.get(t.fieldPos(col::VALOARE)).num(), 15, 2));
  } else if (type == "O" || type == "D") {
    right.push_back(std::string(32, ' ') + fieldText(t, col::VALCOD));
  } else {
    for (const Interval& i : intervalsOf(rt, fieldText(t, col::COD)))
      right.push_back(formatNumber(i.li, 15, 2) + " " + formatNumber(i.ls, 15, 2) + " " +
                      formatNumber(i.cf, 15, 2) + " " + formatNumber(i.cp, 7, 3));
  }
  std::string out;
  for (std::size_t n = 0; n < std::max(left.size(), right.size()); ++n) {
    if (n) out += kCrLf;
    std::string line =
        cell(n < left.size() ? left[n] : "", kName) + " " + (n < right.size() ? right[n] : "");
    out += rtrimBlanks(line);
  }
  return out;
}

}  // namespace

output::JobSpec constantsListJob(Runtime& rt, table::Table& cf) {
  output::JobSpec spec;
  spec.code = "CF";
  spec.name = "Lista de constante si functii";
  spec.header = {spec.name};
  table::Table* t = &cf;
  spec.columns = {output::newColumnLines(
      {kHeading}, {[&rt, t] { return Value::chr(blockOf(rt, *t)); }}, {}, std::string(" "))};
  // A rule after every constant; the whole list is the outer group (the
  // report's loops run inside it), the inner one changes with every row.
  const int width = static_cast<int>(std::string(kHeading).size());
  auto rows = std::make_shared<long>(0);
  spec.before = [rows](output::PrintJob&) { *rows = 0; };
  spec.skip = [rows, t](output::PrintJob&) {
    ++*rows;
    (void)t->skip(1);
  };
  spec.groups.push_back(output::newGroup(
      {}, {}, [] { return Value::logical(true); }, false, {}, 0));
  spec.groups.push_back(output::newGroup(
      {}, {[width](const Value&) -> std::optional<std::string> {
        return std::string(static_cast<std::size_t>(width), '-');
      }},
      [rows] { return Value::num(static_cast<double>(*rows)); }, false, {}, 0));
  return spec;
}

bool printConstants(Runtime& rt) {
  return entity::printOverBrowse(rt, "cf", "CF_PRINT",
                                 [&rt](table::Table& t) { return constantsListJob(rt, t); });
}

}  // namespace qv::reference
