// Phase 7: references to codes that do not exist (see checks.h).
#include <cstdlib>
#include <map>
#include <set>

#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/datefmt.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

using Codes = std::set<std::string>;

// The trimmed values of one field over a table's live records.
Codes codesOf(table::Table& t, const char* field) {
  Codes out;
  // The field is looked up once by position. A field the table does not have gives an empty set,
  // and against an empty set missing() holds for any nonblank code.
  const int p = t.fieldPos(field);
  if (!p) return out;
  (void)t.setOrder(0);
  // Deleted rows are stepped over, so a code held only by a deleted row counts as nonexistent when
  // another table refers to it.
  for (Status st = t.goTop(); st.ok() && !t.eof(); st = t.skip(1))
    if (!t.deleted()) out.insert(trimBlanks(t.get(p).str()));
  return out;
}

// Both sides go through trimBlanks, here and in codesOf, so the padding of fields of different
// widths does not spoil a match.
bool known(const Codes& codes, const std::string& code) {
  return codes.count(trimBlanks(code)) != 0;
}

// What a VAT type is in icm: its rows, the current one's rate and level.
struct VatType {
  // Set once a row of the type has CRT true. A type that has rows but no such row stays false,
  // which is a different fault from a type with no rows.
  bool current = false;
  // Rate and level mean something only when `current` is true; until then they keep their
  // defaults.
  double rate = 0;
  std::string level;
};

// The partner's kind letter and code ("F-0000001" or "F0000001").
std::pair<char, std::string> partnerParts(const std::string& partner) {
  // The blank kind matches no case in Known::has, so an empty partner is answered as unknown.
  if (partner.empty()) return {' ', ""};
  std::string code = partner.substr(1);
  // One dash at most is dropped, so "F-0000001" and "F0000001" both give 'F' and "0000001". A lone
  // letter gives an empty code.
  if (!code.empty() && code[0] == '-') code.erase(0, 1);
  return {partner[0], trimBlanks(code)};
}

// The four kinds of partner, each as a set of trimmed codes. The kind letter alone decides which
// set is searched, so the same code may exist as a firm and as a store without confusion.
struct Known {
  Codes firms, persons, stores, sections;
  bool has(const std::string& partner) const {
    auto [kind, code] = partnerParts(partner);
    switch (kind) {
      case 'F':
        return known(firms, code);
      case 'P':
        // Persons are looked up by the first 5 characters and stores and sections by the first 4,
        // so whatever follows in a wider partner field is ignored: "P-00012xy" is looked up as
        // "00012". Firm codes are compared whole.
        return known(persons, code.substr(0, 5));
      case 'G':
        return known(stores, code.substr(0, 4));
      case 'S':
        return known(sections, code.substr(0, 4));
      default:
        return false;
    }
  }
};

// Needs the four tables already open in `tables`. The result is a copy in memory, so moving or
// reordering those tables afterwards does not affect lookups.
Known partners(CheckTables& tables) {
  Known k;
  k.firms = codesOf(tables["firm"], col::COD);
  k.persons = codesOf(tables["per"], col::MARCA);
  k.stores = codesOf(tables["gest"], col::COD);
  k.sections = codesOf(tables["sect"], col::COD);
  return k;
}

// The reference check over its open tables: the codes the tables may refer
// to, gathered once, then one pass per table in the report's order.
class ReferenceCheck {
 public:
  // Gathers every set before the first pass. The passes then look codes up in memory only, which
  // lets tables such as firm, nomm and loc be both a source of codes here and the table being
  // walked later.
  ReferenceCheck(Runtime& rt, CheckTables& tables) : rt_(rt), tables_(tables) {
    parts_ = partners(tables);
    items_ = codesOf(tables["nomm"], col::COD);
    groups_ = codesOf(tables["grm"], col::COD);
    units_ = codesOf(tables["um"], col::COD);
    counties_ = codesOf(tables["jud"], col::COD);
    countries_ = codesOf(tables["tari"], col::COD);
    // Localities are known by name, not by code: firms and persons store the name in LOCALITATE.
    localities_ = codesOf(tables["loc"], col::DENUM);
    loadCurrencies();
    loadVatTypes();
    loadExcise();
  }

