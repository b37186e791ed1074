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

}  // namespace

bool vfPartu(Runtime& rt, const std::string& partner) {
  CheckTables tables(rt);
  if (!tables.open({"firm", "per", "gest", "sect"})) return false;
  return partners(tables).has(partner);
}

bool verCoerN(Runtime& rt, bool alone) {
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
    const Known parts = partners(tables);
    const Codes items = codesOf(tables["nomm"], "COD"), groups = codesOf(tables["grm"], "COD"),
                units = codesOf(tables["um"], "COD"), counties = codesOf(tables["jud"], "COD"),
                countries = codesOf(tables["tari"], "COD"),
                localities = codesOf(tables["loc"], "DENUM");
    Codes currencies;
    {
      table::Table& dict = tables["dict"];
      Fields d(dict);
      (void)eachRecord(rt, dict, [&] {
        if (d.text("RUB") == "Moneda      ") currencies.insert(trimBlanks(d.text("TERM")));
        return true;
      });
    }
    std::map<std::string, VatType> vat;
    {
      table::Table& icm = tables["icm"];
      Fields v(icm);
      (void)eachRecord(rt, icm, [&] {
        VatType& t = vat[trimBlanks(v.text("ICMPOZ"))];
        const Value crt = v.value("CRT");
        if (crt.isLogical() && crt.logical()) {
          t.current = true;
          t.rate = v.num("ICM");
          t.level = trimBlanks(v.text("NIVEL"));
        }
        return true;
      });
    }
    std::map<std::string, double> excise;
    {
      table::Table& acc = tables["acc"];
      Fields a(acc);
      (void)eachRecord(rt, acc, [&] {
        excise[trimBlanks(a.text("ACCPOZ"))] = std::atof(a.text("ACC").c_str());
        return true;
      });
    }
    auto pass = [&rt](table::Table& t, const std::string& name, const std::function<bool()>& each) {
      if (!eachRecord(rt, t, each, name)) return false;
      checkSays(rt, "Sfarsit verificare " + name);
      return true;
    };
    auto missing = [](const Codes& codes, const std::string& code) {
      return !isBlank(code) && !known(codes, code);
    };
    auto rate3 = [](double v) { return formatNumber(v, 3, 0); };
    // Items.
    table::Table& nomm = tables["nomm"];
    Fields n(nomm);
    if (!pass(nomm, "nomenclator de articole", [&] {
          const std::string x = "Cod: " + n.text("COD");
          if (missing(groups, n.text("GRUPA")) &&
              !checkReportsError(rt, x + " grupa: " + n.text("GRUPA") + " inexistenta !"))
            return false;
          if (missing(units, n.text("UM")) &&
              !checkReportsError(rt, x + " UM: " + n.text("UM") + " inexistenta !"))
            return false;
          if (missing(currencies, n.text("MONEDA")) &&
              !checkReportsError(rt, x + " Moneda: " + n.text("MONEDA") + " inexistenta !"))
            return false;
          const std::string type = n.text("TVAPOZ");
          if (!isBlank(type)) {
            auto it = vat.find(trimBlanks(type));
            std::string bad;
            if (it == vat.end())
              bad = " TipTVA: " + type + " inexistent !";
            else if (!it->second.current)
              bad = " TipTVA: " + type + " nu este curent !";
            else if (!it->second.level.empty())
              bad = " TipTVA: " + type + " eronat !";
            else if (it->second.rate != n.num("TVA"))
              bad = " TVA: " + rate3(n.num("TVA")) + " % eronata !";
            if (!bad.empty() && !checkReportsError(rt, x + bad)) return false;
          }
          const std::string pos = n.text("ACZPOZ");
          const double rate = n.num("ACZ");
          if (!isBlank(pos)) {
            auto it = excise.find(trimBlanks(pos));
            if (it == excise.end())
              return checkReportsError(rt, x + " Pozitia acciza: " + pos + " inexistenta !");
            if (it->second != rate)
              return checkReportsError(rt, x + " Acciza: " + rate3(rate) + " % eronata !");
          } else if (rate != 0) {
            return checkReportsError(rt, x + " Acciza: " + rate3(rate) + " % eronata !");
          }
          return true;
        }))
      return false;
    // Exchange rates.
    table::Table& csch = tables["csch"];
    Fields cs(csch);
    if (!pass(csch, "cursuri de schimb", [&] {
          return !missing(currencies, cs.text("MONEDA")) ||
                 checkReportsError(rt, "Moneda: " + cs.text("MONEDA") + " inexistenta !");
        }))
      return false;
    // Firms and persons.
    table::Table& firm = tables["firm"];
    Fields fi(firm);
    if (!pass(firm, "Firme", [&] {
          return !missing(localities, fi.text("LOCALITATE")) ||
                 checkReportsError(rt, "Firma: " + fi.text("COD") + " localitatea: " +
                                           fi.text("LOCALITATE") + " inexistenta !");
        }))
      return false;
    table::Table& per = tables["per"];
    Fields pe(per);
    if (!pass(per, "Persoane", [&] {
          if (missing(localities, pe.text("LOCALITATE")) &&
              !checkReportsError(rt, "Persoana: " + pe.text("MARCA") + " localitatea: " +
                                         pe.text("LOCALITATE") + " inexistenta !"))
            return false;
          return !missing(parts.firms, pe.text("CODFIRMA")) ||
                 checkReportsError(rt, "Persoana: " + pe.text("MARCA") +
                                           " firma: " + pe.text("CODFIRMA") + " inexistenta !");
        }))
      return false;
    // Localities.
    table::Table& loc = tables["loc"];
    Fields lo(loc);
    if (!pass(loc, "Localitati", [&] {
          const std::string x = "Localitatea: " + lo.text("DENUM");
          const std::string country = lo.text("TARA"), county = lo.text("JUD");
          if (missing(countries, country) &&
              !checkReportsError(rt, x + " tara: " + country + " inexistenta !"))
            return false;
          if (country == "RO ") {
            if (isBlank(county)) return checkReportsError(rt, x + " nu are judetul completat !");
            return known(counties, county) ||
                   checkReportsError(rt, x + " judet: " + county + " inexistent !");
          }
          return isBlank(county) || checkReportsError(rt, x + " judet: " + county + " eronat !");
        }))
      return false;
    // Receipts and their lots.
    table::Table& tran = tables["tran"];
    Fields tr(tran);
    if (!pass(tran, "Receptii", [&] {
          const std::string x = "Receptia: " + tr.text("NRTRAN");
          if (missing(parts.stores, tr.text("GEST")) &&
              !checkReportsError(rt, x + " gestiunea: " + tr.text("GEST") + " inexistenta !"))
            return false;
          const std::string partner = tr.text("TIPFURN") + "-" + tr.text("FURNIZOR");
          return isBlank(tr.text("FURNIZOR")) || parts.has(partner) ||
                 checkReportsError(rt, x + " partener: " + partner + " inexistent !");
        }))
      return false;
    table::Table& lotm = tables["lotm"];
    Fields lm(lotm);
    if (!pass(lotm, "Loturi de intrare", [&] {
          const std::string x = "Lotul de intrare: " + lm.text("NRTRAN") + " " + lm.text("CODMAT") +
                                " " + lm.text("GEST");
          if (missing(parts.stores, lm.text("GEST")) &&
              !checkReportsError(rt, x, "       gestiunea: " + lm.text("GEST") + " inexistenta !"))
            return false;
          if (missing(groups, lm.text("GRUPA")))
            return checkReportsError(rt, x,
                                     "           grupa: " + lm.text("GRUPA") + " inexistenta !");
          return !missing(items, lm.text("CODMAT")) ||
                 checkReportsError(rt, x,
                                   "         articol: " + lm.text("CODMAT") + " inexistent !");
        }))
      return false;
    // The item lists of suppliers and customers.
    auto itemList = [&](const char* alias, const char* field, const std::string& name) {
      table::Table& t = tables[alias];
      Fields l(t);
      return pass(t, name, [&] {
        const std::string x =
            name + ": " + l.text(field) + " " + l.text("GRUPA") + " " + l.text("VELTO");
        if (missing(parts.firms, l.text(field)) &&
            !checkReportsError(rt, x + " firma inexistenta !"))
          return false;
        if (missing(groups, l.text("GRUPA")))
          return checkReportsError(rt, x + " grupa inexistenta !");
        return !missing(items, l.text("VELTO")) ||
               checkReportsError(rt, x + " articol inexistent !");
      });
    };
    if (!itemList("furn", "FURN", "Furnizori articole")) return false;
    // Invoices and their lines.
    table::Table& fac = tables["fac"];
    Fields fa(fac);
    if (!pass(fac, "Facturi/iesiri", [&] {
          const std::string partner = fa.text("TIPBENEF") + "-" + fa.text("CODBENEF");
          return isBlank(fa.text("CODBENEF")) || parts.has(partner) ||
                 checkReportsError(rt, "Factura/iesire: " + fa.text("TIP") + fa.text("NRFAC") +
                                           " partener: " + partner + " inexistent !");
        }))
      return false;
    table::Table& facr = tables["facr"];
    Fields fr(facr);
    if (!pass(facr, "Loturi de iesire", [&] {
          const std::string x = "Lotul de iesire: " + fr.text("NRFAC") + " " + fr.text("CODMAT");
          if (missing(groups, fr.text("GRUPA")))
            return checkReportsError(rt, x,
                                     "          grupa: " + fr.text("GRUPA") + " inexistenta !");
          return !missing(items, fr.text("CODMAT")) ||
                 checkReportsError(rt, x,
                                   "        articol: " + fr.text("CODMAT") + " inexistent !");
        }))
      return false;
    if (!itemList("clie", "CLIE", "Clienti articole")) return false;
    // Cash records.
    table::Table& inc = tables["inc"];
    Fields in(inc);
    return pass(inc, "Incasari/Plati", [&] {
      const std::string partner = in.text("TIPPART") + "-" + in.text("PARTENER");
      return isBlank(in.text("PARTENER")) || parts.has(partner) ||
             checkReportsError(rt, "Incasare/Plata: " + in.text("NRJUR") + " " + in.text("NRFILA") +
                                       " " + dtocFormat(in.value("DATA").date(), "yyyy.mm.dd") +
                                       " partener: " + partner + " inexistent !");
    });
  });
}

}  // namespace qv::utility
