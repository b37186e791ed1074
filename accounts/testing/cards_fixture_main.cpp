// qv_cards_fixture [--valuta] [--loturi] [--fila] <dir>: adds to a demo data directory what the
// tmux runs of the customer cards and of the cash register need: a validated
// invoice "MVF  " 000777 of F-0001 dated the 5th of the working month (the
// current month), due on the 10th, 1190.00 of which 190.00 VAT, not
// collected. With --valuta also a validated currency invoice 000778 of
// F-0001 of the same dates, 100.00 EUR worth 450.00 lei, without VAT, not
// collected. With --loturi 000777 also gets its row: 1 CALC01 out of the lot
// of receipt 260003 in warehouse 01 (book price 2000.00), sold at 1000.00 + 19 %
// VAT in the centre "C1" (the lot's stock is left as it was). With --fila the
// bank journal gets a sheet form, the document type "MIB  FILA A": the
// opening balance, one line per row, the closing balance.
#include <cstdio>
#include <string>
#include <vector>

#include "core/schema_build.h"
#include "core/submemo_port.h"
#include "platform/os/env.h"

int main(int argc, char** argv) {
  bool currency = false, lots = false, sheetForm = false, usage = argc < 2;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string opt = argv[i];
    currency = currency || opt == "--valuta";
    lots = lots || opt == "--loturi";
    sheetForm = sheetForm || opt == "--fila";
    usage = usage || (opt != "--valuta" && opt != "--loturi" && opt != "--fila");
  }
  if (usage || argv[argc - 1][0] == '\0') {
    std::fprintf(stderr,
                 "Utilizare: qv_cards_fixture [--valuta] [--loturi] [--fila] <director date>\n");
    return 2;
  }
  qv::Env& env = qv::Env::posix();
  int y = 0, m = 0, d = 0;
  env.today(&y, &m, &d);
  using qv::Value;
  auto invoice = [&](const char* number, double lei, double vat) {
    return qv::schema::Row{{"NRJUR", Value::chr("MVF")},
                           {"TIP", Value::chr("FACT")},
                           {"MODEL", Value::chr("A")},
                           {"NRFAC", Value::chr(number)},
                           {"NRRS", Value::chr(number)},
                           {"DATAFAC", Value::date(qv::Date::fromYmd(y, m, 5))},
                           {"DSCAD", Value::date(qv::Date::fromYmd(y, m, 10))},
                           {"TIPBENEF", Value::chr("F")},
                           {"CODBENEF", Value::chr("0001")},
                           {"STARE", Value::chr("V  ")},
                           {"VALINC", Value::num(lei)},
                           {"VALICM", Value::num(vat)},
                           {"CONT", Value::chr("4111")},
                           {"CODL", Value::chr("F")},
                           {"NB_UPD", Value::num(0)}};
  };
  std::vector<qv::schema::Row> rows = {invoice("000777", 1190, 190)};
  if (currency) {
    qv::schema::Row eur = invoice("000778", 450, 0);
    eur.push_back({"MONEDA", Value::chr("EUR")});
    eur.push_back({"DOLINC", Value::num(100)});
    eur.push_back({"CURS", Value::num(4.5)});
    rows.push_back(eur);
  }
  qv::Status s = qv::schema::fillRows(env, argv[argc - 1], "fac", rows);
  if (s.ok() && lots) {
    const qv::schema::Row row = {{"TIP", Value::chr("FACT")},   {"NRFAC", Value::chr("000777")},
                                 {"GRUPA", Value::chr("MARF")}, {"CODMAT", Value::chr("CALC01")},
                                 {"GEST", Value::chr("01")},    {"NRTRAN", Value::chr("260003")},
                                 {"CENT", Value::chr("C1")},    {"CANT", Value::num(1)},
                                 {"PUCONT", Value::num(2000)},  {"PULIV", Value::num(1000)},
                                 {"ICM", Value::num(19)},       {"TVAPOZ", Value::chr("AS")},
                                 {"VBAZA", Value::num(1000)},   {"VTVA", Value::num(190)},
                                 {"NB_UPD", Value::num(0)}};
    s = qv::schema::fillRows(env, argv[argc - 1], "facr", {row});
  }
  if (s.ok() && sheetForm) {
    std::string descr;
    (void)qv::subMemoPut(descr, "MODEL",
                         "#INCEPUT\r\n"
                         "Fila {FILA} din {JRN }  sold initial: {SOLD       } lei\r\n"
                         "#RIND 1\r\n"
                         "{DOC                          } {SUMA       }\r\n"
                         "#SFIRSIT\r\n"
                         "Sold final: {SOLD       } lei   exemplarul {EX}\r\n");
    (void)qv::subMemoPut(descr, "FORMULE",
                         "FILA;Fila;XI_NRFILAL;C6\r\n"
                         "JRN;Jurnal;X_JUR;C5\r\n"
                         "SOLD;Soldul rindului de sold;SUMA;N12.2\r\n"
                         "DOC;Document;XI_TIPDOC+XI_NRDOC;C30\r\n"
                         "SUMA;Suma lei;XI_SUMA;N12.2\r\n"
                         "EX;Exemplarul;XI_NREX;N2\r\n");
    const qv::schema::Row type = {
        {"NRJUR", Value::chr("MIB")},    {"COD", Value::chr("FILA")},
        {"MODEL", Value::chr("A")},      {"DENUM", Value::chr("Fila utilizator banca")},
        {"DESCH", Value::logical(true)}, {"DESCR", Value::chr(descr)},
        {"NB_UPD", Value::num(0)}};
    s = qv::schema::fillRows(env, argv[argc - 1], "tdoc", {type});
  }
  if (!s.ok()) {
    std::fprintf(stderr, "Factura nu a fost adaugata: %s\n", s.toString().c_str());
    return 1;
  }
  return 0;
}
