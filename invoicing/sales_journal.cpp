// The sales VAT journal. See sales_journal.h.
//
// Layer: invoicing.
#include "invoicing/sales_journal.h"

#include <cmath>
#include <memory>

#include "core/columns/columns.h"
#include "core/core_state.h"
#include "core/dates.h"
#include "core/params.h"
#include "core/rounding.h"
#include "core/station.h"
#include "entity/journal_kit.h"
#include "entity/journal_run.h"
#include "entity/record/run_tables.h"
#include "invoicing/invoice_rules.h"
#include "platform/os/textfile.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::invoicing {
namespace {

using rundata::area;
using rundata::date;
using rundata::num;
using rundata::text;

constexpr char kSection[] = "JURNAL_VINZARI";
// The default settings handed to readJournalSettings together with the section name. As they stand
// they give the narrow layout, a tolerance of 10 and errors shown as messages.
constexpr char kDefaults[] =
    "PERIOADA = \"L\"     // \"T\" trimestrul lunii de lucru, altfel luna\r\n"
    "LATIME_A4 = \"DA\"   // \"DA\" lista ingusta\r\n"
    "DIF_NESEMN = 10    // diferenta nesemnificativa (lei)\r\n"
    "LISTA_ERR = \"NU\"   // \"D\": erorile intr-un fisier, listat la sfirsit\r\n";
// Told by setUp when the period has no pair of rates; the journal is then not printed.
constexpr char kNoRates[] = "Cota redusa AR sau cota standard AS nedefinita !";

// Rounds to cents. The sums below are rounded after each addition, so binary residue neither
// builds up nor upsets the comparisons with zero and with the tolerance.
double r2(double v) {
  return roundDecimal(v, 2);
}

// A text shorter than the prefix does not match: "A" does not start with "AS".
bool starts(const std::string& s, const char* prefix) {
  return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A difference the journal reports: at least the tolerance, in cents.
bool significant(double a, double b, double tolerance) {
  // The limit itself counts: at a tolerance of 10, a difference of 10.00 is reported and one of
  // 9.99 is not.
  return r2(std::fabs(r2(a - b))) >= r2(tolerance);
}

// Adds to the base and VAT of one rate. With b the VAT goes into taa as well, so taa repeats an
// amount already in a column and must stay out of any sum of the classes.
void addTaxed(SalesClasses& x, bool reduced, double base, double vat, bool b) {
  double& xb = reduced ? x.reducedBase : x.standardBase;
  double& xv = reduced ? x.reducedVat : x.standardVat;
  xb = r2(xb + base);
  xv = r2(xv + vat);
  if (b) x.taa = r2(x.taa + vat);
}

// Amounts of documents with the letter "a" are kept apart from both rates. They count in the
// checks of classify, but the journal prints no column for them.
void addAside(SalesClasses& x, double base, double vat) {
  x.asideBase = r2(x.asideBase + base);
  x.asideVat = r2(x.asideVat + vat);
}

// The error file of this workstation's journal: "ERRJV" + station + ".txt"
// in the temporary folder; empty without one.
std::string errorFileOf(Runtime& rt) {
  return entity::stationErrorFile(rt, "ERRJV");
}

}  // namespace

// ---- The classes of a document -------------------------------------------------------

SalesClasses classify(const SalesDocument& d, double as, double ar, double tolerance,
                      std::vector<std::string>& errors) {
  SalesClasses x;
  // Type and number open each error line, so the reader can find the document.
  const std::string who = d.type + d.number;
  // The letters steer the whole classification: "a" moves taxed amounts aside, "s" chooses the be
  // classes instead of the bc ones for exempt amounts, and "b" also gathers the VAT of the rows in
  // taa.
  const bool a = hasLetter(d.codl, 'a'), b = hasLetter(d.codl, 'b'), s = hasLetter(d.codl, 's');
  // Without rows only the header is known, so the base is the total less the VAT and the rate has
  // to be deduced from their ratio.
  if (d.rows.empty()) {
    const double base = r2(d.total - d.vat);
    // The standard rate only when it fits at least as well as the reduced
    // one: a 9 % document of base 1000.00 is 100.00 off at 19 %.
    const double offStandard = r2(std::fabs(base * as / 100 - d.vat));
    // Both rates can fit a small document. For base 50.00 and VAT 4.50 with a tolerance of 10, 19
    // % is 5.00 off and 9 % is 0.00 off, so the closer one, the reduced rate, is taken.
    const double offReduced = r2(std::fabs(base * ar / 100 - d.vat));
    // With no VAT there is no rate to deduce, and the full total goes into one exempt class,
    // chosen by currency and the letter "s".
    if (r2(d.vat) == 0 && d.currency)
      (s ? x.be2 : x.bc2) = r2(d.total);
    else if (r2(d.vat) == 0)
      x.bc3 = r2(d.total);
    else if (a)
      addAside(x, base, r2(d.vat));
    else if (offStandard < r2(tolerance) && offStandard <= offReduced)
      addTaxed(x, false, base, r2(d.vat), false);
    else if (offReduced < r2(tolerance))
      addTaxed(x, true, base, r2(d.vat), false);
    else {
      // Neither rate fits, as with base 1000.00 and VAT 140.00, which is 50.00 off at both 19 %
      // and 9 %. The document is reported and still counted, in the standard columns.
      errors.push_back(who + " fara rinduri: diferenta semnificativa baza/val.TVA");
      addTaxed(x, false, base, r2(d.vat), false);
    }
    // The checks at the end compare rows with the header, so they have no use here, where the
    // amounts come from the header itself.
    return x;
  }
  // The order of the tests matters. The "AS" and "AR" positions come first, split by the letter
  // "a", then the "C" ones. A "B" position without "s" goes to bc2 whatever follows the letter,
  // while with "s" only the exact three-character codes are accepted, trailing blank included.
  for (const SalesRow& r : d.rows) {
    const std::string& p = r.position;
    if ((starts(p, "AS") || starts(p, "AR")) && !a)
      addTaxed(x, starts(p, "AR"), r.base, r.vat, b);
    else if (starts(p, "AS") || starts(p, "AR"))
      addAside(x, r.base, r.vat);
    else if (starts(p, "C3"))
      x.bc3 = r2(x.bc3 + r.base);
    else if (starts(p, "C2"))
      x.bc2 = r2(x.bc2 + r.base);
    else if (starts(p, "C1"))
      x.bc1 = r2(x.bc1 + r.base);
    else if (starts(p, "B") && !s)
      x.bc2 = r2(x.bc2 + r.base);
    else if (s && (p == "B3 " || p == "B1 "))
      x.be3 = r2(x.be3 + r.base);
    else if (s && (p == "B2 " || p == "BR " || p == "BS "))
      x.be2 = r2(x.be2 + r.base);
    else {
      // A position that fits no test is reported and then classed by the row's rate. The
      // comparison with ar is exact, and a nonzero rate other than ar counts as standard.
      errors.push_back(who + " lotul:" + rtrimBlanks(r.item) + " pozitia TVA " + p + " eronata");
      if (r.rate == 0 && d.currency)
        (s ? x.be2 : x.bc2) = r2(d.total);  // the document's total, as it always was
      else if (r.rate == 0)
        x.bc3 = r2(x.bc3 + r.base);
      else if (a)
        addAside(x, r.base, r.vat);
      else
        addTaxed(x, r.rate == ar, r.base, r.vat, b);
    }
  }
  // taa is left out, because its VAT is already in the reduced or standard column.
  const double rowsVat = r2(x.reducedVat + x.standardVat + x.asideVat);
  if (significant(rowsVat, d.vat, tolerance))
    errors.push_back(who + " TVA/doc: " + entity::errorAmount(d.vat) +
                     " # suma TVA/rinduri: " + entity::errorAmount(rowsVat));
  // The twelve classes that together should make up the document's total, VAT included.
  const double all = r2(x.standardBase + x.standardVat + x.reducedBase + x.reducedVat +
                        x.asideBase + x.asideVat + x.be1 + x.be2 + x.be3 + x.bc1 + x.bc2 + x.bc3);
  if (significant(all, d.total, tolerance)) {
    errors.push_back(who + " total doc: " + entity::errorAmount(d.total) +
                     " # baze+TVA: " + entity::errorAmount(all));
    // The reported gap goes into bc1 so that the classes add up to the document's total: a total
    // of 1190 against 1170 adds 20. A gap under the tolerance is left as it is.
    x.bc1 = r2(x.bc1 + d.total - all);
  }
  return x;
}

// ---- Settings ------------------------------------------------------------------------

SalesSettings salesSettings(Runtime& rt) {
  // The settings are read again at each call; nothing is kept here between two journals.
  SalesSettings s;
  ParamPairs none;
  entity::readJournalSettings(rt, kSection, kDefaults, s, none);
  return s;
}

// ---- The journal -----------------------------------------------------------------------

namespace {

// One printed line.
struct Entry {
  // The values are copied out of the tables, so printing a line does not depend on where fac
  // stands.
  Date date;
  std::string type, number, nrrs, name, fiscal, nature;
  double total = 0;
  SalesClasses x;
};

// An unknown kind gives an empty title, and job then leaves the title line out.
std::string kindTitle(const std::string& kind) {
  if (kind == "1") return "JURNAL PENTRU VINZARI";
  if (kind == "2")
    return "Borderou cuprinzind livrari si/sau prestatii pentru care nu se emite factura fiscala";
  if (kind == "4") return "JURNAL PENTRU VINZARI - OPERATII SPECIALE";
  return "";
}

// The first line of a free text.
std::string firstLine(const std::string& memo) {
  // Without a line break the search gives npos, and substr then takes the whole text.
  const std::size_t end = memo.find_first_of("\r\n");
  return rtrimBlanks(memo.substr(0, end));
}

// One run of the journal. setUp must fill the settings, period and rates before document results
// are classified or job is called. The hooks that job builds hold this object's address, so it has
// to stay in place until the printing is over. It is created by brace lists, so the order of the
// fields is part of its use.
struct Journal {
  Runtime& rt;
  table::Table& fac;
  std::string kind;
  SalesSettings settings;
  entity::JournalPeriod period;
  double as = 0, ar = 0;
  entity::JournalErrors errors;
  // Filled by gather and read by the column functions through a shared index.
  std::vector<Entry> entries;

