// The form of an exit lot. See invoice_row_form.h.
//
// Layer: invoicing.
#include "invoicing/invoice_row_form.h"

#include <algorithm>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screens.h"
#include "invoicing/invoice_header.h"
#include "invoicing/invoice_line_prices.h"
#include "invoicing/invoice_row_buffer.h"
#include "invoicing/invoice_row_choice.h"
#include "invoicing/invoice_row_register.h"
#include "invoicing/price_chain.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"
#include "scripts/uitools/forms.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::invoicing {
namespace {

using entity::FormField;
using entity::FormMode;
using entity::kEditable;
using entity::kLocked;
using entity::kRequired;

// The pictures set the digits a field accepts: nine before the point and two after for money,
// three decimals for the quantity, as chooseLot stores it.
constexpr char kMoney[] = "999999999.99";
constexpr char kPercent[] = "999.99";
constexpr char kRate[] = "999";
constexpr char kQuantity[] = "99999999.999";
constexpr char kNoCentre[] = "Centru INEXISTENT !";
constexpr char kNoTerm[] = "Termen INEXISTENT !";

std::string textVar(Runtime& rt, const char* name) {
  // A variable that holds no text gives "", so the notes can trim and show the result without a
  // test of their own.
  const Value v = rt.getVar(name);
  return v.isText() ? v.str() : std::string();
}

// Whether the run's command store has "RFACR " (looked up once per run).
struct RowFormRun {
  // Empty means not asked yet. The answer is kept because refresh runs after many field checks,
  // and each would otherwise search the command store.
  std::optional<bool> refreshHook;
};

// Which rule decides whether a field is entered.
enum class Rule { Shown, Key, Quantity, Other, Group, Purchase, VatType, Centre };

// What the states depend on, read once when the form is built.
struct Ctx {
  // The states follow this copy and not fac itself, so a change of the document's flags while the
  // form is open does not lock or unlock a field.
  RowDocument doc;
  RowFormMode mode;
  char op = 'V';
  bool archived = false;
};

int stateOf(const Ctx& c, Rule r) {
  // Viewing, deleting and shown-only fields are settled first, so no later rule can open them.
  if (c.op == 'V' || c.op == 'D' || r == Rule::Shown) return kLocked;
  const bool add = c.op == 'A';
  // In this mode the VAT type is the one field that opens, whatever the document's state. This is
  // also why the VatType case further down is locked.
  if (c.mode.vatChange) return r == Rule::VatType ? kEditable : kLocked;
  // A new row depends on the mode and the reference, not on open(); an existing row needs an open
  // document. A referenced return locks these fields in both cases, as its rows repeat those of
  // the invoice.
  const bool others =
      add ? !c.mode.returnRow && !c.doc.referencedReturn : c.doc.open() && !c.doc.referencedReturn;
  switch (r) {
    // Item and warehouse are entered only on a new row; an existing row keeps its lot.
    case Rule::Key:
      // A referenced return's row comes filled from the invoice's row.
      return !add ? kLocked : c.doc.referencedReturn ? kEditable : kRequired;
    // This does not use "others", so the quantity stays open on return rows, where the price
    // fields are locked.
    case Rule::Quantity:
      return add || c.doc.open() ? kEditable : kLocked;
    case Rule::Other:
      return others ? kEditable : kLocked;
    case Rule::Group:
      return others && c.doc.has('O') ? kEditable : kLocked;
    // has() reads the flags with the leading "r" included, while the functions that choose the
    // price lines work without it. Here the "r" locks the purchase price.
    case Rule::Purchase:
      return others && !c.doc.has('r') ? kEditable : kLocked;
    case Rule::VatType:
      return kLocked;
    // The centres can still be changed on a document that is no longer open, until its date falls
    // in the archive.
    case Rule::Centre:
      return c.archived ? kLocked : kEditable;
    case Rule::Shown:
      break;
  }
  return kLocked;
}

// Runs "RFACR " when the store has it, then draws the form's fields again.
void refresh(Runtime& rt) {
  RowFormRun& run = rt.ext<RowFormRun>();
  if (!run.refreshHook) run.refreshHook = scripts::hookDefined(rt, "RFACR ");
  // The command runs before the drawing, so values it changes appear at once. Without a toolkit it
  // still runs and only the drawing is left out.
  if (*run.refreshHook) (void)scripts::runHook(rt, "RFACR ");
  ui::Toolkit* tk = ui::uiOf(rt);
  if (!tk) return;
  ui::WindowRef w = tk->activeWindow();
  if (auto* items = w ? ui::formItems(*w) : nullptr) (void)scripts::refreshItems(*tk, *items);
}

class Lines {
 public:
  // Each field's state callback holds a copy of this shared pointer, so the context lives as long
  // as the fields, well after Lines and rowFormFields are gone.
  explicit Lines(std::shared_ptr<const Ctx> c) : c_(std::move(c)) {}

