// The account cards' browse. See card_browse.h.
//
// Layer: accounts.
#include "accounts/card_browse.h"

#include "accounts/card_windows.h"
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "core/textutil.h"
#include "entity/codes_help.h"
#include "entity/record/def_builders.h"
#include "entity/record/run_tables.h"
#include "entity/screen_parts.h"
#include "entity/screens.h"
#include "platform/value/text.h"
#include "scripts/packages/package_menu.h"
#include "ui/browse/browse.h"
#include "ui/toolkit/palette.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::accounts {
namespace {

using rundata::text;

// The rows of screens 2 and 3 as filter texts (FACF_FILT).
constexpr const char* kLeiRows = "EMPTY(MONEDA)";
constexpr const char* kCurrencyRows = "!EMPTY(MONEDA)";

enum Col {
  kPartner,
  kNumber,
  kDate,
  kType,
  kDocument,
  kDocumentShort,
  kCurrency,
  kBilled,
  kSettled,
  kBilledCurrency,
  kSettledCurrency,
  kVatOperation,
  kVatDue,
  kVatOpen,
  kVatMade,
  kFlags,
  kColumns
};

std::vector<entity::BrowseColumn> columns(Side side) {
  using entity::columnOf;
  const bool c = side == Side::Customers;
  std::vector<entity::BrowseColumn> v(kColumns);
  v[kPartner] = columnOf("Partener ", "");
  v[kPartner].data = [](Runtime&, table::Table& t) {
    return Value::chr(text(t, col::TIPPART) + "-" + text(t, col::PARTENER));
  };
  v[kNumber] = columnOf(c ? "Nr.fac" : "Nr.rec", col::NR);
  v[kDate] = columnOf(c ? " Data fac." : " Data rec.", col::DATA);
  v[kType] = columnOf("T.doc", col::TIPDOC);
  v[kDocument] = columnOf(" Nr.document...", col::NRDOC);
  v[kDocumentShort] = columnOf("Nr.docum...", col::NRDOC);
  v[kCurrency] = columnOf("Mon", col::MONEDA);
  v[kBilled] = columnOf("Tot. factura", col::VALFAC, 0, "", false, "99999999.99");
  v[kSettled] =
      columnOf(c ? "  Incasari  " : "    Plati   ", col::VALPLA, 0, "", false, "99999999.99");
  v[kBilledCurrency] = columnOf("Tot. factura", col::DOLFAC, 0, "", false, "99999999.99");
  v[kSettledCurrency] =
      columnOf(c ? "  Incasari  " : "    Plati   ", col::DOLPLA, 0, "", false, "99999999.99");
  v[kVatOperation] = columnOf("OpTva", col::OPTVA);
  v[kVatDue] = columnOf("Data exig", "");
  v[kVatDue].data = [](Runtime&, table::Table& t) {
    // "* ll.zz" when the VAT becomes due inside the period, on collection.
    const Date due = rundata::date(t, col::DSCADTVA);
    const Selection s = Selection::parse(text(t, col::FILTRU));
    if (due.empty() || due < s.start || due > s.end ||
        text(t, col::OPTVA).find('z') == std::string::npos)
      return Value::chr(std::string(7, ' '));
    char b[16];
    std::snprintf(b, sizeof b, "* %02d.%02d", due.month(), due.dayOfMonth());
    return Value::chr(b);
  };
  v[kVatOpen] = columnOf(" TVA neexig.", col::VALTVA, 0, "", false, "99999999.99");
  v[kVatMade] =
      columnOf(" TVA exigib.", c ? col::INCTVA : col::PLATVA, 0, "", false, "99999999.99");
  v[kFlags] = columnOf("#0", col::RS);
  // "R" movements, "S" a closing balance: a typed code is looked for
  // anywhere in the flags, so "S" also finds the cards marked "RS".
  v[kFlags].helpRun =
      entity::codesOffered({"R - Rulaj # 0", "S - Sold final # 0", "RS- Rulaj si sold final # 0"},
                           2, "Rulaj si/sau sold final # 0 ?");
  v[kFlags].matches = [](Runtime&, table::Table& t, const std::string& filter) {
    const std::string code = trimBlanks(upperAscii(filter));
    return code.empty() || text(t, col::RS).find(code) != std::string::npos;
  };
  return v;
}

// The screen of the stored currency kind: "L" the lei rows (2), "V" the
// currency rows (3), otherwise all (1).
int kindScreen(Runtime& rt, Side side) {
  Selection s;
  Levels l;
  if (!storedCriteria(rt, side, &s, &l)) return 1;
  return s.currency == 'L' ? 2 : s.currency == 'V' ? 3 : 1;
}

// After an extraction the browse starts again from the top, on the screen
// of the new currency kind.
void afterExtraction(Runtime& rt, const entity::EntityDef& def, Side side, bool done) {
  if (!done) return;
  ui::Toolkit* tk = ui::uiOf(rt);
  ui::Window* w = entity::currentBrowse(rt, def);
  if (tk && w) ui::hfHome(*tk, *w);
  rt.setVar("X_FLGECRAN", Value::num(kindScreen(rt, side)));
}

// When an entry of the browse's menus is offered: on the screens listed
// (none: every one), not on cards ordered by document date ("D") unless
// `byDocDate`, only on cards grouped last by invoice with `byInvoice`. Read
// from the screen shown and the stored criteria whenever the menus are
// built.
struct Offered {
  std::vector<int> screens;
  bool byDocDate = true;
  bool byInvoice = false;
};
std::function<bool(Runtime&)> offeredWhen(Side side, Offered o) {
  return [side, o](Runtime& rt) {
    Selection s;
    Levels l;
    (void)storedCriteria(rt, side, &s, &l);
    const Value v = rt.getVar("X_FLGECRAN");
    const int screen = v.isNum() ? static_cast<int>(v.num()) : 1;
    if (!o.screens.empty() &&
        std::find(o.screens.begin(), o.screens.end(), screen) == o.screens.end())
      return false;
    return (o.byDocDate || !s.byDocDate) && (!o.byInvoice || l.last() == 'F');
  };
}

}  // namespace

