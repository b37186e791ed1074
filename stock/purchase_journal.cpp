// The purchase VAT journal. See purchase_journal.h.
//
// Layer: stock.
#include "stock/purchase_journal.h"

#include <cmath>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/register_records.h"
#include "core/rounding.h"
#include "core/station.h"
#include "core/xparam_edit.h"
#include "entity/journal_kit.h"
#include "entity/journal_run.h"
#include "entity/screen_parts.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "stock/receipt_data.h"

namespace qv::stock {
namespace {

// Prints the purchase VAT journal for a month or a quarter, dividing each receipt's amounts into
// exempt, standard-rate and reduced-rate parts. purchaseJournal fixes period and rates, then
// builds a print job whose start calls gather; gather walks tran and turns each receipt into up to
// three lines, each divided by splitLine. The lines wait in Journal's entries, and a shared index
// walks them while the columns print. Rates must be set before the job is built, since both
// headings and splits use them. TRAN_COTECALC runs the same split for a single line and returns it
// in variables.
constexpr char kSection[] = "JURNAL_CUMPARARI";
constexpr char kDefaults[] =
    "PERIOADA = \"L\"     // \"T\" trimestrul lunii de lucru, altfel luna\r\n"
    "LATIME_A4 = \"DA\"\r\n"
    "DIF_NESEMN = 100   // toleranta (lei) la potrivirea bazei si a TVA\r\n"
    "FAC_EXT = \"NU\"     // \"N\": importul pe documentul vamal\r\n"
    "LISTA_ERR = \"NU\"   // \"D\": erorile intr-un fisier, listat la sfirsit\r\n";
constexpr char kNoRates[] = "Cota redusa AR sau cota standard As nedefinita !";

bool has(const std::string& s, char c) {
  return s.find(c) != std::string::npos;
}

// The VAT of a line shared between the reduced and the standard rate in
// the proportion of R and S; the rounding rest goes to the standard share
// unless only the reduced one is not 0.
void shareVat(JournalLine& x, double vat, double r, double s) {
  // VAT 280 with r 90 and s 190 gives 90 reduced and 190 standard. The parts are rounded
  // separately, so the rest below makes them add up to vat again.
  x.reducedVat = roundAmount(h_Div(vat * r, r + s));
  x.standardVat = roundAmount(h_Div(vat * s, r + s));
  const double rest = roundAmount(vat - x.reducedVat - x.standardVat);
  // When both shares are 0 the whole VAT is the rest, and it goes to the standard side.
  if ((x.reducedVat == 0 && x.standardVat == 0) || x.standardVat != 0)
    x.standardVat = roundAmount(x.standardVat + rest);
  else
    x.reducedVat = roundAmount(x.reducedVat + rest);
}

void moveAside(JournalLine& x, const std::string& codl) {
  if (!has(codl, 'a')) return;
  // Both sums must be taken before the next line clears their sources. Total and exempt stay as
  // they are.
  x.asideBase = roundAmount(x.standardBase + x.reducedBase);
  x.asideVat = roundAmount(x.standardVat + x.reducedVat);
  x.standardBase = x.standardVat = x.reducedBase = x.reducedVat = 0;
}

}  // namespace

// ---- The split of a line ------------------------------------------------------------

JournalLine splitLine(const SplitInput& in, std::vector<std::string>& errors) {
  // Tries the document's own figures first and falls back to the lots only when the standard rate
  // does not explain the VAT. Errors are collected for the caller; they don't stop the split, so
  // every call returns a usable line.
  JournalLine x;
  x.total = in.total;
  const double base = roundAmount(in.base), vat = roundAmount(in.vat);
  const double as = in.standardRate, ar = in.reducedRate, tol = in.tolerance;
  // Only a customs line (kind 2) may have its total rebuilt from base and VAT; other kinds keep
  // the total given.
  const bool importOnCustoms = in.importOnCustoms && in.kind == 2;
  // The standard rate only when it fits at least as well as the reduced one:
  // a 9 % document of base 1000.00 is 100.00 off at 19 %, within the default
  // tolerance, and would otherwise be booked at the standard rate.
  const double offStandard = std::fabs(base * as / 100 - vat);
  const double offReduced = std::fabs(base * ar / 100 - vat);
  // Base 1000 with VAT 195 is 5 off at 19 % and 105 off at 9 %, so with a tolerance of 100 it is
  // standard. Equal distances also count as standard.
  const bool standardFits = offStandard <= tol && offStandard <= offReduced;
  // Must come before the rate tests: a small base with no VAT could lie within the tolerance of a
  // rate. The line returns with the aside amounts at 0, whatever codl holds.
  if (vat == 0) {
    x.exempt = base;
    return x;
  }
  if (standardFits) {
    x.standardBase = base;
    x.standardVat = vat;
    if (importOnCustoms) x.total = roundAmount(x.standardBase + vat);
    moveAside(x, in.codl);
    return x;
  }
  // Without lots, or for kind 3, only the document's figures are left to decide the rate.
  if (!in.hasLots || in.kind == 3) {
    if (has(in.codl, '-')) {
      // The base is worked back from the VAT and what remains of the total is exempt. Total 5000
      // with VAT 190 at 19 % gives a standard base of 1000 and 3810 exempt.
      x.standardBase = roundAmount(h_Div(vat * 100, as));
      x.standardVat = vat;
      x.exempt = roundAmount(x.total - x.standardBase - x.standardVat);
    } else if (offReduced <= tol) {
      x.reducedBase = base;
      x.reducedVat = vat;
    } else {
      // No rate fits: the line is reported but still booked as standard, so that the amounts stay
      // in the journal.
      errors.push_back("Receptia:" + in.receipt +
                       " fara rinduri: dif.semnificativa la baza/val.TVA");
      x.standardBase = base;
      x.standardVat = vat;
    }
    if (importOnCustoms) x.total = roundAmount(x.exempt + x.standardBase + x.reducedBase + vat);
    moveAside(x, in.codl);
    return x;
  }
  // The lots' values by the VAT type of their items.
  double exempt = 0, reduced = 0, standard = 0;
  // Only the first letters of the type decide. A lot of unknown or blank type is reported and left
  // out of all three sums, which can then also cause the base mismatch reported below.
  for (const LotValue& l : in.lots) {
    const std::string type = trimBlanks(l.vatType);
    if (type.compare(0, 1, "C") == 0)
      exempt = roundAmount(exempt + l.value);
    else if (type.compare(0, 2, "AR") == 0)
      reduced = roundAmount(reduced + l.value);
    else if (type.compare(0, 2, "AS") == 0)
      standard = roundAmount(standard + l.value);
    else
      errors.push_back("Receptia:" + in.receipt + " lotul:" + trimBlanks(l.item) + " pozitia TVA " +
                       type + " eronata");
  }
  // The VAT the lots should carry at each rate; it serves as the proportion for sharing the
  // document's VAT and as a check against it.
  const double rVat = roundAmount(reduced * ar / 100), sVat = roundAmount(standard * as / 100);
  if (in.kind == 2) {
    // On a customs line the lots give just the proportion and the bases follow from the VAT. With
    // 90 and 190 expected and a VAT of 560, the shares are 180 and 380, and the bases at 9 % and
    // 19 % are 2000 each.
    shareVat(x, vat, rVat, sVat);
    x.exempt = roundAmount(exempt);
    x.reducedBase = roundAmount(h_Div(x.reducedVat * 100, ar));
    x.standardBase = roundAmount(h_Div(x.standardVat * 100, as));
    if (importOnCustoms) x.total = roundAmount(x.exempt + x.reducedBase + x.standardBase + vat);
    moveAside(x, in.codl);
    return x;
  }
  const double sum = roundAmount(exempt + reduced + standard);
  // A supplier line whose lots disagree with the document is reported, yet the split goes on with
  // the document's base and VAT. A difference equal to the tolerance is already reported.
  if (std::fabs(sum - base) >= tol)
    errors.push_back("Receptia:" + in.receipt + " baza/doc: " + entity::errorAmount(base) +
                     " # suma baze/rinduri: " + entity::errorAmount(sum));
  if (std::fabs(roundAmount(rVat + sVat) - vat) >= tol)
    errors.push_back("Receptia:" + in.receipt + " TVA/doc: " + entity::errorAmount(vat) +
                     " # suma TVA/rinduri: " + entity::errorAmount(roundAmount(rVat + sVat)));
  // The document's base is spread in the lots' proportion. Lots of 100 exempt, 300 reduced and 600
  // standard against a base of 2000 give 200, 600 and 1200.
  x.exempt = roundAmount(h_Div(base * exempt, sum));
  x.reducedBase = roundAmount(h_Div(base * reduced, sum));
  x.standardBase = roundAmount(h_Div(base * standard, sum));
  // Three rounded parts can miss the base by a little. The rest goes to the first part that isn't
  // 0, in the order standard, reduced, exempt, so the three add up to the document's base.
  const double rest = roundAmount(base - x.exempt - x.reducedBase - x.standardBase);
  if (x.standardBase != 0)
    x.standardBase = roundAmount(x.standardBase + rest);
  else if (x.reducedBase != 0)
    x.reducedBase = roundAmount(x.reducedBase + rest);
  else
    x.exempt = roundAmount(x.exempt + rest);
  // Runs after the rest is placed, so the VAT follows the final bases: 600 at 9 % and 1200 at 19 %
  // weigh 54 and 228.
  shareVat(x, vat, roundAmount(x.reducedBase * ar / 100), roundAmount(x.standardBase * as / 100));
  moveAside(x, in.codl);
  return x;
}

// ---- Settings and period -----------------------------------------------------------

JournalSettings journalSettings(Runtime& rt) {
  JournalSettings s;
  // FAC_EXT is the journal's own setting beside the common ones. Its present value goes in as the
  // default and is also the fallback when the pair is read back.
  ParamPairs own = {{"FAC_EXT", Value::chr(s.ext)}};
  entity::readJournalSettings(rt, kSection, kDefaults, s, own);
  s.ext = entity::settingText(own, "FAC_EXT", s.ext);
  return s;
}

// ---- The journal -----------------------------------------------------------------

namespace {

// One printed line.
struct Entry {
  Date date;
  std::string document, receipt, name, fiscal;
  JournalLine x;
};

std::string listText(const std::string& list) {
  if (list == "2") return "CU  drept de deducere";
  if (list == "3") return "FARA drept de deducere";
  if (list == "4") return "SPECIALE";
  return "CU/FARA drept de deducere";
}

// One run of the journal. The print job's functions capture this object's address, so it must stay
// in place until printing is over. The fields are filled by position in brace lists, so a new
// field or a changed order must be followed in both places that build one.
struct Journal {
  Runtime& rt;
  table::Table& tran;
  std::string list;
  JournalSettings settings;
  JournalPeriod period;
  double as = 0, ar = 0;
  entity::JournalErrors errors;
  std::vector<Entry> entries;

