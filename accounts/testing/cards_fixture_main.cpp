// qv_cards_fixture <dir>: adds to a demo data directory what the tmux run of
// the customer cards needs: a validated invoice "MVF  " 000777 of F-0001
// dated the 5th of the working month (the current month), due on the 10th,
// 1190.00 of which 190.00 VAT, not collected.
#include <cstdio>
#include <string>

#include "core/schema_build.h"
#include "platform/os/env.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "Utilizare: qv_cards_fixture <director date>\n");
    return 2;
  }
  qv::Env& env = qv::Env::posix();
  int y = 0, m = 0, d = 0;
  env.today(&y, &m, &d);
  using qv::Value;
  const qv::schema::Row invoice = {{"NRJUR", Value::chr("MVF")},
                                   {"TIP", Value::chr("FACT")},
                                   {"MODEL", Value::chr("A")},
                                   {"NRFAC", Value::chr("000777")},
                                   {"NRRS", Value::chr("000777")},
                                   {"DATAFAC", Value::date(qv::Date::fromYmd(y, m, 5))},
                                   {"DSCAD", Value::date(qv::Date::fromYmd(y, m, 10))},
                                   {"TIPBENEF", Value::chr("F")},
                                   {"CODBENEF", Value::chr("0001")},
                                   {"STARE", Value::chr("V  ")},
                                   {"VALINC", Value::num(1190)},
                                   {"VALICM", Value::num(190)},
                                   {"CONT", Value::chr("4111")},
                                   {"CODL", Value::chr("F")},
                                   {"NB_UPD", Value::num(0)}};
  const qv::Status s = qv::schema::fillRows(env, argv[1], "fac", {invoice});
  if (!s.ok()) {
    std::fprintf(stderr, "Factura nu a fost adaugata: %s\n", s.toString().c_str());
    return 1;
  }
  return 0;
}