  // A field on a line of its own (beside: after the previous one).
  FormField& add(const std::string& label, const std::string& field, const std::string& picture,
                 Rule rule, bool beside = false) {
    FormField f = entity::fieldOf(label, field, picture);
    f.sameRow = beside;
    f.stateOf = [c = c_, rule](Runtime&, const FormMode&) { return stateOf(*c, rule); };
    out_.push_back(std::move(f));
    // The reference points into the vector and is good only until the next field is added, which
    // may move them all. Set the field's callbacks before adding another.
    return out_.back();
  }
  // A price field whose change runs the chain step `what`.
  FormField& price(const std::string& label, const std::string& field, const std::string& picture,
                   Rule rule, RowEdit what, bool beside = false) {
    FormField& f = add(label, field, picture, rule, beside);
    // The value is remembered on entry, for runChangeHandler to work with on leaving. The field is
    // entered in any case.
    f.when = [field](Runtime& rt) {
      rememberField(rt, field);
      return true;
    };
    // A price is not refused here: the result is always empty. The form is drawn again only when
    // the handler reports true, since other prices may then have moved.
    f.valid = [field, what](Runtime& rt, const Value&) {
      if (runChangeHandler(rt, what, field)) refresh(rt);
      return std::string();
    };
    return f;
  }
  // A value shown after the previous field ("%", a unit).
  void percentAfter() {
    // It belongs to the field added last, so it must follow that field directly; calling it before
    // any field is added is not allowed.
    out_.back().note = [](Runtime&) { return std::string("%"); };
  }
  void push(FormField f) { out_.push_back(std::move(f)); }
  // The rows the fields so far take (one each, but those beside another).
  int lines() const {
    // Three fields with one of them beside another count as two lines. The installation's own rows
    // are placed by this number, so it has to be taken before they are pushed.
    return static_cast<int>(
        std::count_if(out_.begin(), out_.end(), [](const FormField& f) { return !f.sameRow; }));
  }
  // Moves the fields out, so it is the last call on the object.
  std::vector<FormField> take() { return std::move(out_); }