  // Every pass in turn; false when interrupted.
  bool run() {
    // The && chain fixes the order of the report and stops at the first pass that answers false,
    // so later tables are not read after an interruption. The supplier and customer lists share
    // one method because they differ only in table, partner field and title.
    return items() && rates() && firms() && persons() && localities() && receipts() &&
           receiptLots() && itemList("furn", "FURN", "Furnizori articole") && invoices() &&
           invoiceLots() && itemList("clie", "CLIE", "Clienti articole") && cash();
  }

 private:
  void loadCurrencies() {
    table::Table& dict = tables_["dict"];
    Fields d(dict);
    (void)eachRecord(rt_, dict, [&] {
      // The heading is compared exactly, with its blanks up to 12 characters, so the field text
      // has to arrive untrimmed. Only the term is trimmed before it is stored.
      if (d.text(col::RUB) == "Moneda      ") currencies_.insert(trimBlanks(d.text(col::TERM)));
      return true;
    });
  }

  void loadVatTypes() {
    table::Table& icm = tables_["icm"];
    Fields v(icm);
    (void)eachRecord(rt_, icm, [&] {
      // The entry is created for any row, current or not. That is how vatTypeFault tells a type
      // that does not exist from one that exists without a current row.
      VatType& t = vat_[trimBlanks(v.text(col::ICMPOZ))];
      const Value crt = v.value(col::CRT);
      // Only a row whose CRT is a logical true supplies the rate and level; a value of another
      // type counts as not current. If several rows of a type are current, the last one read wins.
      if (crt.isLogical() && crt.logical()) {
        t.current = true;
        t.rate = v.num(col::ICM);
        t.level = trimBlanks(v.text(col::NIVEL));
      }
      return true;
    });
  }

  void loadExcise() {
    table::Table& acc = tables_["acc"];
    Fields a(acc);
    (void)eachRecord(rt_, acc, [&] {
      // The rate is parsed from the field's text, and text that does not start with a number gives
      // 0. A later row with the same position replaces the earlier rate.
      excise_[trimBlanks(a.text(col::ACCPOZ))] = std::atof(a.text(col::ACC).c_str());
      return true;
    });
  }

  // One table's records through `each`, then its closing line.
  bool pass(table::Table& t, const std::string& name, const std::function<bool()>& each) {
    // The closing line is written only after a full walk, so an interrupted table is not announced
    // as finished.
    if (!eachRecord(rt_, t, each, name)) return false;
    checkSays(rt_, "Sfarsit verificare " + name);
    return true;
  }

  // A blank code refers to nothing and is accepted, so optional fields pass. Where a field must be
  // filled, the pass tests that itself, as localities() does for the county.
  static bool missing(const Codes& codes, const std::string& code) {
    return !isBlank(code) && !known(codes, code);
  }

  static std::string rate3(double v) { return formatNumber(v, 3, 0); }

  // An item's VAT type against icm: the message's tail, empty when right.
  std::string vatTypeFault(const std::string& type, double rate) const {
    // The tests run from the most basic fault on, and only the first one found is reported. A type
    // whose current row has a nonblank level is refused before its rate is looked at. An item at 9
    // whose type has a current rate of 19 gets the last message, which shows the item's own 9.
    auto it = vat_.find(trimBlanks(type));
    if (it == vat_.end()) return " TipTVA: " + type + " inexistent !";
    if (!it->second.current) return " TipTVA: " + type + " nu este curent !";
    if (!it->second.level.empty()) return " TipTVA: " + type + " eronat !";
    if (it->second.rate != rate) return " TVA: " + rate3(rate) + " % eronata !";
    return "";
  }