  // TRAN_JURERR.
  void error(const std::string& text) { errors.add(rt, text); }

  // The lots of the current receipt valued for a supplier or customs line.
  std::vector<LotValue> lotsOf(bool customs, bool* any) {
    // *any tells whether the receipt has lots at all, which splitLine needs apart from their
    // values.
    std::vector<LotValue> out;
    table::Table* lots = area(rt, "lotm");
    table::Table* items = area(rt, "nomm");
    *any = false;
    if (!lots) return out;
    // The walk moves lotm, so its record is kept and put back at the end; from past the end there
    // is nothing to restore.
    const std::uint32_t at = lots->eof() ? 0 : lots->recNo();
    for (std::uint32_t rec : receiptLots(*lots, text(tran, col::NRTRAN))) {
      if (!lots->goTo(rec).ok()) continue;
      *any = true;
      // A customs line values a lot by three prices together: 10, 2 and 0.5 with STOCI 4 make 50.
      // A supplier line uses PACH alone.
      const double price =
          customs ? num(*lots, col::PINVAMA) + num(*lots, col::PVAMA) + num(*lots, col::PACCR)
                  : num(*lots, col::PACH);
      LotValue v;
      v.item = text(*lots, col::CODMAT);
      v.value = roundAmount(num(*lots, col::STOCI) * price);
      // An item missing from nomm, or nomm not open, leaves the VAT type blank; splitLine then
      // names the lot in an error.
      if (items) {
        (void)items->setOrder(1);
        if (items->seek(Value::chr(v.item), table::SeekMode::Exact).ok() && items->found())
          v.vatType = text(*items, col::TVAPOZ);
      }
      out.push_back(v);
    }
    if (at) (void)lots->goTo(at);
    return out;
  }