 private:
  std::shared_ptr<const Ctx> c_;
  std::vector<FormField> out_;
};

// The currency price's picture: the width and decimals of facr's PUDOL.
std::string currencyPicture(Runtime& rt) {
  table::Table* t = rundata::area(rt, "facr");
  const int pos = t ? t->fieldPos(col::PUDOL) : 0;
  // Used when facr is not open or has no such field.
  if (!pos) return "99999999.9999";
  const table::FieldDesc& d = t->fields()[static_cast<std::size_t>(pos - 1)];
  // The width counts the decimal point: width 12 with 4 decimals gives seven nines, a point and
  // four nines. Without decimals there is no point and all 12 places are digits.
  if (d.dec <= 0) return std::string(static_cast<std::size_t>(d.width), '9');
  return std::string(static_cast<std::size_t>(d.width - d.dec - 1), '9') + "." +
         std::string(static_cast<std::size_t>(d.dec), '9');
}

void vatLinePrices(Lines& l, const Ctx& c) {
  const std::string f = c.doc.flagsNoR();
  auto has = [&f](char x) { return f.find(x) != std::string::npos; };
  // Either letter makes a change of the purchase price run its chain step, but only "a" also shows
  // the markup line. With neither, the purchase price is a plain field and moves no other price.
  const bool drives = has('a') || has('A');
  if (drives)
    l.price("RIDICATA:  PU:", col::PUINI, kMoney, Rule::Purchase, RowEdit::PurchaseVat);
  else
    l.add("RIDICATA:  PU:", col::PUINI, kMoney, Rule::Purchase);
  if (has('a')) {
    l.price("ADAOS:       Cota:", "ADLIV", kPercent, Rule::Other, RowEdit::MarkupPct);
    l.percentAfter();
    l.add("PU:", "PUADLIV", kMoney, Rule::Shown, true);
  }
  if (has('l')) {
    l.price("LIVRARE:   PU:", col::PULIV, kMoney, Rule::Other, RowEdit::DeliveryVat);
    l.add("Valoare:", "VLIV", kMoney, Rule::Shown, true);
  }
  // Both are needed: a VAT document and the flag "t".
  if (c.doc.vat && has('t')) {
    FormField& type = l.add("TVA: tip:", col::TVAPOZ, "!!!", Rule::VatType);
    // The form is drawn again on a refusal too, because chooseVatType has then put the former type
    // back into the buffer.
    type.valid = [](Runtime& rt, const Value&) {
      const std::string why = chooseVatType(rt);
      refresh(rt);
      return why;
    };
    // The list marks the change as allowed; without that mark the check above refuses the new
    // type.
    type.helpRun = [](Runtime& rt, int top, int left, int bottom) {
      pickVatType(rt, top, left, bottom);
    };
    l.add("Cota:", col::ICM, kRate, Rule::Shown, true);
    l.percentAfter();
    l.add("PU:", "PUICM", kMoney, Rule::Shown, true);
  }
  if (has('v')) {
    l.price("VINZARE:   PU:", col::PUVIN, kMoney, Rule::Other, RowEdit::SaleVat);
    l.add("Valoare:", "VVIN", kMoney, Rule::Shown, true);
  }
}

void discountPrices(Lines& l, const Ctx& c) {
  const std::string f = c.doc.flagsNoR();
  auto has = [&f](char x) { return f.find(x) != std::string::npos; };
  // The first flag, after a leading "r" is dropped, names the model; without flags it is 'L'.
  const char model = f.empty() ? 'L' : f[0];
  l.price("RIDICATA:  PU:", col::PUINI, kMoney, Rule::Purchase, RowEdit::PurchaseDiscount);
  auto delivery = [&] {
    l.price("LIVRARE:   PU:", col::PULIV, kMoney, Rule::Other, RowEdit::DeliveryDiscount);
    l.add("AdC:", "ADLIV", kPercent, Rule::Shown, true);
    l.add("Valoare:", "VLIV", kMoney, Rule::Shown, true);
  };
  // Here AdC shows the markup of the sale price (ADVIN), on the delivery line that of the delivery
  // price (ADLIV).
  auto sale = [&] {
    l.price("VINZARE:   PU:", col::PUVIN, kMoney, Rule::Other, RowEdit::SaleDiscount);
    l.add("AdC:", "ADVIN", kPercent, Rule::Shown, true);
    l.add("Valoare:", "VVIN", kMoney, Rule::Shown, true);
  };
  // Model "V" begins with the sale price, the others with the delivery price.
  if (model == 'V')
    sale();
  else
    delivery();
  // Model 'A' has this line even without "R". The letter "A" changes only the label; the field and
  // its chain step are the same.
  if (has('R') || model == 'A') {
    l.price(has('A') ? "ADAOS:" : "RABAT:", "RABAT", kPercent, Rule::Other, RowEdit::DiscountPct);
    l.percentAfter();
    l.add("Valoare:", "VRABAT", kMoney, Rule::Shown, true);
  }
  // The second price is shown only when the flags hold its letter, so one price is never on the
  // form twice.
  if (model == 'V' && has('L'))
    delivery();
  else if ((model == 'L' || model == 'A') && has('V'))
    sale();
}

// The delivery price is entered in the document's currency; the one in lei is shown only, so it
// cannot be changed from this form.
void exportPrices(Runtime& rt, Lines& l, const Ctx& c) {
  l.price("RIDICATA:  PU:", col::PUINI, kMoney, Rule::Purchase, RowEdit::PurchaseExport);
  l.price("LIVRARE/" + trimBlanks(c.doc.currency) + ":  PU:", col::PUDOL, currencyPicture(rt),
          Rule::Other, RowEdit::CurrencyPrice);
  l.add("Valoare:", "VDOL", kMoney, Rule::Shown, true);
  l.add("LIVRARE/LEI:   AdC:", "ADLIV", kPercent, Rule::Shown);
  l.percentAfter();
  l.add("PU:", col::PULIV, kMoney, Rule::Shown, true);
  l.add("Valoare:", "VLIV", kMoney, Rule::Shown, true);
}

std::string centreCheck(Runtime& rt, const Value& v) {
  // The centre may be left empty; otherwise it must be a code of gest, the same table as the
  // warehouses.
  if (!v.isText() || trimBlanks(v.str()).empty()) return "";
  bool found = false;
  (void)rundata::lookUp(rt, "gest", v.str(), [&](table::Table&) { found = true; });
  return found ? "" : kNoCentre;
}

// The rows' profit-centre kind ("LV"), 12 wide; "" without one.
std::string centreLotRubric(Runtime& rt) {
  // The rubric is padded to 12 because the dictionary is searched by the full width of the field.
  const std::optional<Value> rubric = callByName(rt, "GET_CENTRU", {Value::chr("LV")});
  return rubric && rubric->isText() && !trimBlanks(rubric->str()).empty()
             ? padRight(rubric->str(), 12)
             : "";
}

// A term of the rows' centre kind or empty; its name into CENTL_DENUM.
std::string centreLotCheck(Runtime& rt, const Value& v) {
  const std::string centre = v.isText() ? v.str() : "";
  const std::string rubric = centreLotRubric(rt);
  // When no rubric is set up there is nothing to check against, and any centre passes.
  if (!trimBlanks(centre).empty() && !rubric.empty() && !ui::dictionaryHas(rt, rubric, v))
    return kNoTerm;
  // Set only for an accepted centre, an empty one included, so the name beside the field follows
  // the code.
  rt.setVar("CENTL_DENUM", centreName(rt, "LV", centre));
  return "";
}

bool simplified(Runtime& rt) {
  return callByNameTrue(rt, "X_FSIMPL");
}

}  // namespace

