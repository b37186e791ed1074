// The invoices' larger formula functions. See invoice_print_formulas.h.
//
// Layer: invoicing.
#include "invoicing/invoice_print_formulas.h"

#include <algorithm>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "entity/record/buffer.h"
#include "entity/record/run_tables.h"
#include "entity/record/run_vars.h"
#include "invoicing/invoice_loaders.h"
#include "invoicing/invoice_rules.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

// Rounding to two decimals after each sum keeps binary remainders out of the totals and lets an
// amount be compared with exactly 0.
double r2(double v) {
  return roundDecimal(v, 2);
}

// A table's order and record, given back when this ends.
class Place {
 public:
  // A null table is accepted and makes both ends do nothing. Record 0 stands for a table that was
  // past its end, since there is no record to return to.
  explicit Place(table::Table* t) : t_(t) {
    if (!t_) return;
    order_ = t_->order();
    at_ = t_->eof() ? 0 : t_->recNo();
  }
  ~Place() {
    if (!t_) return;
    (void)t_->setOrder(order_);
    if (at_)
      (void)t_->goTo(at_);
    else
      (void)t_->goBottom(), (void)t_->skip(1);
  }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

 private:
  table::Table* t_;
  int order_ = 0;
  std::uint32_t at_ = 0;
};

bool isValidated(const std::string& state) {
  return hasLetter(state, 'V');
}

// The limit day itself still counts, and an empty limit lets every date through.
bool within(Date d, Date limit) {
  return limit.empty() || d.day <= limit.day;
}

// A condition text of XF_CALCCMP evaluated on the row of `alias`, which is
// selected meanwhile; an absent or empty condition holds.
bool holds(Runtime& rt, const std::string& condition, const char* alias) {
  if (trimBlanks(condition).empty()) return true;
  // With the area selected, a condition can name fields without an alias, as in "PCONT > 10".
  entity::AreaScope scope(rt, coreState(rt).areas.areaOf(alias));
  const Value v = rt.eval(condition, Reach::Script);
  // A result that is not logical counts as not met, so the row is left out.
  return v.isLogical() && v.logical();
}

}  // namespace

// ---- XF_CALCCMP ----------------------------------------------------------------------

CostLimits costLimits(Date first, Date second) {
  CostLimits l;
  if (!first.empty() && !second.empty()) {
    l.exits = first;
    // Exits on 5 May with a second date of 31 May count lots up to the 31st. With the dates
    // swapped, both limits are the 31st.
    l.lots = first.day >= second.day ? first : second;
  } else if (!second.empty()) {
    l.lots = second;
    // The flag is needed because an empty exit date alone would mean that all exits count.
    l.noExits = true;
  } else if (!first.empty()) {
    l.lots = l.exits = first;
  }
  return l;
}