  // Only the first letter counts, in either case: "DA" and "d" are narrow, an empty setting is
  // wide.
  bool narrow() const { return upperAscii(settings.a4).compare(0, 1, "D") == 0; }

  // FAC_JURERR.
  void error(const std::string& text) { errors.add(rt, text); }

  // The current document and its rows (facr order 4), facr given back.
  SalesDocument document() {
    // The header values come from the current record of fac, which is not moved here. That lets
    // gather call this in the middle of its own walk.
    SalesDocument d;
    d.type = text(fac, col::TIP);
    d.number = text(fac, col::NRFAC);
    d.codl = text(fac, col::CODL);
    d.currency = !trimBlanks(text(fac, col::MONEDA)).empty();
    d.total = num(fac, col::VALINC);
    d.vat = num(fac, col::VALICM);
    table::Table* rows = area(rt, "facr");
    // Without the rows table the document has no rows, and classify falls back on the header.
    if (!rows) return d;
    const int order = rows->order();
    // Zero marks a table at its end, where there is no record to return to; then only the order is
    // restored.
    const std::uint32_t at = rows->eof() ? 0 : rows->recNo();
    (void)rows->setOrder(4);
    // A soft seek stops at the next key when there is no match, so the comparison of type and
    // number decides whether a row belongs to the document. It also ends the loop at the first row
    // of the next one.
    const std::string key = d.type + d.number;
    for (Status s = rows->seek(Value::chr(key), table::SeekMode::Soft);
         s.ok() && !rows->eof() && text(*rows, col::TIP) + text(*rows, col::NRFAC) == key;
         s = rows->skip(1)) {
      if (rows->deleted()) continue;
      d.rows.push_back({text(*rows, col::CODMAT), text(*rows, col::TVAPOZ), num(*rows, col::ICM),
                        num(*rows, col::VBAZA), num(*rows, col::VTVA)});
    }
    (void)rows->setOrder(order);
    if (at) (void)rows->goTo(at);
    return d;
  }