  // Builds the split's input from the current tran record and the amounts given, then adds exactly
  // one entry. TRAN_COTECALC relies on that when it takes the last entry.
  void line(int kind, Date day, const std::string& document, const std::string& partner,
            double total, double base, double vat) {
    SplitInput in;
    in.kind = kind;
    in.receipt = text(tran, col::NRTRAN);
    in.codl = text(tran, col::CODL);
    in.total = total;
    in.base = base;
    in.vat = vat;
    in.standardRate = as;
    in.reducedRate = ar;
    in.tolerance = settings.tolerance;
    // Only the first letter counts, in either case, so "N", "n" and "NU" all switch it on. gather
    // applies the same test to leave out the supplier line.
    in.importOnCustoms = upperAscii(settings.ext).compare(0, 1, "N") == 0;
    // Lots are read only where splitLine may use them: it returns early on a VAT of 0 and ignores
    // lots for kind 3.
    if (kind != 3 && roundAmount(vat) != 0) in.lots = lotsOf(kind == 2, &in.hasLots);
    std::vector<std::string> found;
    Entry e;
    e.x = splitLine(in, found);
    for (const std::string& f : found) error(f);
    e.date = day;
    e.document = rtrimBlanks(document);
    e.receipt = in.receipt;
    PartnerInfo p = partnerOf(rt, partner);
    e.name = p.found ? p.name : "";
    e.fiscal = p.fiscal;
    entries.push_back(std::move(e));
  }

