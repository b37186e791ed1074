// The lists of the firms, persons, localities and countries.
//
// Layer: parties. See party_lists.h.
#include "parties/party_lists.h"

#include <memory>

#include "core/columns/columns.h"
#include "entity/entity_lists.h"
#include "parties/alias_use.h"
#include "parties/place_info.h"
#include "platform/formula/registry.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::parties {
namespace {

using output::Column;
using output::ValueFn;

// Separates the lines inside one cell. Joining it to a literal needs a std::string on one side,
// since two character arrays can't be added; hence the std::string(...) wrappers further down.
constexpr char kCrLf[] = "\r\n";
// The width the observations are cut to, and the limit that decides whether a person's fax number
// still fits beside the firm's telephones.
constexpr int kInfoWidth = 50;

std::string fieldText(table::Table& t, const char* name) {
  // fieldPos gives 0 for a column the table does not have; such a field reads as an empty string,
  // so a list still prints over a table without it.
  int pos = t.fieldPos(name);
  return pos ? t.get(pos).str() : std::string();
}

// The value is read when the column is printed, so it follows the table's current row. The
// function keeps a reference to the table and the bare name pointer: both must outlive the job.
ValueFn fieldOf(table::Table& t, const char* name) {
  return [&t, name] { return Value::chr(fieldText(t, name)); };
}

Column col(const std::string& caption, ValueFn value) {
  return output::newColumn(caption, std::move(value));
}

// A column of several lines (joined by CR LF), each wrapped in its width and
// printed under the column's heading, page breaks falling between them.
Column linesColumn(const std::string& caption, ValueFn value) {
  return output::newColumn(caption, std::move(value), std::nullopt, std::string(" ,;"));
}

// The count of the rows printed, and the final " TOTAL:" line with it.
struct Counter {
  // Shared because the Counter is a local of the function that builds the job, while the functions
  // stored in the spec go on using the number after that function returns.
  std::shared_ptr<long> rows = std::make_shared<long>(0);
  // Takes over spec.before and spec.skip, replacing what was there, and appends the total to
  // spec.groups. The jobs below call it before they push groups of their own, so the total is the
  // first group.
  void install(output::JobSpec& spec, table::Table& t, const std::string& caption,
               int digits) const {
    auto n = rows;
    // Zeroed at the start of the run, not at building, so a job run again does not add to the
    // earlier count.
    spec.before = [n](output::PrintJob&) { *n = 0; };
    // Counts the row being left and then moves on: the number is 0 while the first row prints, 1
    // during the second. ruleAfterEach relies on this change from row to row.
    spec.skip = [n, &t](output::PrintJob&) {
      ++*n;
      (void)t.skip(1);
    };
    spec.groups.push_back(entity::countTotal(n, caption, digits));
  }
};

// The observations in lines of 50, trailing empty lines dropped.
std::string observations(const std::string& memo) {
  // strLine takes the line it returns off the text, which is what ends the loop below, so the
  // cutting works on a copy of the memo.
  std::string text = memo;
  std::vector<std::string> lines;
  while (!text.empty()) lines.push_back(rtrimBlanks(output::strLine(text, kInfoWidth)));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  // The line break goes before the line, so the result can be appended straight to the block above
  // it. An empty or blank memo gives an empty string and adds no line; blank lines between filled
  // ones stay.
  for (const std::string& l : lines) out += kCrLf + l;
  return out;
}

// "Adresa   : " + postal code + "- " + the address, on one line when it has
// at most 30 characters, else the address on the next line indented.
std::string addressLines(const char* label, const std::string& postal, const std::string& adr1,
                         const std::string& adr2) {
  // The labels passed in are 11 characters long, which is why the continuation lines are indented
  // by 11. With a postal code of 6, such as 400001, the first line takes at most 11 + 6 + 2 + 30 =
  // 49 characters, within the 50 of the information block.
  std::string a1 = rtrimBlanks(adr1), out = std::string(label) + rtrimBlanks(postal) + "- ";
  if (a1.size() <= 30)
    out += a1;
  else
    out += std::string(kCrLf) + std::string(11, ' ') + a1;
  // The second address line gets a line of its own even when the first is short, and leaves none
  // when blank.
  if (!trimBlanks(adr2).empty())
    out += std::string(kCrLf) + std::string(11, ' ') + rtrimBlanks(adr2);
  return out;
}

// The country's telephone prefix for a locality. When there is none, five blanks hold its place,
// as wide as a prefix like 00373, so the dash and the number after it keep their position.
std::string prefixOf(Runtime& rt, const std::string& locality) {
  std::string p = trimBlanks(placeOf(rt, locality).countryPrefix);
  return p.empty() ? std::string(5, ' ') : p;
}

// Blank parts are passed over together with their comma: "a", "", "c" gives "a, c", and nothing
// but blanks gives an empty string.
std::string joined(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    std::string s = rtrimBlanks(p);
    if (s.empty()) continue;
    if (!out.empty()) out += ", ";
    out += s;
  }
  return out;
}