  // FAC_JURSKP over the period's documents, FAC_JURSF ending the walk.
  void gather() {
    // Lines and errors of an earlier pass are dropped, so running the print again does not double
    // them.
    entries.clear();
    errors.lines.clear();
    const int order = fac.order();
    (void)fac.setOrder(2);
    // The period's month is written "aaaa.ll", and the key wants it without the dot and with a
    // day: "2024.03" becomes "20240301". The soft seek then finds the first document from that day
    // on, even if none is dated the 1st.
    const std::string from = period.first.substr(0, 4) + period.first.substr(5, 2) + "01";
    for (Status s = fac.seek(Value::chr(from), table::SeekMode::Soft); s.ok() && !fac.eof();
         s = fac.skip(1)) {
      const Date d = date(fac, col::DATAFAC);
      // Stopping at the first later month relies on the date order set above. Months compare
      // correctly as text because the year comes first. A document without a date does not end the
      // walk.
      if (!d.empty() && entity::periodMonth(d) > period.last) break;
      const std::string state = text(fac, col::STARE);
      // A document enters the journal only if it is not deleted, its state has "V" or "P", and its
      // codl contains the kind.
      if (fac.deleted() || (!hasLetter(state, 'V') && !hasLetter(state, 'P')) ||
          text(fac, col::CODL).find(kind) == std::string::npos)
        continue;
      std::vector<std::string> found;
      Entry e;
      // The errors are collected first and then passed on one by one, which keeps classify free of
      // the runtime.
      e.x = classify(document(), as, ar, settings.tolerance, found);
      for (const std::string& f : found) error(f);
      e.date = d;
      e.type = text(fac, col::TIP);
      e.number = text(fac, col::NRFAC);
      e.nrrs = text(fac, col::NRRS);
      e.total = num(fac, col::VALINC);
      e.nature = firstLine(fac.get(fac.fieldPos(col::TXTLIB)).str());
      // The partner is looked up by type and code together. One that is not found leaves the name
      // blank, but the document is still listed.
      entity::PartnerInfo p =
          entity::partnerOf(rt, text(fac, col::TIPBENEF) + text(fac, col::CODBENEF));
      e.name = p.found ? p.name : "";
      e.fiscal = p.fiscal;
      entries.push_back(std::move(e));
    }
    (void)fac.setOrder(order);
    // The errors are written once, after the whole walk. The order of fac has been put back by
    // then, but not its record; salesJournal does that.
    errors.write(rt);
  }

