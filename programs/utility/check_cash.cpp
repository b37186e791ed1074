// Phase 4: cash records in themselves and against their documents (see
// checks.h).
#include "core/by_name.h"
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

// XF_REEVTIP / XR_REEVTIP: the revaluation method of customers and suppliers.
std::string method(Runtime& rt, const char* name) {
  // No answer, or one that is not text, becomes "", which differs from "2" and so selects the
  // SUMAREV comparison below.
  std::optional<Value> v = callByName(rt, name);
  return v && v->isText() ? trimBlanks(v->str()) : "";
}

}  // namespace

// Makes one pass over inc inside the frame of runCheck, judging each record's amounts first and
// then the document it refers to. A reported discrepancy does not end the pass by itself:
// checkReportsError answers true while the check may go on, so a false handed back means stop.
bool checkCashRecords(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare Incasari/Plati",
                   "Sfarsit verificare Incasari/Plati",
                   "           Verificare Incasari/Plati intrerupta !",
                   {"                  VERIFICARE INCASARI/PLATI",
                    " Se verifica sumele fiecarei incasari si plati si documentele",
                    " (receptii, facturi) la care se refera."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    if (!tables.open({"fac", "tran", "inc", "tdoc", "tjur"})) return false;
    table::Table &inc = tables["inc"], &tran = tables["tran"], &fac = tables["fac"];
    // Each reader follows its table's current record, so r and f show the right document only
    // after seekLive has placed tran or fac on it.
    Fields c(inc), r(tran), f(fac);
    const bool customers2 = method(rt, "XF_REEVTIP") == "2",
               suppliers2 = method(rt, "XR_REEVTIP") == "2";
    const std::string pad21(21, ' ');
    return eachRecord(rt, inc, [&]() -> bool {
      const std::string type = c.text(col::TIPIP);
      if (type == "S") return true;
      const std::string journal = c.text(col::NRJUR), sheet = c.text(col::NRFILA);
      if (type != "I" && type != "P")
        return checkReportsError(
            rt, "Incasare/Plata " + journal + " " + sheet + ": Tip incorect: " + type);
      if (!validatedState(c.text(col::STARE))) return true;
      const bool collection = type == "I";
      const std::string p =
          std::string(collection ? "Incasare " : "Plata    ") + journal + " " + sheet;
      const std::string codl = c.text(col::CODL), number = c.text(col::NRFAC);
      const double suma = c.num(col::SUMA), rev = c.num(col::SUMAREV), rev2 = c.num(col::SUMAREV2);
      // Both revaluation amounts must be zero here; each one that is not gets its own line. The
      // answer is false only when reporting ended the check, not because an amount was wrong.
      auto zeros = [&] {
        if (rev != 0 && !checkReportsError(rt, p + " --> SUMAREV # 0")) return false;
        return rev2 == 0 || checkReportsError(rt, p + " --> SUMAREV2 # 0");
      };
      if (isBlank(c.text(col::MONEDA)) || isBlank(number)) {
        // CODL with an O exempts the record from this comparison. Without it, SUMA 100 against
        // SUMAFAC 90 gives a two-line message, the second line indented by pad21 in place of the
        // record's name.
        if (c.num(col::SUMAFAC) != suma && !holds(codl, "O") &&
            !checkReportsError(rt, p + " --> SUMA:    " + amount(suma, 15, 2),
                               pad21 + " --> SUMAFAC: " + amount(c.num(col::SUMAFAC), 15, 2)))
          return false;
        if (!zeros()) return false;
      } else if (holds(codl, "R")) {
        // The side of the record picks the method, and the method picks the field that must equal
        // SUMA: SUMAREV2 under "2", SUMAREV otherwise. The other field is not looked at.
        if (collection ? customers2 : suppliers2) {
          if (rev2 != suma && !checkReportsError(rt, p + " --> SUMA:     " + amount(suma, 15, 2),
                                                 pad21 + " --> SUMAREV2: " + amount(rev2, 15, 2)))
            return false;
        } else if (rev != suma &&
                   !checkReportsError(rt, p + " --> SUMA:    " + amount(suma, 15, 2),
                                      pad21 + " --> SUMAREV: " + amount(rev, 15, 2))) {
          return false;
        }
      } else if (!zeros()) {
        return false;
      }
      // A record without a document number has had its amounts checked and has nothing to look up.
      if (isBlank(number)) return true;
      const std::string partnerType = c.text(col::TIPPART), partner = c.text(col::PARTENER);
      if (!collection) {
        const std::string rr = "Plata " + journal + "/" + sheet;
        const std::string plata = "Plata    " + journal + "/" + sheet;
        // On success tran stays on the reception, which the reads through r below rely on.
        if (!seekLive(tran, 1, number))
          return checkReportsError(rt, rr + ": receptia " + number + " inexistenta!");
        const std::string rcodl = r.text(col::CODL);
        if (!holds(rcodl, "FT") &&
            !checkReportsError(rt, rr + ": receptia " + number + " nu este platibila!"))
          return false;
        if (!validatedState(r.text(col::STARE)) &&
            !checkReportsError(rt, rr + ": receptia " + number + " este anulata!"))
          return false;
        const std::string which = c.text(col::TIPFACT);
        // Its answer ends the record: true when the partners agree, or when the difference was
        // reported and the check goes on.
        auto samePartner = [&](const std::string& theirs) {
          return partner == theirs ||
                 checkReportsError(rt, plata + " partener plata    --> " + partner,
                                   "Receptia " + number + "       partener furnizor --> " + theirs);
        };
        if (which == "F") {
          if (partnerType != r.text(col::TIPFURN) &&
              !checkReportsError(
                  rt, plata + " tip partener --> " + partnerType,
                  "Receptia " + number + "       tip partener --> " + r.text(col::TIPFURN)))
            return false;
          return samePartner(r.text(col::FURNIZOR));
        }
        if (which == "V" || which == "C") {
          if (partnerType != "F" &&
              !checkReportsError(
                  rt, rr + ": receptia " + number + " Tip partener # 'F': " + partnerType))
            return false;
          const std::string theirs = r.text(which == "V" ? col::FURVAMA : col::FURCHEL);
          // With no partner of that kind on the reception there is nobody to compare with, so this
          // message replaces the comparison.
          if (isBlank(theirs))
            return checkReportsError(
                rt, rr + ": receptia " + number + "/" + which + " nu este platibila!");
          return samePartner(theirs);
        }
        return checkReportsError(rt, rr + " TIPFACT diferit de F,V,C: " + which + " !");
      }
      const std::string q = "Incasarea " + journal + "/" + sheet;
      // The kind is part of the key on order 5: number 123 is sought as "MVF  123". The other two
      // kinds are tried only after this one fails, so that the message can tell a return or an
      // internal invoice from one that does not exist.
      if (seekLive(fac, 5, "MVF  " + number)) {
        if (!validatedState(f.text(col::STARE)) &&
            !checkReportsError(rt, q + ": factura " + number + " este anulata!"))
          return false;
        if (!holds(f.text(col::CODL), "FT") &&
            !checkReportsError(rt, q + ": factura " + number + " este neincasabila !"))
          return false;
        if (partnerType != f.text(col::TIPBENEF) &&
            !checkReportsError(rt, q + " tip partener incasare --> " + partnerType,
                               "Factura   " + number + "       tip beneficiar        --> " +
                                   f.text(col::TIPBENEF)))
          return false;
        return partner == f.text(col::CODBENEF) ||
               checkReportsError(
                   rt, q + " partener incasare --> " + partner,
                   "Factura   " + number + "       beneficiar        --> " + f.text(col::CODBENEF));
      }
      if (seekLive(fac, 5, "MVR  " + number))
        return checkReportsError(rt, q + ": factura " + number + " este retur !");
      if (seekLive(fac, 5, "MVI  " + number))
        return checkReportsError(rt, q + ": factura " + number + " este interna !");
      return checkReportsError(rt, q + ": factura " + number + " inexistenta!");
    });
  });
}

}  // namespace qv::utility
