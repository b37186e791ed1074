// The lot form of a receipt. See lot_form.h.
//
// Layer: stock.
#include "stock/lot_form.h"

#include <memory>
#include <optional>

#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_vars.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/value/text.h"
#include "scripts/store/hooks.h"
#include "scripts/uitools/forms.h"
#include "stock/receipt_data.h"
#include "stock/texts.h"
#include "ui/bindings/register_supptouch.h"
#include "ui/form/form.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::stock {
namespace {

constexpr char kTitle[] = "LOT DE INTRARE/STOC";
constexpr char kMoney[] = "999999999.99";
constexpr char kPercent[] = "999.99";
// The markup percents use this picture and so show no decimals, while the other percents show two.
constexpr char kWhole[] = "9999";
constexpr char kFormQuantity[] = "99999999.999";

// Whether the run's command store has the refresh hook "RLOTM " (looked up
// once per run).
struct LotFormRun {
  // Empty means not yet looked up. Once set, the answer holds for the run, so a hook stored later
  // is not noticed.
  std::optional<bool> refreshHook;
};

// Which rule decides whether a field is entered.
enum class Access {
  // The values are turned into a yes or no by entered(), from the form's mode, the receipt's state
  // and its flags.
  Shown,
  Key,
  Warehouse,
  Quantity,
  Acquisition,
  Sale,
  Packaging,
  Remarks,
  Centre,
  Supplementary
};

// One field of a row: its label, variable and picture, its rule, and the
// chain step a change of it starts (none for fields outside the chain).
struct Cell {
  std::string label;
  std::string var;  // "" = the label only
  std::string picture;
  Access access = Access::Shown;
  // A cell with a step gets the recompute as its check in Builder::cell(), ahead of the checks
  // chosen by variable name.
  std::optional<Edit> edit;
  // A supplementary field named after a rubric of the dictionary: its terms
  // (checked when its width or case differs from the rubric's, F1 lists them).
  std::string rubric;
  // Has an effect only together with a rubric. With a rubric and false here, F1 still lists the
  // terms but the typed value is not looked up.
  bool checked = false;
};
using Row = std::vector<Cell>;

// An empty variable makes the cell a bare label, as with "lei" after the import price.
Cell shown(std::string label, std::string var, std::string picture = "") {
  return {
      std::move(label), std::move(var), std::move(picture), Access::Shown, std::nullopt, "", false};
}
Cell typed(std::string label, std::string var, std::string picture, Access a,
           std::optional<Edit> e = std::nullopt) {
  return {std::move(label), std::move(var), std::move(picture), a, e, "", false};
}

// The price rows of a lot kind.
std::vector<Row> priceRows(char kind, bool expenses) {
  // The two rules divide the rows: purchase side cells close with the receipt, while sale side
  // cells can stay open after it, depending on the warehouse type.
  const Access acq = Access::Acquisition, sale = Access::Sale;
  std::vector<Row> rows;
  switch (kind) {
    case 'I':
      // The purchase price can be typed in currency or in lei, and each starts its own step of the
      // chain. The exchange rate between them is only shown.
      rows.push_back({typed("Pret cumparare valuta:", "LOTM_PACHDOL", "99999999.9999", acq,
                            Edit::CurrencyPrice),
                      shown("x", "LOTM_FCVLEI", "99.999999"),
                      typed("=", "LOTM_PACH", kMoney, acq, Edit::Purchase), shown("lei", "")});
      rows.push_back({shown("Valoare valuta:", "LOTM_VACH", kMoney)});
      // Percent and value are both entered, each with its own step, so that typing either one can
      // set the other. Rows with a single typed cell, like the duty below, take the percent only.
      rows.push_back({typed("Valoare in vama  %:", "LOTM_INVAMA", kPercent, acq, Edit::CustomsPct),
                      typed("=", "LOTM_PINVAMA", kMoney, acq, Edit::CustomsValue)});
      rows.push_back({typed("Taxa vamala      %:", "LOTM_VAMA", kPercent, acq, Edit::DutyPct),
                      shown("=", "LOTM_PVAMA", kMoney)});
      rows.push_back({typed("Accize           %:", "LOTM_ACCR", kPercent, acq, Edit::ExcisePct),
                      shown("=", "LOTM_PACCR", kMoney)});
      rows.push_back({typed("TVA nededuct     %:", "LOTM_TAXE", kPercent, acq, Edit::TaxPct),
                      shown("=", "LOTM_PTAXE", kMoney)});
      if (expenses)
        rows.push_back({typed("Cheltuieli unitare:", "LOTM_PCHELT", kMoney, acq, Edit::Expenses),
                        shown("Valoare:", "LOTM_VCHELT", kMoney)});
      rows.push_back({typed("Pret inregistrare:", "LOTM_PINR", kMoney, acq, Edit::Registration)});
      rows.push_back({typed("Adaos            %:", "LOTM_ADCVIN", kWhole, sale, Edit::MarkupPct),
                      typed("=", "LOTM_PADVIN", kMoney, sale, Edit::Markup)});
      rows.push_back(
          {typed("Pret de livrare (=importator):", "LOTM_PLIV", kMoney, sale, Edit::Delivery)});
      break;
    case 'C':
      rows.push_back({typed("Pret cumparare:", "LOTM_PACH", kMoney, acq, Edit::Purchase),
                      shown("Valoare:", "LOTM_VACH", kMoney)});
      rows.push_back({typed("TVA nededuct  %:", "LOTM_TAXE", kPercent, acq, Edit::TaxPct),
                      shown("=", "LOTM_PTAXE", kMoney)});
      if (expenses)
        rows.push_back({typed("Cheltuieli    %:", "LOTM_ADCACH", kPercent, acq, Edit::ExpensesPct),
                        typed("=", "LOTM_PCHELT", kMoney, acq, Edit::Expenses),
                        shown("Valoare:", "LOTM_VCHELT", kMoney)});
      rows.push_back({typed("Pret inregistrare:", "LOTM_PINR", kMoney, acq, Edit::Registration)});
      rows.push_back({typed("Adaos         %:", "LOTM_ADCVIN", kWhole, sale, Edit::MarkupPct),
                      typed("=", "LOTM_PADVIN", kMoney, sale, Edit::Markup)});
      rows.push_back({typed("Pret de livrare:", "LOTM_PLIV", kMoney, sale, Edit::Delivery)});
      break;
    case 'P':
      rows.push_back({typed("Cost/pret de productie:", "LOTM_PACH", kMoney, acq, Edit::Purchase)});
      rows.push_back(
          {typed("Cost/pret de desfacere:", "LOTM_PCHELT", kMoney, acq, Edit::Expenses)});
      // The registration price is only shown for this kind, as it is in the default layout. Kinds
      // 'I' and 'C' let it be typed.
      rows.push_back({shown("Pret inregistrare:", "LOTM_PINR", kMoney)});
      rows.push_back({typed("Marja producator %:", "LOTM_ADCVIN", kWhole, sale, Edit::MarkupPct),
                      typed("=", "LOTM_PADVIN", kMoney, sale, Edit::Markup)});
      rows.push_back(
          {typed("Pret de livrare (=producator):", "LOTM_PLIV", kMoney, sale, Edit::Delivery)});
      // Uses the same step as the import's excise but other variables, LOTM_ACC and LOTM_PACC, and
      // the sale rule, because here the excise is a part of the delivery price.
      rows.push_back({typed("Din care accize   %:", "LOTM_ACC", kPercent, sale, Edit::ExcisePct),
                      shown("=", "LOTM_PACC", kMoney)});
      break;
    // A kind letter without a case of its own also gets this layout.
    default:  // 'S'
      rows.push_back({typed("Cost / Pret prestabilit:", "LOTM_PACH", kMoney, acq, Edit::Purchase)});
      rows.push_back({shown("Pret inregistrare:", "LOTM_PINR", kMoney)});
      rows.push_back({typed("Marja executant %:", "LOTM_ADCVIN", kWhole, sale, Edit::MarkupPct),
                      typed("=", "LOTM_PADVIN", kMoney, sale, Edit::Markup)});
      rows.push_back(
          {typed("Pret livrare (=tarif executant):", "LOTM_PLIV", kMoney, sale, Edit::Delivery)});
      break;
  }
  // The sale side, common to every kind.
  rows.push_back({shown("TVA %:", "LOTM_TVA", kPercent), shown("=", "LOTM_VTVA", kMoney),
                  typed("Pret de vinzare:", "LOTM_PVIN", kMoney, sale, Edit::Sale),
                  shown("", "LOTM_VERR")});
  rows.push_back({shown("Nomenclator:", "LOTM_PNOM", kMoney), shown("/", "LOTM_PNOMA", kMoney),
                  shown("Cistig realizat/lot:", "LOTM_CIST", kMoney)});
  return rows;
}

using rundata::varText;

// The form being read: what its fields' checks and the recompute need.
struct FormCtx {
  Runtime* rt = nullptr;
  LotReceipt receipt;
  LotFormMode mode;
  // Weak because the window's items hold this context through their drawing functions. A shared
  // pointer back to the window would keep both alive for good.
  std::weak_ptr<ui::Window> window;
  // Written by the item and warehouse checks and read whenever the notes beside those fields are
  // drawn, so a new name appears at the next redraw.
  std::string itemName, warehouseName;
};

// Runs "RLOTM " when the store has it, then draws every field again.
void refresh(FormCtx& c) {
  Runtime& rt = *c.rt;
  LotFormRun& run = rt.ext<LotFormRun>();
  // The lookup comes before the window test, and the hook runs before the redraw, so that values
  // the hook changes are the ones drawn.
  if (!run.refreshHook) run.refreshHook = scripts::hookDefined(rt, "RLOTM ");
  if (*run.refreshHook) (void)scripts::runHook(rt, "RLOTM ");
  ui::WindowRef w = c.window.lock();
  ui::Toolkit* tk = ui::uiOf(rt);
  // The context has no window until lotForm() has created it, and none after the window is gone.
  // The hook has run by then, and only the drawing is skipped.
  if (!w || !tk) return;
  if (auto* items = ui::formItems(*w)) (void)scripts::refreshItems(*tk, *items);
}

// The LOTM_ variables are the shared state: they are read into one price set, the chain is applied
// from the edited step, and the set is written back before the redraw. The edited variable must
// therefore already hold its new value.
void recompute(FormCtx& c, Edit e) {
  LotPrices p = lotPrices(*c.rt, c.receipt.flags);
  applyEdit(p, e);
  putLotPrices(*c.rt, p);
  refresh(c);
}

// A lot key NRTRAN + CODMAT + GEST already in lotm (another live record).
bool lotExists(Runtime& rt) {
  table::Table* lots = area(rt, "lotm");
  if (!lots) return false;
  // The widths have to match the fields, since the walk compares whole field texts with this key.
  // Receipt 240003, item CALC01 and warehouse 01 give 6 + 15 + 4 = 25 characters.
  const std::string key = padRight(varText(rt, "LOTM_NRTRAN"), 6) +
                          padRight(varText(rt, "LOTM_CODMAT"), 15) +
                          padRight(varText(rt, "LOTM_GEST"), 4);
  // Order and record are remembered and put back at the end, because other code relies on where
  // lotm stands.
  const int order = lots->order();
  const std::uint32_t rec = lots->recNo();
  (void)lots->setOrder(1);
  bool found = false;
  // The soft seek lands on the first key not below the wanted one. Several records may share the
  // key, so deleted ones are stepped over until a live one is found or the key changes.
  for ((void)lots->seek(Value::chr(key), table::SeekMode::Soft); !lots->eof() && !found;
       (void)lots->skip(1)) {
    if (text(*lots, col::NRTRAN) + text(*lots, col::CODMAT) + text(*lots, col::GEST) != key) break;
    found = !lots->deleted();
  }
  (void)lots->setOrder(order);
  (void)lots->goTo(rec);
  return found;
}

// The stock accounts of the lot's warehouse and item group: its warehouse
// type and stock account; a missing one refuses (services need none).
std::string stockAccounts(FormCtx& c) {
  // An empty result means no objection, and any other text is the refusal to show. Both the item
  // and the warehouse check end up here, as the account depends on the two together.
  Runtime& rt = *c.rt;
  const std::string gest = varText(rt, "LOTM_GEST"), group = varText(rt, "LOTM_GRUPA");
  // With either half still blank there is nothing to look up yet. The check of the field filled in
  // later does the work.
  if (trimBlanks(gest).empty() || trimBlanks(varText(rt, "LOTM_CODMAT")).empty()) return "";
  // The last two arguments are filled by the called function: the warehouse type, then the stock
  // account.
  std::vector<Value> a = {Value::chr(gest), Value::chr(group), Value(), Value()};
  std::optional<Value> found = callWithRefs(rt, "CNTS_GETCONT", a);
  if (!found) return "";  // no stock accounts in this program
  if (found->isLogical() && found->logical()) {
    rt.setVar("LOTM_TIPGEST", Value::chr(padRight(a[2].str(), 2)));
    rt.setVar("LOTM_CONT", Value::chr(padRight(a[3].str(), 11)));
    return "";
  }
  // A service lot passes without an account, and its type and account variables are left as they
  // were.
  if (trimBlanks(varText(rt, "LOTM_TIP")) == "S") return "";
  return "Gest:" + gest + " grupa:" + group + " - Cont de stoc INEXISTENT !";
}

// The item typed: it exists, the lot is new, the accounts exist; its group,
// unit, rates and catalogue prices come with it.
std::string itemCheck(FormCtx& c, bool changed) {
  // The steps run from the refusals to the recompute, so a refused item does not start the price
  // chain here.
  Runtime& rt = *c.rt;
  const bool import = trimBlanks(varText(rt, "LOTM_TIP")) == "I";
  if (!lotItem(rt, c.receipt, import && changed, &c.itemName)) return msg::kNoItem;
  if (table::Table* items = area(rt, "nomm")) {
    (void)items->setOrder(1);
    // The group has to be set before stockAccounts(), which passes LOTM_GRUPA to the account
    // lookup.
    if (items->seek(Value::chr(varText(rt, "LOTM_CODMAT")), table::SeekMode::Exact).ok() &&
        items->found())
      rt.setVar("LOTM_GRUPA", Value::chr(padRight(text(*items, col::GRUPA), 6)));
  }
  if (lotExists(rt)) return msg::kLotExists;
  if (std::string why = stockAccounts(c); !why.empty()) return why;
  // An unchanged item is checked again but not recomputed, which leaves prices typed in the
  // meantime alone. A changed one enters the chain at the duty for an import and at the VAT rate
  // otherwise.
  if (changed) recompute(c, import ? Edit::DutyPct : Edit::VatRate);
  return "";
}

std::string warehouseCheck(FormCtx& c) {
  Runtime& rt = *c.rt;
  std::vector<Value> a = {rt.getVar("LOTM_GEST"), Value(), Value()};
  std::optional<Value> found = callWithRefs(rt, "VF_GEST", a);
  // A program without VF_GEST accepts the code as typed. The name argument then stays empty and
  // the note beside the field is blank.
  if (found && !(found->isLogical() && found->logical())) return msg::kNoWarehouse;
  c.warehouseName = a[1].isText() ? a[1].str() : "";
  if (lotExists(rt)) return msg::kLotExists;
  return stockAccounts(c);
}

std::string unitCheck(Runtime& rt) {
  const Value unit = rt.getVar("LOTM_UMAMB");
  if (!unit.isText() || trimBlanks(unit.str()).empty()) return "";
  std::vector<Value> a = {unit, Value(), Value()};
  std::optional<Value> found = callWithRefs(rt, "VF_UM", a);
  // The condition is the whole conjunction: the unit is refused only when VF_UM exists and does
  // not answer true.
  return found && !(found->isLogical() && found->logical()) ? msg::kNoUnit : "";
}

std::string centreCheck(Runtime& rt) {
  const Value v = rt.getVar("LOTM_CENTLOT");
  if (!v.isText() || trimBlanks(v.str()).empty()) return "";
  // GET_CENTRU names the dictionary rubric that holds the centres. Without the function, or
  // without a text from it, the value is accepted unchecked.
  std::optional<Value> rubric = callByName(rt, "GET_CENTRU", {Value::chr("LR")});
  if (!rubric || !rubric->isText()) return "";
  return ui::dictionaryHas(rt, rubric->str(), v) ? "" : msg::kNoTerm;
}

bool archived(Runtime& rt, Date d) {
  const Value a = rt.getVar("DATAARHIVA");
  // The archive date itself counts as archived: with 31 December, a receipt of that day is
  // archived and one of 1 January is not. If either date is missing, nothing is archived.
  return a.isDate() && !a.date().empty() && !d.empty() && d <= a.date();
}

// Whether a field of the rule is entered in this form.
bool entered(Runtime& rt, const FormCtx& c, Access a) {
  const char op = c.mode.op;
  // Viewing and deleting close every field, whatever the flags say.
  if (op == 'V' || op == 'D') return false;
  const bool add = op == 'A';
  const std::string& flags = c.receipt.flags;
  switch (a) {
    case Access::Shown:
      return false;
    case Access::Key:
      return add;
    case Access::Warehouse:
      // A receipt that carries its own warehouse fixes it for its lots, so the field opens only
      // when the receipt has none.
      return add && trimBlanks(c.receipt.warehouse).empty();
    case Access::Quantity:
    case Access::Acquisition:
      return add || c.receipt.open();
    case Access::Sale:
      // On a closed receipt the sale prices can still be edited, except for "MA" lots. Mode 'E'
      // with type "MF" is entered, and with "MA" it is locked.
      return add || c.receipt.open() || trimBlanks(varText(rt, "LOTM_TIPGEST")) != "MA";
    case Access::Packaging:
      return flags.find('u') != std::string::npos;
    case Access::Remarks:
      // The flag opens the remarks in any mode that gets this far; without it they open for an
      // edit started from the browse.
      return flags.find('o') != std::string::npos || (op == 'E' && c.mode.fromBrowse);
    case Access::Centre:
      return !archived(rt, c.receipt.date);
    case Access::Supplementary:
      return op == 'A' || op == 'E';
  }
  return false;
}

// Collects the form's items in the order they are added. Each call takes a start column and
// returns the next free one, so the caller can continue a row. The object lives only while the
// form is built, so the functions stored in the items must not refer to it.
class Builder {
 public:
  Builder(Runtime& rt, std::shared_ptr<FormCtx> ctx) : rt_(rt), ctx_(std::move(ctx)) {}