  bool items() {
    table::Table& nomm = tables_["nomm"];
    Fields n(nomm);
    // Each fault is reported and the next test still runs, so one item can give several lines. A
    // return of false in the middle means that checkReportsError was interrupted, not that a fault
    // was found.
    return pass(nomm, "nomenclator de articole", [&] {
      const std::string x = "Cod: " + n.text(col::COD);
      if (missing(groups_, n.text(col::GRUPA)) &&
          !checkReportsError(rt_, x + " grupa: " + n.text(col::GRUPA) + " inexistenta !"))
        return false;
      if (missing(units_, n.text(col::UM)) &&
          !checkReportsError(rt_, x + " UM: " + n.text(col::UM) + " inexistenta !"))
        return false;
      if (missing(currencies_, n.text(col::MONEDA)) &&
          !checkReportsError(rt_, x + " Moneda: " + n.text(col::MONEDA) + " inexistenta !"))
        return false;
      const std::string type = n.text(col::TVAPOZ);
      // With a blank VAT type the item's TVA rate is not checked at all. The excise test below is
      // stricter: there a blank position requires a zero rate.
      if (!isBlank(type)) {
        const std::string bad = vatTypeFault(type, n.num(col::TVA));
        if (!bad.empty() && !checkReportsError(rt_, x + bad)) return false;
      }
      const std::string pos = n.text(col::ACZPOZ);
      const double rate = n.num(col::ACZ);
      if (!isBlank(pos)) {
        auto it = excise_.find(trimBlanks(pos));
        if (it == excise_.end())
          return checkReportsError(rt_, x + " Pozitia acciza: " + pos + " inexistenta !");
        if (it->second != rate)
          return checkReportsError(rt_, x + " Acciza: " + rate3(rate) + " % eronata !");
      } else if (rate != 0) {
        // A rate without a position has nothing to be compared with and is an error by itself:
        // ACZPOZ blank with ACZ 5 is reported, with ACZ 0 it passes.
        return checkReportsError(rt_, x + " Acciza: " + rate3(rate) + " % eronata !");
      }
      return true;
    });
  }

  bool rates() {
    table::Table& csch = tables_["csch"];
    Fields cs(csch);
    return pass(csch, "cursuri de schimb", [&] {
      // The form used by many passes here: a good record answers true without calling the report,
      // and a bad one answers whatever checkReportsError does, so the walk goes on unless it was
      // interrupted.
      return !missing(currencies_, cs.text(col::MONEDA)) ||
             checkReportsError(rt_, "Moneda: " + cs.text(col::MONEDA) + " inexistenta !");
    });
  }

  bool firms() {
    table::Table& firm = tables_["firm"];
    Fields fi(firm);
    return pass(firm, "Firme", [&] {
      return !missing(localities_, fi.text(col::LOCALITATE)) ||
             checkReportsError(rt_, "Firma: " + fi.text(col::COD) + " localitatea: " +
                                        fi.text(col::LOCALITATE) + " inexistenta !");
    });
  }

  bool persons() {
    table::Table& per = tables_["per"];
    Fields pe(per);
    return pass(per, "Persoane", [&] {
      if (missing(localities_, pe.text(col::LOCALITATE)) &&
          !checkReportsError(rt_, "Persoana: " + pe.text(col::MARCA) + " localitatea: " +
                                      pe.text(col::LOCALITATE) + " inexistenta !"))
        return false;
      // CODFIRMA is a bare firm code without a kind letter, so it is looked up in the firms' set
      // directly and not through Known::has.
      return !missing(parts_.firms, pe.text(col::CODFIRMA)) ||
             checkReportsError(rt_, "Persoana: " + pe.text(col::MARCA) +
                                        " firma: " + pe.text(col::CODFIRMA) + " inexistenta !");
    });
  }

