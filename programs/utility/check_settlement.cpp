// Phases 5 and 6: the documents' paid totals against their payments (see
// checks.h).
#include "core/columns/columns.h"
#include "entity/record/run_tables.h"
#include "platform/value/numfmt.h"
#include "platform/value/text.h"
#include "programs/utility/check_frame.h"
#include "programs/utility/check_output.h"
#include "programs/utility/checks.h"

namespace qv::utility {
namespace {

// Whether `sum` has reached `value` in the value's direction.
bool reached(double sum, double value) {
  // Both amounts are rounded first, and a negative value is reached from above. For a value of
  // 100, a sum of 100 is enough; for a value of -50, a sum of -60 reaches it and -40 does not.
  return value >= 0 ? roundAmount(sum) >= roundAmount(value)
                    : roundAmount(sum) <= roundAmount(value);
}

std::string paddedTo(std::string s, std::size_t width) {
  // Only lengthens: a text already at or over the width comes back unchanged.
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace

// Adds up the payments filed under the document's key and compares them with the totals stored in
// the document, given in `d`. Differences are reported and the comparison goes on; false means an
// interruption or no "inc" table. Both tables are taken from the run's areas, so the caller must
// have opened them.
bool checkDocumentPayments(Runtime& rt, const PaidTotals& d) {
  table::Table* incp = rundata::area(rt, "inc");
  table::Table* facp = rundata::area(rt, "fac");
  if (!incp) return false;
  table::Table& inc = *incp;
  Fields c(inc);
  // The last character of the key tells the kind of document: a seven-character key ending in a
  // blank is an invoice, while receipts end in F, V or C. "000123 " is an invoice and "000123F" a
  // receipt. This one flag then selects all the wording and whether returns are looked for.
  const bool invoice = d.key.size() == 7 && d.key.back() == ' ';
  const std::string docWord = invoice ? "factura" : "receptia";
  double cur = 0, lei = 0, vat = 0, reval = 0;
  bool ok = eachWithKey(inc, 3, d.key, [&] {
    // Payments that are not validated count for nothing, neither in the sums nor in the currency
    // test.
    if (!validatedState(c.text(col::STARE))) return true;
    cur += c.num(col::SUMAVAL);
    lei += c.num(col::SUMAFAC);
    vat += c.num(col::TVAIP);
    reval += c.num(col::SUMAREV);
    const std::string currency = c.text(col::MONEDA);
    // The amounts were added above in any case: a payment in another currency is reported but
    // stays in the sums, and the TO mark in CODL only silences the message.
    if (!holds(c.text(col::CODL), "TO") && currency != d.currency)
      return checkReportsError(
          rt, std::string(invoice ? "Incasarea facturii: " : "Plata receptiei: ") + d.key +
                  " este in " + currency + ",dar " + docWord + " este in " + d.currency);
    return true;
  });
  if (!ok) return false;
  if (invoice && facp) {
    table::Table& fac = *facp;
    Fields f(fac);
    // The caller may be walking fac itself, as checkInvoiceCollections does. Its record and order
    // are kept here and put back after the search, before `ok` is tested, so that an interruption
    // restores them too.
    const std::uint32_t at = fac.recNo();
    const int order = fac.order();
    // Returns are searched by the bare six-character number, without the blank that marks the key
    // as an invoice.
    const std::string number = d.key.substr(0, 6);
    ok = eachWithKey(fac, 4, number, [&] {
      // Only validated documents of journal "MVR  " count as returns. Their paid amounts are
      // subtracted from the sums, so payments of 100 and a return with VALPLA -20 give 120. The
      // VAT sum is left as the payments made it.
      if (f.text(col::NRJUR) != "MVR  " || !validatedState(f.text(col::STARE))) return true;
      cur -= f.num(col::DOLPLA);
      lei -= f.num(col::VALPLA);
      reval -= f.num(col::VALREV);
      if (f.text(col::MONEDA) != d.currency)
        return checkReportsError(rt, "Factura retur: " + f.text(col::NRFAC) +
                                         " este in alta moneda" +
                                         " decit factura referita:" + number);
      return true;
    });
    (void)fac.setOrder(order);
    (void)fac.goTo(at);
    if (!ok) return false;
  }
  const std::string total = invoice ? "incasari din factura: " : "plati din receptia: ";
  const std::string sum = invoice ? "incasari:              " : "plati:               ";
  const std::string pad8(8, ' ');
  // Both sides are rounded before the comparison, so leftovers of adding doubles do not show as
  // differences. The same holds for the totals below.
  if (roundAmount(lei) != roundAmount(d.paidLei) &&
      !checkReportsError(rt, "Total " + total + d.key + " " + amount(d.paidLei, 15, 2) + " lei",
                         "Suma " + sum + pad8 + amount(lei, 15, 2) + " lei"))
    return false;
  if (roundAmount(vat) != roundAmount(d.vatOnReceipt) &&
      !checkReportsError(
          rt,
          "Total TVA exigibil " + std::string(invoice ? "din factura:    " : "din receptia:   ") +
              d.key + " " + amount(d.vatOnReceipt, 15, 2) + " lei",
          "Suma de pe " +
              std::string(invoice ? "incasari:               " : "plati:                  ") +
              pad8 + amount(vat, 15, 2) + " lei"))
    return false;
  // A blank currency means lei. Such a document is not compared in currency, and its stored
  // revaluation must be zero whatever the payments add up to. With a currency, both the paid
  // amount and the revaluation must equal the payments' sums.
  const bool inLei = isBlank(d.currency);
  if (inLei) {
    if (roundAmount(d.reval) != 0 &&
        !checkReportsError(rt, "Total reevaluari din " +
                                   std::string(invoice ? "factura: " : "receptia: ") + d.key +
                                   " # zero --> " + amount(d.reval, 15, 2)))
      return false;
  } else {
    if (roundAmount(cur) != roundAmount(d.paidCur) &&
        !checkReportsError(
            rt, "Total " + total + d.key + " " + amount(d.paidCur, 12, 2) + " " + d.currency,
            "Suma " + sum + pad8 + amount(cur, 12, 2) + " " + d.currency))
      return false;
    if (roundAmount(reval) != roundAmount(d.reval) &&
        !checkReportsError(
            rt,
            "Total reevaluari din " + std::string(invoice ? "factura " : "receptia ") + d.key +
                ": " + amount(d.reval, 15, 2),
            "Suma reevaluari din " + std::string(invoice ? "incasari " : "plati     ") +
                "       : " + amount(reval, 15, 2)))
      return false;
  }
  // For documents whose VAT operation contains "Iz", the VAT must be wholly due once the payments
  // cover the value. With a value of 119 lei, payments of 119, total VAT 19 and VAT on receipt 10,
  // the line reports 9.00 != 0. Coverage is judged by the sums found here, not by the stored paid
  // total, in lei or in the document's currency.
  if (d.hasValues && d.vatOp.find("Iz") != std::string::npos &&
      roundAmount(d.vatOnReceipt) != roundAmount(d.vatTotal) &&
      (inLei ? reached(lei, d.valueLei) : reached(cur, d.valueCur))) {
    // With a seven-character key the "incasata" text is exactly 52 long and the "platita" one 51,
    // so the padding lines up the amounts of both.
    const std::string head = paddedTo(
        "Factura: " + d.key + (invoice ? " incasata" : " platita") + " integral, TVA neexigibil: ",
        52);
    if (!checkReportsError(rt, head + amount(d.vatTotal - d.vatOnReceipt, 12, 2) + " != 0"))
      return false;
  }
  return true;
}

bool checkReceiptPayments(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare plati Facturi furnizori",
                   "Sfarsit verificare Solduri/Plati furnizori",
                   "           Verificare Solduri/Plati furnizori intrerupta !",
                   {"              VERIFICARE SOLDURI/PLATI FURNIZORI",
                    " Se compara totalurile platite ale receptiilor cu platile lor."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    // "inc" is not used by name below; it is opened for checkDocumentPayments, which takes it from
    // the run's areas. "fac" is not needed, as only invoices look for returns.
    if (!tables.open({"tran", "inc"})) return false;
    table::Table& tran = tables["tran"];
    Fields r(tran);
    return eachRecord(rt, tran, [&] {
      const std::string number = r.text(col::NRTRAN), currency = r.text(col::MONEDA);
      const std::string codl = r.text(col::CODL);
      if (isBlank(currency) && roundAmount(r.num(col::VALREV)) != 0 &&
          !checkReportsError(rt, "Receptia: " + number + ": VALREV # 0"))
        return false;
      // Only receipts marked FT are compared with payments. Of the others, a validated one whose
      // VAT operation contains "Iz" is an error, because VAT due on payment needs a document that
      // can be paid.
      if (holds(codl, "FT")) {
        PaidTotals d;
        d.key = number + "F";
        d.paidCur = r.num(col::PLADOL);
        d.currency = currency;
        d.paidLei = r.num(col::PLA);
        d.reval = r.num(col::VALREV);
        d.vatOnReceipt = r.num(col::TVAP);
        d.valueCur = r.num(col::VALDOL);
        d.valueLei = r.num(col::VAL);
        // The part of the VAT in TVANED is left out of the amount that must become due: TVA 19
        // with TVANED 4 gives 15.
        d.vatTotal = r.num(col::TVA) - r.num(col::TVANED);
        d.vatOp = r.text(col::OPTVA);
        d.hasValues = true;
        if (!checkDocumentPayments(rt, d)) return false;
        const std::pair<const char*, const char*> parts[] = {{col::VALVAMA, col::PLAVAMA},
                                                             {col::VALCHEL, col::PLACHEL}};
        // Two further parts of the receipt have payments of their own, under the same number with
        // another suffix. The suffix comes from the fourth letter of the value's column name, V in
        // VALVAMA and C in VALCHEL, so renaming a column would change the key searched for.
        for (const auto& [value, paid] : parts) {
          // A part without value is skipped, so payments filed under its key are not looked at.
          if (r.num(value) == 0) continue;
          // Only the key and the paid lei are filled in; everything else keeps the defaults of
          // PaidTotals. `hasValues` is set for the main document alone.
          PaidTotals e;
          e.key = number + (value[3] == 'V' ? "V" : "C");
          e.paidLei = r.num(paid);
          if (!checkDocumentPayments(rt, e)) return false;
        }
      } else if (validatedState(r.text(col::STARE)) &&
                 r.text(col::OPTVA).find("Iz") != std::string::npos &&
                 !checkReportsError(
                     rt, "Receptia: " + number +
                             ": Operatia TVA la plata, documentul trebuie sa fie platibil !")) {
        return false;
      }
      return true;
    });
  });
}

bool checkInvoiceCollections(Runtime& rt, bool alone) {
  CheckTexts texts{"Verificare incasari facturi",
                   "Sfarsit verificare incasari facturi",
                   "           Verificare incasari facturi intrerupta !",
                   {"                VERIFICARE INCASARI FACTURI",
                    " Se compara totalurile incasate ale facturilor cu incasarile lor."}};
  return runCheck(rt, alone, texts, [&rt] {
    CheckTables tables(rt);
    if (!tables.open({"fac", "inc"})) return false;
    table::Table& fac = tables["fac"];
    Fields f(fac);
    return eachRecord(rt, fac, [&] {
      const std::string d = "Document iesire: " + f.text(col::NRJUR) + " " + f.text(col::NRFAC);
      const std::string currency = f.text(col::MONEDA), codl = f.text(col::CODL);
      if (isBlank(currency) && roundAmount(f.num(col::VALREV)) != 0 &&
          !checkReportsError(rt, d + ": VALREV # 0"))
        return false;
      const bool collectible = holds(codl, "FT");
      // Returns ("MVR  ") are not compared on their own: checkDocumentPayments takes them into
      // account with the invoice they refer to.
      if (collectible && f.text(col::NRJUR) != "MVR  ") {
        PaidTotals t;
        // The added blank is what makes checkDocumentPayments treat the key as an invoice.
        t.key = f.text(col::NRFAC) + " ";
        t.paidCur = f.num(col::DOLPLA);
        t.currency = currency;
        t.paidLei = f.num(col::VALPLA);
        t.reval = f.num(col::VALREV);
        t.vatOnReceipt = f.num(col::TVAI);
        t.valueCur = f.num(col::DOLINC);
        t.valueLei = f.num(col::VALINC);
        t.vatTotal = f.num(col::VALICM);
        t.vatOp = f.text(col::OPTVA);
        t.hasValues = true;
        // This call may move fac while looking for returns. The tests below still read the same
        // record through `f` only because the position is put back there.
        if (!checkDocumentPayments(rt, t)) return false;
      }
      // Payments are compared for documents in any state; the VAT and fiscal receipt rules from
      // here on apply to validated ones only.
      if (!validatedState(f.text(col::STARE))) return true;
      if (!collectible && f.text(col::OPTVA).find("Iz") != std::string::npos &&
          !checkReportsError(
              rt, d + ": Operatia TVA la incasare, documentul trebuie sa fie incasabil !"))
        return false;
      const std::string cif = trimBlanks(f.text(col::CIF)), nrrs = f.text(col::NRRS);
      const bool receiptMark = codl.find('c') != std::string::npos,
                 addition = codl.find('b') != std::string::npos;
      // Only the last 12 characters of NRRS count. In a field of 20, text in the first 8 alone
      // leaves the number regarded as not filled.
      const bool special = !isBlank(nrrs.size() > 12 ? nrrs.substr(nrrs.size() - 12) : nrrs);
      std::string rule;
      // At most one rule applies, tested in this order: a 'c' or 'b' mark needs a CIF, a 'b' needs
      // it to be "0", and any other CIF needs a 'c'. So 'b' with "0" and 'c' with "123" pass,
      // while "123" without marks breaks the third. No mark with an empty or "0" CIF passes too.
      if ((receiptMark || addition) && cif.empty())
        rule = ": Bon fiscal cu campul CIF vid !";
      else if (addition && cif != "0")
        rule = ": Factura aditionala la bonul fiscal si CIF#0 !";
      else if (!cif.empty() && cif != "0" && !receiptMark)
        rule = ": Bon fiscal cu CIF si \"c\" absent din CODL !";
      if (!rule.empty() && !checkReportsError(rt, d + rule)) return false;
      // The number in NRRS goes with the 'b' mark: it is refused beside 'c' and required beside
      // 'b'. A document with both marks can break only one of these two rules.
      if (receiptMark && special)
        return checkReportsError(rt, d + ": Bon fiscal cu CIF si Numar regim special completat !");
      if (addition && !special)
        return checkReportsError(rt, d + ": Factura aditionala la bonul fiscal fara numar (numarul "
                                         "necompletat in campul NRRS) !");
      return true;
    });
  });
}

}  // namespace qv::utility
