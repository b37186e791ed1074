// The item catalogue over the entity template.
//
// Layer: reference. See items.h.
#include "reference/items.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/params.h"
#include "core/textutil.h"
#include "entity/record/buffer.h"
#include "entity/record/def_builders.h"
#include "entity/record/lookup.h"
#include "entity/register_entity.h"
#include "entity/screens.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"
#include "reference/exact_decimal.h"
#include "reference/items_browse.h"
#include "reference/items_equiv.h"
#include "reference/items_lists.h"
#include "reference/items_recalc.h"
#include "reference/lookups.h"
#include "scripts/packages/package_menu.h"
#include "ui/bindings/native_block.h"
#include "ui/bindings/window_args.h"
#include "ui/toolkit/ui_runtime.h"

namespace qv::reference {
namespace {

using entity::BrowseColumn;
using entity::columnOf;
using entity::fieldOf;
using entity::FormField;
using entity::FormMode;

constexpr char kMoneyRubric[] = "Moneda      ";
constexpr char kTxiRubric[] = "394-PROD-TXI";
constexpr char kTx0Rubric[] = "394-PROD-TX0";
constexpr char kCaenRubric[] = "394-CAEN-ACT";
constexpr char kSection[] = "NOMENCLATOR_ARTICOLE";
constexpr int kNameOrder = 2;

// A column or field whose F1 lists the terms of a dictionary rubric.
template <class Part>
Part withRubric(Part p, const char* rubric) {
  p.helpRun = entity::dictionaryHelp(rubric);
  return p;
}

// ---- Columns and layouts --------------------------------------------------------

enum Col {
  kCod,
  kDenumire,
  kUm,
  kPretVal,
  kMon,
  kPretLei,
  kPretVan,
  kGrupa,
  kPozVama,
  kVama,
  kTipTva,
  kTva,
  kPozAcc,
  kAcc,
  kProdTxi,
  kProdPf,
  kCaen,
  kNc,
  kCpv,
  kUmEce,
  kDenumireIngusta9,
  kDenumireIngusta10
};

// The narrow name of layouts 9 and 10: the screen width (80 columns) less
// every other column of the layout with its separator, less 2, at most 30.
std::string narrowHeading(std::initializer_list<int> others) {
  int width = 80;
  for (int w : others) width -= w + 1;
  width = std::clamp(width - 2, 1, 30);
  std::string h = "Denumire";
  h.resize(static_cast<std::size_t>(width), ' ');
  return h;
}

std::vector<BrowseColumn> columns() {
  // The name searched in order 2 from its beginning when the installation
  // asks for it, else anywhere in the name.
  BrowseColumn name = columnOf("Denumire                      ", col::DENUM, kNameOrder, "", true,
                               "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  name.ordered = [](Runtime& rt) { return xparam_Gdanu(rt, kSection, "ORDINE_DENUM", "NU"); };
  BrowseColumn mon = columnOf("Mon", col::MONEDA);
  mon.helpRun = entity::dictionaryHelp(kMoneyRubric);
  BrowseColumn ece = columnOf("Um-ECE", "", 0, "HLP_U5");
  ece.data = [](Runtime& rt, table::Table& t) {
    entity::Found f =
        entity::lookupAlias(rt, "um", col::COD, 1, col::CODN, t.get(t.fieldPos(col::UM)).str());
    return f.found ? f.name : Value::chr("      ");
  };
  BrowseColumn narrow9 = name, narrow10 = name;
  narrow9.heading = narrowHeading({15, 13, 13, 8});
  narrow10.heading = narrowHeading({15, 12, 12, 3, 6});
  return {columnOf("      Cod      ", col::COD, 1, "HLP_NOMME"),
          name,
          columnOf("U.M", col::UM, 0, "HLP_UM"),
          columnOf("Pret liv-val", col::PVINV, 0, "", false, "999999999.999"),
          mon,
          columnOf("Pret liv-lei", col::PVIN, 0, "", false, "999999999.99"),
          columnOf("Pret van-lei", col::PVINA, 0, "", false, "999999999.99"),
          columnOf("Grupa ", col::GRUPA, 3, "HLP_GRM"),
          columnOf(" Pozitie  ", col::VAMAPOZ, 4, "HLP_VAMA"),
          columnOf("Vama ", col::VAMA, 0, "", false, "999.9"),
          columnOf("  TipTVA  ", col::TVAPOZ, 0, "HLP_ICM"),
          columnOf(col::TVA, col::TVA, 0, "", false, "999"),
          columnOf(" Pozitie  ", col::ACZPOZ, 0, "HLP_ACC"),
          columnOf("Acc", col::ACZ, 0, "", false, "999"),
          withRubric(columnOf(" Cod Prod.Txi", col::PROD_TXI, 0, "", false, "@!"), kTxiRubric),
          withRubric(columnOf(" Cod Prod.PF ", col::PROD_TX0, 0, "", false, "@!"), kTx0Rubric),
          withRubric(columnOf("CaenAct.", col::CAEN_ACT, 0, "", false, "@!"), kCaenRubric),
          columnOf("   Cod NC   ", col::NC, 0, "HLP_U3"),
          columnOf("   Cod CPV  ", col::CPV, 0, "HLP_U4"),
          ece,
          narrow9,
          narrow10};
}

std::vector<entity::Layout> layouts() {
  return {
      {" 1. Pret livrare si vanzare in lei", {kCod, kDenumire, kUm, kPretLei, kPretVan}},
      {" 2. Pret livrare in lei           ", {kCod, kDenumire, kGrupa, kUm, kAcc, kPretLei, kTva}},
      {" 3. Pret vanzare in lei           ", {kCod, kDenumire, kGrupa, kUm, kTva, kPretVan}},
      {" 4. Pret livrare in valuta        ", {kCod, kDenumire, kGrupa, kUm, kPretVal, kMon, kTva}},
      {" 5. Pret livrare in valuta si lei ", {kCod, kDenumire, kPretVal, kMon, kPretLei}},
      {" 6. Taxe si impozite: TVA         ", {kCod, kDenumire, kGrupa, kTva, kTipTva, kVama, kAcc}},
      {" 7. Taxe si impozite: Vama        ",
       {kCod, kDenumire, kGrupa, kVama, kPozVama, kTva, kAcc}},
      {" 8. Taxe si impozite: Accize      ", {kCod, kDenumire, kGrupa, kAcc, kPozAcc, kVama, kTva}},
      {" 9. Coduri D394                   ", {kCod, kDenumireIngusta9, kProdTxi, kProdPf, kCaen}},
      {"10. Coduri NC,CPV,Um-ECE          ", {kCod, kDenumireIngusta10, kNc, kCpv, kUm, kUmEce}},
      // The supplementary fields after the usual six; prices, unit and group
      // make room for them in that order, the name narrows.
      {"11. Campuri suplimentare          ",
       {kCod, kDenumire, kGrupa, kUm, kPretLei, kPretVan},
       true,
       {5, 4, 3, 2},
       1}};
}

// ---- The buffer's price chain ------------------------------------------------------

double num(Runtime& rt, const char* var) {
  return rt.getVar(var).num();
}

// The decimals of a numeric field of nomm (`dflt` when the table is not open).
int decimalsOf(Runtime& rt, const char* field, int dflt) {
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
  int pos = t ? t->fieldPos(field) : 0;
  return pos ? t->fields()[static_cast<std::size_t>(pos - 1)].dec : dflt;
}

PriceChain chainOf(Runtime& rt) {
  return {num(rt, "NOMM_PVINV"), num(rt, "NOMM_CURS"), num(rt, "NOMM_PVIN"),
          num(rt, "NOMM_PVINA"), num(rt, "NOMM_TVA"),  decimalsOf(rt, col::PVINV, 3)};
}

void putChain(Runtime& rt, const PriceChain& p) {
  rt.setVar("NOMM_CURS", Value::num(p.rate, 9, 6));
  rt.setVar("NOMM_PVIN", Value::num(p.pvin, 12, 2));
  rt.setVar("NOMM_PVINA", Value::num(p.pvina, 12, 2));
}

// NOMM_CALCPVIN over the buffer: only with a currency.
void calcPvin(Runtime& rt) {
  if (trimBlanks(rt.getVar("NOMM_MONEDA").str()).empty()) return;
  PriceChain p = chainOf(rt);
  pricesFromCurrency(p);
  putChain(rt, p);
}

// NOMM_CALCCURS: an empty currency gives rate 0; a changed currency takes its
// operation rate at the working day.
void calcCurs(Runtime& rt, bool changed) {
  std::string cur = rt.getVar("NOMM_MONEDA").str();
  if (trimBlanks(cur).empty()) {
    rt.setVar("NOMM_CURS", Value::num(0, 9, 6));
  } else if (changed) {
    Value day = rt.getVar("DATACURENTA");
    rt.setVar("NOMM_CURS",
              Value::num(vfRate(rt, cur, day.isDate() ? day.date() : Date(), false).rate, 9, 6));
  }
  calcPvin(rt);
}

// F1 on the rate: the rates of the item's currency from the working day
// (HLP_CSCH, by name); the rate chosen is typed into the field.
void rateHelp(Runtime& rt, int top, int left, int bottom) {
  const std::string cur = rt.getVar("NOMM_MONEDA").str();
  Value day = rt.getVar("DATACURENTA");
  Value pick = ui::nativeBlock(
      [](Runtime& r, std::vector<Value>&) {
        table::Table* t = coreState(r).areas.table(coreState(r).areas.areaOf("csch"));
        double rate = t && !t->eof() ? t->get(t->fieldPos(col::CURS)).num() : 0;
        return Value::chr(trimBlanks(formatNumber(rate, 9, 6)));
      },
      "{|c| LTRIM(STR(csch->CURS, 9, 6))}");
  std::vector<Value> args{
      Value::num(top),
      Value::num(left),
      Value::num(bottom),
      pick,
      Value::chr(cur),
      Value::chr(trimBlanks(cur).empty() ? std::string()
                                         : rateKey(rt, cur, day.isDate() ? day.date() : Date())),
      Value::logical(false)};
  (void)rt.callFunction("HLP_CSCH", args);
}

// ---- Form fields -------------------------------------------------------------------

int namesState(const FormMode& m) {
  if (m.op == 'V' || m.op == 'D') return entity::kLocked;
  if (m.op == 'A') return m.copy ? entity::kEditable : entity::kRequired;
  return m.layout >= 2 && m.layout <= 5 ? entity::kLocked : entity::kEditable;
}
int currencyState(const FormMode& m) {
  if (m.op == 'V' || m.op == 'D') return entity::kLocked;
  if (m.op == 'A') return entity::kEditable;
  int l = m.layout;
  return l == 1 || l == 4 || l == 5 || l == 6 ? entity::kEditable : entity::kLocked;
}
// The rate: its editable copy follows the currency price, and in an edit of
// layouts 2-5 the display copy beside it is editable as well; one field
// here, asked once.
int rateState(const FormMode& m) {
  if (m.op == 'E' && m.layout >= 2 && m.layout <= 5) return entity::kEditable;
  return currencyState(m);
}
int taxesState(const FormMode& m) {
  return m.op == 'A' ? entity::kEditable : namesState(m);
}

// A field with a unit after its value ("%", "kg", "lei").
FormField after(FormField f, const char* unit) {
  f.note = [unit](Runtime&) { return std::string(unit); };
  return f;
}

// The picture of a numeric field of nomm from its width and decimals
// (`width`.`decimals` when the table is not open).
std::string numberPicture(Runtime& rt, const char* field, int width, int decimals) {
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("nomm"));
  if (int pos = t ? t->fieldPos(field) : 0) {
    const table::FieldDesc& d = t->fields()[static_cast<std::size_t>(pos - 1)];
    width = d.width;
    decimals = d.dec;
  }
  std::string p(static_cast<std::size_t>(decimals ? width - decimals - 1 : width), '9');
  if (decimals) p += "." + std::string(static_cast<std::size_t>(decimals), '9');
  return p;
}

std::vector<FormField> formFields() {
  std::vector<FormField> v;
  FormField cod = fieldOf("Cod:", col::COD, "@!", [](const FormMode& m) {
    return m.op == 'A' ? entity::kRequired : entity::kLocked;
  });
  cod.help = "HLP_GRM";  // the owner's choice: F1 on the code lists the groups
  cod.valid = [](Runtime& rt, const Value& v) -> std::string {
    if (rt.getVar("X_OPER").str() != "A") return "";
    if (trimBlanks(v.str()).empty()) return "Cod vid !";
    std::string code = v.str();
    code.resize(15, ' ');
    if (entity::lookupAlias(rt, "nomm", col::COD, 1, "", code).found) return "Articol EXISTENT !";
    return "";
  };
  v.push_back(cod);
  FormField ech = fieldOf("Cod articol echiv:", "ART_ECH", "@!", namesState);
  ech.help = "HLP_ART_ECH";
  ech.valid = [](Runtime& rt, const Value& x) {
    return trimBlanks(rt.getVar("NOMM_COD").str()).empty() ? std::string() : valArtEch(rt, x.str());
  };
  v.push_back(ech);
  v.push_back(fieldOf("Denumire:", col::DENUM, "!XXXXXXXXXXXXXXXXXXXXXXXXXXXXX", namesState));
  v.push_back(fieldOf("Descriere:", col::DESCR, "@S60", namesState));
  FormField grupa = fieldOf("Grupa:", col::GRUPA, "@!", namesState);
  grupa.help = "HLP_GRM";
  grupa.note = entity::nameNote("GRM_DENUM");
  v.push_back(grupa);
  FormField um = fieldOf("Unitate de masura:", col::UM, "@!", namesState);
  um.help = "HLP_UM";
  um.note = entity::nameNote("UM_DENUM");
  um.valid = [](Runtime&, const Value& x) {
    return trimBlanks(x.str()).empty() ? std::string("Unitate de masura INEXISTENTA !")
                                       : std::string();
  };
  v.push_back(um);
  FormField tip = fieldOf("Tip TVA:", col::TVAPOZ, "@!", namesState);
  tip.help = "HLP_ICM";
  tip.refreshes = {col::TVA, col::PVINA};
  tip.valid = [](Runtime& rt, const Value& x) -> std::string {
    bool found = false;
    double rate = currentVatRate(rt, x.str(), &found);
    if (!found) return "TipTVA inexistent !";
    rt.setVar("NOMM_TVA", Value::num(rate, 3, 0));
    PriceChain p = chainOf(rt);
    pricesFromLei(p);
    rt.setVar("NOMM_PVINA", Value::num(p.pvina, 12, 2));
    return "";
  };
  v.push_back(tip);
  v.push_back(after(fieldOf("Cota TVA:", col::TVA, "999", entity::locked), "%"));
  // The price chain: a field the user changes moves the others (onChange);
  // the fields it moves are only shown again.
  FormField pvinv = fieldOf("Pret unitar livrare:", col::PVINV, "", currencyState);
  pvinv.pictureOf = [](Runtime& rt) { return numberPicture(rt, col::PVINV, 12, 3); };
  pvinv.refreshes = {col::PVIN, col::PVINA};
  pvinv.onChange = [](Runtime& rt, const Value&) { calcPvin(rt); };
  v.push_back(pvinv);
  FormField mon = withRubric(fieldOf("", col::MONEDA, "@!", currencyState), kMoneyRubric);
  mon.refreshes = {col::CURS, col::PVIN, col::PVINA};
  mon.valid = [](Runtime& rt, const Value& x) -> std::string {
    if (trimBlanks(x.str()).empty()) {
      if (num(rt, "NOMM_PVINV") != 0) return text::kEmptyCurrency;
    } else if (!vfDict(rt, kMoneyRubric + x.str()).found) {
      return text::kNoCurrency;
    }
    return "";
  };
  mon.onChange = [](Runtime& rt, const Value&) { calcCurs(rt, true); };
  v.push_back(mon);
  FormField curs = fieldOf("x", col::CURS, "99.999999", rateState);
  curs.refreshes = {col::PVIN, col::PVINA};
  curs.helpRun = rateHelp;
  curs.onChange = [](Runtime& rt, const Value&) { calcPvin(rt); };
  v.push_back(curs);
  FormField pvin = fieldOf("=", col::PVIN, "999999999.99", entity::editable);
  pvin.note = [](Runtime&) { return std::string("lei"); };
  pvin.refreshes = {col::CURS, col::PVINA};
  pvin.onChange = [](Runtime& rt, const Value&) {
    PriceChain p = chainOf(rt);
    pricesFromLei(p);
    putChain(rt, p);
  };
  v.push_back(pvin);
  FormField pvina = fieldOf("Pret unitar vanzare:", col::PVINA, "999999999.99", entity::editable);
  pvina.refreshes = {col::PVIN, col::CURS};
  pvina.onChange = [](Runtime& rt, const Value&) {
    PriceChain p = chainOf(rt);
    pricesFromSale(p);
    putChain(rt, p);
  };
  pvina.note = [](Runtime&) { return std::string("lei"); };
  v.push_back(pvina);
  FormField vamapoz = fieldOf("Pozitia VAMA:", col::VAMAPOZ, "@!", taxesState);
  vamapoz.help = "HLP_VAMA";
  v.push_back(vamapoz);
  v.push_back(after(fieldOf("Taxa:", col::VAMA, "999.9", taxesState), "%"));
  FormField acz = fieldOf("Pozitia ACCIZA:", col::ACZPOZ, "@!", taxesState);
  acz.help = "HLP_ACC";
  acz.refreshes = {col::ACZ};
  acz.valid = [](Runtime& rt, const Value& x) -> std::string {
    if (trimBlanks(x.str()).empty()) {
      rt.setVar("NOMM_ACZ", Value::num(0, 3, 0));
      return "";
    }
    entity::Found f = entity::lookupAlias(rt, "acc", col::ACCPOZ, 1, col::ACC, x.str());
    if (!f.found) return "Pozitie acciza INEXISTENTA !";
    rt.setVar("NOMM_ACZ", Value::num(std::atof(f.name.str().c_str()), 3, 0));
    return "";
  };
  v.push_back(acz);
  v.push_back(after(fieldOf("Cota:", col::ACZ, "999", entity::locked), "%"));
  auto prod = [](const char* label, const char* name, const char* rubric) {
    FormField f = withRubric(fieldOf(label, name, "@!", taxesState), rubric);
    f.valid = [rubric](Runtime& rt, const Value& x) {
      return trimBlanks(x.str()).empty() ? std::string() : prodDict(rt, rubric, x.str());
    };
    return f;
  };
  v.push_back(prod("Cod produs taxare inversa:", col::PROD_TXI, kTxiRubric));
  v.push_back(prod("Cod produs PF:", col::PROD_TX0, kTx0Rubric));
  FormField nc = fieldOf("Cod produs NC:", col::NC, "@!", taxesState);
  nc.help = "HLP_U3";
  v.push_back(nc);
  FormField cpv = fieldOf("Cod produs CPV:", col::CPV, "@!", taxesState);
  cpv.help = "HLP_U4";
  v.push_back(cpv);
  FormField caen =
      withRubric(fieldOf("Cod CAEN activitate:", col::CAEN_ACT, "@!", taxesState), kCaenRubric);
  caen.valid = [](Runtime& rt, const Value& x) {
    return trimBlanks(x.str()).empty() || vfDict(rt, kCaenRubric + x.str()).found
               ? std::string()
               : std::string("Cod CAEN activitate INEXISTENTA !");
  };
  v.push_back(caen);
  v.push_back(after(fieldOf("Masa neta :", col::MASAN, "999999.999999", taxesState), "kg"));
  v.push_back(after(fieldOf("Masa bruta:", col::MASAB, "999999.999999", taxesState), "kg"));
  // The form "ARTICOL": two columns where a row has room for them; the
  // price chain on one row: currency price, currency, "x" rate, "=" lei.
  const std::map<std::string, std::pair<int, int>> at = {
      {"COD", {0, 1}},   {"ART_ECH", {0, 40}},  {"DENUM", {1, 1}},     {"DESCR", {2, 1}},
      {"GRUPA", {3, 1}}, {"UM", {4, 1}},        {"TVAPOZ", {5, 1}},    {"TVA", {5, 40}},
      {"PVINV", {6, 1}}, {"MONEDA", {6, 35}},   {"CURS", {6, 40}},     {"PVIN", {6, 52}},
      {"PVINA", {7, 1}}, {"VAMAPOZ", {8, 1}},   {"VAMA", {8, 40}},     {"ACZPOZ", {9, 1}},
      {"ACZ", {9, 40}},  {"PROD_TXI", {10, 1}}, {"PROD_TX0", {11, 1}}, {"NC", {12, 1}},
      {"CPV", {12, 40}}, {"CAEN_ACT", {13, 1}}, {"MASAN", {14, 1}},    {"MASAB", {14, 40}}};
  for (FormField& f : v) {
    auto it = at.find(f.field);
    if (it == at.end()) continue;
    f.row = it->second.first;
    f.col = it->second.second;
  }
  return v;
}

}  // namespace

// The rate of the current row of a VAT type (0 when none).
double currentVatRate(Runtime& rt, const std::string& type, bool* found) {
  *found = false;
  double rate = 0;
  table::Table* t = coreState(rt).areas.table(coreState(rt).areas.areaOf("icm"));
  if (!t) return 0;
  std::uint32_t keep = t->eof() ? 0 : t->recNo();
  int pos = t->fieldPos(col::ICMPOZ), crt = t->fieldPos(col::CRT), lvl = t->fieldPos(col::NIVEL);
  int icm = t->fieldPos(col::ICM);
  std::string want = type;
  want.resize(6, ' ');
  for ((void)t->goTop(); !t->eof() && !*found; (void)t->skip(1)) {
    if (t->get(pos).str() != want || !t->get(crt).logical()) continue;
    if (lvl && !t->get(lvl).str().empty() && t->get(lvl).str()[0] != ' ') continue;
    *found = true;
    rate = t->get(icm).num();
  }
  (void)t->goTo(keep);
  return rate;
}

// ---- The price chain on decimal values -----------------------------------------------
//
// Each price is taken as the whole number of its smallest unit (a currency
// price of 3 decimals in thousandths, the rate in millionths, lei in bani);
// products and quotients are exact in 128 bits and round once.
namespace {

using exact::roundedQuotient;
using exact::tenTo;
using exact::unitsOf;
using exact::valueOf;
using exact::Wide;

constexpr int kLei = 2;  // decimals of prices in lei
constexpr int kVat = 2;  // decimals a VAT rate is taken with

// ROUND(pvin × (1 + vat/100), 2).
double saleOf(double pvin, double vat) {
  const Wide hundred = tenTo(2 + kVat);
  return valueOf(
      roundedQuotient(Wide(unitsOf(pvin, kLei)) * (hundred + unitsOf(vat, kVat)), hundred), kLei);
}
// CSCH_CALCUL: ROUND(pvin / pvinv, 6), 0 for no currency price.
double rateOf(const PriceChain& p) {
  const Wide currency = unitsOf(p.pvinv, p.currencyDecimals);
  if (currency == 0) return 0;
  return valueOf(
      roundedQuotient(
          Wide(unitsOf(p.pvin, kLei)) * tenTo(kRateDecimals + p.currencyDecimals - kLei), currency),
      kRateDecimals);
}

}  // namespace

void pricesFromCurrency(PriceChain& p) {
  const Wide product = Wide(unitsOf(p.pvinv, p.currencyDecimals)) * unitsOf(p.rate, kRateDecimals);
  p.pvin =
      valueOf(roundedQuotient(product, tenTo(p.currencyDecimals + kRateDecimals - kLei)), kLei);
  p.pvina = saleOf(p.pvin, p.vat);
}

void pricesFromSale(PriceChain& p) {
  const Wide hundred = tenTo(2 + kVat);
  const Wide divisor = hundred + unitsOf(p.vat, kVat);
  p.pvin = divisor == 0
               ? 0
               : valueOf(roundedQuotient(Wide(unitsOf(p.pvina, kLei)) * hundred, divisor), kLei);
  p.rate = rateOf(p);
}

void pricesFromLei(PriceChain& p) {
  p.rate = rateOf(p);
  p.pvina = saleOf(p.pvin, p.vat);
}

std::string prodDict(Runtime& rt, const std::string& rubric, const std::string& code) {
  std::string prefix = !rubric.empty() && rubric.back() == 'I' ? "Cod produs taxare inversa "
                                                               : "Cod produs neplatitor TVA ";
  if (!vfDict(rt, rubric + code).found) return prefix + " INEXISTENT !";
  std::string term = code;
  term.erase(term.find_last_not_of(' ') + 1);
  if (term.size() == 2 && vfDict(rt, rubric + term + "-").found) return prefix + text::kDescendants;
  return "";
}

entity::EntityRef itemsEntity() {
  auto d = std::make_shared<entity::EntityDef>();
  d->alias = "nomm";
  d->title = "Nomenclator articole";
  d->formTitle = "ARTICOL";
  d->noun = "articol";
  d->opens = {"grm", "um", "acc", "icm", "vama", "csch", "dict"};
  d->opensIfCatalogued = {"u3", "u4", "u5", "tfl"};
  d->fields = formFields();
  // The supplementary fields: as the taxes in an edit, as the names in an add.
  d->supplementaryState = namesState;
  d->related = {entity::relatedOf("grm", col::GRUPA, "GRM", "Grupa de articole INEXISTENTA !"),
                entity::relatedOf("um", col::UM, col::UM, "Unitate de masura INEXISTENTA !")};
  entity::DeleteGuard lots;
  lots.alias = "lotm";
  lots.order = 3;
  lots.progress = text::kLotProgress;
  lots.message = text::kLotGuard;
  d->guards = {lots};
  d->columns = columns();
  d->layouts = layouts();
  d->pickColumns = {kCod, kDenumire};
  d->pickColumnsOf = [](Runtime& rt, table::Table& t, const Value& prices, int left) {
    return itemPickColumns(rt, t, columns(), prices, left);
  };
  d->pickStartColumn = itemPickStart;
  d->pickKeys = itemPickKeys();
  d->browseKeys = {nameOrderKey()};
  d->windowLinks = catalogueLinks;
  // A currency price wider than 12 shortens the labels of its row and the next.
  d->formFor = [](Runtime& rt, const FormMode&) {
    std::vector<FormField> v = formFields();
    if (numberPicture(rt, col::PVINV, 12, 3).size() <= 12) return v;
    for (FormField& f : v) {
      if (f.field == col::PVINV) f.label = "PU livrare:";
      if (f.field == col::PVINA) f.label = "PU vinzare:";
    }
    return v;
  };
  d->lists = {{"Nomenclator        ", "NOMM", "Nomenclator de articole", {}, "NOMM_PRINT", 1},
              {"Catalog pret-lei   ", "NOMMCPL", "Catalog de preturi", {}, "NOMM_PRINT", 2},
              {"Catalog pret-valuta", "NOMMCPV", "Catalog de preturi", {}, "NOMM_PRINT", 3},
              {"Liste utilizator   ", "NOMMU", "Nomenclator(lista utilizator)", {}, "NOMM_REPO"},
              {"Export in Excel    ", "", "", {}, "X_XLS"}};
  d->extraMenu = {{"Recalc.pret",
                   "",
                   {{"selectiv in Nomenclator", "NOMM_N_PVIN"},
                    {"in Nomenclator, Loturi stoc", "NOMM_NL_PVIN"}},
                   true}};
  // The packages of the item catalogue, as the command store lists them.
  d->openMenu = [](Runtime& rt) {
    std::vector<entity::MenuEntry> v;
    if (auto m = packages::importExportMenu(rt, "NOMM", "")) v.push_back(std::move(*m));
    return v;
  };
  // Only the current rows of the VAT types are offered.
  d->afterOpen = [](Runtime& rt) {
    table::Table* icm = coreState(rt).areas.table(coreState(rt).areas.areaOf("icm"));
    if (icm) {
      int crt = icm->fieldPos(col::CRT);
      icm->setFilter([icm, crt] { return crt && icm->get(crt).logical(); }, col::CRT);
      (void)icm->goTop();
    }
    coreState(rt).areas.select(coreState(rt).areas.areaOf("nomm"));
    return true;
  };
  d->bufferVars = equivBufferVars();
  d->afterRead = [](Runtime& rt) {
    readEquivalent(rt);
    PriceChain p = chainOf(rt);
    pricesFromLei(p);  // the rate its prices imply; the sale price stays as read
    rt.setVar("NOMM_CURS", Value::num(p.rate, 9, 6));
  };
  // Equivalence groups: saves that can change other items lock the file,
  // the equivalent item is re-checked, a new group's number is had before
  // anything is written, and NOMM_WRECH runs inside the log bracket.
  d->lockFile = equivLockFile;
  d->relUpd = equivRelUpd;
  d->prepare = equivPrepare;
  d->preWrite = nommWrech;
  d->afterInit = [](Runtime& rt) {
    rt.setVar("NOMM_TVAPOZ", Value::chr("AS    "));
    bool found = false;
    rt.setVar("NOMM_TVA", Value::num(currentVatRate(rt, "AS", &found), 3, 0));
    rt.setVar("NOMM_CURS", Value::num(0, 9, 6));
    rt.setVar("NOMM_ART_ECH", Value::chr(std::string(15, ' ')));
    rt.setVar("NOMMR_RECNO", Value::num(0));
    rt.setVar("NOMMR_NB_UPD", Value::num(0, 3, 0));
  };
  return d;
}

void registerItems(Registry& reg) {
  entity::EntityRef def = itemsEntity();
  entity::registerEntity(reg, def);
  registerItemBrowse(reg);
  // X_READ(window): the item form read with the validation hook "VNOMM".
  reg.addCallable("X_READ", [def](Runtime& rt, Args& a) {
    ui::Toolkit* tk = ui::uiOf(rt);
    ui::Window* w = tk ? ui::args::windowArg(*tk, a[0]) : nullptr;
    return Value::logical(w && entity::readWithHook(rt, *def, *w));
  });
  registerEquivalences(reg);
  registerRecalculations(reg);
  registerItemLists(reg);
  reg.addCallable("PROD_DICT", [](Runtime& rt, Args& a) {
    std::string why = prodDict(rt, a[0].str(), a[1].str());
    a.setRef(2, Value::chr(why));
    return Value::logical(why.empty());
  });
  reg.addCallable("NOMM_CALCPVIN", [](Runtime& rt, Args&) {
    calcPvin(rt);
    return Value::logical(true);
  });
  reg.addCallable("NOMM_CALCCURS", [](Runtime& rt, Args& a) {
    calcCurs(rt, a.count() == 0 || a[0].logical());
    return Value::logical(true);
  });
}

}  // namespace qv::reference