  // The cells of a row, left to right from column `col`; the column after them.
  int row(int at, int col, const Row& cells) {
    for (const Cell& c : cells) col = cell(at, col, c);
    return col;
  }
  // A text computed when drawn.
  int note(int at, int col, std::function<std::string()> text) {
    auto s = std::make_shared<ui::SayItem>();
    s->row = at;
    s->col = col;
    // The width is fixed from the text at build time, so that a shorter text drawn later is padded
    // over the longer one. A text empty at that moment gets 30 columns.
    const std::size_t width = text().size();
    s->text = [text, width] { return Value::chr(padRight(text(), width > 0 ? width : 30)); };
    items_.push_back(s);
    return col + static_cast<int>(text().size()) + 1;
  }
  std::vector<ui::FormItem> take() { return std::move(items_); }

 private:
  int cell(int at, int col, const Cell& c) {
    if (!c.label.empty()) {
      items_.push_back(ui::sayItem(at, col, c.label));
      col += static_cast<int>(c.label.size()) + 1;
    }
    if (c.var.empty()) return col;
    // The error mark is drawn as a note and not as a field: "!" becomes three exclamation marks,
    // and anything else three blanks that wipe them out.
    if (c.var == "LOTM_VERR") {
      Runtime* rt = &rt_;
      return note(at, col, [rt] { return varText(*rt, "LOTM_VERR") == "!" ? "!!!" : "   "; });
    }
    // A pointer to the run is captured in place of this, because the builder is gone by the time
    // the form is read.
    Runtime* rt = &rt_;
    const std::string var = c.var;
    ui::GetRef g = ui::newGet(
        var,
        [rt, var](const std::optional<Value>& v) {
          if (v) rt->setVar(var, *v);
          return rt->getVar(var);
        },
        at, col, c.picture);
    // Decided once, when the form is built. A warehouse type that changes during entry does not
    // lock or open the sale fields.
    const bool in = entered(rt_, *ctx_, c.access);
    // The open key and warehouse cells start as unfilled and the other open cells as valid.
    g->cargo.status = !in                                                        ? ui::kGetLocked
                      : c.access == Access::Key || c.access == Access::Warehouse ? ui::kGetUnfilled
                                                                                 : ui::kGetValid;
    // The checks hold the context weakly and let the value pass if it is gone. The notes are what
    // keep it alive.
    std::weak_ptr<FormCtx> weak = ctx_;
    if (c.edit) {
      const Edit e = *c.edit;
      g->postValidate = [weak, e](ui::Get&, bool changed) {
        // Only a real change starts the chain. Merely passing through a field must not overwrite
        // prices set by hand further along.
        if (auto x = weak.lock(); x && changed) recompute(*x, e);
        return true;
      };
    } else if (var == "LOTM_STOCI") {
      g->postValidate = [weak](ui::Get&, bool changed) {
        if (auto x = weak.lock(); x && changed) recompute(*x, Edit::Quantity);
        return true;
      };
    } else if (var == "LOTM_CODMAT") {
      // Runs even without a change, since the warehouse typed after the item can turn the key into
      // one that exists.
      g->postValidate = [weak](ui::Get&, bool changed) {
        auto x = weak.lock();
        if (!x) return true;
        const std::string why = itemCheck(*x, changed);
        return ui::hValid(why.empty(), why);
      };
    } else if (var == "LOTM_GEST") {
      g->postValidate = [weak](ui::Get&, bool) {
        auto x = weak.lock();
        const std::string why = x ? warehouseCheck(*x) : "";
        return ui::hValid(why.empty(), why);
      };
    } else if (var == "LOTM_UMAMB") {
      g->postValidate = [rt](ui::Get&, bool) {
        const std::string why = unitCheck(*rt);
        return ui::hValid(why.empty(), why);
      };
    } else if (var == "LOTM_CENTLOT") {
      g->postValidate = [rt](ui::Get&, bool) {
        const std::string why = centreCheck(*rt);
        return ui::hValid(why.empty(), why);
      };
    }
    if (!c.rubric.empty()) {
      // This replaces any check set above. Supplementary cells carry no price step, so none is
      // lost. The value tested is the one in the edit buffer.
      if (c.checked)
        g->postValidate = [rt, rubric = c.rubric](ui::Get& get, bool) {
          return ui::hValid(ui::dictionaryHas(*rt, rubric, get.bufferValue()),
                            ui::text::kNotInDictionary);
        };
      g->cargo.f1 = [rt, help = entity::dictionaryHelp(c.rubric)](ui::Toolkit& k, ui::Get& get) {
        help(*rt, get.row + 2, get.col, k.maxRow() - 2);
      };
    }
    // F1: the pick list of the field's table (a beep without it).
    const char* help = var == "LOTM_CODMAT"  ? "HLP_NOMM"
                       : var == "LOTM_GEST"  ? "HLP_GEST"
                       : var == "LOTM_UMAMB" ? "HLP_UM"
                                             : nullptr;
    if (help)
      g->cargo.f1 = [rt, help, var](ui::Toolkit& k, ui::Get& get) {
        // The list needs room above its bottom row, maxRow - 2. Starting no lower than maxRow - 8
        // leaves it at least 7 rows: with maxRow 24, rows 16 to 22.
        const int top = std::min(get.row + 1, k.maxRow() - 8);
        // The warehouse of an item chosen: the stock accounts of its group.
        const std::string group = trimBlanks(varText(*rt, "LOTM_GRUPA"));
        // The registry is asked first because the call below requires the function. Without it, or
        // with no group yet, the plain warehouse list opens.
        if (var == "LOTM_GEST" && !group.empty() && rt->registry().find("HLP_CNTS")) {
          (void)callByNameRequired(
              *rt, "HLP_CNTS",
              {Value::num(top), Value::num(get.col), Value::num(k.maxRow() - 2),
               Value::logical(false), Value::chr(""), Value::chr(group)});
          return;
        }
        entity::callHelp(*rt, help, top, get.col, k.maxRow() - 2, false);
      };
    items_.push_back(g);
    return col + g->width() + 2;
  }