  std::string documentText(const Entry& e) const {
    if (narrow()) return e.number;
    const std::string rs = trimBlanks(e.nrrs);
    // The wide form adds the first three characters of the special number and its last twelve:
    // "XYZ123456789012" is shown as "XYZ-123456789012". A text of twelve characters or fewer is
    // put whole after the dash.
    return e.number + "/" + rs.substr(0, 3) + "-" +
           (rs.size() > 12 ? rs.substr(rs.size() - 12) : rs);
  }

  output::JobSpec job(const std::string& filter) {
    using entity::listColumn;
    using output::Column;
    output::JobSpec spec;
    spec.code = "JRNVINZ" + kind;
    spec.name = "Jurnal vinzari[" + kind + "]-" + period.last;
    spec.header = {spec.name};
    spec.leftOdd = spec.leftEven = 10;
    // The index of the line being printed. It is shared because the columns and the hooks all use
    // it after this function has returned.
    auto at = std::make_shared<std::size_t>(0);
    // Valid only while the index is below the number of entries, which whileFn guarantees for the
    // printed lines.
    auto cur = [this, at]() -> const Entry& { return entries[*at]; };
    // Makes the value function of one amount column from a pointer to the class it shows.
    auto amount = [cur](double SalesClasses::*f) {
      return [cur, f] { return Value::num(cur().x.*f, 15, 2); };
    };
    const bool n = narrow();
    // The pictures set how large an amount fits: seven digits before the point in the narrow
    // layout and ten in the wide one, with one fewer for the VAT columns.
    const char* big = n ? "9999999.99" : "9999999999.99";
    const char* mid = n ? "999999.99" : "999999999.99";
    std::vector<Column> cols;
    cols.push_back(listColumn(
        {"Nr.", "crt"}, {[at] { return Value::num(static_cast<double>(*at + 1), 4, 0); }}, "9999"));
    // Where the four taxed columns begin. The rate captions below are placed from it, so it must
    // be taken just before those columns are added.
    std::size_t firstTaxed = 0;
    if (kind == "2") {
      cols.push_back(listColumn({"Tip", "doc."}, {[cur] { return Value::chr(cur().type); }}));
      cols.push_back(listColumn({"Numar"}, {[cur] { return Value::chr(cur().number); }}));
      cols.push_back(listColumn({"Data"}, {[cur] { return entity::listDate(cur().date); }}, "", 8));
      cols.push_back(listColumn({"Natura operatiunii"}, {[cur] {
                                  const std::string& s = cur().nature;
                                  return Value::chr(padRight(
                                      s.substr(0, std::min<std::size_t>(s.size(), 30)), 30));
                                }},
                                "", 30));
      firstTaxed = cols.size();
    } else {
      cols.push_back(
          listColumn({"Data"}, {[cur] { return Value::chr(h_Dtoc(cur().date, "ll.zz")); }}, "", 5));
      // 23 is the length of the wide form with a six-character number: 6 + 1 + 3 + 1 + 12.
      const std::size_t docWidth = n ? 6 : 23;
      cols.push_back(listColumn({"Document", "Numar"}, {[this, cur, docWidth] {
                                  return Value::chr(padRight(documentText(cur()), docWidth));
                                }},
                                "", docWidth));
      // Longer names are cut and shorter ones padded, which keeps the column's width fixed.
      const std::size_t nameWidth = n ? 20 : 31;
      cols.push_back(listColumn({"Beneficiar", "Denumirea"}, {[cur, nameWidth] {
                                  const std::string& s = cur().name;
                                  return Value::chr(padRight(
                                      s.substr(0, std::min(s.size(), nameWidth)), nameWidth));
                                }},
                                "", nameWidth));
      cols.push_back(listColumn({"Codul de", "inregistr.", "fiscala"},
                                {[cur] { return Value::chr(cur().fiscal); }}, "", 12));
      cols.push_back(listColumn({"Total", "document", "(inclusiv", "TVA)"},
                                {[cur] { return Value::num(cur().total, 15, 2); }}, big));
      // The two exempt columns join the be and bc classes in pairs. be1, bc1 and the amounts set
      // aside have no column, so the columns of a line can add up to less than its total.
      cols.push_back(
          listColumn({"Scutite", "cu drept", "de", "deducere"},
                     {[cur] { return Value::num(r2(cur().x.be2 + cur().x.bc2), 15, 2); }}, big));
      cols.push_back(
          listColumn({"Scutite", "fara drept", "de", "deducere"},
                     {[cur] { return Value::num(r2(cur().x.be3 + cur().x.bc3), 15, 2); }}, big));
      firstTaxed = cols.size();
    }
    cols.push_back(
        listColumn({"Baza de", "impozitare"}, {amount(&SalesClasses::standardBase)}, big));
    cols.push_back(listColumn({"Valoarea", "TVA"}, {amount(&SalesClasses::standardVat)}, mid));
    cols.push_back(
        listColumn({"Baza de", "impozitare"}, {amount(&SalesClasses::reducedBase)}, big));
    cols.push_back(listColumn({"Valoarea", "TVA"}, {amount(&SalesClasses::reducedVat)}, mid));
    // The rate over each pair of taxed columns.
    for (std::size_t i = firstTaxed; i < cols.size(); ++i)
      cols[i].caption.insert(cols[i].caption.begin(), std::string(cols[i].width, ' '));
    // The extra caption line must already be in place here, since the headings are brought to one
    // height before the rate is written into them.
    entity::evenHeadings(cols);
    // A taxed caption has three lines, the blank one and its two words, so rows - 3 counts from
    // the bottom up to the rate's line. It is 0 when the headings are three lines high and 1 when
    // they are four.
    const std::size_t rows = cols.front().caption.size();
    // The rate is shown without decimals: 19 gives "A 19%".
    auto rate = [](double r) {
      char b[24];
      std::snprintf(b, sizeof b, "A %.0f%%", r);
      return std::string(b);
    };
    entity::spanCaption(cols, firstTaxed, firstTaxed + 1, rows - 3, rate(as));
    entity::spanCaption(cols, firstTaxed + 2, firstTaxed + 3, rows - 3, rate(ar));
    // Measured once all columns are final. The titles and the closing footers share the value.
    auto width = std::make_shared<int>(static_cast<int>(entity::columnEnd(cols, cols.size() - 1)));
    const std::string rule(static_cast<std::size_t>(*width), '\xC4');
    std::vector<std::string> lines{rule};
    if (!kindTitle(kind).empty()) lines.push_back(kindTitle(kind));
    lines.push_back(period.text);
    spec.titles = entity::listTitles(rt, lines, filter, width);
    std::vector<std::optional<output::TotalCell::Kind>> sums(cols.size());
    // Totals start at the first amount. Outside kind "2" that is column 5, the document's total,
    // after the number, date, document, name and fiscal code. Columns before it keep an empty
    // entry and get no sum.
    for (std::size_t i = kind == "2" ? firstTaxed : 5; i < cols.size(); ++i)
      sums[i] = output::TotalCell::Number;
    spec.groups.push_back(
        output::newGroup({}, entity::closingFooters(rt, " TOTAL:", 0, width), {}, false, sums));
    // The rule line under the last row, before the totals.
    spec.groups.push_back(output::newGroup(
        {}, {[rule](const Value&) { return std::optional<std::string>(rule); }},
        [] { return Value::logical(true); }, false, {}, 0));
    // The documents are read when the print begins, not when the job is built, and the index goes
    // back to the first line.
    spec.before = [this, at](output::PrintJob&) {
      *at = 0;
      gather();
    };
    // Only the index moves; the walk over fac is already finished.
    spec.skip = [at](output::PrintJob&) { ++*at; };
    // A period without documents ends at once, before a column function could read an entry.
    spec.whileFn = [this, at](output::PrintJob&) { return *at < entries.size(); };
    spec.columns = std::move(cols);
    return spec;
  }

