// qv_roundtrip_fixture: the documents the package round trip needs around a
// demo data directory.
//
//   qv_roundtrip_fixture documente <dir>
//     Adds to a demo database (dated in the current month, as qvdemodb
//     makes it) what it lacks for a round trip of every document kind, and
//     completes its receipts as the receipt screens save them: each receipt
//     due on the 25th; each lot with the warehouse type and stock account
//     of the demo's stock accounts of warehouse 01 ("MF", 371); receipt
//     0001 validated as receipt 0003 is (its lot booked at the
//     purchase price); a validated invoice "MVF  " 000701 of F-0001, dated
//     the 5th, with two rows of CALC01 on lots 0001 (2 pieces) and 0003
//     (1 piece), the lots' exits counted; in the cash journal MIC, sheet
//     0001, a validated collection of 1000.00 on that invoice and a
//     validated payment of 500.00 of receipt 0003's supplier part.
//
//   qv_roundtrip_fixture validari <sursa> <tinta>
//     A package carries no validation: each receipt validated in the source
//     is marked validated in the target as the source has it (state,
//     account, list code; its lots' book and initial prices and accounts),
//     so an invoice import finds the same lots in both.
//
// Receipt numbers are the year's two digits and a sequence, as qvdemodb
// numbers them.
//
// Layer: test support of programs/operations, over core's schema build.
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "core/schema.h"
#include "core/schema_build.h"
#include "platform/os/env.h"