// The information lines of a person (the firm's telephones when asked).
std::string personInfo(Runtime& rt, table::Table& p, bool firmPhones) {
  // The lines come from the row p stands on. Both the complete list of persons and the firms'
  // complete list (through firmPersons) use this block, so a change here shows in both.
  std::string s = "Tel.acasa:   " + prefixOf(rt, fieldText(p, col::LOCALITATE)) + "-" +
                  rtrimBlanks(fieldText(p, col::TEL));
  s += kCrLf + addressLines("Adresa   : ", fieldText(p, col::CODPOSTAL), fieldText(p, col::ADR1),
                            fieldText(p, col::ADR2));
  const std::string firm = fieldText(p, col::CODFIRMA);
  // Skipped for a person without a firm, and when the caller has already printed the firm's
  // telephones above.
  if (firmPhones && !trimBlanks(firm).empty()) {
    std::string locality = rowText(rt, "firm", col::COD, firm, col::LOCALITATE);
    std::string line = "Tel.firma:   " + prefixOf(rt, locality) + "-" +
                       rtrimBlanks(rowText(rt, "firm", col::COD, firm, col::TEL1)) + " sau  " +
                       rtrimBlanks(rowText(rt, "firm", col::COD, firm, col::TEL2));
    std::string fax = rtrimBlanks(rowText(rt, "firm", col::COD, firm, col::FAX));
    // The 5 is the length of " fax ". With 0040 and 021-3101010 and no second telephone the line
    // has 13 + 4 + 1 + 11 + 6 = 35 characters, so a fax of up to 10 characters stays on it (35 + 5
    // + 10 = 50) and one of 11 moves to the next line.
    if (line.size() + 5 + fax.size() <= static_cast<std::size_t>(kInfoWidth))
      s += kCrLf + line + " fax " + fax;
    else
      s += kCrLf + line + kCrLf + "Fax      :   " + fax;
  }
  s += kCrLf + std::string("Personale:   ") +
       joined({fieldText(p, col::TELF1), fieldText(p, col::TELF2), fieldText(p, col::TELF3)});
  s += kCrLf + std::string("E-mail   : ") + rtrimBlanks(fieldText(p, col::EMAIL));
  // No line break is added here, since observations() brings its own before every line.
  return s + observations(fieldText(p, col::OBS));
}

std::string firmName(Runtime& rt, const std::string& code) {
  if (trimBlanks(code).empty()) return "";
  entity::Found f = findRow(rt, "firm", col::COD, col::INITIALE, code);
  return f.found ? rtrimBlanks(f.name.str()) : "???";
}

// The persons of a firm (order 3 of per), as the firm's complete list
// prints them under it.
std::string firmPersons(Runtime& rt, const std::string& code) {
  AliasUse use(rt, "per");
  table::Table* p = use.table();
  // Without the table, or without its third order, the firm is printed with no persons under it
  // and the list goes on.
  if (!p || p->orderCount() < 3) return "";
  // The record and order are noted because the scan below moves the table. 0 stands for a table at
  // its end, which has no record to go back to.
  std::uint32_t keep = p->eof() ? 0 : p->recNo();
  int order = p->order();
  std::string out;
  (void)p->setOrder(3);
  // The soft seek stops at the first key not below the code, so a firm without persons lands on
  // another firm's row or at the end, and the loop ends at once. The comparison is on the whole
  // field, blanks included: pass the code as stored, not trimmed.
  for ((void)p->seek(Value::chr(code), table::SeekMode::Soft);
       !p->eof() && fieldText(*p, col::CODFIRMA) == code; (void)p->skip(1)) {
    // The skip to the next row is in the loop's own header, so passing over a deleted row still
    // moves on.
    if (p->deleted()) continue;
    // Two line breaks: the first ends the line above, the second leaves an empty line before the
    // person.
    out += kCrLf + std::string(kCrLf) + rtrimBlanks(fieldText(*p, col::NUME)) + ", " +
           rtrimBlanks(fieldText(*p, col::LOCALITATE));
    out += kCrLf + std::string("Functia  : ") + rtrimBlanks(fieldText(*p, col::FUNCTIA));
    // False leaves out the firm's telephones, which firmInfo has already put at the top of the
    // same block.
    out += kCrLf + personInfo(rt, *p, false);
  }
  (void)p->setOrder(order);
  // Done after the order is restored, so the last move leaves the table on the noted record under
  // its own order.
  if (keep) (void)p->goTo(keep);
  return out;
}