// Sums value and quantity over the matching lots, takes off the matching exits and divides what
// remains. Lots worth 230 for 20 pieces less exits worth 40 for 4 leave 190 / 16 = 11.875, or
// 11.88 at two decimals.
std::optional<double> weightedCost(Runtime& rt, const Value& item, const Value& warehouse,
                                   Date first, Date second, const Value& decimals,
                                   const Value& conditions) {
  if (!item.isText()) {
    rundata::sayError(rt, "Eroare argument sCodmat in functia xF_CalcCmp() !");
    return std::nullopt;
  }
  // Padding to the fields' widths keeps item "AB" from matching "ABC". Without a warehouse the key
  // stops after the item, so the walk covers all its warehouses.
  std::string key = padRight(item.str(), 15);
  if (warehouse.isText()) key += padRight(warehouse.str(), 4);
  std::string lotCondition, exitCondition;
  if (conditions.isArray()) {
    // A missing or non-text element leaves its condition empty, and an empty condition accepts
    // every row.
    const auto& c = conditions.arrayRef()->items;
    if (c.size() > 0 && c[0].isText()) lotCondition = c[0].str();
    if (c.size() > 1 && c[1].isText()) exitCondition = c[1].str();
  }
  const CostLimits limits = costLimits(first, second);
  entity::AreaScope caller(rt, coreState(rt).areas.current());
  table::Table *tran = area(rt, "tran"), *lotm = area(rt, "lotm");
  table::Table *fac = area(rt, "fac"), *facr = area(rt, "facr");
  // Declared after the area scope, so they are undone before it: the four tables return to their
  // places first, then the caller's area is selected. This holds for the early returns too.
  Place keepTran(tran), keepLots(lotm), keepFac(fac), keepRows(facr);
  double value = 0, quantity = 0;
  if (lotm && tran) {
    (void)tran->setOrder(1);
    (void)lotm->setOrder(3);
    // The soft seek lands on the first key not below the wanted one, and the walk ends at the
    // first row whose leading characters differ. The fields must keep their trailing blanks for
    // this comparison to work.
    for (Status s = lotm->seek(Value::chr(key), table::SeekMode::Soft);
         s.ok() && !lotm->eof() &&
         (text(*lotm, col::CODMAT) + text(*lotm, col::GEST) + text(*lotm, col::NRTRAN))
                 .compare(0, key.size(), key) == 0;
         s = lotm->skip(1)) {
      if (lotm->deleted()) continue;
      const std::string receipt = text(*lotm, col::NRTRAN);
      // A lot without its receipt ends the whole calculation. The lookup comes before the filters,
      // so even a lot they would leave out can cause this.
      if (!tran->seek(Value::chr(receipt), table::SeekMode::Exact).ok() || !tran->found()) {
        rundata::sayError(rt, "Receptie:" + receipt + " absenta !");
        return std::nullopt;
      }
      // The condition text comes last, so it is evaluated just for rows that pass the state and
      // date checks.
      if (!isValidated(text(*tran, col::STARE)) ||
          !within(date(*tran, col::DATAINT), limits.lots) || !holds(rt, lotCondition, "lotm"))
        continue;
      value += num(*lotm, col::PCONT) * num(*lotm, col::STOCI);
      quantity += num(*lotm, col::STOCI);
    }
  }
  if (fac && facr && !limits.noExits) {
    (void)fac->setOrder(1);
    (void)facr->setOrder(2);
    for (Status s = facr->seek(Value::chr(key), table::SeekMode::Soft);
         s.ok() && !facr->eof() &&
         (text(*facr, col::CODMAT) + text(*facr, col::GEST) + text(*facr, col::NRTRAN))
                 .compare(0, key.size(), key) == 0;
         s = facr->skip(1)) {
      if (facr->deleted()) continue;
      // Type and number together form the key of fac's order 1, such as "FAC  249101".
      const std::string document = text(*facr, col::TIP) + text(*facr, col::NRFAC);
      if (!fac->seek(Value::chr(document), table::SeekMode::Exact).ok() || !fac->found()) {
        rundata::sayError(rt, "Doc.iesire:" + document + " absent !");
        return std::nullopt;
      }
      if (!isValidated(text(*fac, col::STARE)) || !within(date(*fac, col::DATAFAC), limits.exits) ||
          !holds(rt, exitCondition, "facr"))
        continue;
      // An exit is taken off at the book price on its own row, not at the price of its lot. A
      // negative quantity therefore adds value and stock back.
      value -= num(*facr, col::PUCONT) * num(*facr, col::CANT);
      quantity -= num(*facr, col::CANT);
    }
  }
  // With no rows counted this is 0 over 0, which a plain division would turn into NaN; callers
  // expect 0 for an unknown item.
  const double cost = h_Div(value, quantity);
  // Rounding waits until here so that the sums keep their full precision.
  return decimals.isNum() ? roundDecimal(cost, static_cast<int>(decimals.num())) : cost;
}

// ---- XF_SUMNEINC -----------------------------------------------------------------------

