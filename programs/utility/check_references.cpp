// Phase 7: references to codes that do not exist (see checks.h).
#include <cstdlib>
#include <map>
#include <set>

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
  const int p = t.fieldPos(field);
  if (!p) return out;
  (void)t.setOrder(0);
  for (Status st = t.goTop(); st.ok() && !t.eof(); st = t.skip(1))
    if (!t.deleted()) out.insert(trimBlanks(t.get(p).str()));
  return out;
}

bool known(const Codes& codes, const std::string& code) {
  return codes.count(trimBlanks(code)) != 0;
}

// What a VAT type is in icm: its rows, the current one's rate and level.
struct VatType {
  bool current = false;
  double rate = 0;
  std::string level;
};

// The partner's kind letter and code ("F-0000001" or "F0000001").
std::pair<char, std::string> partnerParts(const std::string& partner) {
  if (partner.empty()) return {' ', ""};
  std::string code = partner.substr(1);
  if (!code.empty() && code[0] == '-') code.erase(0, 1);
  return {partner[0], trimBlanks(code)};
}

struct Known {
  Codes firms, persons, stores, sections;
  bool has(const std::string& partner) const {
    auto [kind, code] = partnerParts(partner);
    switch (kind) {
      case 'F':
        return known(firms, code);
      case 'P':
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

Known partners(CheckTables& tables) {
  Known k;
  k.firms = codesOf(tables["firm"], "COD");
  k.persons = codesOf(tables["per"], "MARCA");
  k.stores = codesOf(tables["gest"], "COD");
  k.sections = codesOf(tables["sect"], "COD");
  return k;
}

// The reference check over its open tables: the codes the tables may refer
// to, gathered once, then one pass per table in the report's order.
class ReferenceCheck {
 public:
  ReferenceCheck(Runtime& rt, CheckTables& tables) : rt_(rt), tables_(tables) {
    parts_ = partners(tables);
    items_ = codesOf(tables["nomm"], "COD");
    groups_ = codesOf(tables["grm"], "COD");
    units_ = codesOf(tables["um"], "COD");
    counties_ = codesOf(tables["jud"], "COD");
    countries_ = codesOf(tables["tari"], "COD");
    localities_ = codesOf(tables["loc"], "DENUM");
    loadCurrencies();
    loadVatTypes();
    loadExcise();
  }

  // Every pass in turn; false when interrupted.
  bool run() {
    return items() && rates() && firms() && persons() && localities() && receipts() &&
           receiptLots() && itemList("furn", "FURN", "Furnizori articole") && invoices() &&
           invoiceLots() && itemList("clie", "CLIE", "Clienti articole") && cash();
  }

 private:
  void loadCurrencies() {
    table::Table& dict = tables_["dict"];
    Fields d(dict);
    (void)eachRecord(rt_, dict, [&] {
      if (d.text("RUB") == "Moneda      ") currencies_.insert(trimBlanks(d.text("TERM")));
      return true;
    });
  }

  void loadVatTypes() {
    table::Table& icm = tables_["icm"];
    Fields v(icm);
    (void)eachRecord(rt_, icm, [&] {
      VatType& t = vat_[trimBlanks(v.text("ICMPOZ"))];
      const Value crt = v.value("CRT");
      if (crt.isLogical() && crt.logical()) {
        t.current = true;
        t.rate = v.num("ICM");
        t.level = trimBlanks(v.text("NIVEL"));
      }
      return true;
    });
  }

  void loadExcise() {
    table::Table& acc = tables_["acc"];
    Fields a(acc);
    (void)eachRecord(rt_, acc, [&] {
      excise_[trimBlanks(a.text("ACCPOZ"))] = std::atof(a.text("ACC").c_str());
      return true;
    });
  }

  // One table's records through `each`, then its closing line.
  bool pass(table::Table& t, const std::string& name, const std::function<bool()>& each) {
    if (!eachRecord(rt_, t, each, name)) return false;
    checkSays(rt_, "Sfarsit verificare " + name);
    return true;
  }

  static bool missing(const Codes& codes, const std::string& code) {
    return !isBlank(code) && !known(codes, code);
  }

  static std::string rate3(double v) { return formatNumber(v, 3, 0); }

  // An item's VAT type against icm: the message's tail, empty when right.
  std::string vatTypeFault(const std::string& type, double rate) const {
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
    return pass(nomm, "nomenclator de articole", [&] {
      const std::string x = "Cod: " + n.text("COD");
      if (missing(groups_, n.text("GRUPA")) &&
          !checkReportsError(rt_, x + " grupa: " + n.text("GRUPA") + " inexistenta !"))
        return false;
      if (missing(units_, n.text("UM")) &&
          !checkReportsError(rt_, x + " UM: " + n.text("UM") + " inexistenta !"))
        return false;
      if (missing(currencies_, n.text("MONEDA")) &&
          !checkReportsError(rt_, x + " Moneda: " + n.text("MONEDA") + " inexistenta !"))
        return false;
      const std::string type = n.text("TVAPOZ");
      if (!isBlank(type)) {
        const std::string bad = vatTypeFault(type, n.num("TVA"));
        if (!bad.empty() && !checkReportsError(rt_, x + bad)) return false;
      }
      const std::string pos = n.text("ACZPOZ");
      const double rate = n.num("ACZ");
      if (!isBlank(pos)) {
        auto it = excise_.find(trimBlanks(pos));
        if (it == excise_.end())
          return checkReportsError(rt_, x + " Pozitia acciza: " + pos + " inexistenta !");
        if (it->second != rate)
          return checkReportsError(rt_, x + " Acciza: " + rate3(rate) + " % eronata !");
      } else if (rate != 0) {
        return checkReportsError(rt_, x + " Acciza: " + rate3(rate) + " % eronata !");
      }
      return true;
    });
  }

  bool rates() {
    table::Table& csch = tables_["csch"];
    Fields cs(csch);
    return pass(csch, "cursuri de schimb", [&] {
      return !missing(currencies_, cs.text("MONEDA")) ||
             checkReportsError(rt_, "Moneda: " + cs.text("MONEDA") + " inexistenta !");
    });
  }

  bool firms() {
    table::Table& firm = tables_["firm"];
    Fields fi(firm);
    return pass(firm, "Firme", [&] {
      return !missing(localities_, fi.text("LOCALITATE")) ||
             checkReportsError(rt_, "Firma: " + fi.text("COD") + " localitatea: " +
                                        fi.text("LOCALITATE") + " inexistenta !");
    });
  }

  bool persons() {
    table::Table& per = tables_["per"];
    Fields pe(per);
    return pass(per, "Persoane", [&] {
      if (missing(localities_, pe.text("LOCALITATE")) &&
          !checkReportsError(rt_, "Persoana: " + pe.text("MARCA") +
                                      " localitatea: " + pe.text("LOCALITATE") + " inexistenta !"))
        return false;
      return !missing(parts_.firms, pe.text("CODFIRMA")) ||
             checkReportsError(rt_, "Persoana: " + pe.text("MARCA") +
                                        " firma: " + pe.text("CODFIRMA") + " inexistenta !");
    });
  }

  bool localities() {
    table::Table& loc = tables_["loc"];
    Fields lo(loc);
    return pass(loc, "Localitati", [&] {
      const std::string x = "Localitatea: " + lo.text("DENUM");
      const std::string country = lo.text("TARA"), county = lo.text("JUD");
      if (missing(countries_, country) &&
          !checkReportsError(rt_, x + " tara: " + country + " inexistenta !"))
        return false;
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
      const std::string x = "Receptia: " + tr.text("NRTRAN");
      if (missing(parts_.stores, tr.text("GEST")) &&
          !checkReportsError(rt_, x + " gestiunea: " + tr.text("GEST") + " inexistenta !"))
        return false;
      const std::string partner = tr.text("TIPFURN") + "-" + tr.text("FURNIZOR");
      return isBlank(tr.text("FURNIZOR")) || parts_.has(partner) ||
             checkReportsError(rt_, x + " partener: " + partner + " inexistent !");
    });
  }

  bool receiptLots() {
    table::Table& lotm = tables_["lotm"];
    Fields lm(lotm);
    return pass(lotm, "Loturi de intrare", [&] {
      const std::string x = "Lotul de intrare: " + lm.text("NRTRAN") + " " + lm.text("CODMAT") +
                            " " + lm.text("GEST");
      if (missing(parts_.stores, lm.text("GEST")) &&
          !checkReportsError(rt_, x, "       gestiunea: " + lm.text("GEST") + " inexistenta !"))
        return false;
      if (missing(groups_, lm.text("GRUPA")))
        return checkReportsError(rt_, x,
                                 "           grupa: " + lm.text("GRUPA") + " inexistenta !");
      return !missing(items_, lm.text("CODMAT")) ||
             checkReportsError(rt_, x, "         articol: " + lm.text("CODMAT") + " inexistent !");
    });
  }

  // The item lists of suppliers and customers.
  bool itemList(const char* alias, const char* field, const std::string& name) {
    table::Table& t = tables_[alias];
    Fields l(t);
    return pass(t, name, [&] {
      const std::string x =
          name + ": " + l.text(field) + " " + l.text("GRUPA") + " " + l.text("VELTO");
      if (missing(parts_.firms, l.text(field)) &&
          !checkReportsError(rt_, x + " firma inexistenta !"))
        return false;
      if (missing(groups_, l.text("GRUPA")))
        return checkReportsError(rt_, x + " grupa inexistenta !");
      return !missing(items_, l.text("VELTO")) ||
             checkReportsError(rt_, x + " articol inexistent !");
    });
  }

  bool invoices() {
    table::Table& fac = tables_["fac"];
    Fields fa(fac);
    return pass(fac, "Facturi/iesiri", [&] {
      const std::string partner = fa.text("TIPBENEF") + "-" + fa.text("CODBENEF");
      return isBlank(fa.text("CODBENEF")) || parts_.has(partner) ||
             checkReportsError(rt_, "Factura/iesire: " + fa.text("TIP") + fa.text("NRFAC") +
                                        " partener: " + partner + " inexistent !");
    });
  }

  bool invoiceLots() {
    table::Table& facr = tables_["facr"];
    Fields fr(facr);
    return pass(facr, "Loturi de iesire", [&] {
      const std::string x = "Lotul de iesire: " + fr.text("NRFAC") + " " + fr.text("CODMAT");
      if (missing(groups_, fr.text("GRUPA")))
        return checkReportsError(rt_, x, "          grupa: " + fr.text("GRUPA") + " inexistenta !");
      return !missing(items_, fr.text("CODMAT")) ||
             checkReportsError(rt_, x, "        articol: " + fr.text("CODMAT") + " inexistent !");
    });
  }

  bool cash() {
    table::Table& inc = tables_["inc"];
    Fields in(inc);
    return pass(inc, "Incasari/Plati", [&] {
      const std::string partner = in.text("TIPPART") + "-" + in.text("PARTENER");
      return isBlank(in.text("PARTENER")) || parts_.has(partner) ||
             checkReportsError(rt_, "Incasare/Plata: " + in.text("NRJUR") + " " +
                                        in.text("NRFILA") + " " +
                                        dtocFormat(in.value("DATA").date(), "yyyy.mm.dd") +
                                        " partener: " + partner + " inexistent !");
    });
  }

  Runtime& rt_;
  CheckTables& tables_;
  Known parts_;
  Codes items_, groups_, units_, counties_, countries_, localities_, currencies_;
  std::map<std::string, VatType> vat_;
  std::map<std::string, double> excise_;
};

}  // namespace

bool partnerExists(Runtime& rt, const std::string& partner) {
  CheckTables tables(rt);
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
    if (!tables.open({"nomm", "grm",  "um",   "icm",  "acc",  "dict", "csch",
                      "firm", "per",  "gest", "sect", "loc",  "jud",  "tari",
                      "tran", "lotm", "furn", "fac",  "facr", "clie", "inc"}))
      return false;
    return ReferenceCheck(rt, tables).run();
  });
}

}  // namespace qv::utility
