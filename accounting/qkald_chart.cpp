// The accounting product's chart of accounts (see qkald_chart.h).
#include "accounting/qkald_chart.h"

#include "accounting/qkald_state.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/records.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "entity/record/table_scope.h"
#include "platform/value/text.h"

namespace qv::accounting {

namespace {

// Always returns exactly n characters: longer text is cut, shorter text is filled with blanks.
std::string padTo(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

// The key of order 1 of the chart's current row: CONT, then UM when there is one.
std::string rowKey(table::Table& t) {
  std::string k = t.get(t.fieldPos(col::CONT)).str();
  if (int um = t.fieldPos(col::UM)) k += t.get(um).str();
  return k;
}

}  // namespace

std::string padAccount(const std::string& account) {
  return padTo(account, kAccountWidth);
}
std::string padUnit(const std::string& unit) {
  return padTo(unit, kUnitWidth);
}

// Checks that the chart is mapped and can be opened, and learns from its columns which options it
// has. The table is closed again and the caller's area selected, so only the flags remain. An
// unmapped file ends the run, whereas a failed open just returns false.
bool qkaldVer(Runtime& rt, const std::string& mode) {
  QkaldRun& q = qkaldRun(rt);
  q.lastMode = mode;
  if (slotOf(rt, "cont") <= 0) h_End(rt, 1, "fisier \"cont\" nedefinit !");
  // The balances are required only when the mode contains 'O'.
  if (mode.find('O') != std::string::npos && slotOf(rt, "cbal") <= 0)
    h_End(rt, 1, "fisier \"cbal\" nedefinit !");
  q.flagX = q.flagI = false;
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value saved = Value::array();
  bool ok = h_UseAlias(rt, {"cont"}, saved.arrayRef().get(), "SR");
  if (ok) {
    if (table::Table* t = areas.table(areas.areaOf("cont"))) {
      q.flagX = t->fieldPos(col::UM) != 0;
      q.flagI = t->fieldPos(col::DEST) != 0;
    }
    q.checked = true;
  }
  h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  areas.select(caller);
  return ok;
}

bool xInregUm(Runtime& rt) {
  QkaldRun& q = qkaldRun(rt);
  if (!q.checked)
    h_End(rt, 1, "X_INREGUM() apelata inainte de verificarea planului de conturi (QKALDVER) !");
  return q.flagX;
}

// "X" tells whether the chart has a UM column, "I" whether it has DEST; any other letter is false.
bool xOptc(Runtime& rt, const std::string& flag) {
  QkaldRun& q = qkaldRun(rt);
  if (flag == "X") return q.flagX;
  if (flag == "I") return q.flagI;
  return false;
}

// Stops the run only if the last check was asked with 'O' and no check has succeeded yet.
void chartGuard(Runtime& rt, const std::string& who) {
  QkaldRun& q = qkaldRun(rt);
  if (q.lastMode.find('O') != std::string::npos && !q.checked)
    h_End(rt, 1, who + "() apelata inainte de verificarea planului de conturi (QKALDVER) !");
}

// Returns the unit found n rows after the account's first row, or blanks when there is none. An
// account with units KG and M gives KG for 0, M for 1 and blanks for 2.
std::string contUm(Runtime& rt, const Value& account, int n) {
  table::WorkAreas& areas = coreState(rt).areas;
  if (!areas.areaOf("cont")) h_End(rt, 1, "Fisierul \"cont\" nu este deschis !");
  entity::TableScope scope(rt, "cont", 1);
  table::Table* t = scope.table();
  const std::string blank(kUnitWidth, ' ');
  if (!t) return blank;
  int contPos = t->fieldPos(col::CONT), umPos = t->fieldPos(col::UM);
  if (!contPos || !umPos) return blank;
  // An account that is not text means the account of the chart's current row.
  std::string code = account.isChar() ? padAccount(account.str()) : t->get(contPos).str();
  if (!t->seek(Value::chr(code), table::SeekMode::Exact).ok() || !t->found()) return blank;
  if (n > 0 && !t->skip(n).ok()) return blank;
  // The skip may have run into the next account, whose unit must not be returned.
  if (t->eof() || t->get(contPos).str() != code) return blank;
  return padUnit(t->get(umPos).str());
}

AccountFound vfCont(Runtime& rt, const std::string& key) {
  AccountFound r;
  entity::TableScope scope(rt, "cont", 1);
  table::Table* t = scope.table();
  if (!t || !t->fieldPos(col::CONT)) return r;
  // Compares only as many characters as the key has, so a partial account matches any row that
  // begins with it.
  auto check = [&] { return rowKey(*t).compare(0, key.size(), key) == 0; };
  r.found = h_VfCode(rt, Value::chr(key), check, t->orderCount() >= 1 ? 1 : 0);
  int titlePos = t->fieldPos("TITLU");
  if (r.found) {
    // Called only on a match, before the title and the counter are read from the row found.
    scope.keep();
    if (titlePos) r.title = t->get(titlePos);
    if (int upd = t->fieldPos(col::NB_UPD)) r.counter = t->get(upd).num();
  } else if (titlePos) {
    // Not found: the title is a blank of the column's own type. Field positions count from 1, the
    // field list from 0.
    r.title = table::blankValue(t->fields()[static_cast<std::size_t>(titlePos - 1)]);
  }
  return r;
}

}  // namespace qv::accounting