std::optional<PartnerDebt> partnerDebt(Runtime& rt, const std::string& kind,
                                       const std::string& code, Date day, Date today) {
  std::vector<std::string> opened;
  if (!rundata::openTables(rt, {"fac", "cf", "funi"}, &opened)) {
    rundata::closeTables(rt, opened);
    return std::nullopt;
  }
  PartnerDebt debt;
  {
    entity::AreaScope caller(rt, coreState(rt).areas.current());
    table::Table* fac = area(rt, "fac");
    Place keep(fac);
    std::vector<Value> c = {Value::chr("NRFAC_INC_F2"), Value(), Value(), Value::chr("")};
    std::optional<Value> l = rundata::callWithRefs(rt, "COFCT", c);
    // Without a numeric answer the limit is 0, which switches the stop rule off and walks the
    // partner's whole history.
    const long limit = l && l->isNum() ? static_cast<long>(l->num()) : 0;
    const Date at = day.empty() ? today : day;
    // Kind "F" and code "0002" give "F-0002   ", the code being padded to seven characters.
    const std::string prefix = kind.substr(0, 1) + "-" + padRight(code, 7);
    // The partner's last invoice (on or before the date): the first key
    // past it, one back.
    (void)fac->setOrder(3);
    // The day after the date makes the date itself count: for 20 May 2024 the key ends in
    // 20240521. Without a date, "~" sorts after any digit and so after all the partner's dates.
    const std::string past = prefix + (day.empty() ? "~" : dtos(Date{day.day + 1}));
    Status s = fac->seek(Value::chr(past), table::SeekMode::Soft);
    // No key lies past the wanted one, so the table's last record is the candidate. If it belongs
    // to another partner, the loop below does not start and the debt stays zero.
    if (s.ok() && fac->eof())
      s = fac->goBottom();
    else if (s.ok())
      s = fac->skip(-1);
    const bool hasIncCurs = fac->fieldPos(col::INCCURS) >= 0;
    long paidRun = 0;
    for (; s.ok() && !fac->bof() && !fac->eof() &&
           (text(*fac, col::TIPBENEF) + "-" + text(*fac, col::CODBENEF)) == prefix;
         s = fac->skip(-1)) {
      const std::string state = text(*fac, col::STARE);
      // Rows passed over here neither add to the run of paid invoices nor break it.
      if (fac->deleted() || text(*fac, col::NRJUR) != "MVF  " ||
          (!hasLetter(state, 'V') && !hasLetter(state, 'P')) ||
          !hasLetter(text(*fac, col::CODL), 'F'))
        continue;
      const double open =
          r2(num(*fac, col::VALINC) + num(*fac, col::VALREV) - num(*fac, col::VALPLA));
      // With a limit of 3, two paid invoices followed by an unpaid one restart the count, while
      // three in a row end the walk and leave older debts out.
      if (open == 0) {
        if (limit > 0 && ++paidRun >= limit) break;
        continue;
      }
      paidRun = 0;
      OpenInvoice inv{text(*fac, col::NRFAC), date(*fac, col::DATAFAC), date(*fac, col::DSCAD),
                      open, 0};
      if (hasIncCurs) inv.inProgress = num(*fac, col::INCCURS);
      debt.open = r2(debt.open + open);
      debt.inProgress = r2(debt.inProgress + inv.inProgress);
      // An invoice due on the day itself is not yet overdue, and one without a due date never is.
      if (!inv.due.empty() && inv.due.day < at.day) {
        debt.overdue = r2(debt.overdue + open);
        // A negative balance lowers the overdue total but sets no delay. Due on 10 May and judged
        // on 31 May, an unpaid invoice is 21 days late.
        if (open > 0) debt.maxDelay = std::max<long>(debt.maxDelay, at.day - inv.due.day);
      }
      debt.invoices.push_back(inv);
    }
  }
  rundata::closeTables(rt, opened);
  return debt;
}

// ---- XF_INCASARE ------------------------------------------------------------------------