RowFormMode rowFormMode(const entity::FormMode& m) {
  RowFormMode r;
  // The letters are case-sensitive and independent, so both may be set; stateOf then lets the VAT
  // change win.
  r.returnRow = m.arg.find('R') != std::string::npos;
  r.vatChange = m.arg.find('t') != std::string::npos;
  return r;
}

std::string rowFormTitle(Runtime& rt) {
  // The title has no FormMode at hand, so it looks for the same letter "R" in the X_FACRMOD
  // variable.
  const Value mode = rt.getVar("X_FACRMOD");
  const bool ret = mode.isText() && mode.str().find('R') != std::string::npos;
  return ret ? "LOT DE IESIRE - RETUR" : "LOT DE IESIRE";
}

std::vector<FormField> rowFormFields(Runtime& rt, const FormMode& m) {
  // The tables the checks of the form read.
  (void)rundata::openTables(rt, {"nomm", "grm", "gest", "tran", "lotm", "dict"});
  auto ctx = std::make_shared<Ctx>();
  ctx->doc = rowDocument(rt);
  ctx->mode = rowFormMode(m);
  ctx->op = m.op;
  const Value archive = rt.getVar("DATAARHIVA");
  // A document dated on the archive day itself counts as archived. When either date is empty it
  // does not.
  ctx->archived = archive.isDate() && !archive.date().empty() && !ctx->doc.date.empty() &&
                  ctx->doc.date <= archive.date();
  const Ctx& c = *ctx;
  const std::string flags = c.doc.flagsNoR();
  auto has = [&flags](char x) { return flags.find(x) != std::string::npos; };
  Lines l(ctx);

  l.add("FACTURA:", col::NRFAC, "", Rule::Shown);
  // Only a new row shows the number, and only for types without "S". It is worked out when drawn
  // and not written to the buffer here.
  if (m.op == 'A' && !has('S')) {
    FormField f;
    f.label = "Numar rind: ";
    f.field = "NRRIND";
    f.sameRow = true;
    f.shows = [](Runtime& r) { return Value::chr(std::to_string(nextRowNumber(r))); };
    l.push(std::move(f));
  }
  FormField& item = l.add("ARTICOL:", col::CODMAT, "@!", Rule::Key);
  item.note = entity::nameNote("NOMM_DENUM");
  // The return mode is copied into the callback, which runs long after this function has ended.
  // The form is drawn again on a refusal too, since chooseItem may have emptied the description
  // and prices.
  item.valid = [ret = c.mode.returnRow](Runtime& r, const Value&) {
    const std::string why = chooseItem(r, ret);
    refresh(r);
    return why;
  };
  // The pick mode comes from the flags as they are when the form is built: "lSm" gives "v", "lS"
  // gives "l".
  item.helpRun = [pick = itemPickMode(c.doc.flags)](Runtime& r, int top, int left, int bottom) {
    (void)callByName(r, "HLP_NOMM",
                     {Value::num(top), Value::num(left), Value::num(bottom), Value::logical(false),
                      Value::chr(pick)});
  };
  l.add("", col::DESCR, "@xS66", Rule::Other);
  if (has('o')) {
    // These lines are filled by the user command "FACRD " through runRowDescription, so they
    // cannot be typed into.
    for (const char* d : {"DESC2", "DESC3", "DESC4"}) l.add("", d, "@S66", Rule::Shown);
    for (int n = 1; n <= 3; ++n) {
      FormField& obs =
          l.add("Obs." + std::to_string(n) + ":", "OBS" + std::to_string(n), "", Rule::Other);
      obs.optional = true;
      // The number is captured by value, so each of the three fields keeps its own.
      obs.valid = [n](Runtime& r, const Value&) { return observationCheck(r, n); };
      obs.helpRun = [n](Runtime& r, int top, int left, int bottom) {
        observationHelp(r, n, top, left, bottom);
      };
    }
  }
  l.add("Grupa:", col::GRUPA, "@!", Rule::Group).note = entity::nameNote("GRM_DENUM");
  FormField& gest = l.add("LOT:     Gestiunea:", col::GEST, "@!", Rule::Key);
  // Leaving the warehouse is what checks the whole lot and brings its prices. A refusal may have
  // emptied them, hence the drawing in both cases.
  gest.valid = [ret = c.mode.returnRow](Runtime& r, const Value&) {
    const std::string why = chooseLot(r, ret);
    refresh(r);
    return why;
  };
  // On a return row this may open the partner's earlier rows and fill the lot before the user
  // types. The field is entered either way.
  gest.when = [ret = c.mode.returnRow](Runtime& r) {
    enterLot(r, ret);
    return true;
  };
  // The receipt is not typed; it comes with the lot picked in the warehouse field.
  l.add("Receptie:", col::NRTRAN, "", Rule::Shown, true);
  l.add("Tip:", col::TIPL, "", Rule::Shown, true);
  l.add("Stoc:", "STOC", kQuantity, Rule::Shown);
  l.add("UM:", col::UM, "", Rule::Shown, true);
  // The simplified mode leaves out the lot's prices, rates and centre; the checks and the prices
  // of the row stay the same.
  if (!simplified(rt)) {
    l.add("PRid:", "LPUINI", kMoney, Rule::Shown);
    if (has('l') || has('L'))
      l.add("PL:", "LPULIV", kMoney, Rule::Shown, true);
    else
      l.add("PV:", "LPUVIN", kMoney, Rule::Shown, true);
    // With VAT this is the rate of the item's type, not the applied one: an exempt operation may
    // show 19 here while the prices carry no tax.
    l.add(c.doc.vat ? "TVA:" : "ICM:", c.doc.vat ? col::TVAN : col::ICM, kRate, Rule::Shown, true);
    l.percentAfter();
    l.add("Acc:", col::ACC, kRate, Rule::Shown, true);
    l.percentAfter();
  }
  // The quantity goes through price() for its remembered value and chain step, so a new quantity
  // recalculates the row like a new price.
  FormField& quantity =
      l.price("CANTITATE:", col::CANT, kQuantity, Rule::Quantity, RowEdit::Quantity);
  // Read when the note is drawn, because the unit changes with the item.
  quantity.note = [](Runtime& r) { return trimBlanks(textVar(r, "FACR_UM2")); };
  // The lot's centre closes the quantity's line, past the unit shown after
  // the quantity (the item's, 3 wide): the price line and the lot's (with
  // its provenance) have no room left for it in 80 columns.
  if (!simplified(rt)) l.add("      Centru stoc:", "CENTST", "", Rule::Shown, true);
  // The model comes from the same flags chooseItem and chooseLot use, so the fields offered fit
  // the way the prices were worked out.
  switch (priceModel(flags)) {
    case PriceModel::VatLine:
      vatLinePrices(l, c);
      break;
    case PriceModel::Discount:
      discountPrices(l, c);
      break;
    case PriceModel::Export:
      exportPrices(rt, l, c);
      break;
    case PriceModel::Book:
      // Shown only: chooseLot takes this price from the lot's PCONT.
      l.add("CONTABIL:  PU:", col::PULIV, kMoney, Rule::Shown);
      l.add("Valoare:", "VLIV", kMoney, Rule::Shown, true);
      break;
  }
  if (has('c')) {
    FormField& f = l.add("CENTRU GEST:", col::CENT, "@!", Rule::Centre);
    // A centre is checked against gest, so its help is the warehouse list too.
    f.valid = centreCheck;
    f.help = "HLP_GEST";
    f.note = entity::nameNote("CENT_DENUM");
  }
  if (has('2')) {
    FormField& f = l.add("CENTRU LOT:", col::CENTLOT, "@!", Rule::Centre);
    f.valid = centreLotCheck;
    f.note = entity::nameNote("CENTL_DENUM");
    // F1 is given only when a rubric exists; without one the field takes free text.
    if (const std::string rubric = centreLotRubric(rt); !rubric.empty())
      f.helpRun = entity::dictionaryHelp(rubric);
  }
  // With "p" the installation's own fields of facr, a row each after the
  // form's lines (FACR_CS names them).
  if (table::Table* t = rundata::area(rt, "facr"); t && has('p'))
    for (FormField& f : entity::supplementaryRows(rt, *t, l.lines(), "FACR_CS"))
      l.push(std::move(f));
  return l.take();
}

}  // namespace qv::invoicing