  // The error list "ERRJV" + kind, when asked for.
  void printErrors(entity::BrowseList& c, const SalesRun& run) {
    entity::offerJournalErrors(rt, errors, "vinzari", "ERRJV" + kind, kindTitle(kind), period,
                               run.ask, c.print);
  }
};

// The journal of `kind` set up for the working month: settings, period,
// rates; false (with the message) when a rate is missing.
bool setUp(Runtime& rt, Journal& j) {
  // The settings come first, because both the error mode and the length of the period depend on
  // them.
  j.settings = salesSettings(rt);
  j.errors.toFile = entity::errorsToFile(j.settings.errors);
  const Value month = rt.getVar("DATAVELTO");
  // The quarter needs exactly "T" once blanks are trimmed and case is ignored; other texts mean
  // the month.
  j.period = entity::journalPeriod(month.isDate() ? month.date() : Date{},
                                   upperAscii(trimBlanks(j.settings.period)) == "T");
  // Without a period the setup ends silently, unlike a missing rate, which is told.
  if (j.period.last.empty()) return false;
  const std::optional<entity::JournalRates> rates = entity::journalRates(rt, j.period);
  if (!rates) {
    rundata::sayError(rt, kNoRates);
    return false;
  }
  j.as = rates->standard;
  j.ar = rates->reduced;
  return true;
}

}  // namespace

bool salesJournal(entity::BrowseList& c, const SalesRun& run) {
  Runtime& rt = c.rt;
  // Declared before the journal, so it is destroyed after it and the tables outlast the object
  // that reads them.
  entity::JournalTables tables(rt, {"icm", "facr"});
  if (!tables.ok()) return false;
  // The braces follow the field order of Journal; the empty ones are filled by setUp and gather.
  Journal j{rt, c.table, trimBlanks(run.kind), {}, {}, 0, 0, {}, {}};
  if (!setUp(rt, j)) return false;
  // The error file: erased at the end whatever happens.
  if (j.errors.toFile) j.errors.file = errorFileOf(rt);
  tables.eraseAtEnd(j.errors.file);
  // The print walks the browse's own table, so its order and record are remembered here and put
  // back afterwards.
  const int order = c.table.order();
  const std::uint32_t at = c.table.eof() ? 0 : c.table.recNo();
  // The job keeps pointers into j, which therefore has to live until c.print returns.
  output::PrintJob job = output::newPrint(j.job(c.filter));
  const bool printed = c.print(job);
  (void)c.table.setOrder(order);
  if (at) (void)c.table.goTo(at);
  // The error list is offered only after a completed print, and only if errors went to the file
  // and there are some.
  if (printed && j.errors.toFile && !j.errors.lines.empty()) j.printErrors(c, run);
  return printed;
}

void registerSalesJournal(Registry& reg) {
  reg.addCallable("FAC_PRJUR", [](Runtime& rt, Args& a) {
    SalesRun run;
    // An argument that is not text selects kind "1", the plain journal.
    run.kind = a[0].isText() ? trimBlanks(a[0].str()) : "1";
    (void)entity::listOverBrowse(rt, "FAC_PRJUR", "fac",
                                 [&run](entity::BrowseList& c) { return salesJournal(c, run); });
    // True whatever became of the print; the outcome is not passed to the caller.
    return Value::logical(true);
  });
  // FAC_JURSKP(): the classes X_BAS ... X_TAA of the current document of
  // fac, by the settings and rates of the working month; false without a
  // document or a rate.
  reg.addCallable("FAC_JURSKP", [](Runtime& rt, Args&) {
    table::Table* fac = area(rt, "fac");
    if (!fac || fac->eof()) return Value::logical(false);
    // Records which tables were opened here, so that closeTables can be limited to them.
    std::vector<std::string> opened;
    (void)rundata::openTables(rt, {"icm", "facr"}, &opened);
    // The kind stays empty because neither document nor setUp reads it.
    Journal j{rt, *fac, "", {}, {}, 0, 0, {}, {}};
    const bool ready = setUp(rt, j);
    SalesClasses x;
    if (ready) {
      std::vector<std::string> found;
      x = classify(j.document(), j.as, j.ar, j.settings.tolerance, found);
      for (const std::string& f : found) j.error(f);
    }
    // Closed before the check of ready, so the path without a rate does not leave them open.
    rundata::closeTables(rt, opened);
    if (!ready) return Value::logical(false);
    const std::pair<const char*, double> vars[] = {
        {"X_BAS", x.standardBase}, {"X_TAS", x.standardVat}, {"X_BAR", x.reducedBase},
        {"X_TAR", x.reducedVat},   {"X_BA", x.asideBase},    {"X_TA", x.asideVat},
        {"X_BE1", x.be1},          {"X_BE2", x.be2},         {"X_BE3", x.be3},
        {"X_BC1", x.bc1},          {"X_BC2", x.bc2},         {"X_BC3", x.bc3},
        {"X_TAA", x.taa},          {"X_AS", j.as},           {"X_AR", j.ar}};
    // Reached only when setUp succeeded; on a failure the variables keep their earlier values.
    for (const auto& [name, v] : vars) rt.setVar(name, Value::num(v, 15, 2));
    return Value::logical(true);
  });
  // FAC_JURERR(cText): one inconsistency of the journal, counted in ERR_NR;
  // with LISTA_ERR beginning "D" (X_LISTA_ERR, else the section's) it is a
  // line of the error file "ERRJV" + station + ".txt", else a message.
  reg.addCallable("FAC_JURERR", [](Runtime& rt, Args& a) {
    const std::string line = a[0].isText() ? rtrimBlanks(a[0].str()) : "";
    const Value count = rt.getVar("ERR_NR");
    // Counted before the mode is looked at, so both messages and file lines are included. A
    // missing counter starts at 0 and becomes 1.
    rt.setVar("ERR_NR", Value::num((count.isNum() ? count.num() : 0) + 1, 4, 0));
    const Value mode = rt.getVar("X_LISTA_ERR");
    // A text in X_LISTA_ERR wins even when blank, and a blank one means a message.
    const std::string how = mode.isText() ? mode.str() : salesSettings(rt).errors;
    if (upperAscii(trimBlanks(how)).compare(0, 1, "D") != 0) {
      rundata::sayError(rt, line);
      return Value::logical(true);
    }
    const std::string file = errorFileOf(rt);
    // False when there is no file name or the line could not be appended.
    return Value::logical(!file.empty() && runEnv(rt).appendLocked(file, line + "\r\n", 2000).ok());
  });
  // FAC_JURSF(): true where the journal's walk ends: fac at its end or on a
  // document of a month after LUNA_SF ("aaaa.ll"; without it, the last
  // month of the working month's period).
  reg.addCallable("FAC_JURSF", [](Runtime& rt, Args&) {
    table::Table* fac = area(rt, "fac");
    if (!fac || fac->eof()) return Value::logical(true);
    const Value last = rt.getVar("LUNA_SF");
    std::string month = last.isText() ? trimBlanks(last.str()) : "";
    // The same period rule as in setUp, so a script's own walk ends where the journal's would.
    if (month.empty()) {
      const Value working = rt.getVar("DATAVELTO");
      month = entity::journalPeriod(working.isDate() ? working.date() : Date{},
                                    upperAscii(trimBlanks(salesSettings(rt).period)) == "T")
                  .last;
    }
    const Date d = date(*fac, col::DATAFAC);
    // The same test as the break in gather: a document without a date does not end the walk, and
    // "2025.01" is after "2024.12" as text too.
    return Value::logical(!d.empty() && entity::periodMonth(d) > month);
  });
}

}  // namespace qv::invoicing
