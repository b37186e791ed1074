// The accounting product's stand-in database (see schema_qkald.h).
#include "core/schema_qkald.h"

#include <cstdio>

#include "core/columns/columns.h"
#include "core/schema.h"
#include "core/schema_build.h"
#include "core/schema_fields.h"

namespace qv::schema {

namespace {

// Builds a small accounting database on disk for this system to read: a directory with table
// files, a few fixed accounts, balances and entries, and a catalogue. The options first shape the
// table descriptions; the same descriptions then create the files, guide the filling and go into
// the catalogue, so the three cannot disagree on columns. The fixed rows are filtered on the way
// in, by unit of measure and by the month of the product's date. The order matters: check for an
// existing catalogue, create, fill, and write the catalogue last.
TableSchema entry(const char* alias, const char* name, const char* title) {
  TableSchema t;
  t.alias = alias;
  t.name = name;
  t.title = title;
  return t;
}

// Pads a month to two digits, so 3 becomes "03". The result ends the turnover column names (RDB03)
// and is the value of LUNA, where the padding makes text order equal month order. The buffer suits
// the months 1 to 12 passed here.
std::string two(int n) {
  char b[4];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// The fifteen aliases, in the order the start-up maps them; files only for
// the seven read here.
std::vector<TableSchema> standInTables(const QkaldStandIn& o) {
  std::vector<TableSchema> v;
  TableSchema apl = entry("apl", "APL", "Aplicatii");
  apl.fields = {C("CODE", 1), C("NAME", 30), C("V", 10)};
  TableSchema comp = entry("comp", "COMP", "Societate");
  comp.fields = {C("SH_NAME", 30), C("DENUMIRE", 60)};
  TableSchema stat = entry("stat", "STAT", "Stare");
  stat.fields = {D("DATA")};
  TableSchema cont = entry("cont", "CONT", "Plan de conturi");
  // Columns are pushed one by one because their order depends on the options. With both on, the
  // chart has ten: CONT, UM, TITLU, FUNCTIA, CODFISA, TIP, DEST, DESCH, PU, NB_UPD; with both off,
  // the seven without UM, DEST and PU.
  cont.fields = {C("CONT", 11)};
  if (o.units) cont.fields.push_back(C("UM", 3));
  for (auto f : {C("TITLU", 50), C("FUNCTIA", 1), C("CODFISA", 1), C("TIP", 10)})
    cont.fields.push_back(f);
  if (o.destination) cont.fields.push_back(C("DEST", 11));
  cont.fields.push_back(L("DESCH"));
  if (o.units) cont.fields.push_back(N("PU", 15, 2));
  cont.fields.push_back(nbUpd());
  // The chart and the balances share this key, so their rows sort alike. Without units it must
  // leave out UM, a column neither table then has.
  const char* key = o.units ? "CONT+UM" : col::CONT;
  cont.indexes = {{"CONT1", key}};
  if (o.units) cont.indexes.push_back({"CONT2", "UM+CONT"});
  TableSchema cbal = entry("cbal", "CBAL", "Balanta conturilor");
  cbal.fields = {C("CONT", 11)};
  if (o.units) cbal.fields.push_back(C("UM", 3));
  cbal.fields.push_back(N("S0DB", 15, 2));
  cbal.fields.push_back(N("S0CR", 15, 2));
  // All twelve pairs of columns exist whatever the product's date is; only their filling stops at
  // the last open month.
  for (int m = 1; m <= 12; ++m) {
    cbal.fields.push_back({"RDB" + two(m), 'N', 15, 2, 0});
    cbal.fields.push_back({"RCR" + two(m), 'N', 15, 2, 0});
  }
  cbal.indexes = {{"CBAL1", key}};
  // Both entry archives use this one structure, which lets the filling reuse one list of rows for
  // them.
  table::Structure entries = {C("CONTDB", 11), C("CONTCR", 11), C("LUNA", 2), N("VAL", 15, 2)};
  TableSchema ainr = entry("ainr", "AINR", "Arhiva inregistrari contabile");
  ainr.fields = entries;
  ainr.indexes = {{"AINR1", "LUNA"}, {"AINR2", "CONTDB"}, {"AINR3", "CONTCR"}};
  TableSchema acm = entry("acm", "ACM", "Arhiva carte mare");
  acm.fields = entries;
  acm.indexes = {{"ACM1", "CONTDB+CONTCR"}, {"ACM2", "CONTCR+CONTDB"}};
  // Eight of these entries have no fields. They are listed in the catalogue only, because the
  // creation loop skips a description without fields.
  v = {stat,
       apl,
       comp,
       entry("aart", "AART", "Arhiva articole"),
       acm,
       ainr,
       entry("cart", "CART", "Carte mare"),
       cbal,
       entry("cinr", "CINR", "Inregistrari contabile"),
       entry("cm", "CM", "Cont mare"),
       entry("cnr1", "CNR1", "Note contabile"),
       cont,
       entry("crt1", "CRT1", "Registru"),
       entry("tbal", "TBAL", "Tipuri balanta"),
       entry("tfis", "TFIS", "Tipuri fise")};
  return v;
}

// An empty um marks the row of the account itself; otherwise the row is a unit of that account,
// and only those carry a price. The pointers refer to string literals, so nothing is owned.
struct ChartRow {
  const char *cont, *um, *title, *function;
  bool open;
  double price;
};
// Accounts of one code are adjacent, the blank-unit row first.
const ChartRow kChart[] = {
    {"3", "", "Conturi de stocuri", " ", true, 0},
    {"301", "", "Materii prime", "A", true, 0},
    {"301", "KG", "Materii prime", "A", true, 12.5},
    {"301", "L", "Materii prime", "A", true, 7},
    {"301", "M", "Materii prime", "A", true, 3},
    {"371", "", "Marfuri", "A", true, 0},
    {"371", "BUC", "Marfuri", "A", true, 4.25},
    {"371", "KG", "Marfuri", "A", true, 9.8},
    {"378", "", "Diferente de pret la marfuri", "B", true, 0},
    {"4", "", "Conturi de terti", " ", true, 0},
    {"401", "", "Furnizori", "P", true, 0},
    {"4111", "", "Clienti", "A", true, 0},
    {"4426", "", "TVA deductibila", "A", true, 0},
    {"4427", "", "TVA colectata", "P", true, 0},
    {"4428", "", "TVA neexigibila", "B", true, 0},
    {"446", "", "Alte impozite, taxe si varsaminte asimilate", "P", true, 0},
    {"461", "", "Debitori diversi", "A", false, 0},
    {"462", "", "Creditori diversi", "P", false, 0},
    {"473", "", "Decontari din operatii in curs de clarificare", "B", true, 0},
    {"5121", "", "Conturi la banci in lei", "A", true, 0},
    {"5311", "", "Casa in lei", "A", true, 0},
    {"607", "", "Cheltuieli privind marfurile", "A", true, 0},
    {"707", "", "Venituri din vanzarea marfurilor", "P", true, 0},
};

struct Turnover {
  int month;
  double debit, credit;
};
// An account may have a whole-account row and unit rows. Each move fills the debit and credit
// columns of its month, so a month should appear once per row.
struct BalanceRow {
  const char *cont, *um;
  double s0db, s0cr;
  std::vector<Turnover> moves;
};
// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. As an example, 401 opens with 2000 on credit and, after February to April, stands
// at 2000 - 300 + 1000 + 400 - 200 = 2900.
const std::vector<BalanceRow>& balances() {
  static const std::vector<BalanceRow> rows = {
      {"301", "", 800, 0, {{2, 200, 0}}},
      {"371", "", 5000, 0, {{3, 400, 0}, {5, 0, 1000}}},
      {"371", "KG", 3000, 0, {{3, 400, 0}}},
      {"401", "", 0, 2000, {{2, 300, 1000}, {3, 0, 400}, {4, 200, 0}}},
      // Credits over debits: a negative debit balance of an asset account.
      {"4111", "", 1000, 0, {{1, 500, 800}, {2, 300, 0}, {3, 0, 2500}, {5, 1000, 0}}},
      {"461", "", 100, 0, {}},
      {"462", "", 0, 0, {}},
      {"473", "", 1000, 0, {{1, 500, 800}, {2, 300, 0}, {3, 0, 1500}}},
      {"5121", "", 4000, 0, {{4, 0, 200}}},
      {"5311", "", 200, 0, {{2, 0, 300}, {6, 100, 0}}},
      {"707", "", 0, 0, {{5, 0, 1000}}},
  };
  return rows;
}

struct EntryRow {
  const char *debit, *credit;
  int month;
  double value;
};
const EntryRow kEntries[] = {
    {"401", "5311", 2, 300},  {"401", "5121", 4, 200}, {"371", "401", 3, 400},
    {"4111", "707", 5, 1000}, {"4111", "473", 2, 300}, {"5311", "4111", 6, 100},
};

// Expects the files to be created already from the same tables and options, since the rows below
// name optional columns only when the options add them.
Status fillStandIn(Env& env, const std::string& dir, const QkaldStandIn& o,
                   const std::vector<TableSchema>& tables) {
  // Finds the description by alias, appends the rows and returns the status of the close, so a
  // failure at that point is not lost. An alias that is not in the list gives Invalid with its
  // name.
  auto fill = [&](const std::string& alias, const std::vector<Row>& rows) -> Status {
    for (const TableSchema& t : tables) {
      if (t.alias != alias) continue;
      std::unique_ptr<table::Table> tb;
      QV_TRY(openForBuild(env, dir, t, &tb));
      for (const Row& r : rows) QV_TRY(appendRow(*tb, r));
      return tb->close();
    }
    return Status(StatusCode::Invalid, alias);
  };
  const int lastMonth = o.date.month();
  QV_TRY(fill(
      "apl",
      {{{col::CODE, txt("C")}, {col::NAME, txt("qKALD - contabilitate")}, {"V", txt("1.0")}}}));
  QV_TRY(fill("comp", {{{col::SH_NAME, Value::chr(o.programOwner)}},
                       {{col::SH_NAME, Value::chr(o.dataOwner)}}}));
  QV_TRY(fill("stat", {{{col::DATA, Value::date(o.date)}}}));
  std::vector<Row> chart;
  for (const ChartRow& c : kChart) {
    // Without units the five unit rows are dropped and 18 of the 23 remain; 301 shrinks from four
    // rows to one.
    if (!o.units && *c.um) continue;
    Row r = {
        {"CONT", txt(c.cont)},          {"TITLU", txt(c.title)}, {"FUNCTIA", txt(c.function)},
        {"CODFISA", txt("S")},          {"TIP", txt("1")},       {"DESCH", Value::logical(c.open)},
        {"NB_UPD", Value::num(0, 3, 0)}};
    if (o.units) {
      r.push_back({col::UM, txt(c.um)});
      r.push_back({"PU", Value::num(c.price, 15, 2)});
    }
    if (o.destination) r.push_back({col::DEST, txt("")});
    chart.push_back(std::move(r));
  }
  QV_TRY(fill("cont", chart));
  std::vector<Row> cbal;
  for (const BalanceRow& b : balances()) {
    if (!o.units && *b.um) continue;
    Row r = {{"CONT", txt(b.cont)},
             {"S0DB", Value::num(b.s0db, 15, 2)},
             {"S0CR", Value::num(b.s0cr, 15, 2)}};
    if (o.units) r.push_back({col::UM, txt(b.um)});
    for (const Turnover& t : b.moves) {
      // Skipping instead of stopping means the moves need not be in month order. With a date in
      // March, 4111 gets its turnovers of January to March and not that of May.
      if (t.month > lastMonth) continue;
      r.push_back({"RDB" + two(t.month), Value::num(t.debit, 15, 2)});
      r.push_back({"RCR" + two(t.month), Value::num(t.credit, 15, 2)});
    }
    cbal.push_back(std::move(r));
  }
  QV_TRY(fill("cbal", cbal));
  std::vector<Row> entries;
  // A date in March lets three of the six entries through, those of months 2 and 3; one in January
  // lets none through.
  for (const EntryRow& e : kEntries)
    if (e.month <= lastMonth)
      entries.push_back({{col::CONTDB, txt(e.debit)},
                         {col::CONTCR, txt(e.credit)},
                         {col::LUNA, Value::chr(two(e.month))},
                         {col::VAL, Value::num(e.value, 15, 2)}});
  // This must come before the next push, because the same list, one entry longer, then goes to
  // acm. Even with no entries here, acm therefore gets one row.
  QV_TRY(fill("ainr", entries));
  // The general-ledger archive has one entry more, in the product's month.
  entries.push_back({{col::CONTDB, txt("401")},
                     {col::CONTCR, txt("5311")},
                     {col::LUNA, Value::chr(two(lastMonth))},
                     {col::VAL, Value::num(50, 15, 2)}});
  return fill("acm", entries);
}

}  // namespace

// Refuses a directory with a catalogue before any table is created. The catalogue is written only
// after the tables are created and filled, so a failure on the way returns before it.
Status buildQkaldStandIn(Env& env, const std::string& dir, const QkaldStandIn& options) {
  QV_TRY(makeDirectory(env, dir));
  if (env.exists(tableFile(dir, catalogueSchema())))
    return Status(StatusCode::Exists, dir + ": a database is there already");
  std::vector<TableSchema> tables = standInTables(options);
  for (const TableSchema& t : tables)
    if (!t.fields.empty()) QV_TRY(createTable(env, dir, t));
  QV_TRY(fillStandIn(env, dir, options, tables));
  return writeCatalogue(env, dir, tables);
}

// Adds only the entry that points to the directory; the database in it comes from a separate call
// to buildQkaldStandIn. The entry sets a path and no table name, unlike those made by entry().
void appendQkaldEntry(std::vector<TableSchema>& tables) {
  TableSchema c;
  c.alias = "c";
  c.path = kQkaldDirectory;
  c.title = "Baza de date qKALD";
  tables.push_back(std::move(c));
}

}  // namespace qv::schema