namespace {

using rundata::varText;

double numOf(const Value& v) {
  return v.isNum() ? v.num() : 0;
}

// A negative amount takes a collection back: from 110, cancelling 25 leaves 85. A total not yet
// numeric starts from 0.
void moveCollected(Runtime& rt, double amount) {
  rt.setVar("XTOTINC", Value::num(r2(numOf(rt.getVar("XTOTINC")) + amount), 14, 2));
}

// XF_INCASARE(cJournal, @cSheet, @dDate, cDocType, @cDocNumber, @dDocDate,
// nAmount).
Value collection(Runtime& rt, Args& a) {
  const char mode = invoiceRunMode(rt);
  Value number = a[4], docDate = a[5], amount = a[6];
  if (number.isText() && !number.str().empty()) number = Value::chr(padRight(number.str(), 20));
  const std::string state = varText(rt, "XF_STAREFAC");
  const bool validating = hasLetter(state, 'V') || hasLetter(state, 'P');
  const char* service = nullptr;
  if (mode == 'M') {
    service = "INC_CITEXT";
  } else if (mode == 'V') {
    // A blank state asks for a cancellation, so it must pass here; a state with other letters
    // returns before any service is called.
    if (!validating && !trimBlanks(state).empty()) return Value::logical(false);  // a calculation
    // A validation without a document date takes the invoice's date. A cancellation passes the
    // date on as given.
    if (validating && (!docDate.isDate() || docDate.date().empty()))
      docDate = rt.getVar("XF_DATAFAC");
    if (!validating) amount = Value::num(0);  // the cancelled record's amount comes back
    service = validating ? "INC_ADDEXT" : "INC_ANUEXT";
  } else {
    return Value::logical(false);
  }
  const std::string when =
      docDate.isDate() ? callByNameRequired(rt, "DTOC", {docDate}).str() : std::string();
  // The service's arguments: journal, @sheet, @date, type, @number,
  // @document date, the invoice, its kind " ", the explanation, the
  // client's kind, code, name and account, @amount, @message.
  std::vector<Value> s = {a[0],
                          a[1],
                          a[2],
                          a[3],
                          number,
                          docDate,
                          rt.getVar("XF_NRFAC"),
                          Value::chr(" "),
                          Value::chr(rtrimBlanks(varText(rt, "XF_NRREGSP")) + "-" + when),
                          Value::chr(varText(rt, "XF_TIPCLIENT").substr(0, 1)),
                          rt.getVar("XF_CODCLIENT"),
                          rt.getVar("XF_CLIENT"),
                          rt.getVar("XF_CONTCLIENT"),
                          amount,
                          Value::chr("")};
  std::optional<Value> done = rundata::callWithRefs(rt, service, s);
  // The empty value differs from the false of a refusal, and the caller's variables are still
  // untouched at this point.
  if (!done || !done->isLogical()) return Value();  // no cash register, or its journal not open
  // These go back even when the service refused. The amount is returned just in print mode, below.
  for (int i : {1, 2, 4, 5}) a.setRef(i, s[static_cast<std::size_t>(i)]);
  if (mode == 'M') {
    a.setRef(6, s[13]);
    return Value::logical(done->logical());
  }
  if (done->logical()) {
    moveCollected(rt, validating ? numOf(s[13]) : -numOf(s[13]));
    return Value::logical(true);
  }
  const std::string reason = s[14].isText() ? trimBlanks(s[14].str()) : std::string();
  rundata::sayError(
      rt, "Incasare: " + reason + (validating ? " ! Validare nereusita" : " ! Anulare nereusita"));
  // The state is turned back to the opposite of what was asked: a refused validation ends blank, a
  // refused cancellation ends validated. XTOTINC is left as it was.
  rt.setVar("XF_STAREFAC", Value::chr(validating ? "" : "V  "));
  return Value::logical(false);
}

}  // namespace

// ---- Registration ---------------------------------------------------------------------

void registerInvoiceFormulas(Registry& reg) {
  reg.addCallable("XF_CALCCMP", [](Runtime& rt, Args& a) {
    // An argument that is not a date becomes an empty one, which sets no limit.
    auto dateOf = [](const Value& v) { return v.isDate() ? v.date() : Date{}; };
    std::optional<double> cost =
        weightedCost(rt, a[0], a[1], dateOf(a[2]), dateOf(a[3]), a[4], a[5]);
    // An error gives 0, the same as a cost of 0; the message shown is what tells them apart. Four
    // decimals are the default.
    return Value::num(cost.value_or(0), 15, a[4].isNum() ? static_cast<int>(a[4].num()) : 4);
  });
  // XF_SUMNEINC(cPartner, @nOpen, @nOverdue, @nDelay, @nInProgress, dDate).
  reg.addCallable("XF_SUMNEINC", [](Runtime& rt, Args& a) {
    std::string kind, code;
    Date day;
    const std::string partner = a[0].isText() ? rtrimBlanks(a[0].str()) : std::string();
    // Without a partner, the current fac record supplies partner and date, and the date argument
    // is not looked at. They are read before the walk moves fac.
    if (partner.empty()) {
      table::Table* fac = area(rt, "fac");
      if (fac && !fac->eof()) {
        kind = text(*fac, col::TIPBENEF);
        code = text(*fac, col::CODBENEF);
        day = date(*fac, col::DATAFAC);
      }
    } else {
      kind = partner.substr(0, 1);
      // Both "F0002" and "F-0002" give kind "F" and code "0002".
      code = partner.size() > 1 && partner[1] == '-' ? partner.substr(2) : partner.substr(1);
      if (a[5].isDate()) day = a[5].date();
    }
    const Value now = rt.getVar("DATACURENTA");
    std::optional<PartnerDebt> d =
        partnerDebt(rt, kind, code, day, now.isDate() ? now.date() : Date{});
    // Tables that could not be opened give an empty value and leave the caller's four variables
    // unchanged.
    if (!d) return Value();
    a.setRef(1, Value::num(d->open, 15, 2));
    a.setRef(2, Value::num(d->overdue, 15, 2));
    a.setRef(3, Value::num(static_cast<double>(d->maxDelay), 10, 0));
    a.setRef(4, Value::num(d->inProgress, 15, 2));
    return Value::num(d->open, 15, 2);
  });
  reg.addCallable("XF_INCASARE", [](Runtime& rt, Args& a) { return collection(rt, a); });
}

}  // namespace qv::invoicing