  // TRAN_JURSKP over the period's receipts.
  void gather() {
    // Starts from an empty list, because each run of the print job gathers again.
    entries.clear();
    const int order = tran.order();
    (void)tran.setOrder(2);
    // Turns a first month such as "2024-03" into the key "20240301". The soft seek then lands on
    // that day or the next key after it.
    std::string from = period.first.substr(0, 4) + period.first.substr(5, 2) + "01";
    for (Status s = tran.seek(Value::chr(from), table::SeekMode::Soft); s.ok() && !tran.eof();
         s = tran.skip(1)) {
      const Date d = date(tran, col::DATAINT);
      // Leaving at the first later month relies on order 2 running by DATAINT. A record without
      // that date can't end the loop.
      if (!d.empty() && entity::periodMonth(d) > period.last) break;  // TRAN_JURSF
      // A receipt counts when it isn't deleted, its STARE contains V and its CODL contains the
      // list asked for, so one receipt may appear in several lists.
      if (tran.deleted() || !has(text(tran, col::STARE), 'V') ||
          text(tran, col::CODL).find(list) == std::string::npos)
        continue;
      const double val = num(tran, col::VAL), tva = num(tran, col::TVA);
      const bool currency = !trimBlanks(text(tran, col::MONEDA)).empty();
      // Both the customs supplier and a customs value are needed; with one alone the receipt is
      // treated as having no customs document.
      const bool customs =
          !trimBlanks(text(tran, col::FURVAMA)).empty() && num(tran, col::VALVAMA) != 0;
      const std::string supplier = text(tran, col::TIPFURN) + text(tran, col::FURNIZOR);
      // In local currency, val 1190 with tva 190 gives base 1000. A currency receipt without
      // customs has no VAT, so all of it is exempt. With customs, the supplier line carries just
      // its total, or is dropped when the customs line takes the import over.
      if (val != 0) {
        const Date day = date(tran, col::DATADOC);
        const std::string doc = text(tran, col::NRDOC);
        if (!currency)
          line(1, day, doc, supplier, val, val - tva, tva);
        else if (!customs)
          line(1, day, doc, supplier, val, val, 0);
        else if (upperAscii(settings.ext).compare(0, 1, "N") != 0)
          line(1, day, doc, supplier, val, 0, 0);
      }
      // With val 1000, VALVAMA 309 and TVAVAMA 209 the base is 1100. The line's total is 309, or
      // 1309 when the import is booked on the customs document, as splitLine rebuilds it.
      if (customs)
        line(2, date(tran, col::DATAVAMA), text(tran, col::NRVAMA), "F" + text(tran, col::FURVAMA),
             num(tran, col::VALVAMA), val + num(tran, col::VALVAMA) - num(tran, col::TVAVAMA),
             num(tran, col::TVAVAMA));
      if (!trimBlanks(text(tran, col::FURCHEL)).empty() && num(tran, col::VALCHEL) != 0)
        line(3, date(tran, col::DATACHEL), text(tran, col::NRCHEL), "F" + text(tran, col::FURCHEL),
             num(tran, col::VALCHEL), num(tran, col::VALCHEL) - num(tran, col::TVACHEL),
             num(tran, col::TVACHEL));
    }
    (void)tran.setOrder(order);
    // Called after the whole walk, so the errors of all lines are written together.
    errors.write(rt);
  }