entity::EntityRef cardsEntity(Side side, const CardsOffer& offer) {
  const bool c = side == Side::Customers;
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = cardAlias(side);
  d->title = c ? "Fise clienti" : "Fise furnizori";
  d->prefix = c ? "FACF" : "FURF";
  d->keyField = col::CHEIE;
  d->nameField = col::DENUMIRE;
  d->noun = "rind";
  d->opensIfCatalogued = {c ? "fac" : "tran", "inc", "tdoc", "tjur", "firm", "per", "csch"};
  d->columns = columns(side);
  const char* who = c ? "Clienti" : "Furnizori";
  const std::vector<int> lei = {kPartner,  kNumber, kDate,    kType,
                                kDocument, kBilled, kSettled, kFlags};
  d->layouts = {{std::string("1. ") + who + " in lei si valuta", lei},
                {std::string("2. ") + who + " in lei   ", lei},
                {std::string("3. ") + who + " in valuta",
                 {kPartner, kNumber, kDate, kType, kDocumentShort, kCurrency, kBilledCurrency,
                  kSettledCurrency, kFlags}}};
  // Screen 2 shows the rows in lei, screen 3 those in a currency.
  d->layouts[1].rows = [](Runtime&, table::Table& t) { return isBlank(text(t, col::MONEDA)); };
  d->layouts[1].rowsText = kLeiRows;
  d->layouts[2].rows = [](Runtime&, table::Table& t) { return !isBlank(text(t, col::MONEDA)); };
  d->layouts[2].rowsText = kCurrencyRows;
  // The browse opens on the screen of the stored currency kind.
  d->firstLayout = [side](Runtime& rt, table::Table&) { return kindScreen(rt, side); };
  d->layouts.push_back(
      {std::string("4. ") + who + " - date TVA      ",
       {kPartner, kNumber, kDate, kType, kVatOperation, kVatDue, kVatOpen, kVatMade, kFlags}});
  d->layouts.back().when = [side](Runtime& rt) {
    Selection s;
    Levels l;
    return storedCriteria(rt, side, &s, &l) && l.last() == 'F';
  };
  d->viewOther = [side](Runtime& rt, const std::string&) { return cardsView(rt, side); };
  const entity::EntityDef* self = d.get();
  d->operation = [self, side](Runtime& rt, const std::string& op, const std::string&) {
    if (op == "V") {
      (void)cardsView(rt, side);
      return;
    }
    if (op == "E" || op == "A" || op == "D") return;
    (void)entity::allEntity(rt, *self, op);
  };
  d->leaving = [side](Runtime& rt) { leaveCards(rt, side); };
  entity::MenuCaptions& m = d->menu;
  m.edit = m.add = m.remove = "";
  m.layouts = "Fereastra";
  m.view = " Vizualizare ";
  m.lists = " Listare ";
  m.back = " Esc-revenire ";
  entity::MenuEntry extract;
  extract.caption = " Extragere ";
  extract.beforeLists = true;
  const char* fn = c ? "FACF_EXTRAGE" : "FURF_EXTRAGE";
  auto run = [self, side](ExtractRequest r) {
    return [self, side, r](Runtime& rt) {
      afterExtraction(rt, *self, side, cardsExtract(rt, side, r));
    };
  };
  extract.entries = {{"Vizualizare criterii", fn},
                     {"Extragere noua", fn},
                     {"Extragere cu criteriile curente", fn}};
  extract.actions = {run({.mode = 'V'}), run({.mode = 'N'}), run({.mode = 'R'})};
  // The separator and the presets' heading give way to the provisions'
  // preset on a 25-row screen.
  if (!(offer.provisions && offer.compact)) {
    extract.entries.insert(extract.entries.end(), {{"", ""}, {"Extrageri tipice pentru:", fn}});
    extract.actions.insert(extract.actions.end(), {{}, [](Runtime&) {}});
  }
  for (const Preset& p : presets(side)) {
    if (p.code == 'O' && !offer.provisions) continue;
    extract.entries.emplace_back(p.menu, fn);
    extract.actions.push_back(run({.mode = 'N', .preset = &p}));
  }
  // The operations differ by screen: the revaluation on the currency
  // screen, the provisions on the first one of cards grouped last by
  // invoice.
  entity::MenuEntry operations;
  operations.caption = " Operatii ";
  operations.beforeLists = true;
  operations.entries = {{"Reevaluare facturi externe ", c ? "FACF_REEV" : "FURF_REEV"}};
  operations.actions = {[side](Runtime& rt) { (void)cardsRevalue(rt, side); }};
  operations.offered = {offeredWhen(side, {.screens = {3}, .byDocDate = false})};
  if (c) {
    operations.entries.emplace_back("Calcul provizioane ", "FACF_PROV");
    operations.actions.push_back([](Runtime& rt) { (void)cardsProvisions(rt); });
    operations.offered.push_back(offeredWhen(side, {.screens = {1}, .byInvoice = true}));
  }
  d->extraMenu = {extract, operations};
  // The package commands of the cards, after the lists.
  d->openMenu = packages::importExportOnOpen(c ? "FACF" : "FURF");
  const char* user = c ? "FACF_REPO" : "FURF_REPO";
  const std::string pre = c ? "FACF" : "FURF";
  // The lists differ by screen: the rows' list everywhere; the others not
  // on cards by document date; the VAT pair only on cards grouped last by
  // invoice; the age list on the screens of every row; the penalties on the
  // lei screen.
  auto list = [side](const char* caption, std::string call, int argument, Offered o) {
    entity::ListDef l{caption, "", "", {}, std::move(call), argument};
    l.when = offeredWhen(side, std::move(o));
    return l;
  };
  const Offered always, noDocDate{.byDocDate = false};
  d->lists = {
      list(c ? "Facturi clienti/Incasari " : "Facturi furnizori/Plati ", pre + "_PRINT", 0, always),
      list(c ? "Fise clienti" : "Fise furnizori", pre + "_FISA", 0, noDocDate),
      list(c ? "Balanta clienti" : "Balanta furnizori", pre + "_BALANTA", 0, noDocDate),
      list(c ? "Balanta incasari restante" : "Balanta plati restante", pre + "_BALPLREST", 0,
           {.screens = {1, 4}, .byDocDate = false}),
      list(c ? "Fise TVA la incasare" : "Fise TVA la plata", pre + "_FISA", 1,
           {.byDocDate = false, .byInvoice = true}),
      list(c ? "Balanta TVA la incasare" : "Balanta TVA la plata", pre + "_BALANTA", 1,
           {.byDocDate = false, .byInvoice = true}),
      list("Penalitati de intirziere", pre + "_PENAL", 0, {.screens = {2}}),
      list("Liste utilizator", user, 0, noDocDate),
      list("Export in Excel ", "X_XLS", 0, noDocDate)};
  return d;
}