  bool localities() {
    table::Table& loc = tables_["loc"];
    Fields lo(loc);
    return pass(loc, "Localitati", [&] {
      const std::string x = "Localitatea: " + lo.text(col::DENUM);
      const std::string country = lo.text(col::TARA), county = lo.text(col::JUD);
      if (missing(countries_, country) &&
          !checkReportsError(rt_, x + " tara: " + country + " inexistenta !"))
        return false;
      // The country is compared with its padding, three characters in all. For "RO " the county
      // must be filled and exist in jud; for any other country, a blank one included, the county
      // must be blank.
      if (country == "RO ") {
        if (isBlank(county)) return checkReportsError(rt_, x + " nu are judetul completat !");
        return known(counties_, county) ||
               checkReportsError(rt_, x + " judet: " + county + " inexistent !");
      }
      return isBlank(county) || checkReportsError(rt_, x + " judet: " + county + " eronat !");
    });
  }

  bool receipts() {
    table::Table& tran = tables_["tran"];
    Fields tr(tran);
    return pass(tran, "Receptii", [&] {
      const std::string x = "Receptia: " + tr.text(col::NRTRAN);
      if (missing(parts_.stores, tr.text(col::GEST)) &&
          !checkReportsError(rt_, x + " gestiunea: " + tr.text(col::GEST) + " inexistenta !"))
        return false;
      // Kind and code are joined into the form partnerParts takes apart, for example "F-0000001".
      // A blank FURNIZOR passes whatever the kind is, while a filled code with an unknown kind is
      // reported.
      const std::string partner = tr.text(col::TIPFURN) + "-" + tr.text(col::FURNIZOR);
      return isBlank(tr.text(col::FURNIZOR)) || parts_.has(partner) ||
             checkReportsError(rt_, x + " partener: " + partner + " inexistent !");
    });
  }

  bool receiptLots() {
    table::Table& lotm = tables_["lotm"];
    Fields lm(lotm);
    return pass(lotm, "Loturi de intrare", [&] {
      const std::string x = "Lotul de intrare: " + lm.text(col::NRTRAN) + " " +
                            lm.text(col::CODMAT) + " " + lm.text(col::GEST);
      // The leading blanks in the second text put its colon in column 17, under the one of "Lotul
      // de intrare:". invoiceLots() does the same with column 16 for "Lotul de iesire:".
      if (missing(parts_.stores, lm.text(col::GEST)) &&
          !checkReportsError(rt_, x, "       gestiunea: " + lm.text(col::GEST) + " inexistenta !"))
        return false;
      // An unknown group ends the record, so its item is not tested. A lot gives at most two
      // errors: the store, then either the group or the item.
      if (missing(groups_, lm.text(col::GRUPA)))
        return checkReportsError(rt_, x,
                                 "           grupa: " + lm.text(col::GRUPA) + " inexistenta !");
      return !missing(items_, lm.text(col::CODMAT)) ||
             checkReportsError(rt_, x,
                               "         articol: " + lm.text(col::CODMAT) + " inexistent !");
    });
  }

  // The item lists of suppliers and customers.
  bool itemList(const char* alias, const char* field, const std::string& name) {
    // `field` names the column with the firm's code, and `name` serves both as the title of the
    // pass and as the start of each message.
    table::Table& t = tables_[alias];
    Fields l(t);
    return pass(t, name, [&] {
      const std::string x =
          name + ": " + l.text(field) + " " + l.text(col::GRUPA) + " " + l.text(col::VELTO);
      if (missing(parts_.firms, l.text(field)) &&
          !checkReportsError(rt_, x + " firma inexistenta !"))
        return false;
      if (missing(groups_, l.text(col::GRUPA)))
        return checkReportsError(rt_, x + " grupa inexistenta !");
      // VELTO holds the item's code in these lists, so it is looked up in the codes taken from
      // nomm.
      return !missing(items_, l.text(col::VELTO)) ||
             checkReportsError(rt_, x + " articol inexistent !");
    });
  }