std::string firmInfo(Runtime& rt, table::Table& t) {
  const std::string prefix = prefixOf(rt, fieldText(t, col::LOCALITATE));
  std::string tel = "Telefon  : " + prefix + "-" + rtrimBlanks(fieldText(t, col::TEL1));
  // The word " sau " appears here just when there is a second number; the firm line in personInfo
  // prints it either way.
  if (!trimBlanks(fieldText(t, col::TEL2)).empty())
    tel += " sau " + rtrimBlanks(fieldText(t, col::TEL2));
  std::string s = tel;
  s += kCrLf + std::string("Fax      : ") + prefix + "-" + rtrimBlanks(fieldText(t, col::FAX));
  // The e-mail address is kept in the TELEX column.
  s += kCrLf + std::string("E-mail   : ") + rtrimBlanks(fieldText(t, col::TELEX));
  s += kCrLf + std::string("Web      : ") + rtrimBlanks(fieldText(t, col::WEB));
  s += kCrLf + std::string("Adr.sediu: ") + rtrimBlanks(fieldText(t, col::ADRS1));
  if (!trimBlanks(fieldText(t, col::ADRS2)).empty())
    s += kCrLf + std::string(11, ' ') + rtrimBlanks(fieldText(t, col::ADRS2));
  s += kCrLf + addressLines("Adr.posta: ", fieldText(t, col::CODPOSTAL), fieldText(t, col::ADRP1),
                            fieldText(t, col::ADRP2));
  s += kCrLf + std::string("Banca    : ") + rtrimBlanks(fieldText(t, col::BANCA));
  s += kCrLf + std::string("Cont     : ") + rtrimBlanks(fieldText(t, col::CONT));
  s += observations(fieldText(t, col::OBS));
  // The persons close the block, after the firm's own observations. The code goes in untrimmed, as
  // firmPersons compares whole fields.
  return s + firmPersons(rt, fieldText(t, col::COD));
}

// A partner's block of information lines going on after a page break: its
// name + " (continuare)".
output::TextFn continuedOf(table::Table& t, const char* nameField) {
  // The name is read when the page breaks, not when the job is built, so it belongs to the partner
  // whose block is being continued.
  return [&t, nameField]() -> std::optional<std::string> {
    return rtrimBlanks(fieldText(t, nameField)) + " (continuare)";
  };
}

// A rule after every row.
void ruleAfterEach(output::JobSpec& spec, const Counter& c) {
  // Call this after spec.columns is filled, since the rule's length is worked out here, once.
  // Captions 30, 15 and 50 wide give 31 + 16 + 51 = 98 dashes, one more per column for the gap.
  int width = 0;
  for (const Column& col : spec.columns) {
    int w = 0;
    // A heading may have several lines; the widest one counts.
    for (const std::string& line : col.caption) w = std::max<int>(w, static_cast<int>(line.size()));
    width += w + 1;
  }
  // The group's key is the row counter, which Counter's skip raises at every row. So each row
  // makes a group of its own, and its footer is the rule. Without Counter::install on the same
  // spec the key would stay the same.
  spec.groups.push_back(output::newGroup(
      {}, {[width](const Value&) -> std::optional<std::string> {
        return std::string(static_cast<std::size_t>(width), '-');
      }},
      [n = c.rows] { return Value::num(static_cast<double>(*n)); }, false, {}, 0));
}

}  // namespace