namespace {

// The browse of the cards, the table opened exclusively for the run.
bool opCards(Runtime& rt, Side side, const std::string& op) {
  if (!openCards(rt, side)) return false;
  if (table::Table* t = rundata::area(rt, cardAlias(side)); t) {
    (void)t->setOrder(1);
    (void)t->goTop();
  }
  // The provisions' preset under the second revaluation method, when the
  // invoices carry a provision class.
  CardsOffer offer;
  if (side == Side::Customers && revaluationMethod(rt, side) == "2") {
    table::Table* fac = rundata::area(rt, "fac");
    offer.provisions = !fac || fac->fieldPos(col::COD_PRV) > 0;
  }
  if (ui::Toolkit* tk = ui::uiOf(rt)) offer.compact = tk->maxRow() < 25;
  entity::EntityRef def = cardsEntity(side, offer);
  const bool done = entity::opEntity(rt, *def, op, "");
  rundata::closeTables(rt, {cardAlias(side)});
  return done;
}

std::string textOf(const Value& v) {
  return v.isText() ? v.str() : std::string();
}

// FACF_EXTRAGE(mode, currency kind, preset code).
bool extractByName(Runtime& rt, Side side, Args& a) {
  ExtractRequest r;
  const std::string mode = textOf(a[0]), kind = textOf(a[1]), code = textOf(a[2]);
  r.mode = mode.empty() ? 'N' : upperAscii(mode[0]);
  r.currency = kind.empty() ? ' ' : upperAscii(kind[0]);
  for (const Preset& p : presets(side))
    if (!code.empty() && p.code == upperAscii(code[0]) && p.currency == r.currency) r.preset = &p;
  return cardsExtract(rt, side, r);
}

}  // namespace

