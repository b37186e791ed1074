// The balances of the cash and bank journals. See journal_balances.h.
//
// Layer: cash.
#include "cash/journal_balances.h"

#include <algorithm>
#include <cstdio>

#include "cash/row_screens.h"
#include "core/access.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/paths.h"
#include "core/station.h"
#include "entity/record/run_tables.h"
#include "entity/record/table_scope.h"
#include "output/listdriver.h"
#include "output/memoprint.h"
#include "platform/formula/registry.h"
#include "platform/os/textfile.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"
#include "ui/viewer/textview.h"

namespace qv::cash {
namespace {

using rundata::date;
using rundata::num;
using rundata::text;

constexpr char kSection[] = "INCASARI/PLATI";
constexpr char kTop[] = "MI   ";

double r2(double v) {
  return roundDecimal(v, 2);
}

// NRJUR5: a code padded to 5, or whole when longer.
std::string code5(const std::string& code) {
  // Blanks are trimmed first, so "MI" and "MI  " both become "MI   ", while a code of six
  // characters is kept whole.
  const std::string t = trimBlanks(code);
  return t.size() >= 5 ? t : padRight(t, 5);
}

struct JournalType {
  std::string code, name;
};

// The journals of the application that are not deleted, in code order.
std::vector<JournalType> journalTypes(Runtime& rt) {
  std::vector<JournalType> out;
  entity::TableScope scope(rt, "tjur", 1);
  table::Table* tjur = scope.table();
  // Without the table the list is empty, which journalBalances later reports as an undefined top
  // journal.
  if (!tjur) return out;
  const Value applCode = rt.getVar("H_APPLCODE");
  // Only the first letter of the application code counts; "M" stands in when the variable is not
  // text or is empty.
  const std::string letter =
      applCode.isText() && !applCode.str().empty() ? applCode.str().substr(0, 1) : "M";
  const int aplic = tjur->fieldPos(col::APLIC);
  for ((void)tjur->goTop(); !tjur->eof(); (void)tjur->skip(1)) {
    if (tjur->deleted()) continue;
    // A journal belongs to the application when APLIC contains the letter; if the table has no
    // such column, no journal is filtered out.
    if (aplic && tjur->get(aplic).str().find(letter) == std::string::npos) continue;
    // The code keeps its padding, because the exact comparisons in findType and with code5 results
    // depend on it; only the name is trimmed.
    out.push_back({text(*tjur, col::NRJUR), rtrimBlanks(text(*tjur, col::DENUM))});
  }
  return out;
}

// The pointer returned points into the vector, so it holds only as long as the list is not
// changed.
const JournalType* findType(const std::vector<JournalType>& types, const std::string& code) {
  for (const JournalType& t : types)
    if (t.code == code) return &t;
  return nullptr;
}

// A journal is at the last level when no other code begins with its trimmed code: with "MICX "
// defined, "MIC  " is not.
bool lastLevel(const std::vector<JournalType>& types, const std::string& code) {
  const std::string prefix = trimBlanks(code);
  for (const JournalType& t : types)
    if (t.code != code && t.code.compare(0, prefix.size(), prefix) == 0) return false;
  return true;
}

// The journals that have rows in inc (order 1).
bool hasRows(table::Table& inc, const std::string& prefix) {
  (void)inc.setOrder(1);
  (void)inc.seek(Value::chr(prefix), table::SeekMode::Soft);
  // The soft seek lands on the first key not below the prefix. Deleted rows are stepped over, and
  // the first row of another journal ends the search.
  for (; !inc.eof(); (void)inc.skip(1)) {
    if (text(inc, col::NRJUR).compare(0, prefix.size(), prefix) != 0) return false;
    if (!inc.deleted()) return true;
  }
  return false;
}

// The parameters: a list each; false when the run must end.
bool readParameters(Runtime& rt, Value* journals, Value* currencies,
                    std::vector<std::string>& errors) {
  // Both parameters start as empty arrays, so each has a list value before the section is read.
  ParamPairs pairs = {{"SOLDURI_JURNALE", Value::array()}, {"SOLDURI_MONEDE", Value::array()}};
  if (!xparam_Sct(rt, kParamSubMemo, kSection, pairs)) {
    errors.push_back("*** Citire nereusita sectiune INCASARI/PLATI din Parametri!");
    return false;
  }
  if (!xparam_Gv(pairs, "SOLDURI_JURNALE", journals)) {
    errors.push_back("*** Citire nereusita parametru SOLDURI_JURNALE!");
    return false;
  }
  if (!journals->isArray()) {
    errors.push_back("*** SOLDURI_JURNALE incorect definit in Parametri!");
    return false;
  }
  // An empty journal list is reported but does not end the run: readGroups then yields no group
  // and the top journal takes all the details.
  if (journals->arrayRef()->items.empty())
    errors.push_back("*** SOLDURI_JURNALE vid/nedefinit in Parametri!");
  if (!xparam_Gv(pairs, "SOLDURI_MONEDE", currencies)) {
    errors.push_back("*** Citire nereusita parametru SOLDURI_MONEDE!");
    return false;
  }
  // Unlike the journals, an empty currency list passes without a message; the foreign balances
  // then all go to the "(...)" column.
  if (!currencies->isArray()) {
    errors.push_back("*** SOLDURI_MONEDE incorect definit in Parametri!");
    return false;
  }
  return true;
}

// The groups the parameters name; without any, the top journal alone.
void readGroups(table::Table& inc, const std::vector<JournalType>& types, const Value& listed,
                BalanceRun& r) {
  std::vector<std::string> seen;
  // All listed codes are gathered before the checks, so a descendant is recognised even when its
  // ancestor comes later in the list.
  std::vector<std::string> codes;
  for (const Value& v : listed.arrayRef()->items)
    if (v.isText()) codes.push_back(code5(v.str()));
  for (const Value& v : listed.arrayRef()->items) {
    if (!v.isText()) {
      r.errors.push_back("*** Tip jurnal incorect in Parametri !");
      continue;
    }
    const std::string code = code5(v.str());
    // Only the first mention of a code is taken; a repeat is reported and cannot form a second
    // group that would be totalled twice.
    if (std::find(seen.begin(), seen.end(), code) != seen.end()) {
      r.errors.push_back("    " + code + "-multiplu transmis !");
      continue;
    }
    seen.push_back(code);
    const JournalType* t = findType(types, code);
    if (!t) {
      r.errors.push_back("*** " + code + "-tip jurnal nedefinit !");
      continue;
    }
    if (code.compare(0, 2, "MI") != 0) {
      r.errors.push_back("*** " + code + "-nu este descendentul lui MI !");
      continue;
    }
    const std::string prefix = trimBlanks(code);
    bool under = false;
    for (const std::string& other : codes) {
      const std::string o = trimBlanks(other);
      // With "MIC" and "MICX" both listed, "MICX" is reported and dropped, since its rows already
      // count under "MIC". An ancestor that is not a defined journal does not count. As a result
      // no group kept lies under another.
      if (o.size() < prefix.size() && prefix.compare(0, o.size(), o) == 0 &&
          findType(types, other)) {
        r.errors.push_back("    " + code + "-este descendentul lui " + o);
        under = true;
        break;
      }
    }
    // The trimmed prefix makes hasRows look at the whole subtree, and a group without rows is left
    // out with no message.
    if (under || !hasRows(inc, prefix)) continue;
    JournalBalance g;
    g.code = code;
    g.name = t->name;
    r.groups.push_back(g);
  }
}

// The balances of a journal at the date, walking back by date.
void balanceAt(table::Table& inc, Date at, JournalBalance& j, std::string* damaged) {
  (void)inc.setOrder(5);
  // The day may run past the month's end, 31 becoming 32. That does no harm, as the value only
  // serves as a key text sorting after the rows of the requested day.
  Date next = at;
  next.day += 1;
  (void)inc.seek(Value::chr(dtos(next)), table::SeekMode::Soft);
  // The seek stops at the first row after the date, so one step back gives the last row on or
  // before it. At end of file all rows are early enough, and the walk starts from the last.
  if (inc.eof())
    (void)inc.goBottom();
  else
    (void)inc.skip(-1);
  bool balance = false;
  for (; !inc.bof() && !inc.eof(); (void)inc.skip(-1)) {
    // Walking back from the date can meet a later row only if the index is out of order; the
    // balances would then be unreliable, so the caller fails the whole run.
    if (date(inc, col::DATA) > at) {
      *damaged = "*** Indecsii fisierului inc distrusi !";
      return;
    }
    // Order 5 runs by date across all journals, so rows of the others have to be passed over.
    if (inc.deleted() || text(inc, col::NRJUR) != j.code) continue;
    // The first "S" row met is the latest balance at the date, and nothing older matters. If none
    // is found the sheet stays empty and the amounts keep their initial values.
    if (text(inc, col::TIPIP) == "S") {
      j.sheet = text(inc, col::NRFILA);
      j.day = date(inc, col::DATA);
      j.currency = text(inc, col::MONEDA);
      j.currencyBalance = num(inc, col::SUMAVAL);
      j.lei = num(inc, col::SUMA);
      balance = true;
      break;
    }
    // Reached only for rows newer than the balance, as the walk ends there. The first row whose
    // state contains V sets the date, so the latest such movement is kept.
    if (j.after.empty() && text(inc, col::STARE).find('V') != std::string::npos)
      j.after = date(inc, col::DATA);
  }
  (void)balance;
}

void revalue(Runtime& rt, Date at, JournalBalance& j) {
  // A journal without a currency is in lei: its value is carried over, and rate and difference are
  // left untouched.
  if (trimBlanks(j.currency).empty()) {
    j.revalued = j.lei;
    return;
  }
  // The third argument is passed by reference and comes back holding the day of the rate used.
  std::vector<Value> a{Value::chr(j.currency), Value::date(at), Value()};
  const std::optional<Value> rate = rundata::callWithRefs(rt, "VF_CSCHD", a);
  // A rate that cannot be had counts as 0, so the revalued amount is 0 and the difference is the
  // whole lei balance with its sign reversed.
  j.rate = rate && rate->isNum() ? rate->num() : 0;
  j.rateDay = a[2].isDate() ? a[2].date() : Date{};
  // The product is rounded before the subtraction, so the difference agrees with the printed
  // amounts: 1000.00 at 4.975 gives 4975.00, and against 4950.00 leaves 25.00.
  j.revalued = r2(j.currencyBalance * j.rate);
  j.difference = r2(j.revalued - j.lei);
}

// The width is a minimum: a longer amount is printed whole and pushes the rest of its line to the
// right.
std::string amount(double v, int width) {
  char b[40];
  std::snprintf(b, sizeof b, "%*.2f", width, r2(v));
  return b;
}
// An empty date becomes eight blanks, which keeps the following columns in place.
std::string shortDate(Date d) {
  return d.empty() ? std::string(8, ' ') : h_Dtoc(d, "zz/ll/aa");
}

}  // namespace

// Two kinds of trouble are kept apart. Messages gather in errors while the run goes on with what
// is usable; failed is set only when the register, the parameters or the index cannot be used, and
// the result returned then is incomplete.
BalanceRun journalBalances(Runtime& rt, Date at) {
  BalanceRun r;
  entity::TableScope scope(rt, "inc", -1);
  table::Table* inc = scope.table();
  if (!inc) {
    r.failed = true;
    return r;
  }
  const std::vector<JournalType> types = journalTypes(rt);
  Value journals, currencies;
  if (!readParameters(rt, &journals, &currencies, r.errors)) {
    r.failed = true;
    return r;
  }
  const JournalType* top = findType(types, kTop);
  // A missing top journal is reported only; the totals are still made, under an empty name.
  if (!top) r.errors.push_back("*** MI    -tip jurnal nedefinit !");
  r.top.code = kTop;
  r.top.name = top ? top->name : "";
  readGroups(*inc, types, journals, r);
  // The details: last-level journals of "MI" with rows, under a group (under
  // the top when the parameters name none).
  for (const JournalType& t : types) {
    // The code is passed with its padding, so hasRows looks for this journal's own rows and not
    // for those of a subtree, as it does for a group.
    if (t.code.compare(0, 2, "MI") != 0 || !lastLevel(types, t.code) || !hasRows(*inc, t.code))
      continue;
    // The nearest group above the journal (its longest code).
    std::string group;
    // Since readGroups dropped nested groups, at most one can match here; the length test would
    // settle it if several did.
    for (const JournalBalance& g : r.groups)
      if (t.code.compare(0, trimBlanks(g.code).size(), trimBlanks(g.code)) == 0 &&
          trimBlanks(g.code).size() >= trimBlanks(group).size())
        group = g.code;
    // When groups exist, a journal outside them is left out altogether, so it is missing from the
    // top total too.
    if (group.empty() && !r.groups.empty()) continue;
    JournalBalance j;
    j.code = t.code;
    j.name = t.name;
    j.group = group.empty() ? kTop : group;
    std::string damaged;
    balanceAt(*inc, at, j, &damaged);
    if (!damaged.empty()) {
      r.errors.push_back(damaged);
      r.failed = true;
      return r;
    }
    revalue(rt, at, j);
    // A last-level group takes its journal's currency.
    for (JournalBalance& g : r.groups)
      if (g.code == j.code) g.currency = j.currency;
    // Stored only once balance and revaluation are filled in, because the totals below are summed
    // from this list.
    r.details.push_back(j);
  }
  for (JournalBalance& g : r.groups)
    for (const JournalBalance& j : r.details)
      if (j.group == g.code) {
        g.lei = r2(g.lei + j.lei);
        g.revalued = r2(g.revalued + j.revalued);
      }
  // The top is summed from the details and not from the groups, so it is right also when there are
  // no groups.
  for (const JournalBalance& j : r.details) {
    r.top.lei = r2(r.top.lei + j.lei);
    r.top.revalued = r2(r.top.revalued + j.revalued);
  }
  for (const Value& v : currencies.arrayRef()->items) {
    if (!v.isText()) {
      r.errors.push_back("*** Moneda incorecta in Parametri !");
      continue;
    }
    // Padding to 3 gives the form that balanceLines compares with; the dictionary key is built
    // from the same padded code.
    const std::string code = padRight(trimBlanks(v.str()), 3);
    std::vector<Value> a{Value::chr("Moneda      " + code), Value(), Value()};
    const std::optional<Value> ok = rundata::callWithRefs(rt, "VF_DICT", a);
    // Only an answer other than true rejects the currency; when the call gives no answer at all,
    // it is accepted.
    if (ok && !(ok->isLogical() && ok->logical())) {
      r.errors.push_back("*** Moneda nedefinita in dictionar: " + trimBlanks(code));
      continue;
    }
    r.currencies.push_back(code);
  }
  return r;
}

// Lays the result out as fixed-width text, with one 13-character column per accepted currency plus
// one for the rest. The number of currencies therefore sets the line width, and header, details
// and totals must add the same columns.
std::vector<std::string> balanceLines(const BalanceRun& r, Date at) {
  std::vector<std::string> out;
  out.push_back("Solduri jurnale la data de: " + h_Dtoc(at, "zz/ll/aaaa"));
  out.push_back("");
  std::string head1 =
      padRight("Jurn.", 6) + padRight("Denumire", 21) + "Nr.fil " + "Data sold" + "     Sold lei";
  std::string head2 = std::string(6 + 21 + 7 + 9, ' ') + std::string(13, ' ');
  for (const std::string& c : r.currencies) {
    head1 += " " + padLeft(trimBlanks(c), 12);
    head2 += std::string(13, ' ');
  }
  head1 +=
      " " + padLeft("(...)", 12) + "      Curs" + "   Reevaluat" + "   Diferenta" + " Inc./Pla ";
  head2 += std::string(13, ' ') + std::string(10 + 12 + 12, ' ') + " dupa sold";
  out.push_back(head1);
  out.push_back(head2);
  out.push_back(std::string(head1.size(), '-'));
  // The journal's currency is padded to 3 first, as the accepted codes are stored that way.
  auto listed = [&r](const std::string& c) {
    return std::find(r.currencies.begin(), r.currencies.end(), padRight(trimBlanks(c), 3)) !=
           r.currencies.end();
  };
  auto detail = [&](const JournalBalance& j) {
    std::string l = padRight(trimBlanks(j.code), 6) + padRight(j.name.substr(0, 20), 21) +
                    padRight(j.sheet, 7) + shortDate(j.day) + " " + amount(j.lei, 12);
    const bool foreign = !trimBlanks(j.currency).empty();
    // YESMON: the currency balance in its own column; NOMON: the others.
    for (const std::string& c : r.currencies)
      l += " " +
           amount(foreign && padRight(trimBlanks(j.currency), 3) == c ? j.currencyBalance : 0, 12);
    // A currency that was not accepted shows its balance here, so no foreign amount vanishes from
    // the list. A journal in lei prints 0.00 in all these columns.
    l += " " + amount(foreign && !listed(j.currency) ? j.currencyBalance : 0, 12);
    char rate[16];
    std::snprintf(rate, sizeof rate, "%10.4f", roundDecimal(j.rate, 4));
    l += std::string(rate) + " " + amount(j.revalued, 11) + " " + amount(j.difference, 11);
    // "Da" warns that validated movements follow the balance shown, up to the requested date.
    l += j.after.empty() ? "" : "    Da";
    return l;
  };
  auto total = [&](const std::string& label, const JournalBalance& g) {
    // The label fills 43 characters, the 6 + 21 + 7 + 8 + 1 a detail uses before its lei amount,
    // so the total falls under the same column.
    std::string l = padRight(label, 6 + 21 + 7 + 9) + amount(g.lei, 12);
    // Currency balances are not totalled, so their columns stay blank: with two currencies, 13 * 3
    // = 39 blanks.
    l += std::string(13 * (r.currencies.size() + 1), ' ');
    l += std::string(10, ' ') + " " + amount(g.revalued, 11);
    return l;
  };
  // Without groups the top stands in as the only one. The details then carry the top's code as
  // their group, so the same equality test picks them.
  const std::vector<JournalBalance> groups =
      r.groups.empty() ? std::vector<JournalBalance>{r.top} : r.groups;
  for (const JournalBalance& g : groups) {
    out.push_back(trimBlanks(g.code) + "-" + g.name);
    for (const JournalBalance& j : r.details)
      if (j.group == g.code) out.push_back(detail(j));
    out.push_back(total(" Total: " + trimBlanks(g.code), g));
    out.push_back("");
  }
  out.push_back(total(" TOTAL: " + trimBlanks(r.top.code), r.top));
  return out;
}

namespace {

std::string tempDirectory(Runtime& rt) {
  const int slot = slotOf(rt, "tmp");
  auto& reg = coreState(rt).registry;
  // Slots count from 1, hence the step down by one below; a slot outside the registry gives an
  // empty directory, and the file name is then used without a path.
  if (slot <= 0 || static_cast<std::size_t>(slot) > reg.size()) return "";
  return h_AddSl(reg[static_cast<std::size_t>(slot - 1)].dir);
}

// "La data:", the working day proposed.
std::optional<Date> askDate(Runtime& rt) {
  ui::Toolkit* tk = ui::uiOf(rt);
  const Value today = rt.getVar("DATACURENTA");
  // The value is shared with the form's field, so what the user types is read back through v after
  // the window closes.
  auto v = std::make_shared<Value>(today.isDate() ? today : Value::date(Date{}));
  if (!tk) return v->date();
  auto w = ui::newGetWindow(
      *tk, "", 9, 24, 11, 56, std::string("SOLDURI JURNALE"), Value(),
      {ui::sayItem(1, 2, "La data:"), ui::newGet(col::DATA, ui::bindValue(v), 1, 11)});
  const Value ok = tk->popupWindow(w);
  // Cancelling and confirming an empty date both give no date, and the caller then stops without a
  // message.
  if (!ok.isLogical() || !ok.logical() || !v->isDate() || v->date().empty()) return std::nullopt;
  return v->date();
}

bool incSold(Runtime& rt) {
  // The frame is opened before X_OPER is declared, so the private belongs to this run.
  Runtime::Frame frame(rt, "INC_SOLD");
  rt.declarePrivate("X_OPER", Value::chr("P"));
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk || !x_AccesTest(rt, "P")) return false;
  const std::optional<Date> at = askDate(rt);
  if (!at) return false;
  const BalanceRun r = journalBalances(rt, *at);
  // Errors are shown even when the run succeeded, before the list, so that the user sees what was
  // left out of it.
  if (!r.errors.empty()) {
    std::string text = "SOLDURI JURNALE - LISTA DE ERORI:\n";
    for (const std::string& e : r.errors) text += e + "\n";
    // The station's identifier in the name keeps workstations sharing the directory from
    // overwriting each other's file.
    const std::string file = tempDirectory(rt) + "SLDJRN" + trimBlanks(h_StatId()) + ".TXT";
    if (writeWholeFile(runEnv(rt), file, text).ok())
      (void)ui::viewFile(*tk, file, "Solduri jurnale", 80, 0);
  }
  // Tested only after the messages were shown; earlier, a failed run would end without its reason.
  if (r.failed) return false;
  output::JobSpec spec;
  spec.code = "SLDJRN";
  spec.name = "Solduri jurnale";
  spec.leftOdd = spec.leftEven = 10;
  std::string body;
  std::size_t width = 0;  // no columns: the line is the widest text's
  // The body and its widest line are collected in one pass, as the job needs the width before
  // printing starts.
  for (const std::string& l : balanceLines(r, *at)) {
    body += l + "\n";
    width = std::max(width, l.size());
  }
  output::PrintJob job = output::newPrint(std::move(spec));
  job.lineWidth = static_cast<int>(width);
  output::OutputHost host = output::hostFromRuntime(rt);
  return output::runList(*tk, host, job,
                         [&body](output::Printer& p, output::PrintJob& j) {
                           return output::printMemo(p, j, body, 4, false, 254);
                         })
      .printed;
}

// Formulas reach these slots by position, and XPARINTE reads 1 and 2 as code and name, so their
// order must not change. The group is not among them, which is why XPARINTE works it out again.
Value slots(const JournalBalance& j) {
  return Value::array(
      {Value::chr(j.code), Value::chr(j.name), Value::chr(j.sheet), Value::date(j.day),
       Value::chr(j.currency), Value::num(j.currencyBalance, 14, 2), Value::num(j.lei, 14, 2),
       Value::num(j.rate, 12, 6), Value::date(j.rateDay), Value::num(j.revalued, 14, 2),
       Value::num(j.difference, 14, 2), Value::date(j.after)});
}

}  // namespace