// Any n other than 2 gives the simple list. The job's functions hold references to rt and t, so
// both must live until printing is over.
output::JobSpec firmListJob(Runtime& rt, table::Table& t, int n) {
  output::JobSpec spec;
  Counter count;
  if (n == 2) {
    spec.code = "FIRMC";
    spec.name = "Firme (lista completa)";
    spec.columns = {linesColumn("           Initiale           ",
                                [&t] {
                                  return Value::chr(rtrimBlanks(fieldText(t, col::INITIALE)) +
                                                    kCrLf + rtrimBlanks(fieldText(t, col::COD)) +
                                                    kCrLf +
                                                    rtrimBlanks(fieldText(t, col::LOCALITATE)));
                                }),
                    linesColumn("    Coduri     ",
                                [&t] {
                                  // A blank code still leaves its line, so the type stays on the
                                  // third.
                                  return Value::chr(rtrimBlanks(fieldText(t, col::COD1)) + kCrLf +
                                                    rtrimBlanks(fieldText(t, col::COD2)) + kCrLf +
                                                    rtrimBlanks(fieldText(t, col::TIP)));
                                }),
                    linesColumn("               I n f o r m a t i i                ",
                                [&rt, &t] { return Value::chr(firmInfo(rt, t)); })};
    count.install(spec, t, " TOTAL: ", 4);
    ruleAfterEach(spec, count);
    spec.continued = continuedOf(t, col::INITIALE);
  } else {
    spec.code = "FIRM";
    spec.name = "Firme";
    spec.columns = {col("  Cod  ", fieldOf(t, col::COD)),
                    col("           Firma              ", fieldOf(t, col::INITIALE)),
                    col("   Cod fiscal  ", fieldOf(t, col::COD1)),
                    col("   Tip    ", fieldOf(t, col::TIP)),
                    col("     Localitate     ", fieldOf(t, col::LOCALITATE)),
                    col("               Banca               ", fieldOf(t, col::BANCA)),
                    col("            Cont             ", fieldOf(t, col::CONT))};
    count.install(spec, t, " TOTAL:", 4);
  }
  spec.header = {spec.name};
  return spec;
}

// As with the firms, any n other than 2 gives the simple list. Firm names are looked up row by row
// through rt, which must outlive the job along with t.
output::JobSpec personListJob(Runtime& rt, table::Table& t, int n) {
  output::JobSpec spec;
  Counter count;
  if (n == 2) {
    spec.code = "PERC";
    spec.name = "Persoane (lista completa)";
    spec.columns = {
        col("       Nume si prenume        ", fieldOf(t, col::NUME)),
        col("    Localitatea     ", fieldOf(t, col::LOCALITATE)),
        linesColumn("         Firma/functia        ",
                    [&rt, &t] {
                      return Value::chr(firmName(rt, fieldText(t, col::CODFIRMA)) + kCrLf +
                                        "Functia: " + rtrimBlanks(fieldText(t, col::FUNCTIA)));
                    }),
        linesColumn("               I n f o r m a t i i                ",
                    [&rt, &t] { return Value::chr(personInfo(rt, t, true)); })};
    count.install(spec, t, " TOTAL: ", 4);
    spec.continued = continuedOf(t, col::NUME);
  } else {
    spec.code = "PER";
    spec.name = "Persoane";
    // Read once, while the job is built: it decides both the columns and the grouping, so the
    // table must already be in the order it will be printed in.
    const int order = t.order();
    spec.columns.push_back(col("Marca", fieldOf(t, col::MARCA)));
    spec.columns.push_back(col("       Nume si prenume        ", fieldOf(t, col::NUME)));
    // The column the list is grouped by is left out, as its value stands in the group's heading.
    if (order != 4)
      spec.columns.push_back(col("    Localitatea     ", fieldOf(t, col::LOCALITATE)));
    if (order != 3)
      spec.columns.push_back(col("             Firma            ", [&rt, &t] {
        return Value::chr(firmName(rt, fieldText(t, col::CODFIRMA)));
      }));
    spec.columns.push_back(col("    Functia    ", fieldOf(t, col::FUNCTIA)));
    count.install(spec, t, " TOTAL:", 5);
    if (order == 3)
      spec.groups.push_back(output::newGroup(
          {[&rt](bool, const Value& key) -> std::optional<std::string> {
            // Persons without a firm come under a heading of just " - ", since firmName gives an
            // empty string for a blank code.
            return firmName(rt, key.str()) + " - ";
          }},
          {}, [&t] { return Value::chr(fieldText(t, col::CODFIRMA)); }, false, {}));
    else if (order == 4)
      spec.groups.push_back(output::newGroup(
          {[&rt](bool, const Value& key) -> std::optional<std::string> {
            std::string name = trimBlanks(key.str());
            if (name.empty() || !placeOf(rt, key.str()).found) return std::string("???");
            return upperAscii(name);
          }},
          {}, [&t] { return Value::chr(fieldText(t, col::LOCALITATE)); }, false, {}));
  }
  spec.header = {spec.name};
  return spec;
}