  std::string heading() const {
    return "JURNAL PENTRU CUMPARARI - achizitii destinate operatiunilor " + listText(list);
  }

  output::JobSpec job(const std::string& filter) {
    using output::Column;
    output::JobSpec spec;
    spec.code = "JRNCUMP" + list;
    spec.name = "Jurnal cumparari[" + list + "]-" + period.last;
    spec.header = {spec.name};
    spec.leftOdd = spec.leftEven = 2;
    // The index is shared by the columns and by the job's before, skip and whileFn, which all run
    // after this method has returned; hence the shared pointer.
    auto at = std::make_shared<std::size_t>(0);
    // Valid only while the index is below the number of entries, which whileFn checks.
    auto cur = [this, at]() -> const Entry& { return entries[*at]; };
    // Takes a member pointer, so one function serves all the amount columns; the value is read
    // when the cell prints, not here.
    auto amount = [cur](double JournalLine::*f) {
      return [cur, f] { return Value::num(cur().x.*f, 15, 2); };
    };
    std::vector<Column> cols;
    cols.push_back(listColumn(
        {"Nr.", "crt"}, {[at] { return Value::num(static_cast<double>(*at + 1), 4, 0); }}, "9999"));
    cols.push_back(
        listColumn({"Data"}, {[cur] { return Value::chr(h_Dtoc(cur().date, "ll.zz")); }}, "", 5));
    cols.push_back(listColumn(
        {"Documentul", "Numar"},
        {[cur] { return Value::chr(padRight(cur().document + "/" + cur().receipt, 27)); }}, "",
        27));
    Column name = output::newColumn(
        "", [cur] { return Value::chr(cur().name); }, std::nullopt, std::string("-, "));
    name.caption = {padRight("Furnizor/prestator", 31), padRight("Denumirea", 31)};
    name.captionIsList = true;
    name.width = 31;
    cols.push_back(name);
    cols.push_back(listColumn({"Codul de", "inregistr.", "fiscala"},
                              {[cur] { return Value::chr(cur().fiscal); }}, "", 12));
    const char* big = "9999999999.99";
    cols.push_back(
        listColumn({"Total", "document", "(inclusiv", "TVA)"}, {amount(&JournalLine::total)}, big));
    cols.push_back(
        listColumn({"Cumparari", "scutite", "de TVA"}, {amount(&JournalLine::exempt)}, big));
    cols.push_back(listColumn({"Baza de", "impozitare"}, {amount(&JournalLine::standardBase)},
                              "999999999.99"));
    cols.push_back(
        listColumn({"Valoarea", "TVA"}, {amount(&JournalLine::standardVat)}, "99999999.99"));
    cols.push_back(
        listColumn({"Baza de", "impozitare"}, {amount(&JournalLine::reducedBase)}, "999999999.99"));
    cols.push_back(
        listColumn({"Valoarea", "TVA"}, {amount(&JournalLine::reducedVat)}, "99999999.99"));
    // Three heading rows above the taxed columns: "Cumparari", "cu TVA" and
    // the rates; the other captions stand at the bottom.
    for (std::size_t i = 7; i < cols.size(); ++i)
      for (int k = 0; k < 3; ++k)
        cols[i].caption.insert(cols[i].caption.begin(), std::string(cols[i].width, ' '));
    // Brings all captions to one height. The taxed columns have two rows plus the three blank
    // ones, five in all, against four at most elsewhere, so the spans below fall on rows 0, 1 and
    // 2.
    evenHeadings(cols);
    const std::size_t rows = cols.front().caption.size();
    // Columns 7 and 8 are the standard base and VAT, 9 and 10 the reduced ones. Adding or moving a
    // column means changing these indexes, the loop above and the start of the sums.
    spanCaption(cols, 7, 10, rows - 5, "Cumparari");
    spanCaption(cols, 7, 10, rows - 4, "cu TVA");
    // Prints whole per cents, two places wide: 9 gives "- cota  9 % -".
    auto rate = [](double r) {
      char b[24];
      std::snprintf(b, sizeof b, "- cota %2.0f %% -", r);
      return std::string(b);
    };
    spanCaption(cols, 7, 8, rows - 3, rate(as));
    spanCaption(cols, 9, 10, rows - 3, rate(ar));
    // Adds a last heading row with each column's number, roughly centred: in a width of 12, number
    // 10 gets 4 blanks before it. The width must exceed the number's length, as the subtraction is
    // unsigned.
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::size_t w = cols[i].caption.front().size();
      std::string n = std::to_string(i);
      const std::size_t left = (w - 1 - n.size()) / 2;
      cols[i].caption.push_back(padRight(std::string(left, ' ') + n, w));
    }
    // Measured once the columns are complete, and shared with titles and footers so that they
    // match the table's width.
    auto width = std::make_shared<int>(static_cast<int>(columnEnd(cols, cols.size() - 1)));
    spec.titles = listTitles(rt, {heading(), period.text}, filter, width);
    std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
    // Totals start at column 5, the document total; the columns before it hold text or the running
    // number.
    for (std::size_t i = 5; i < cols.size(); ++i) sums[i] = output::TotalCell::Number;
    std::vector<output::FooterFn> footers = closingFooters(rt, " TOTAL:", 0, width);
    // Puts a blank row after the first footer, which needs at least one footer in the list.
    footers.insert(footers.begin() + 1,
                   [](const Value&) { return std::optional<std::string>(" "); });
    spec.groups.push_back(output::newGroup({}, std::move(footers), {}, false, sums));
    // The rule line under the last row, before the totals.
    const std::string rule(static_cast<std::size_t>(*width), '\xC4');
    // The group's key is constant, so it closes once, after the last row.
    spec.groups.push_back(output::newGroup(
        {}, {[rule](const Value&) { return std::optional<std::string>(rule); }},
        [] { return Value::logical(true); }, false, {}, 0));
    // Resets index and errors before gathering, so running the same job again gives the same list
    // and no doubled errors.
    spec.before = [this, at](output::PrintJob&) {
      *at = 0;
      errors.lines.clear();
      gather();
    };
    spec.skip = [at](output::PrintJob&) { ++*at; };
    spec.whileFn = [this, at](output::PrintJob&) { return *at < entries.size(); };
    spec.columns = std::move(cols);
    return spec;
  }