  bool invoices() {
    table::Table& fac = tables_["fac"];
    Fields fa(fac);
    return pass(fac, "Facturi/iesiri", [&] {
      const std::string partner = fa.text(col::TIPBENEF) + "-" + fa.text(col::CODBENEF);
      // Follows the rule of receipts(): a blank code passes, and a filled one must exist among the
      // partners of its kind.
      return isBlank(fa.text(col::CODBENEF)) || parts_.has(partner) ||
             checkReportsError(rt_, "Factura/iesire: " + fa.text(col::TIP) + fa.text(col::NRFAC) +
                                        " partener: " + partner + " inexistent !");
    });
  }

  bool invoiceLots() {
    table::Table& facr = tables_["facr"];
    Fields fr(facr);
    return pass(facr, "Loturi de iesire", [&] {
      const std::string x = "Lotul de iesire: " + fr.text(col::NRFAC) + " " + fr.text(col::CODMAT);
      if (missing(groups_, fr.text(col::GRUPA)))
        return checkReportsError(rt_, x,
                                 "          grupa: " + fr.text(col::GRUPA) + " inexistenta !");
      return !missing(items_, fr.text(col::CODMAT)) ||
             checkReportsError(rt_, x,
                               "        articol: " + fr.text(col::CODMAT) + " inexistent !");
    });
  }

  bool cash() {
    table::Table& inc = tables_["inc"];
    Fields in(inc);
    return pass(inc, "Incasari/Plati", [&] {
      const std::string partner = in.text(col::TIPPART) + "-" + in.text(col::PARTENER);
      // Journal number, page and date together point the reader to the entry, since the message
      // has no single document number to give.
      return isBlank(in.text(col::PARTENER)) || parts_.has(partner) ||
             checkReportsError(rt_, "Incasare/Plata: " + in.text(col::NRJUR) + " " +
                                        in.text(col::NRFILA) + " " +
                                        dtocFormat(in.value(col::DATA).date(), "yyyy.mm.dd") +
                                        " partener: " + partner + " inexistent !");
    });
  }

  Runtime& rt_;
  // Held by reference: the open tables must outlive this object, because each pass walks them
  // directly.
  CheckTables& tables_;
  Known parts_;
  Codes items_, groups_, units_, counties_, countries_, localities_, currencies_;
  // Both maps are keyed by the trimmed position, so lookups must trim as well.
  std::map<std::string, VatType> vat_;
  std::map<std::string, double> excise_;
};

}  // namespace

bool partnerExists(Runtime& rt, const std::string& partner) {
  CheckTables tables(rt);
  // False also when the four tables cannot be opened, so a caller cannot take it as proof that the
  // partner is absent. Each call reads all four tables in full to build the sets, which is costly
  // inside a loop.
  if (!tables.open({"firm", "per", "gest", "sect"})) return false;
  return partners(tables).has(partner);
}

bool checkReferences(Runtime& rt, bool alone) {
  CheckTexts texts{
      "Verificare coerenta Nomenclator",
      "Sfarsit verificare nomenclator de articole",
      "           Verificare nomenclatoare intrerupta !",
      {"                VERIFICARE COERENTA NOMENCLATOARE",
       " Se verifica existenta codurilor la care se refera nomenclatoarele", " si documentele."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    // The tables must be open before ReferenceCheck is built, because its constructor already
    // reads them. A failed open answers false, just as an interrupted pass does.
    if (!tables.open({"nomm", "grm",  "um",   "icm",  "acc",  "dict", "csch",
                      "firm", "per",  "gest", "sect", "loc",  "jud",  "tari",
                      "tran", "lotm", "furn", "fac",  "facr", "clie", "inc"}))
      return false;
    return ReferenceCheck(rt, tables).run();
  });
}

}  // namespace qv::utility