namespace {

// The country's name for a list ("???" when the country is missing).
std::string countryName(Runtime& rt, const std::string& code) {
  std::string name = rtrimBlanks(rowText(rt, "tari", col::COD, code, col::DENUM));
  return trimBlanks(code).empty() || name.empty() ? std::string("???") : name;
}

}  // namespace

output::JobSpec localitySimpleJob(Runtime& rt, table::Table& t) {
  output::JobSpec spec;
  Counter count;
  spec.code = "LOC";
  spec.name = "Localitati";
  // Decided while the job is built, so order 2 must be set beforehand. It brings a country's
  // localities together, which the group at the end depends on.
  const bool byCountry = t.order() == 2;
  spec.columns.push_back(col("     Localitate     ", fieldOf(t, col::DENUM)));
  if (!byCountry)
    spec.columns.push_back(col("        Tara        ", [&rt, &t] {
      return Value::chr(countryName(rt, fieldText(t, col::TARA)));
    }));
  spec.columns.push_back(col("     Judet     ", [&rt, &t] {
    return Value::chr(rowText(rt, "jud", col::COD, fieldText(t, col::JUD), col::DENUM));
  }));
  spec.columns.push_back(col("Cod postal", fieldOf(t, col::CODPOSTAL)));
  spec.columns.push_back(col("Prefix", fieldOf(t, col::PREFIX)));
  // Works on the finished set of columns, so it comes after the last push_back. It keeps headings
  // that fill their whole width, such as "Cod postal" and "Prefix", from running together.
  entity::separateColumns(spec.columns);
  count.install(spec, t, " TOTAL:", 4);
  if (byCountry)
    spec.groups.push_back(output::newGroup(
        {[&rt](bool, const Value& key) -> std::optional<std::string> {
          const std::string code = key.str();
          return " Tara: " + upperAscii(countryName(rt, code)) +
                 "  Prefix tara: " + rtrimBlanks(rowText(rt, "tari", col::COD, code, col::PREFIX));
        }},
        {}, [&t] { return Value::chr(fieldText(t, col::TARA)); }, false, {}));
  spec.header = {spec.name};
  return spec;
}

// Building this job already changes the table: it is put in order 2 and on its first row here, and
// stays in that order until spec.after runs at the end of the print.
output::JobSpec localityListJob(Runtime& rt, table::Table& t) {
  output::JobSpec spec;
  Counter count;
  spec.code = "LOCC";
  spec.name = "Localitati (lista completa)";
  // In country order; the browse's own order comes back at the end.
  const int order = t.order();
  // A table with fewer than two orders is printed in the order it has.
  if (t.orderCount() >= 2) (void)t.setOrder(2);
  (void)t.goTop();
  spec.columns = {
      col("     Localitate     ", fieldOf(t, col::DENUM)), col("Prefix ", fieldOf(t, col::PREFIX)),
      col("Cod postal ", fieldOf(t, col::CODPOSTAL)),
      linesColumn("                  Informatii                      ", [&rt, &t] {
        // A table without this column counts as having offset 0, so its rows show the county.
        const int pos = t.fieldPos(col::DECORA);
        const double offset = pos ? t.get(pos).num() : 0;
        // The first line holds either the hour offset or the county. Berlin with -1 gives "Decalaj
        // orar:-1"; Cluj-Napoca with 0 gives "Judetul  : Cluj". The number is formatted 3 wide
        // without decimals, then trimmed.
        std::string s;
        if (offset != 0)
          s = "Decalaj orar:" + trimBlanks(formatNumber(offset, 3, 0));
        else
          s = "Judetul  : " +
              rtrimBlanks(rowText(rt, "jud", col::COD, fieldText(t, col::JUD), col::DENUM));
        return Value::chr(s + observations(fieldText(t, col::OBS)));
      })};
  count.install(spec, t, " TOTAL LOCALITATI: ", 4);
  // A page of its own per country, headed by its name and prefix.
  spec.groups.push_back(output::newGroup(
      {[&rt](bool, const Value& key) -> std::optional<std::string> {
        const std::string code = key.str();
        std::string name = rowText(rt, "tari", col::COD, code, col::DENUM);
        std::string prefix = rowText(rt, "tari", col::COD, code, col::PREFIX);
        if (trimBlanks(code).empty() || trimBlanks(name).empty()) return std::string("???");
        return upperAscii(rtrimBlanks(name)) + "  Prefix tara: " + rtrimBlanks(prefix);
      }},
      {}, [&t] { return Value::chr(fieldText(t, col::TARA)); }, true, {}));
  // The order is held by value, because the local variable is gone by the time the print ends.
  spec.after = [&t, order](output::PrintJob&) { (void)t.setOrder(order); };
  spec.continued = continuedOf(t, col::DENUM);
  spec.header = {spec.name};
  return spec;
}