  // The error list "ERRJC" + list, when asked for.
  void printErrors(ListContext& c, const JournalRun& run) {
    entity::offerJournalErrors(rt, errors, "cumparari", "ERRJC" + list, heading(), period, run.ask,
                               c.print);
  }
};

}  // namespace

// Returns whether the journal was printed. tran's order and record are restored after printing;
// the exits before that have not moved it.
bool purchaseJournal(ListContext& c, const JournalRun& run) {
  Runtime& rt = c.rt;
  entity::JournalTables tables(rt, {"icm", "nomm", "lotm"});
  if (!tables.ok()) return false;
  const Value month = rt.getVar("DATAVELTO");
  const JournalSettings settings = journalSettings(rt);
  // Period and rates start empty and are filled in below, before the job is built.
  Journal j{rt,
            c.tran,
            trimBlanks(run.list),
            settings,
            {},
            0,
            0,
            {entity::errorsToFile(settings.errors), "", {}},
            {}};
  j.period = journalPeriod(month.isDate() ? month.date() : Date{},
                           upperAscii(trimBlanks(j.settings.period)) == "T");
  // A period without a last month, as can follow from a missing DATAVELTO, ends the run without a
  // message; missing rates do give one.
  if (j.period.last.empty()) return false;
  const std::optional<entity::JournalRates> rates = entity::journalRates(rt, j.period);
  if (!rates) {
    sayError(rt, kNoRates);
    return false;
  }
  j.as = rates->standard;
  j.ar = rates->reduced;
  // The error file: erased at the end whatever happens.
  if (j.errors.toFile) j.errors.file = entity::stationErrorFile(rt, "ERRJC");
  tables.eraseAtEnd(j.errors.file);
  // gather restores the order but leaves tran at the end of its walk, so the record is kept here
  // too. Past the end, 0 means no record to return to.
  const int order = c.tran.order();
  const std::uint32_t at = c.tran.eof() ? 0 : c.tran.recNo();
  // Must follow the rates, since the column headings are written with them as the job is built.
  output::PrintJob job = output::newPrint(j.job(c.filter));
  const bool printed = c.print(job);
  (void)c.tran.setOrder(order);
  if (at) (void)c.tran.goTo(at);
  // The error lines come into being during printing, so they can be offered only afterwards, and
  // only when a file was asked for and something was found.
  if (printed && j.errors.toFile && !j.errors.lines.empty()) j.printErrors(c, run);
  return printed;
}