void registerCardBrowse(Registry& reg) {
  for (const Side side : {Side::Customers, Side::Suppliers}) {
    const std::string p = side == Side::Customers ? "FACF" : "FURF";
    reg.addCallable("OP_" + p, [side](Runtime& rt, Args& a) {
      (void)opCards(rt, side, textOf(a[0]));
      return Value::logical(true);
    });
    reg.addCallable(p + "_EXTRAGE", [side](Runtime& rt, Args& a) {
      return Value::logical(extractByName(rt, side, a));
    });
    reg.addCallable(p + "_REEV",
                    [side](Runtime& rt, Args&) { return Value::logical(cardsRevalue(rt, side)); });
    if (side == Side::Customers) {
      for (const auto& [name, rule] :
           {std::pair{"FACF_TVAEX", VatRule::None}, std::pair{"FACF_ETVAEX", VatRule::Before2014},
            std::pair{"FACF_ITVAEX", VatRule::From2014}})
        reg.addCallable(
            name, [rule](Runtime& rt, Args&) { return Value::logical(cardsVatDue(rt, rule)); });
      reg.addCallable("FACF_PROV",
                      [](Runtime& rt, Args&) { return Value::logical(cardsProvisions(rt)); });
    }
    if (side == Side::Customers)
      reg.addCallable("PE_HLP", [](Runtime& rt, Args& a) {
        const int top = a[0].isNum() ? static_cast<int>(a[0].num()) : 5;
        const int left = a[1].isNum() ? static_cast<int>(a[1].num()) : 20;
        return Value::logical(levelHelp(rt, top, left));
      });
    reg.addCallable(p + "_FILT", [](Runtime& rt, Args&) {
      const Value screen = rt.getVar("X_FLGECRAN");
      const int n = screen.isNum() ? static_cast<int>(screen.num()) : 1;
      return Value::chr(n == 2 ? kLeiRows : n == 3 ? kCurrencyRows : "");
    });
    reg.addCallable(p + "_VIEW",
                    [side](Runtime& rt, Args&) { return Value::logical(cardsView(rt, side)); });
    reg.addCallable(p + "_REPO", [side](Runtime& rt, Args&) {
      const bool c = side == Side::Customers;
      std::optional<Value> r =
          callByName(rt, "X_REPO",
                     {Value::chr(cardAlias(side)), Value::chr(c ? "FACFU" : "FURFU"),
                      Value::chr(c ? "Fise clienti (utilizator)" : "Fise furnizor (utilizator)")});
      return r ? *r : Value::logical(false);
    });
  }
}

}  // namespace qv::accounts