// The runtime is not used, as everything printed comes from the country's own row.
output::JobSpec countryListJob(Runtime&, table::Table& t) {
  output::JobSpec spec;
  Counter count;
  spec.code = "TARIC";
  spec.name = "Tari (lista completa)";
  spec.columns = {col("Cod ", fieldOf(t, col::COD)),
                  col("        Tara        ", fieldOf(t, col::DENUM)),
                  linesColumn("                  Informatii                      ", [&t] {
                    const int pos = t.fieldPos(col::DECORA);
                    const double offset = pos ? t.get(pos).num() : 0;
                    std::string s = "Prefix          : " + rtrimBlanks(fieldText(t, col::PREFIX));
                    // Here the offset's line stays even for 0, with nothing after the label, so
                    // the block keeps the same shape for every country.
                    s += kCrLf + std::string("Decalaj orar    : ") +
                         (offset != 0 ? trimBlanks(formatNumber(offset, 3, 0)) : std::string());
                    return Value::chr(s + observations(fieldText(t, col::OBS)));
                  })};
  count.install(spec, t, " TOTAL TARI:", 4);
  spec.continued = continuedOf(t, col::DENUM);
  spec.header = {spec.name};
  return spec;
}

// The callables hand printOverBrowse a function that builds the job, not a finished one, because
// the table comes from the browse and is known only there.
void registerPartyLists(Registry& reg) {
  reg.addCallable("FIRM_PRINT", [](Runtime& rt, Args& a) {
    // An argument that is not a number means the simple list; a fraction is cut off, so 2.7 gives
    // list 2.
    int n = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    return Value::logical(entity::printOverBrowse(
        rt, "firm", "FIRM_PRINT", [&rt, n](table::Table& t) { return firmListJob(rt, t, n); }));
  });
  // The localities' own lists, and the countries' complete one (their
  // simple list is the template's).
  reg.addCallable("LOC_PRINT", [](Runtime& rt, Args&) {
    return Value::logical(entity::printOverBrowse(
        rt, "loc", "LOC_PRINT", [&rt](table::Table& t) { return localitySimpleJob(rt, t); }));
  });
  reg.addCallable("LOC_PRINTC", [](Runtime& rt, Args&) {
    return Value::logical(entity::printOverBrowse(
        rt, "loc", "LOC_PRINTC", [&rt](table::Table& t) { return localityListJob(rt, t); }));
  });
  reg.addCallable("TARI_PRINTC", [](Runtime& rt, Args&) {
    return Value::logical(entity::printOverBrowse(
        rt, "tari", "TARI_PRINTC", [&rt](table::Table& t) { return countryListJob(rt, t); }));
  });
  // The caller does not choose the grouping: personListJob takes it from the order the browse's
  // table is in, so the same call prints by firm, by locality or ungrouped.
  reg.addCallable("PER_PRINT", [](Runtime& rt, Args& a) {
    int n = a[0].isNum() ? static_cast<int>(a[0].num()) : 1;
    return Value::logical(entity::printOverBrowse(
        rt, "per", "PER_PRINT", [&rt, n](table::Table& t) { return personListJob(rt, t, n); }));
  });
}

}  // namespace qv::parties
