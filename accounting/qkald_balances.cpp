// The balance and turnover functions (see qkald_balances.h).
#include "accounting/qkald_balances.h"

#include <cmath>

#include "accounting/qkald_chart.h"
#include "accounting/qkald_state.h"
#include "core/columns/columns.h"
#include "core/company.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/shutdown.h"
#include "core/tables.h"
#include "platform/value/text.h"

namespace qv::accounting {

namespace {

// Silent when no H_MESERR is registered: the callers still refuse, but no message appears.
void errorMessage(Runtime& rt, const std::string& text) {
  if (!rt.registry().find("H_MESERR")) return;
  std::vector<Value> args{Value::chr(text)};
  rt.callFunction("H_MESERR", args);
}

// Rounds to hundredths, halves away from zero: 12.346 gives 12.35 and -12.346 gives -12.35.
double round2(double v) {
  return std::round(v * 100.0) / 100.0;
}

// Gives null when the alias has no work area; callers take that as closed balances and answer 0 or
// false.
table::Table* tableOf(Runtime& rt, const char* alias) {
  table::WorkAreas& areas = coreState(rt).areas;
  int area = areas.areaOf(alias);
  return area ? areas.table(area) : nullptr;
}

// A column the table lacks reads as 0, so the sums over month columns need no check of their own.
double num(table::Table& t, const std::string& field) {
  int pos = t.fieldPos(field);
  return pos ? t.get(pos).num() : 0;
}
std::string str(table::Table& t, const char* field) {
  int pos = t.fieldPos(field);
  return pos ? t.get(pos).str() : std::string();
}

// Month as the two-digit suffix of the turnover columns: 3 gives "03", hence RDB03, and 12 gives
// RDB12.
std::string two(int m) {
  return (m < 10 ? "0" : "") + std::to_string(m);
}

// An error of the account functions: shown (3, 4, 5 with the switch on) or
// stored in XB_ERROR and the caller's err list, else as the last error.
void report(Runtime& rt, int code, const std::string& account) {
  QkaldRun& q = qkaldRun(rt);
  // Only the three account errors can be shown. The parameter errors 17 to 19 are recorded below
  // even with the switch on, and a shown error is not recorded at all.
  if (q.showErrors && (code == 3 || code == 4 || code == 5)) {
    const char* what = code == 3   ? "Cont inexistent: "
                       : code == 5 ? "Cont inchis: "
                                   : "Cont fara functie: ";
    errorMessage(rt, what + account);
    return;
  }
  if (!rt.hasVar("XB_ERROR")) rt.declarePublic("XB_ERROR");
  rt.setVar("XB_ERROR", Value::num(code));
  // When the calling formula has an array named err, the pair of code and account is appended to
  // it and the last error stays as it was, so cntErrM will not report this one.
  if (Value* err = rt.varCell("err"); err && err->isArray()) {
    err->arrayRef()->items.push_back(Value::array({Value::num(code), Value::chr(account)}));
    return;
  }
  // One slot only: a newer error replaces the older one until cntErrM reads and clears it.
  q.lastCode = code;
  q.lastAccount = account;
}

// The monthly turnover of the current balance row, months from..to.
double turnover(table::Table& cbal, const char* side, int from, int to) {
  // The months are clamped to 1..12, and a range that runs backwards gives 0. The sums before a
  // period rely on this: for a period starting in January they ask for months 1 to 0.
  double sum = 0;
  for (int m = std::max(from, 1); m <= std::min(to, 12); ++m)
    sum += num(cbal, std::string(side) + two(m));
  return round2(sum);
}

// Positions cont and cbal on the account; false (with the error reported
// when there is one) when the function gives 0.
bool positionAccount(Runtime& rt, const Value& account, const Value& unit, std::string* function) {
  table::Table* cont = tableOf(rt, "cont");
  table::Table* cbal = tableOf(rt, "cbal");
  if (!cont || !cbal) return false;
  // An account that is not text becomes a blank key and is looked up as such.
  std::string code = account.isChar() ? account.str() : std::string();
  bool units = cont->fieldPos(col::UM) != 0;
  // Both parts are padded to their full width because the key is compared whole. A chart with a UM
  // column is keyed by account and unit together, and a missing unit stands for the blank one.
  std::string key = padAccount(code);
  if (units) key += unit.isChar() ? padUnit(unit.str()) : std::string(kUnitWidth, ' ');
  // A row is accepted only if its own CONT, plus UM where the chart has it, equals the padded key
  // to the last blank; the seek's answer alone is not enough. The same key serves both tables, so
  // cbal must be keyed like cont.
  auto seekExact = [&](table::Table& t) {
    if (t.orderCount() >= 1) (void)t.setOrder(1);
    if (!t.seek(Value::chr(key), table::SeekMode::Exact).ok() || !t.found()) return false;
    std::string k = str(t, col::CONT) + (units ? str(t, col::UM) : std::string());
    return k == key;
  };
  if (!seekExact(*cont)) {
    report(rt, 3, code);
    return false;
  }
  // A chart without DESCH has no closed accounts. A closed account always gives 0, but error 5 is
  // raised only if its balance row holds an opening amount or some month's turnover; a closed
  // account with nothing on it passes quietly.
  int open = cont->fieldPos(col::DESCH);
  if (open && !cont->get(open).logical()) {
    if (seekExact(*cbal)) {
      bool any = num(*cbal, "S0DB") != 0 || num(*cbal, "S0CR") != 0;
      for (int m = 1; m <= 12 && !any; ++m)
        any = num(*cbal, "RDB" + two(m)) != 0 || num(*cbal, "RCR" + two(m)) != 0;
      if (any) report(rt, 5, code);
    }
    return false;
  }
  *function = str(*cont, col::FUNCTIA);
  // The netting rule depends on this letter, so an account with any other value is refused with
  // error 4.
  if (*function != "A" && *function != "P" && *function != "B") {
    report(rt, 4, code);
    return false;
  }
  // An account in the chart but without a balance row yields false with no error, and its
  // functions then give 0.
  return seekExact(*cbal);
}

// The period of the balances, saved and set back by RPR and RFN.
struct Period {
  // Holds the fields that coSetPeriod writes. A new period field in QkaldRun must be added here,
  // in savePeriod and in restorePeriod, or RPR and RFN would leave it changed.
  int m1, m2;
  Date d1, d2;
  bool set, single;
};
Period savePeriod(const QkaldRun& q) {
  // Filled by position, so the order must follow the members of Period.
  return {q.m1, q.m2, q.d1, q.d2, q.periodSet, q.singleDay};
}
void restorePeriod(QkaldRun& q, const Period& p) {
  q.m1 = p.m1;
  q.m2 = p.m2;
  q.d1 = p.d1;
  q.d2 = p.d2;
  q.periodSet = p.set;
  q.singleDay = p.single;
}

// The accounting product's company is the program's owner: its table is
// mapped, and the short name of its first record is ours.
bool ownerMatches(Runtime& rt) {
  if (slotOf(rt, "xcom") <= 0) {
    errorMessage(rt, "Baza de date qKALD nu este conectata!");
    return false;
  }
  // Collects what h_UseAlias opened, so that h_CloseAlias can undo it; the close runs even when
  // the open failed.
  Value saved = Value::array();
  bool ok = h_UseAlias(rt, {"xcom"}, saved.arrayRef().get(), "SR");
  // Copied out while the table is still open, because the comparison comes after the close.
  std::string owner;
  if (ok)
    if (table::Table* t = tableOf(rt, "xcom"); t && t->goTop().ok() && !t->eof())
      owner = trimBlanks(str(*t, col::SH_NAME));
  h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  if (!ok) return false;
  if (owner != trimBlanks(x_SocProg(rt))) {
    errorMessage(rt, "Societatea proprietara program != Societatea din BD referita !");
    return false;
  }
  return true;
}

// The entries archive's index contradicts its rows: the run ends.
[[noreturn]] void damagedArchive(Runtime& rt, const std::string& source) {
  h_End(rt, 1,
        std::string("Indecsii fisierului ") +
            (source == "acm" ? "Arhiva carte mare" : "Arhiva inregistrari contabile") +
            " distrusi !");
}

// Sums VAL over the entries whose account begins with the one given and whose month lies in the
// period. A debit account, when given, picks the index and a credit account then only filters;
// without a debit the walk goes by credit. Returns 0 without a period, for a single-day period or
// while no entries table is open.
double rul(Runtime& rt, const Value& debit, const Value& credit) {
  QkaldRun& q = qkaldRun(rt);
  if (!q.periodSet || q.singleDay || q.entries.empty()) return 0;
  table::Table* t = tableOf(rt, q.entries.c_str());
  if (!t) return 0;
  bool byDebit = debit.isChar();
  // Trailing blanks are cut so that the account works as a prefix: "401" takes in 401, 4011 and
  // 4012.
  std::string first = rtrimBlanks(byDebit ? debit.str() : credit.str());
  std::string other = byDebit && credit.isChar() ? rtrimBlanks(credit.str()) : std::string();
  bool filterOther = byDebit && credit.isChar();
  bool archive = q.entries == "ainr";
  // The two sources number their indexes differently: debit and credit are orders 1 and 2 in acm,
  // but 2 and 3 in ainr.
  int order = byDebit ? (archive ? 2 : 1) : (archive ? 3 : 2);
  const char* firstField = byDebit ? col::CONTDB : col::CONTCR;
  const char* otherField = byDebit ? col::CONTCR : col::CONTDB;
  table::WorkAreas& areas = coreState(rt).areas;
  // The selected area, the order and the record are noted here and put back after the walk, since
  // the entries table stays open between calls.
  const int caller = areas.current();
  areas.select(areas.areaOf(q.entries));
  const int oldOrder = t->order();
  const std::uint32_t oldRec = t->recNo();
  double sum = 0;
  // Walked in index order, the rows' accounts never go down, and a row the
  // seek reports found carries the account sought: anything else is an
  // index that contradicts its table.
  if (!t->setOrder(order).ok() || !t->seek(Value::chr(first), table::SeekMode::Soft).ok()) {
    // The caller's area is selected again before the run is ended, here and at the other two
    // damage exits.
    areas.select(caller);
    damagedArchive(rt, q.entries);
  }
  // After a soft seek without a match the walk starts at the next higher account. That row does
  // not begin with the prefix, so the loop stops at once and the sum is 0.
  const bool found = t->found();
  std::string previous;
  for (bool head = true; !t->eof(); head = false) {
    const std::string account = str(*t, firstField);
    const bool begins = account.compare(0, first.size(), first) == 0;
    // The first test applies to the first row only and only when the seek claimed a match. The
    // second applies to every row: after 4012, a row with 4011 means the index is out of order.
    if ((head && found && !begins) || account < previous) {
      areas.select(caller);
      damagedArchive(rt, q.entries);
    }
    previous = account;
    // Accounts sharing a prefix lie together in the index, so the first one outside it ends the
    // walk: for "401" the rows 401 and 4011 are taken and 402 stops.
    if (!begins) break;
    // Deleted rows are left out of the sum but have already passed the order check.
    if (!t->deleted()) {
      // The month is stored as text. A blank or non-numeric one reads as 0, which lies below any
      // period, so the row is not counted.
      int month = std::atoi(trimBlanks(str(*t, col::LUNA)).c_str());
      // A credit account given as blanks has become an empty prefix, which matches every row.
      if ((!filterOther || str(*t, otherField).compare(0, other.size(), other) == 0) &&
          month >= q.m1 && month <= q.m2)
        sum += num(*t, col::VAL);
    }
    if (!t->skip(1).ok()) {
      areas.select(caller);
      damagedArchive(rt, q.entries);
    }
  }
  (void)t->setOrder(oldOrder);
  // Goes back only if there was a record number to go back to.
  if (oldRec) (void)t->goTo(oldRec);
  areas.select(caller);
  return sum;
}

}  // namespace

// Nets debit against credit by the account's function. With debit 100 and credit 130, function A
// gives -30 on the DB side and 0 on CR; P gives 0 on DB and 30 on CR; B shows the difference only
// where it is positive, so 0 on DB and 30 on CR. Any other function returns the side's own amount,
// not netted. A side other than "DB" is treated as credit.
double netBalance(const std::string& side, const std::string& function, double debit,
                  double credit) {
  bool db = side == "DB";
  double diff = db ? round2(debit - credit) : round2(credit - debit);
  if (function == "A") return db ? diff : 0;
  if (function == "P") return db ? 0 : diff;
  if (function == "B") return diff > 0 ? diff : 0;
  return db ? debit : credit;
}

// Runs every check first and writes to the shared state only at the end, so a refusal leaves the
// previous period intact. Each refused check shows its own message, while a failed open of xstat
// only returns false.
bool coSetPeriod(Runtime& rt, const Value& first, const Value& last) {
  if (!first.isDate() || !last.isDate()) {
    errorMessage(rt, "co_SetPeriod() parametrul nu este de tip data calendaristica !");
    return false;
  }
  Date d1 = first.date(), d2 = last.date();
  if (d1.year() != d2.year()) {
    errorMessage(rt, "Eroare an data inceput != an data sfirsit !");
    return false;
  }
  if (d1 > d2) {
    errorMessage(rt, "Eroare: Data inceput > Data sfarsit !");
    return false;
  }
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  Value saved = Value::array();
  bool ok = h_UseAlias(rt, {"xstat"}, saved.arrayRef().get(), "SR");
  // The accounting product's current date, read from the first record of xstat. It stays empty
  // when there is no record, and the year check below then refuses.
  Date product;
  if (ok)
    if (table::Table* t = tableOf(rt, "xstat"); t && t->goTop().ok() && !t->eof())
      product = t->get(t->fieldPos(col::DATA)).date();
  h_CloseAlias(rt, nullptr, saved.arrayRef().get());
  areas.select(caller);
  if (!ok) return false;
  if (product.empty() || product.year() != d1.year()) {
    errorMessage(rt, "Eroare: Anul curent din BD qKALD != anul din perioada curenta !");
    return false;
  }
  // The whole of the product's current month is allowed: with a product date of 10 May the period
  // may end on 31 May, not on 1 June. Testing the end date is enough, since the start is not
  // later.
  Date lastAllowed = Date::fromYmd(product.year(), product.month(),
                                   Date::daysInMonth(product.year(), product.month()));
  if (d2 > lastAllowed) {
    errorMessage(rt, "Eroare: Data inceput, Data sfarsit in afara perioadei qKALD !");
    return false;
  }
  QkaldRun& q = qkaldRun(rt);
  q.d1 = d1;
  q.d2 = d2;
  // The balances and entries are read by month, so only the months of the two dates count in the
  // sums: 10 March to 5 May covers all of months 3 to 5.
  q.m1 = d1.month();
  q.m2 = d2.month();
  q.periodSet = !d1.empty() && !d2.empty();
  // A one-day period has no turnover of its own: RUL, RDB and RCR give 0, and the final sums stop
  // before its month.
  q.singleDay = d1 == d2;
  return true;
}

// Turns two month numbers into whole months of DATAVELTO's year: 3 and 5 become 1 March to 31 May.
// All further checks are left to coSetPeriod.
bool coLSetPeriod(Runtime& rt, const Value& month1, const Value& month2) {
  if (!month1.isNum() || !month2.isNum()) {
    errorMessage(rt, "co_LSetPeriod() -tip parametru eronat !");
    return false;
  }
  // Fractions are dropped before the range check, so 12.9 passes as 12.
  int a = static_cast<int>(month1.num()), b = static_cast<int>(month2.num());
  if (a < 1 || a > 12 || b < 1 || b > 12) {
    errorMessage(rt, "co_LSetPeriod() -valoare eronata nLuna1 sau nLuna2  !");
    return false;
  }
  if (a > b) {
    errorMessage(rt, "co_LSetPeriod() -nLuna1 > nLuna2");
    return false;
  }
  Value month = rt.getVar("DATAVELTO");
  // Without a current month there is no year to use; the Nil arguments make coSetPeriod show its
  // type message and return false.
  if (!month.isDate() || month.date().empty()) return coSetPeriod(rt, Value(), Value());
  int y = month.date().year();
  return coSetPeriod(rt, Value::date(Date::fromYmd(y, a, 1)),
                     Value::date(Date::fromYmd(y, b, Date::daysInMonth(y, b))));
}

// "<" opens the balances and sets the period, ">" closes them, and any other operation ends the
// run. Opening proceeds in steps that each may refuse, and the tables and source held from an
// earlier opening are replaced only after the last step has succeeded.
bool contOp(Runtime& rt, const Value& op, const Value& openOnly, const Value& entriesArchive,
            const Value& period) {
  (void)period;  // the edition's period hook accepts in every edition
  QkaldRun& q = qkaldRun(rt);
  std::string o = op.isChar() ? op.str() : std::string();
  if (o != "<" && o != ">") h_End(rt, 1, "argument Contop()");
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  if (o == ">") {
    // Pairs with an opening refused in consultation mode: that opening acquired nothing, so the
    // matching close only clears the flag and leaves earlier tables alone.
    if (q.readOnlyRefused) {
      q.readOnlyRefused = false;
      return true;
    }
    // The period itself is not reset. The empty source stops rul, and the account functions stop
    // when cont or cbal has no work area.
    q.entries.clear();
    if (q.opened.isArray()) h_CloseAlias(rt, nullptr, q.opened.arrayRef().get());
    q.opened = Value();
    areas.select(caller);
    return true;
  }
  if (coreState(rt).accessMode == "R") {
    errorMessage(rt, "Baza de date in regim de consultare. Operatii contabile nepermise!");
    q.readOnlyRefused = true;
    return false;
  }
  if (!ownerMatches(rt)) {
    areas.select(caller);
    return false;
  }
  if (!openOnly.isNil() && !openOnly.isLogical())
    h_End(rt, 1, "parametru cont_desch, functia Contop() !");
  if (!entriesArchive.isNil() && !entriesArchive.isLogical())
    h_End(rt, 1, "parametru ext_rul_inr, functia Contop() !");
  bool onlyOpen = openOnly.isLogical() && openOnly.logical();
  bool archive = entriesArchive.isLogical() && entriesArchive.logical();
  // The stored parameters are read only when an argument was left out, and an argument that was
  // given wins over its parameter. "DA" turns an option on; both default to "NU".
  if (openOnly.isNil() || entriesArchive.isNil()) {
    ParamPairs pairs = {{"CONT_DESCH", Value::chr("NU")}, {"EXT_RUL_INR", Value::chr("NU")}};
    if (!xparam_Sct(rt, kParamSubMemo, "QKALD", pairs)) return false;
    Value v;
    if (!xparam_Gv(pairs, "CONT_DESCH", &v)) h_End(rt, 1, "CONT_DESCH - parametru nedefinit !");
    if (openOnly.isNil()) onlyOpen = upperTrimmed(v.str()) == "DA";
    if (!xparam_Gv(pairs, "EXT_RUL_INR", &v)) h_End(rt, 1, "EXT_RUL_INR - parametru nedefinit !");
    if (entriesArchive.isNil()) archive = upperTrimmed(v.str()) == "DA";
  }
  std::string source = archive ? "ainr" : "acm";
  // Mode "O" also requires cbal to be mapped, so this comes before the tables are opened for use.
  if (!qkaldVer(rt, "O")) {
    areas.select(caller);
    return false;
  }
  // The new tables are collected apart from q.opened, so a failure below closes just what this
  // call opened.
  Value saved = Value::array();
  if (!h_UseAlias(rt, {"cont", "cbal", source}, saved.arrayRef().get(), "SR")) {
    h_CloseAlias(rt, nullptr, saved.arrayRef().get());
    areas.select(caller);
    return false;
  }
  // The starting period is the whole current month: a DATAVELTO of 15 February 2024 gives 1 to 29
  // February. Without it both ends stay Nil and coSetPeriod refuses.
  Value month = rt.getVar("DATAVELTO");
  Value first, last;
  if (month.isDate() && !month.date().empty()) {
    Date d = month.date();
    first = Value::date(Date::fromYmd(d.year(), d.month(), 1));
    last = Value::date(Date::fromYmd(d.year(), d.month(), Date::daysInMonth(d.year(), d.month())));
  }
  if (!coSetPeriod(rt, first, last)) {
    h_CloseAlias(rt, nullptr, saved.arrayRef().get());
    areas.select(caller);
    return false;
  }
  if (q.opened.isArray()) h_CloseAlias(rt, nullptr, q.opened.arrayRef().get());
  q.opened = saved;
  q.entries = source;
  q.readOnlyRefused = false;
  // A successful opening leaves cont selected, not the caller's area; only the refusals that
  // follow an area change go back to the caller.
  areas.select(areas.areaOf("cont"));
  if (table::Table* cont = tableOf(rt, "cont")) {
    if (onlyOpen) {
      int pos = cont->fieldPos(col::DESCH);
      // The filter keeps cont's pointer and the column position, so it is valid only while this
      // opening of the table lasts.
      cont->setFilter([cont, pos] { return pos && cont->get(pos).logical(); }, col::DESCH);
    }
    (void)cont->goTop();
  }
  return true;
}

// Reads whatever row cbal stands on and does not seek, so the account must have been positioned
// before.
double monthlyTurnover(Runtime& rt, const std::string& side, int from, int to) {
  table::Table* cbal = tableOf(rt, "cbal");
  if (!cbal || cbal->eof() || (side != "DB" && side != "CR")) return 0;
  return turnover(*cbal, side == "DB" ? "RDB" : "RCR", from, to);
}

// Finds the account once, computes the amounts before and up to the end of the period, and picks
// the one asked for by name. cbal is left on the account's row, where monthlyTurnover can read it.
double accountFunction(Runtime& rt, const std::string& name, const Value& account,
                       const Value& unit) {
  QkaldRun& q = qkaldRun(rt);
  if (!q.periodSet) return 0;
  table::WorkAreas& areas = coreState(rt).areas;
  const int caller = areas.current();
  std::string function;
  bool positioned = positionAccount(rt, account, unit, &function);
  areas.select(caller);
  if (!positioned) return 0;
  table::Table& b = *tableOf(rt, "cbal");
  const double D = num(b, "S0DB"), C = num(b, "S0CR");
  const int m1 = q.m1, m2 = q.m2;
  // Turnover of the months before the period: months 1 and 2 for a period starting in March, 0 for
  // one starting in January.
  const double pd = turnover(b, "RDB", 1, m1 - 1), pc = turnover(b, "RCR", 1, m1 - 1);
  // Final sums: a single-day period stands for the start of its month.
  const double fd = q.singleDay ? pd : turnover(b, "RDB", 1, m2);
  const double fc = q.singleDay ? pc : turnover(b, "RCR", 1, m2);
  if (name == "SID") return D;
  if (name == "SIC") return C;
  // Passing "B" instead of the account's own function places the net amount on one side by its
  // sign: opening 100 debit and 130 credit gives SIA 0 and SIP 30.
  if (name == "SIA") return netBalance("DB", "B", D, C);
  if (name == "SIP") return netBalance("CR", "B", D, C);
  if (name == "RPD") return pd;
  if (name == "RPC") return pc;
  // Balance at the start of the period, netted by the account's own function. Opening debit 100,
  // earlier turnovers 50 debit and 20 credit: for function A, SPD is 150 - 20 = 130 and SPC is 0.
  if (name == "SPD") return netBalance("DB", function, D + pd, C + pc);
  if (name == "SPC") return netBalance("CR", function, D + pd, C + pc);
  if (name == "SPA") return netBalance("DB", "B", D + pd, C + pc);
  if (name == "SPP") return netBalance("CR", "B", D + pd, C + pc);
  if (name == "RDB") return q.singleDay ? 0 : turnover(b, "RDB", m1, m2);
  if (name == "RCR") return q.singleDay ? 0 : turnover(b, "RCR", m1, m2);
  if (name == "RFD") return fd;
  if (name == "RFC") return fc;
  if (name == "SFD") return netBalance("DB", function, D + fd, C + fc);
  if (name == "SFC") return netBalance("CR", function, D + fd, C + fc);
  if (name == "SFA") return netBalance("DB", "B", D + fd, C + fc);
  if (name == "SFP") return netBalance("CR", "B", D + fd, C + fc);
  return 0;
}

// All three kinds are computed by rul; 'P' and 'F' first move the period to the months they need.
// At least one of the two accounts must be text, otherwise error 17, 18 or 19 is recorded and the
// sum is 0.
double entrySum(Runtime& rt, char kind, const Value& debit, const Value& credit) {
  if (!debit.isChar() && !credit.isChar()) {
    report(rt, kind == 'U' ? 17 : kind == 'P' ? 18 : 19, "");
    return 0;
  }
  if (kind == 'U') return rul(rt, debit, credit);
  QkaldRun& q = qkaldRun(rt);
  if (!q.periodSet) return 0;
  // Nothing precedes January, and the date computed below would need a month 0.
  if (kind == 'P' && q.m1 == 1) return 0;
  const Period saved = savePeriod(q);
  const int y = q.d1.year();
  Value first = Value::date(Date::fromYmd(y, 1, 1));
  // For a period of March to May, 'P' sums 1 January to the end of February and 'F' sums 1 January
  // to the period's last day.
  Value last = kind == 'P' ? Value::date(Date::fromYmd(y, q.m1 - 1, Date::daysInMonth(y, q.m1 - 1)))
                           : Value::date(q.d2);
  double sum = 0;
  // rul takes its months from the shared state, hence the temporary period. If it is refused, the
  // sum stays 0 and the old period is still put back.
  if (coSetPeriod(rt, first, last)) sum = rul(rt, debit, credit);
  restorePeriod(q, saved);
  return sum;
}

// Returns the former setting so that a caller can restore it later.
bool cntErrMst(Runtime& rt, const Value& show) {
  if (!show.isLogical()) h_End(rt, 1, "cnt_errmst() - argument eronat !");
  QkaldRun& q = qkaldRun(rt);
  bool before = q.showErrors;
  q.showErrors = show.logical();
  return before;
}

// Reading clears the error, so a second call returns an empty text. Errors that were shown on the
// screen or appended to an err list do not arrive here.
std::string cntErrM(Runtime& rt) {
  QkaldRun& q = qkaldRun(rt);
  int code = q.lastCode;
  std::string account = q.lastAccount;
  q.lastCode = 0;
  q.lastAccount.clear();
  switch (code) {
    case 0:
      return "";
    case 17:
      return "RUL() -parametru eronat";
    case 18:
      return "RPR() -parametru eronat";
    case 19:
      return "RFN() -parametru eronat";
    case 3:
      return rtrimBlanks(account) + " -cont inexistent";
    case 5:
      return account + " -cont inchis";
    case 4:
      return account + " -cont fara functie";
    default:
      return "Eroare indeterminabila";
  }
}

}  // namespace qv::accounting