  Runtime& rt_;
  std::shared_ptr<FormCtx> ctx_;
  std::vector<ui::FormItem> items_;
};

// Returns the next free row, which is the given one when nothing was added.
int supplementaryRows(Runtime& rt, Builder& b, int at) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  table::Table* lots = area(rt, "lotm");
  std::optional<std::vector<ui::CsField>> cs;
  if (lots) cs = ui::supplementaryFields(rt, *lots, tk.maxCol() + 1);
  if (!cs || cs->empty()) return at;
  Value names = Value::array();
  for (const ui::CsField& f : *cs) names.arrayRef()->items.push_back(Value::chr(f.name));
  // The names are published before the room is measured, so LOTM_CS is set even when the warning
  // is shown and no field appears.
  rt.setVar("LOTM_CS", names);
  // Uses the same 4 extra rows as the window height in lotForm(). With maxRow 24 and the next row
  // 15, 4 fields fit (23 is not above 23) and 5 do not.
  if (at + static_cast<int>(cs->size()) + 4 > tk.maxRow() - 1) {
    sayWarning(rt, "Mariti fereastra, campurile suplimentare nu pot fi afisate!", 2);
    return at;
  }
  for (const ui::CsField& f : *cs) {
    Cell c = typed(padRight(f.label, 10) + ":", lotVar(f.name), f.picture, Access::Supplementary);
    // A blank term leaves the cell without F1 help and without a dictionary check, whatever the
    // next line sets.
    c.rubric = trimBlanks(f.term).empty() ? "" : f.term;
    c.checked = f.length != f.dictLength || f.upper;
    (void)b.row(at++, 1, {c});
  }
  return at;
}