void registerPurchaseJournal(Registry& reg) {
  reg.addCallable("TRAN_PRJUR", [](Runtime& rt, Args& a) {
    JournalRun run;
    // A first argument that isn't text selects list "1". The result is true even when nothing was
    // printed.
    run.list = a[0].isText() ? trimBlanks(a[0].str()) : "1";
    (void)runOverBrowse(rt, "TRAN_PRJUR",
                        [&run](ListContext& c) { return purchaseJournal(c, run); });
    return Value::logical(true);
  });
  // TRAN_COTECALC(nKind, cList, nTotal, nBase, nVat) over the current
  // receipt: the line variables X_VAL ... X_TVAA of the running journal.
  reg.addCallable("TRAN_COTECALC", [](Runtime& rt, Args& a) {
    table::Table* tran = area(rt, "tran");
    if (!tran || tran->eof()) return Value::logical(false);
    JournalSettings s = journalSettings(rt);
    Journal j{
        rt, *tran, trimBlanks(a[1].str()), s, {}, 0, 0, {entity::errorsToFile(s.errors), "", {}},
        {}};
    const Value month = rt.getVar("DATAVELTO");
    // The rates are those of the last day of the working month; with no DATAVELTO the day is
    // empty.
    const Date day = month.isDate() ? h_Ldom(month.date()) : Date{};
    // Remembers which tables were opened here, so that closing leaves alone those the caller
    // already had open.
    std::vector<std::string> opened;
    (void)openTables(rt, {"icm", "nomm", "lotm"}, &opened);
    // A rate not found counts as 0 here, where the printed journal refuses to run.
    j.as = entity::vatRateOn(rt, "AS", day).value_or(0);
    j.ar = entity::vatRateOn(rt, "AR", day).value_or(0);
    const int kind = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    // Date, document and partner are left empty because just the split is wanted; receipt number,
    // CODL and lots still come from the current tran record.
    j.line(kind, Date{}, "", "", a[2].num(), a[3].num(), a[4].num());
    closeTables(rt, opened);
    const JournalLine& x = j.entries.back().x;
    const std::pair<const char*, double> vars[] = {
        {"X_VAL", x.total},        {"X_VAL0", x.exempt},      {"X_VALS", x.standardBase},
        {"X_TVAS", x.standardVat}, {"X_VALR", x.reducedBase}, {"X_TVAR", x.reducedVat},
        {"X_VALA", x.asideBase},   {"X_TVAA", x.asideVat}};
    for (const auto& [name, v] : vars) rt.setVar(name, Value::num(v, 15, 2));
    return Value::logical(true);
  });
}

}  // namespace qv::stock