namespace {

using qv::Date;
using qv::Env;
using qv::Status;
using qv::Value;
using qv::schema::Row;
using qv::schema::txt;

Value num(double v) {
  return Value::num(v);
}

struct Month {
  int year = 0, month = 0;
  Value day(int d) const { return Value::date(Date::fromYmd(year, month, d)); }
  Value receipt(int n) const {
    char b[16];
    std::snprintf(b, sizeof b, "%02d%04d", year % 100, n);
    return Value::chr(b);
  }
  // "05.mm.yyyy": a day as the cash register's explanations write it.
  std::string dotted(int d) const {
    char b[16];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d", d, month, year);
    return b;
  }
};

// Opens the table of `alias` for the build and runs `each` on every record;
// `each` may change the record, which is then written.
Status eachRecord(Env& env, const std::string& dir, const char* alias,
                  const std::function<Status(qv::table::Table&)>& each) {
  std::unique_ptr<qv::table::Table> t;
  QV_TRY(qv::schema::openForBuild(env, dir, *qv::schema::findTable(alias), &t));
  QV_TRY(t->setOrder(0));
  QV_TRY(t->goTop());
  while (!t->eof()) {
    if (!t->deleted()) QV_TRY(each(*t));
    QV_TRY(t->skip(1));
  }
  QV_TRY(t->flush());
  return t->close();
}

std::string text(qv::table::Table& t, const char* field) {
  return t.get(t.fieldPos(field)).str();
}

Status put(qv::table::Table& t, const char* field, const Value& v) {
  return t.put(t.fieldPos(field), v);
}

// The record's values of `fields`.
Row valuesOf(qv::table::Table& t, std::initializer_list<const char*> fields) {
  Row r;
  for (const char* f : fields) r.push_back({f, t.get(t.fieldPos(f))});
  return r;
}

Status addDocuments(Env& env, const std::string& dir, const Month& m) {
  const std::string r1 = m.receipt(1).str(), r3 = m.receipt(3).str();
  // Receipt 0001 validated as 0003 is; the lots' exits of the invoice below.
  QV_TRY(eachRecord(env, dir, "tran", [&](qv::table::Table& t) {
    QV_TRY(put(t, "FDSCAD", m.day(25)));
    if (text(t, "NRTRAN") != r1) return Status::Ok();
    QV_TRY(put(t, "STARE", txt("V")));
    QV_TRY(put(t, "CONT", txt("401")));
    return put(t, "CODL", txt("F1"));
  }));
  QV_TRY(eachRecord(env, dir, "lotm", [&](qv::table::Table& t) {
    const std::string nr = text(t, "NRTRAN");
    QV_TRY(put(t, "TIPGEST", txt("MF")));
    QV_TRY(put(t, "CONT", txt("371")));
    if (nr == r1) {
      QV_TRY(put(t, "PCONT", num(2000)));
      return put(t, "IESIRI", num(2));
    }
    return nr == r3 ? put(t, "IESIRI", num(1)) : Status::Ok();
  }));
  const Row invoice = {
      {"NRJUR", txt("MVF")},     {"TIP", txt("FACT")},     {"MODEL", txt("A")},
      {"NRFAC", txt("000701")},  {"NRRS", txt("000701")},  {"FACTVA", Value::logical(true)},
      {"DATAFAC", m.day(5)},     {"DSCAD", m.day(20)},     {"TIPBENEF", txt("F")},
      {"CODBENEF", txt("0001")}, {"STARE", txt("V  ")},    {"NRCMD", txt("CMD-7")},
      {"VALINC", num(8871.45)},  {"VALVIN", num(8871.45)}, {"VALLIV", num(7455)},
      {"VALICM", num(1416.45)},  {"VALPLA", num(1000)},    {"CONT", txt("4111")},
      {"CODL", txt("F")},        {"OPTVA", txt("Ex")},     {"NB_UPD", num(0)}};
  QV_TRY(qv::schema::fillRows(env, dir, "fac", {invoice}));
  auto row = [&](const std::string& lot, double qty) {
    return Row{{"TIP", txt("FACT")},
               {"NRFAC", txt("000701")},
               {"GRUPA", txt("MARF")},
               {"CODMAT", txt("CALC01")},
               {"GEST", txt("01")},
               {"NRTRAN", Value::chr(lot)},
               {"DESCR", txt("Calculator portabil")},
               {"CANT", num(qty)},
               {"PUCONT", num(2000)},
               {"PUINI", num(2000)},
               {"PULIV", num(2485)},
               {"PUVIN", num(2957.15)},
               {"TVAN", num(19)},
               {"ICM", num(19)},
               {"TVAPOZ", txt("AS")},
               {"VBAZA", num(2485 * qty)},
               {"VTVA", num(472.15 * qty)},
               {"NB_UPD", num(0)}};
  };
  QV_TRY(qv::schema::fillRows(env, dir, "facr", {row(r1, 2), row(r3, 1)}));
  auto cash = [&](const char* kind, const char* type, const char* number) {
    return Row{{"NRJUR", txt("MIC")},
               {"NRFILA", m.receipt(1)},
               {"DATA", m.day(6)},
               {"TIPIP", txt(kind)},
               {"TIPDOC", txt(type)},
               {"MODEL", txt("A")},
               {"NRDOC", Value::chr(number)},
               {"DATADOC", m.day(6)},
               {"STARE", txt("V  ")},
               {"NB_UPD", num(0)}};
  };
  Row collection = cash("I", "CHIT", "C701");
  for (auto& f : Row{{"NRFAC", txt("000701")},
                     {"TIPFACT", txt(" ")},
                     {"OBS1FAC", Value::chr("000701-" + m.dotted(5))},
                     {"OBS2FAC", txt("Avans")},
                     {"TIPPART", txt("F")},
                     {"PARTENER", txt("0001")},
                     {"OBSPART", txt("ALFA COM SRL")},
                     {"SUMA", num(1000)},
                     {"SUMAFAC", num(1000)},
                     {"CONTCR", txt("4111")}})
    collection.push_back(f);
  Row payment = cash("P", "DISP", "P703");
  for (auto& f : Row{{"NRFAC", Value::chr(r3)},
                     {"TIPFACT", txt("F")},
                     {"OBS1FAC", Value::chr("F1200-" + m.dotted(1))},
                     {"TIPPART", txt("F")},
                     {"PARTENER", txt("0001")},
                     {"OBSPART", txt("ALFA COM SRL")},
                     {"SUMA", num(500)},
                     {"SUMAFAC", num(500)},
                     {"CONTCR", txt("401")}})
    payment.push_back(f);
  QV_TRY(qv::schema::fillRows(env, dir, "inc", {collection, payment}));
  // The receipt's part paid.
  return eachRecord(env, dir, "tran", [&](qv::table::Table& t) {
    return text(t, "NRTRAN") == r3 ? put(t, "PLA", num(500)) : Status::Ok();
  });
}

// The validation the target lacks, copied from the source.
Status copyValidations(Env& env, const std::string& source, const std::string& target) {
  std::map<std::string, Row> receipts, lots;
  QV_TRY(eachRecord(env, source, "tran", [&](qv::table::Table& t) {
    if (text(t, "STARE").find('V') != std::string::npos)
      receipts[text(t, "NRTRAN")] = valuesOf(t, {"STARE", "CONT", "CODL"});
    return Status::Ok();
  }));
  QV_TRY(eachRecord(env, source, "lotm", [&](qv::table::Table& t) {
    if (receipts.count(text(t, "NRTRAN")))
      lots[text(t, "NRTRAN") + text(t, "CODMAT") + text(t, "GEST")] =
          valuesOf(t, {"PCONT", "PINI", "CONT"});
    return Status::Ok();
  }));
  auto apply = [](qv::table::Table& t, const Row& r) {
    for (const auto& [f, v] : r) QV_TRY(put(t, f.c_str(), v));
    return Status::Ok();
  };
  QV_TRY(eachRecord(env, target, "tran", [&](qv::table::Table& t) {
    auto it = receipts.find(text(t, "NRTRAN"));
    return it == receipts.end() ? Status::Ok() : apply(t, it->second);
  }));
  return eachRecord(env, target, "lotm", [&](qv::table::Table& t) {
    auto it = lots.find(text(t, "NRTRAN") + text(t, "CODMAT") + text(t, "GEST"));
    return it == lots.end() ? Status::Ok() : apply(t, it->second);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "documente" && argc == 3) || (mode == "validari" && argc == 4))) {
    std::fprintf(stderr,
                 "Utilizare: qv_roundtrip_fixture documente <director date>\n"
                 "           qv_roundtrip_fixture validari <sursa> <tinta>\n");
    return 2;
  }
  Env& env = Env::posix();
  Month m;
  int d = 0;
  env.today(&m.year, &m.month, &d);
  const Status s =
      mode == "documente" ? addDocuments(env, argv[2], m) : copyValidations(env, argv[2], argv[3]);
  if (!s.ok()) {
    std::fprintf(
        stderr, "%s: %s\n",
        mode == "documente" ? "Documentele nu au fost adaugate" : "Validarile nu au fost copiate",
        s.toString().c_str());
    return 1;
  }
  return 0;
}