std::string modeTitle(char op) {
  const char* prefix = op == 'V'   ? "VIZUALIZARE "
                       : op == 'E' ? "MODIFICARE "
                       : op == 'A' ? "ADAUGARE "
                                   : "STERGERE ";
  // Any letter other than V, E and A gets the deletion title.
  return prefix + std::string(kTitle);
}

}  // namespace

// Builds the window without reading it. The LOTM_ variables must be filled beforehand, as they
// decide the layout and which cells are open. The rows go into the builder from top to bottom, and
// readLotForm() then runs the window returned here.
ui::WindowRef lotForm(Runtime& rt, const LotReceipt& r, const LotFormMode& m) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  auto ctx = std::make_shared<FormCtx>();
  ctx->rt = &rt;
  ctx->receipt = r;
  ctx->mode = m;
  const std::string kindText = trimBlanks(varText(rt, "LOTM_TIP"));
  // The lot's own kind wins, then the first letter of the receipt's flags, then 'C' when both are
  // empty.
  const char kind = !kindText.empty() ? kindText[0] : r.flags.empty() ? 'C' : r.flags[0];
  const bool withFlag2 = r.flags.find('2') != std::string::npos;
  (void)lotItem(rt, r, false, &ctx->itemName);
  {
    // The name is fetched here as well as in the check, because a form with the warehouse locked
    // must show it from the start.
    std::vector<Value> a = {rt.getVar("LOTM_GEST"), Value(), Value()};
    if (callWithRefs(rt, "VF_GEST", a) && a[1].isText()) ctx->warehouseName = a[1].str();
  }

  Builder b(rt, ctx);
  // The names shown hold the form's context: it lives as long as the form.
  std::shared_ptr<FormCtx> c = ctx;
  int at = 0;
  // The warehouse with its name, the receipt and its date.
  int col = b.row(at, 1, {typed("Gestiunea:", "LOTM_GEST", "@!", Access::Warehouse)});
  (void)b.note(at, col, [c] { return padRight(c->warehouseName, 20).substr(0, 20); });
  (void)b.row(at++, 40, {shown("Nr.recep:", "LOTM_NRTRAN"), shown("din", "LOTM_DATAINT")});
  col = b.row(at, 1, {typed("Cod articol:", "LOTM_CODMAT", "@!", Access::Key)});
  (void)b.note(at++, col, [c] { return padRight(c->itemName, 30).substr(0, 30); });
  if (kind != 'S')
    (void)b.row(at++, 1,
                {typed("Ambalat in:", "LOTM_UMAMB", "@!", Access::Packaging),
                 typed("=", "LOTM_FCTCV", "999999.999", Access::Packaging), shown("", "LOTM_UM")});
  Row quantity = {shown("UM:", "LOTM_UM"),
                  typed("Intrat:", "LOTM_STOCI", kFormQuantity, Access::Quantity)};
  // A lot being added has no issues yet, so the column is left out.
  if (m.op != 'A') quantity.push_back(shown("Iesit:", "LOTM_IESIRI", kFormQuantity));
  quantity.push_back(shown("Stoc:", "LOTM_STOCF", kFormQuantity));
  (void)b.row(at++, 1, quantity);
  // The loop's r hides the receipt of the same name inside the body. The flags are read from the
  // receipt before the loop variable exists.
  for (const Row& r : priceRows(kind, r.flags.find('H') != std::string::npos))
    (void)b.row(at++, 1, r);
  (void)b.row(at++, 1,
              {typed("Data expirare:", "LOTM_DATAEXP", "", Access::Remarks),
               typed("Observatii:", "LOTM_OBS", "", Access::Remarks)});
  if (withFlag2) (void)b.row(at++, 1, {typed("Centru lot:", "LOTM_CENTLOT", "@!", Access::Centre)});
  // With "p" the installation's own fields of lotm (LOTM_CS names them): all
  // of them on rows of their own, or none and a warning when they do not fit.
  if (r.flags.find('p') != std::string::npos) at = supplementaryRows(rt, b, at);

  // The window takes 4 rows beyond the content but stays within the screen, and its top is never
  // placed above row 1.
  const int rows = std::min(at + 4, tk.maxRow() - 1);
  const int top = std::max(1, tk.wTop(rows));
  ui::WindowRef w = ui::newGetWindow(tk, "", top, 0, top + rows - 1, tk.maxCol(), modeTitle(m.op),
                                     Value(), b.take());
  // From here on refresh() can redraw the form, so this must be set before the form is read.
  ctx->window = w;
  return w;
}

bool readLotForm(Runtime& rt, ui::Window& form) {
  ui::Toolkit& tk = *ui::uiOf(rt);
  Value v = ui::readForm(tk, form);
  // Any result other than a logical true, including one that is not logical at all, counts as not
  // confirmed.
  return v.isLogical() && v.logical();
}

}  // namespace qv::stock