void registerJournalBalances(Registry& reg) {
  reg.add(
      "INC_SOLD",
      +[](Runtime& rt, Args&) {
        (void)incSold(rt);
        // The result is true whether the list was printed, cancelled or refused.
        return Value::logical(true);
      },
      0, 0);
  // NRJUR5(cCode): the code padded to 5, or whole when longer.
  reg.add(
      "NRJUR5",
      +[](Runtime&, Args& a) { return Value::chr(code5(a[0].isText() ? a[0].str() : "")); }, 1, 1);
  // XPARINTE(cMode, nDetail, aResult): the group a detail journal of
  // JUR_SOLD's result is totalled in (its nearest listed journal above it,
  // else the top): "C" its code, "D" its code, "-" and its name; "" for a
  // detail the result lacks.
  reg.add(
      "XPARINTE",
      +[](Runtime&, Args& a) {
        // Counts from 1 and gives an empty value for a wrong type or index, so the nested lookups
        // below need no checks of their own.
        auto item = [](const Value& v, std::size_t i) {
          return v.isArray() && i >= 1 && i <= v.arrayRef()->items.size()
                     ? v.arrayRef()->items[i - 1]
                     : Value();
        };
        auto text = [](const Value& v) { return v.isText() ? v.str() : std::string(); };
        const Value& result = a[2];
        // A fraction is cut off, 2.7 giving 2; a missing or smaller number becomes 0, which item
        // never finds, so the answer is "".
        const std::size_t at =
            a[1].isNum() && a[1].num() >= 1 ? static_cast<std::size_t>(a[1].num()) : 0;
        const Value detail = item(item(result, 3), at);
        if (!detail.isArray()) return Value::chr("");
        const std::string code = trimBlanks(text(item(detail, 1)));
        // The top sits inside a one-element array, hence the double lookup. It stays the parent
        // unless a group matches.
        Value parent = item(item(result, 1), 1);
        std::size_t longest = 0;
        const Value groups = item(result, 2);
        for (std::size_t i = 1; groups.isArray() && i <= groups.arrayRef()->items.size(); ++i) {
          const Value g = item(groups, i);
          const std::string gc = trimBlanks(text(item(g, 1)));
          // A group matches when its trimmed code begins the detail's: for "MICX", group "MIC"
          // replaces the top, while "MIB" does not.
          if (code.compare(0, gc.size(), gc) == 0 && gc.size() >= longest) {
            longest = gc.size();
            parent = g;
          }
        }
        const std::string mode = trimBlanks(upperAscii(text(a[0])));
        if (mode == "D")
          return Value::chr(trimBlanks(text(item(parent, 1))) + "-" + text(item(parent, 2)));
        // Any mode other than "D" gets the code, with its padding.
        return Value::chr(text(item(parent, 1)));
      },
      3, 3);
  // JUR_SOLD(dDate, @aResult, @aCurrencies, @aErrors): false when the run
  // failed; aResult = {top, groups, details}, each journal its 12 slots.
  reg.add(
      "JUR_SOLD",
      +[](Runtime& rt, Args& a) {
        // An argument that is not a date is replaced by an empty date.
        const BalanceRun r = journalBalances(rt, a[0].isDate() ? a[0].date() : Date{});
        Value groups = Value::array(), details = Value::array(), currencies = Value::array(),
              errors = Value::array();
        for (const JournalBalance& g : r.groups) groups.arrayRef()->items.push_back(slots(g));
        for (const JournalBalance& j : r.details) details.arrayRef()->items.push_back(slots(j));
        for (const std::string& c : r.currencies)
          currencies.arrayRef()->items.push_back(Value::chr(c));
        for (const std::string& e : r.errors) errors.arrayRef()->items.push_back(Value::chr(e));
        // The three results are handed back before success is known to the caller, so the errors
        // of a failed run arrive as well.
        a.setRef(1, Value::array({Value::array({slots(r.top)}), groups, details}));
        a.setRef(2, currencies);
        a.setRef(3, errors);
        return Value::logical(!r.failed);
      },
      1, 4);
}

}  // namespace qv::cash
