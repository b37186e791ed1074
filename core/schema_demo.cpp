// Demo database (see schema_demo.h): the rows of a first run.
#include "core/schema_demo.h"

#include <cstdio>
#include <memory>

#include "core/columns/columns.h"
#include "core/schema.h"
#include "core/schema_accounting.h"
#include "core/schema_build.h"
#include "core/schema_constants.h"
#include "core/schema_definable.h"
#include "core/schema_demo_packages.h"
#include "core/schema_doctypes.h"
#include "core/schema_parties.h"
#include "core/schema_qkald.h"
#include "core/schema_receipts.h"
#include "core/schema_reference.h"
#include "core/schema_vat.h"
#include "core/submemo_port.h"

namespace qv::schema {

namespace {

// ---- applications ------------------------------------------------------
// Every edition runs as application "M" unless started with another code;
// the operator edition takes a one-letter code, and "O" gives the counter
// workstations their own record, colour set and (later) password.
struct ApplicationRow {
  // colour is the file name of a colour set, not a colour: the same constants go to fillPalettes
  // as the table to fill, and the operator one also to createTable in buildInto.
  const char *code, *name, *colour, *exe;
};
// One row per application code. A further row with a new colour set also needs its createTable and
// fillPalettes calls in buildInto, or the record names a table that does not exist.
const ApplicationRow kApplications[] = {
    {"M", "qVELTO - gestiune comerciala", kDemoColourSet, "QBRANI"},
    {"O", "qVELTO - operator", kDemoOperatorColourSet, "QBRANO"},
};

// Every application row gets the same version text. It comes from the caller's options when set,
// and since appendRow refuses a text longer than its field, an overlong version fails the build
// instead of being cut.
Status fillApplications(Env& env, const std::string& dir, const std::string& version) {
  std::vector<Row> rows;
  for (const ApplicationRow& a : kApplications)
    rows.push_back({{col::CODE, txt(a.code)},
                    {col::NAME, txt(a.name)},
                    {col::COLOR, txt(a.colour)},
                    {col::EXE_FILE, txt(a.exe)},
                    {"V", Value::chr(version)},
                    {col::NB_UPD, Value::num(0)}});
  return fillRows(env, dir, "apl", rows);
}

// ---- palettes ------------------------------------------------------------
// Colour strings in the PC notation foreground/background: n black, b blue,
// g green, bg cyan, r red, rb magenta, gr brown, w grey, "+" bright.
struct Palette {
  const char* name;
  // Matched with kColumns by position: BACKGROUND has "w+/b" at index 3, so that goes to BRIGHT.
  // An initializer with fewer than twelve strings still compiles and leaves null pointers at the
  // end.
  const char* c[12];  // NORMAL SELECTED UNSELECT BRIGHT LOCKED BLIND TITLE BORDER ACTBORDER HELP
                      // WARNING ERROR
};

// Must keep the order of Palette::c. All the values are text, so swapping two names here raises no
// error and simply puts the colours under the wrong headings.
const char* const kColumns[12] = {col::NORMAL,    col::SELECTED, col::UNSELECT, col::BRIGHT,
                                  col::LOCKED,    col::BLIND,    col::TITLE,    col::BORDER,
                                  col::ACTBORDER, col::HELP,     col::WARNING,  "ERROR"};

// The named palettes the windows ask for, then anonymous ones that windows
// with palette "*" take in turn.
const Palette kPalettes[] = {
    {"BACKGROUND",
     {"w/b", "n/w", "w/b", "w+/b", "bg/b", "b/b", "w+/b", "w/b", "w+/b", "n/w", "gr+/b", "w+/r"}},
    {"MENU",
     {"n/w", "w+/b", "n/w", "r/w", "n+/w", "w/w", "b/w", "n/w", "b/w", "n/bg", "r/w", "w+/r"}},
    {"HELP",
     {"n/bg", "w+/b", "n/bg", "w+/bg", "b/bg", "bg/bg", "w+/bg", "n/bg", "w+/bg", "n/w", "r/bg",
      "w+/r"}},
    {"WARNING",
     {"w+/gr", "n/w", "w/gr", "gr+/gr", "n/gr", "gr/gr", "w+/gr", "w/gr", "w+/gr", "n/w", "gr+/gr",
      "w+/r"}},
    {"ERROR",
     {"w+/r", "n/w", "w/r", "gr+/r", "n/r", "r/r", "w+/r", "w/r", "w+/r", "n/w", "gr+/r", "gr+/r"}},
    {"GET",
     {"w/b", "n/w", "n/bg", "w+/b", "bg/b", "b/b", "gr+/b", "w/b", "w+/b", "n/w", "gr+/b", "w+/r"}},
    {"FILE",
     {"w/b", "n/bg", "w/b", "w+/b", "bg/b", "b/b", "gr+/b", "w/b", "w+/b", "n/w", "gr+/b", "w+/r"}},
    {"POPUP",
     {"n/w", "w+/g", "n/w", "b/w", "n+/w", "w/w", "b/w", "n/w", "g/w", "n/bg", "r/w", "w+/r"}},
    {"CALCULATOR",
     {"w+/n", "n/w", "w/n", "gr+/n", "w/n", "n/n", "gr+/n", "w/n", "w+/n", "n/w", "gr+/n", "w+/r"}},
    {"CALENDAR",
     {"n/bg", "w+/r", "n/bg", "w+/bg", "b/bg", "bg/bg", "w+/bg", "n/bg", "w+/bg", "n/w", "r/bg",
      "w+/r"}},
    {"",
     {"w/g", "n/w", "w/g", "w+/g", "n/g", "g/g", "w+/g", "w/g", "w+/g", "n/w", "gr+/g", "w+/r"}},
    {"",
     {"n/bg", "w+/b", "n/bg", "w+/bg", "b/bg", "bg/bg", "b/bg", "n/bg", "w+/bg", "n/w", "r/bg",
      "w+/r"}},
    {"",
     {"w/rb", "n/w", "w/rb", "w+/rb", "n/rb", "rb/rb", "w+/rb", "w/rb", "w+/rb", "n/w", "gr+/rb",
      "w+/r"}},
    {"", {"n/w", "w+/b", "n/w", "b/w", "n+/w", "w/w", "b/w", "n/w", "b/w", "n/bg", "r/w", "w+/r"}},
};

// The counter workstations' set: the same windows on a black desk, easier
// to read in a bright shop.
const Palette kOperatorOverrides[] = {
    {"BACKGROUND",
     {"w/n", "n/w", "w/n", "w+/n", "bg/n", "n/n", "w+/n", "w/n", "w+/n", "n/w", "gr+/n", "w+/r"}},
    {"GET",
     {"w/n", "n/w", "n/bg", "w+/n", "bg/n", "n/n", "gr+/n", "w/n", "w+/n", "n/w", "gr+/n", "w+/r"}},
    {"FILE",
     {"w/n", "n/bg", "w/n", "w+/n", "bg/n", "n/n", "gr+/n", "w/n", "w+/n", "n/w", "gr+/n", "w+/r"}},
};

// Both colour sets come from the same walk over kPalettes, so they have the same rows in the same
// order and the operator set differs only in the palettes it overrides. That keeps the unnamed
// palettes, which windows take in turn, in the same sequence for both.
Status fillPalettes(Env& env, const std::string& dir, const char* file, bool forOperator) {
  std::vector<Row> rows;
  for (const Palette& p0 : kPalettes) {
    const Palette* p = &p0;
    // The override replaces the whole palette, all twelve colours, and is found by comparing the
    // text of the names. An override whose name is not in kPalettes is never reached, so a new
    // operator palette needs a base entry first.
    if (forOperator)
      for (const Palette& o : kOperatorOverrides)
        if (std::string_view(o.name) == p0.name) p = &o;
    Row r = {{col::GROUP, txt("VGA-COLOR")},
             {col::ACTIVE, Value::logical(true)},
             {col::PALETTE, txt(p->name)}};
    for (int i = 0; i < 12; ++i) r.push_back({kColumns[i], txt(p->c[i])});
    rows.push_back(std::move(r));
  }
  // The alias gives the structure and file picks which table of that structure is filled, so one
  // function serves both sets.
  return fillRows(env, dir, "col", rows, file);
}

// ---- company ---------------------------------------------------------------
Status fillCompany(Env& env, const std::string& dir) {
  // Columns not named here stay blank, and each text has to fit its column, because appendRow
  // rejects a longer one and with it the row.
  return fillRows(env, dir, "comp",
                  {{{col::SH_NAME, txt("MERIDIAN TRADE SRL")},
                    {col::DENUMIRE, txt("S.C. MERIDIAN TRADE S.R.L.")},
                    {col::COD_FISCAL, txt("RO31845722")},
                    {col::NR_REG_COM, txt("J12/2184/2013")},
                    {col::LOCALITATE, txt("Cluj-Napoca")},
                    {col::JUDET, txt("Cluj")},
                    {col::STRADA, txt("Memorandumului")},
                    {col::NR, txt("28")},
                    {col::COD_POSTAL, txt("400114")},
                    {col::BANCA, txt("Banca Transilvania, sucursala Cluj")},
                    {col::CONT_BANCA, txt("RO63BTRL01301202K47581XX")},
                    {col::TIT1, txt("Administrator")},
                    {col::NAME1, txt("Ioan Muresan")},
                    {col::TIT2, txt("Contabil sef")},
                    {col::NAME2, txt("Elena Popescu")},
                    {col::TIT3, txt("Gestionar")},
                    {col::NAME3, txt("Mihai Rusu")}}});
}

// ---- state -------------------------------------------------------------------
// The parameter text, kept as the entry S_PARAM of the state record's
// sub-memo container DESCR.
std::string parameterMemo() {
  // Adjacent literals join into one text, so each stored line needs its own \r\n. ZILE_SARB runs
  // over several literals without one because it is a single line. The // notes are stored too,
  // for whoever edits the parameters. VALID_ANAF appears under both [INTRARI] and [IESIRI], so
  // purchases and sales are set separately.
  const std::string text =
      "// Parametrii instalatiei\r\n"
      "[JURNAL_OPERATII]\r\n"
      "JRN_VIEWPRINT = \"NU\"   // vizualizarile si listarile nu se jurnalizeaza\r\n"
      "[TIPURI_DOCUMENTE]\r\n"
      "FRM_EXT = \"NOTEPAD.EXE\"\r\n"
      "[QBRANO]\r\n"
      "LOTM_PU = \"DA\"\r\n"
      "[INTRARI]\r\n"
      "// Consultarea starii TVA a partenerului la ANAF la validarea finala: \"DA\"\r\n"
      "// cere serviciul (o masina legata la Internet), \"NU\" nu il cere\r\n"
      "VALID_ANAF = \"NU\"\r\n"
      "[IESIRI]\r\n"
      "VALID_ANAF = \"NU\"\r\n"
      "[CALENDAR]\r\n"
      "// Sarbatori legale: \"ll.zz\" (luna.ziua) in fiecare an; vine1 Vinerea Mare,\r\n"
      "// past1 si past2 Pastele (duminica si luni), rusa1 si rusa2 Rusaliile\r\n"
      "// (duminica si luni), dupa calendarul ortodox. Lista este cea de azi si\r\n"
      "// se aplica fiecarui an: 6 si 7 ianuarie sint sarbatori din 2024, Vinerea\r\n"
      "// Mare din 2018; pentru termene mai vechi scoateti-le din lista\r\n"
      "ZILE_SARB = {\"01.01\", \"01.02\", \"01.06\", \"01.07\", \"01.24\", \"vine1\", \"past1\", "
      "\"past2\", \"05.01\", \"06.01\", \"rusa1\", \"rusa2\", \"08.15\", \"11.30\", \"12.01\", "
      "\"12.25\", \"12.26\"}\r\n"
      "// Zile nelucratoare ale saptaminii: 1 luni ... 7 duminica\r\n"
      "ZILE_NELUC = {6, 7}\r\n";
  // Starts empty, so S_PARAM is the only entry of the finished container.
  std::string container;
  (void)subMemoPut(container, "S_PARAM", text);  // about a kilobyte: always fits
  return container;
}

// Writes the state record, dated with the working month that buildInto has already moved to the
// first day, then the single row of tsta.
Status fillState(Env& env, const std::string& dir, Date month) {
  // DESCR is given as a memo value and not through txt, since appendRow refuses a value whose type
  // does not match its field.
  QV_TRY(fillRows(env, dir, "stat",
                  {{{col::DATA, Value::date(month)},
                    {col::DESCR, Value::memo(parameterMemo())},
                    {col::NB_UPD, Value::num(0)}}}));
  // A list holding one empty Row appends one record with every field blank. An empty list would
  // append nothing and leave the table without a record.
  return fillRows(env, dir, "tsta", {Row{}});
}

// Monthly periods from January of the year before the working month to
// December of the year after it; the company does not apply VAT on receipt.
Status fillPeriods(Env& env, const std::string& dir, Date month) {
  // Three years of twelve months make 36 rows: a working month in 2026 gives 2025.01 to 2027.12.
  // Only the year of month matters here.
  std::vector<Row> rows;
  for (int y = month.year() - 1; y <= month.year() + 1; ++y)
    for (int m = 1; m <= 12; ++m) {
      char code[16];
      // The zero padding makes the text order of the codes the order in time: "2025.09" sorts
      // before "2025.10", while "2025.9" would sort after it.
      std::snprintf(code, sizeof code, "%04d.%02d", y, m);
      // The last day is worked out for the year and month, so February 2028 ends on the 29th and
      // each period stops the day before the next one starts.
      rows.push_back({{col::SL_00, txt(code)},
                      {col::SL_000, txt("L")},
                      {col::SL_000I, txt("N")},
                      {col::SL_08, Value::date(Date::fromYmd(y, m, 1))},
                      {col::SL_081, Value::date(Date::fromYmd(y, m, Date::daysInMonth(y, m)))}});
    }
  return fillRows(env, dir, "l_", rows);
}

// ---- dictionary ------------------------------------------------------------------
struct Term {
  const char* rub;  // 12 characters, blank-padded
  const char* term;
  // Not the length of this term: "OP" has 3 and "21" has 13. The terms of one rub share the same
  // value, so a new term takes the number of its neighbours.
  int len;
  const char* den;
};

// The order counts: fillDictionary numbers the terms by their place here. EUR is second and USD
// third, and the exchange rates in fillItemTables write those same ORD texts, "  2" and "  3", by
// hand. A term put in before them would break that match, so new ones are better added after the
// currencies.
const Term kTerms[] = {
    {"Moneda      ", "RON", 3, "Leu romanesc"},
    {"Moneda      ", "EUR", 3, "Euro"},
    {"Moneda      ", "USD", 3, "Dolar american"},
    {"Tip incasare", "NUM", 3, "Numerar"},
    {"Tip incasare", "OP", 3, "Ordin de plata"},
    {"Tip incasare", "CRD", 3, "Card bancar"},
    {"Tip plata   ", "NUM", 3, "Numerar"},
    {"Tip plata   ", "OP", 3, "Ordin de plata"},
    // Declaration product codes: a heading with sub-codes cannot be chosen.
    {"394-PROD-TXI", "21", 13, "Cereale"},
    {"394-PROD-TXI", "21-1", 13, "Griu"},
    {"394-PROD-TXI", "30", 13, "Deseuri"},
    {"394-PROD-TX0", "21", 13, "Cereale"},
    {"394-CAEN-ACT", "4690", 8, "Comert cu ridicata nespecializat"},
};

// The number runs through the whole list and does not restart with each rub: the NUM of "Tip
// plata" gets 7, not 1.
Status fillDictionary(Env& env, const std::string& dir) {
  std::vector<Row> rows;
  int ord = 0;
  for (const Term& x : kTerms) {
    char o[8];
    // Padding with blanks to three characters lets the text sort as a number: "  9" comes before "
    // 10". The remainder keeps the text at three characters; a thousandth term would wrap round to
    // "  0".
    std::snprintf(o, sizeof o, "%3d", ++ord % 1000);
    rows.push_back({{col::RUB, txt(x.rub)},
                    {col::TERM, txt(x.term)},
                    {col::LUNG, Value::num(x.len)},
                    {col::UPPER, Value::logical(true)},
                    {col::DEN, txt(x.den)},
                    {col::ORD, txt(o)},
                    {col::REZ, Value::logical(true)},
                    {col::TIP, txt("M")},
                    {col::NB_UPD, Value::num(0)}});
  }
  return fillRows(env, dir, "dict", rows);
}

// ---- items and their reference tables ---------------------------------------------
Value day(int y, int m, int d) {
  return Value::date(Date::fromYmd(y, m, d));
}

// The tables are filled so that codes exist before the rows that use them: units, then groups
// naming a unit, then items naming both. With items false the function stops after the exchange
// rates, so the reference tables are filled in either kind of database and only nomm stays empty.
Status fillItemTables(Env& env, const std::string& dir, Date month, bool items) {
  // Copied into each row below that lists it, so these records start with their update counter at
  // zero.
  auto upd = std::pair<std::string, Value>{col::NB_UPD, num(0)};
  QV_TRY(fillRows(
      env, dir, "um",
      {{{col::COD, txt("BUC")}, {col::CODN, txt("H87")}, {col::DENUM, txt("Bucata")}, upd},
       {{col::COD, txt("KG")}, {col::CODN, txt("KGM")}, {col::DENUM, txt("Kilogram")}, upd},
       {{col::COD, txt("L")}, {col::CODN, txt("LTR")}, {col::DENUM, txt("Litru")}, upd},
       {{col::COD, txt("M")}, {col::CODN, txt("MTR")}, {col::DENUM, txt("Metru")}, upd}}));
  // The UM codes here are rows of um above, and MARF and ALIM are the groups the two items name.
  // Nothing in this function checks such links, so a renamed code has to be changed in each place.
  QV_TRY(fillRows(env, dir, "grm",
                  {{{col::COD, txt("MARF")},
                    {col::DENUM, txt("Marfuri")},
                    {col::UM, txt("BUC")},
                    {col::CONTV, txt("707")},
                    upd},
                   {{col::COD, txt("ALIM")},
                    {col::DENUM, txt("Alimente")},
                    {col::UM, txt("KG")},
                    {col::CONTV, txt("707")},
                    upd}}));
  // The second code is the one item CALC01 carries in VAMAPOZ.
  QV_TRY(fillRows(env, dir, "vama",
                  {{{col::VAMAPOZ, txt("84")},
                    {col::NIVEL, txt("C")},
                    {col::DENUM, txt("Masini si aparate mecanice")},
                    upd},
                   {{col::VAMAPOZ, txt("8471300000")},
                    {col::DENUM, txt("Calculatoare portabile")},
                    {col::VAMA, num(0)},
                    upd}}));
  // ACC is a text value, padded to three characters like the ORD texts, so it goes through txt and
  // not num.
  QV_TRY(fillRows(env, dir, "acc",
                  {{{col::ACCPOZ, txt("A1")},
                    {col::DENUM, txt("Bauturi alcoolice")},
                    {col::ACC, txt("  5")},
                    upd}}));
  // The euro also has a rate on the first day of the working month and of
  // the month before, so a currency document of the month takes a rate of
  // its own time, not one of years ago.
  std::vector<Row> rates = {{{col::MONEDA, txt("EUR")},
                             {col::DATAC, day(2024, 3, 1)},
                             {col::ORD, txt("  2")},
                             {col::CURS, num(4.97)},
                             upd},
                            {{col::MONEDA, txt("EUR")},
                             {col::DATAC, day(2024, 3, 5)},
                             {col::ORD, txt("  2")},
                             {col::CURS, num(4.98)},
                             upd},
                            {{col::MONEDA, txt("USD")},
                             {col::DATAC, day(2024, 3, 1)},
                             {col::ORD, txt("  3")},
                             {col::CURS, num(4.59)},
                             upd}};
  // January has to step back into the previous year: a working month of 2026-01-01 gives
  // 2025-12-01, and 2026-03-01 gives 2026-02-01.
  const Date before = month.month() == 1 ? Date::fromYmd(month.year() - 1, 12, 1)
                                         : Date::fromYmd(month.year(), month.month() - 1, 1);
  // Only dates after the last fixed euro rate are added, so no day gets a second rate. For April
  // 2024 the month before is 2024-03-01, which has a fixed rate already and is skipped, and
  // 2024-04-01 is added. For March 2024 neither is added; from May 2024 on both are.
  for (const auto& [on, rate] : {std::pair{before, 4.97}, std::pair{month, 4.98}})
    if (on > Date::fromYmd(2024, 3, 5))
      rates.push_back({{col::MONEDA, txt("EUR")},
                       {col::DATAC, Value::date(on)},
                       {col::ORD, txt("  2")},
                       {col::CURS, num(rate)},
                       upd});
  QV_TRY(fillRows(env, dir, "csch", rates));
  if (!items) return Status::Ok();
  // The prices agree with each other and must be changed together. For CALC01, 500 EUR at 4.97 is
  // 2485, and with 19% VAT 2957.15. For ZAH01, 4.5 with 9% VAT is 4.905, rounded to 4.91; it has
  // no currency price, so those fields stay blank.
  QV_TRY(fillRows(env, dir, "nomm",
                  {{{col::COD, txt("CALC01")},
                    {col::DENUM, txt("Calculator portabil")},
                    {col::UM, txt("BUC")},
                    {col::GRUPA, txt("MARF")},
                    {col::PVINV, num(500)},
                    {col::MONEDA, txt("EUR")},
                    {col::PVIN, num(2485)},
                    {col::PVINA, num(2957.15)},
                    {col::VAMAPOZ, txt("8471300000")},
                    {col::TVA, num(19)},
                    {col::TVAPOZ, txt("AS")},
                    upd},
                   {{col::COD, txt("ZAH01")},
                    {col::DENUM, txt("Zahar")},
                    {col::UM, txt("KG")},
                    {col::GRUPA, txt("ALIM")},
                    {col::PVIN, num(4.5)},
                    {col::PVINA, num(4.91)},
                    {col::TVA, num(9)},
                    {col::TVAPOZ, txt("AR")},
                    upd}}));
  return Status::Ok();
}

// ---- user commands -------------------------------------------------------------------
struct CommandRow {
  // The name and the explanation are what a user reads; text is the script itself, stored as a
  // memo with its own \r\n line ends.
  const char *code, *name, *explanation, *text;  // explanation: nullptr for none
};
// The build stores these scripts without parsing them, so a mistake shows only when a command
// runs. Some depend on data filled elsewhere: 1_GRUP registers G_, which the "Grupe de note"
// operation in the tfl rows looks up, and its ASCAN test avoids a second entry. J_INCR writes six
// digits with leading zeros, so an empty notes file gives 000001 and a highest number of 41 gives
// 000042.
const CommandRow kCommands[] = {
    {"1_FIRM", "Pornire: datele firmei", nullptr,
     "// La pornirea fiecarei rulari: numele firmei pentru scripturi\r\n"
     "#DECLARATII\r\n"
     "X_FIRMA := \"\"\r\n"
     "#SFIRSIT_DECLARATII\r\n"
     "#INITIALIZARI\r\n"
     "X_FIRMA := X_SOCDATA(\"SH_NAME\")\r\n"
     "#SFIRSIT_INITIALIZARI\r\n"},
    // The demo's heritage file G_ (groups of notes) joins the registry of
    // definable files of the run.
    {"1_GRUP", "Pornire: grupele de note", nullptr,
     "// Fisierul G_ (grupe de note) in lista fisierelor definibile\r\n"
     "#INITIALIZARI\r\n"
     "#IF TYPE(\"X_FISIERE\") == \"A\" .AND. ASCAN(X_FISIERE, {|e| e[1] == \"G_\"}) == 0\r\n"
     "AADD(X_FISIERE, {\"G_\", \"\", \"\", NIL, 0})\r\n"
     "#ENDIF\r\n"
     "#SFIRSIT_INITIALIZARI\r\n"},
    {"9_FIRM", "Sfirsit: eliberare date firma", nullptr,
     "// La sfirsitul rularii\r\n"
     "X_FIRMA := \"\"\r\n"},
    // An F10 operation of the list catalogue browse: offered while the
    // catalogue has rows, it counts the lists older than 30 days.
    {"OLST", "Liste mai vechi de 30 de zile", "Numara listele salvate de peste 30 de zile",
     "#WHEN\r\n"
     "GCMD_OF10_WHEN := RECCOUNT() > 0\r\n"
     "#SFIRSIT_WHEN\r\n"
     "#EXECUTE\r\n"
     "// Numarare de la inceputul catalogului\r\n"
     "X_VECHI := 0; DBGOTOP()\r\n"
     "#WHILE !EOF()\r\n"
     "#IF !EMPTY(LDATE) .AND. DATE() - LDATE > 30\r\n"
     "X_VECHI := X_VECHI + 1\r\n"
     "#ENDIF\r\n"
     "DBSKIP()\r\n"
     "#ENDDO\r\n"
     "INITMSG(\" Liste vechi \"); NEWMSG()\r\n"
     "PUTMSG(\"Liste mai vechi de 30 de zile: \" + ;\r\n"
     "       LTRIM(STR(X_VECHI)))\r\n"
     "ENDMSG()\r\n"
     "#SFIRSIT_EXECUTE\r\n"},
    // The document print: an invoice through its type's model, a cash
    // document directly; two copies of an invoice by default.
    {"DOC_PR", "Listare documente", "Factura/doc.iesire sau document incasare/plata",
     "// Listarea documentului curent\r\n"
     "X_LISTAT := .F.\r\n"
     "#IF TYPE(\"XF_NRFAC\") == \"C\" .AND. !EMPTY(XF_NRFAC)\r\n"
     "X_LISTAT := FAC_PRINTD()\r\n"
     "#ELSEIF TYPE(\"PRT_DEST\") == \"C\"\r\n"
     "X_LISTAT := INC_PRINTD()\r\n"
     "#ENDIF\r\n"
     "#RETURN\r\n"},
    // The VAT journals of the working month as F10 operations of the
    // receipts' and the invoices' browses, over the browse's filter.
    {"OTRANJ", "Jurnal pentru cumparari", "Jurnalul de TVA al receptiilor din luna de lucru",
     "// Jurnalul pentru cumparari, lista 1\r\n"
     "TRAN_PRJUR(\"1\")\r\n"},
    {"OFACJV", "Jurnal pentru vinzari", "Jurnalul de TVA al facturilor din luna de lucru",
     "// Jurnalul pentru vinzari, lista 1\r\n"
     "FAC_PRJUR(\"1\")\r\n"},
    // The utility menu's online update: the signed package of the program's
    // version, from the update server or the alternative source.
    {"UUUPDT", "Update online al bazei de date", "Aduce pachetul de update semnat si il aplica",
     "// Update-ul bazei de date\r\n"
     "X_UPDATE()\r\n"},
    // The number of the note an update writes: the highest number in the
    // notes file plus one (the file left as it was found).
    {"J_INCR", "Numarul notitei urmatoare", nullptr,
     "// Cel mai mare numar din Notite plus unu, in J_02A\r\n"
     "X_NRJ := 0\r\n"
     "X_SAVJ := {}\r\n"
     "#IF H_USEALIAS(\"j_\", X_SAVJ)\r\n"
     "DBGOTOP()\r\n"
     "#WHILE !EOF()\r\n"
     "X_NRJ := MAX(X_NRJ, VAL(SJ_02A))\r\n"
     "DBSKIP()\r\n"
     "#ENDDO\r\n"
     "H_CLOSEALIAS(\"j_\", X_SAVJ)\r\n"
     "#ENDIF\r\n"
     "J_02A := STRZERO(X_NRJ + 1, 6)\r\n"},
};

// The commands of this file come first, then those of the demo packages, all in one fillRows call
// on gcmd.
Status fillCommands(Env& env, const std::string& dir) {
  std::vector<Row> rows;
  for (const CommandRow& c : kCommands) {
    Row r = {{col::COD, txt(c.code)}, {col::NUME, txt(c.name)}};
    // A null explanation must not reach txt, so the column is left out of the row and stays blank.
    if (c.explanation) r.push_back({col::EXPL1, txt(c.explanation)});
    r.push_back({col::DESCH, Value::logical(true)});
    r.push_back({col::CMD, Value::memo(c.text)});
    r.push_back({col::NB_UPD, Value::num(0)});
    rows.push_back(std::move(r));
  }
  // These commands hold strings, hence c_str() for txt. Their explanation is always written,
  // without the null test used above.
  for (const DemoCommand& c : demoPackageCommands())
    rows.push_back({{col::COD, txt(c.code.c_str())},
                    {col::NUME, txt(c.name.c_str())},
                    {col::EXPL1, txt(c.explanation.c_str())},
                    {col::DESCH, Value::logical(true)},
                    {col::CMD, Value::memo(c.text)},
                    {col::NB_UPD, Value::num(0)}});
  return fillRows(env, dir, "gcmd", rows);
}

// ---- printer and paper types ----------------------------------------------------------
// A laser printer (PCL) and a dot-matrix printer (ESC/P), with the papers of
// their usage classes. The dot-matrix printer's first paper is the wide one:
// a list wider than the laser's A4 goes to it by the automatic choice.
struct PrinterRow {
  // The control sequences are kept as text and go into the table exactly as written; nothing here
  // turns them into bytes.
  const char *code, *name, *used, *sini, *s10, *s12, *s17, *s20, *s6, *s8;
  // sf and nf belong together by index: the sequence that selects a font and the name of that
  // font. For LASER, slot 0 is Courier and slot 1 Letter Gothic; unused slots hold "" in both.
  const char *sf[4], *nf[4];
  const char *bld1, *bld0, *itl1, *itl0, *und1, *und0;
};
// used ties a printer to its papers: LASER has "U1" like the three A4 papers, MATRICEAL "U2" like
// the three continuous ones. A new printer needs papers with its class in kPapers.
const PrinterRow kPrinters[] = {
    {"LASER",
     "Imprimanta laser (PCL)",
     "U1",
     "1B,45",
     "1B,28,73,31,30,48",
     "1B,28,73,31,32,48",
     "1B,28,73,31,36,2E,36,37,48",
     "",
     "1B,26,6C,36,44",
     "1B,26,6C,38,44",
     {"1B,28,73,33,54", "1B,28,73,34,31,30,32,54", "", ""},
     {"Courier", "Letter Gothic", "", ""},
     "1B,28,73,33,42",
     "1B,28,73,30,42",
     "1B,28,73,31,53",
     "1B,28,73,30,53",
     "1B,26,64,30,44",
     "1B,26,64,40"},
    {"MATRICEAL",
     "Imprimanta matriceala (ESC/P)",
     "U2",
     "1B,40",
     "1B,50",
     "1B,4D",
     "0F",
     "1B,4D,0F",
     "1B,32",
     "1B,30",
     {"1B,78,30", "1B,78,31", "", ""},
     {"Draft", "NLQ", "", ""},
     "1B,45",
     "1B,46",
     "1B,34",
     "1B,35",
     "1B,2D,31",
     "1B,2D,30"},
};
struct PaperRow {
  const char *code, *name, *used;
  int width, len;
  // The only difference, apart from code and name, between A4 and A4FATAVERS.
  bool faceBack;
};
// CONT136 must remain the first "U2" paper for the automatic choice to find the wide one. It is
// first both in this list and by code, as "CONT1" sorts before "CONTI", so renaming it can matter
// as much as moving it.
const PaperRow kPapers[] = {
    {"A4", "A4 portret", "U1", 80, 70, false},
    {"A4FATAVERS", "A4 portret fata-verso", "U1", 80, 70, true},
    {"A4LAT", "A4 vedere", "U1", 115, 48, false},
    {"CONT136", "Hirtie continua 136 col.", "U2", 136, 72, false},
    {"CONTINUU", "Hirtie continua 80 col.", "U2", 80, 72, false},
    {"ROLA", "Hirtie continua fara pagini", "U2", 80, 9999, false},
};

// Builds both lists before writing either, then fills the printers and the papers, which are
// linked only by the text in USED.
Status fillPrinters(Env& env, const std::string& dir) {
  std::vector<Row> printers, papers;
  for (const PrinterRow& p : kPrinters) {
    Row row = {{col::CODE, txt(p.code)},  {col::NAME, txt(p.name)},    {col::USED, txt(p.used)},
               {col::SINI, txt(p.sini)},  {col::S10CPI, txt(p.s10)},   {col::S12CPI, txt(p.s12)},
               {col::S17CPI, txt(p.s17)}, {col::S20CPI, txt(p.s20)},   {col::S6LPI, txt(p.s6)},
               {col::S8LPI, txt(p.s8)},   {col::SBLD1, txt(p.bld1)},   {col::SBLD0, txt(p.bld0)},
               {col::SITL1, txt(p.itl1)}, {col::SITL0, txt(p.itl0)},   {col::SUND1, txt(p.und1)},
               {col::SUND0, txt(p.und0)}, {col::NB_UPD, Value::num(0)}};
    // Column names are made from the index, giving SF1 to SF4 and NF1 to NF4. A larger array would
    // need matching columns in prts, because appendRow refuses a name the table lacks.
    for (int i = 0; i < 4; ++i) {
      row.push_back({"SF" + std::to_string(i + 1), txt(p.sf[i])});
      row.push_back({"NF" + std::to_string(i + 1), txt(p.nf[i])});
    }
    printers.push_back(std::move(row));
  }
  for (const PaperRow& p : kPapers)
    papers.push_back({{col::CODE, txt(p.code)},
                      {col::NAME, txt(p.name)},
                      {col::USED, txt(p.used)},
                      {col::WIDTH, Value::num(p.width)},
                      {col::LEN, Value::num(p.len)},
                      {col::FACEBACK, Value::logical(p.faceBack)},
                      {col::NB_UPD, Value::num(0)}});
  QV_TRY(fillRows(env, dir, "prts", printers));
  return fillRows(env, dir, "paps", papers);
}

}  // namespace

Status buildDemoDatabase(const std::string& dir, const DemoOptions& options) {
  return buildDemoDatabase(Env::posix(), dir, options);
}

namespace {

// Lays out a whole database in dir: first the refusal if one is there, then all the tables, then
// their rows, and the catalogue at the very end. The order is fixed, since fillRows opens tables
// that must exist already. It removes nothing when a step fails; build does that for a directory
// it created itself.
Status buildInto(Env& env, const std::string& dir, const DemoOptions& options, bool documents) {
  QV_TRY(makeDirectory(env, dir));
  const std::string catalogue = tableFile(dir, catalogueSchema());
  // Checked before any table is created, so an existing database is refused without being touched.
  // The catalogue file is the sign of one, which is why it is also written last.
  if (env.exists(catalogue))
    return Status(StatusCode::Exists, catalogue + ": a database is there already");

  Date month = options.month;
  // Without a given month the date comes from env and not straight from the system clock, so an
  // Env with a set date gives a repeatable database.
  if (month.empty()) {
    int y = 0, m = 0, d = 0;
    env.today(&y, &m, &d);
    month = Date::fromYmd(y, m, 1);
  } else {
    // Any day of the month is accepted and moved to the first: 2026-03-17 becomes 2026-03-01. The
    // functions below rely on this, as the state record, the newest euro rate and the demo note
    // are dated with month as it stands.
    month = Date::fromYmd(month.year(), month.month(), 1);
  }
  const std::string version =
      options.version.empty() ? std::string(kDatabaseVersion) : options.version;

  // Each known entry is created before any is filled; an entry that is a directory only gets its
  // directory. This also creates the table of col that the first fillPalettes call fills, so
  // kDemoColourSet has to match the file name of that entry.
  for (const TableSchema& t : knownTables()) QV_TRY(createTable(env, dir, t));
  // A second table with the structure of col, under the operator set's name. The result of
  // findTable is used without a test, so col must remain among the known entries.
  QV_TRY(createTable(env, dir, *findTable("col"), kDemoOperatorColourSet));

  QV_TRY(fillApplications(env, dir, version));
  QV_TRY(fillPalettes(env, dir, kDemoColourSet, false));
  QV_TRY(fillPalettes(env, dir, kDemoOperatorColourSet, true));
  QV_TRY(fillCompany(env, dir));
  QV_TRY(fillState(env, dir, month));
  QV_TRY(fillPeriods(env, dir, month));
  QV_TRY(fillDictionary(env, dir));
  // documents is passed on only here and to fillReceiptTables. All the other rows, the sample
  // contracts and the note included, are written in both kinds of database.
  QV_TRY(fillItemTables(env, dir, month, documents));
  QV_TRY(fillReferenceDemo(env, dir));
  for (const auto& [alias, rows] : constantDemoRows()) QV_TRY(fillRows(env, dir, alias, rows));
  // With a working month of 2026-03, the number range starts on 2026-01-01 and the note is dated
  // 2026-03-01, while the two contracts keep their fixed dates in January 2026.
  for (const auto& [alias, rows] : definableDemoRows(month))
    QV_TRY(fillRows(env, dir, alias, rows));
  QV_TRY(fillPartyTables(env, dir));
  QV_TRY(fillDocTypeTables(env, dir));
  QV_TRY(fillReceiptTables(env, dir, month, documents, options.samplesMonthBefore));
  QV_TRY(fillVatTables(env, dir));
  QV_TRY(fillAccountingDemo(env, dir));
  QV_TRY(fillCommands(env, dir));
  QV_TRY(fillPrinters(env, dir));
  // Lies inside the data directory, so it moves with it when build renames a staging directory,
  // and is complete before the catalogue is written.
  QV_TRY(buildQkaldStandIn(env, dir + "/" + kQkaldDirectory, {.date = month}));
  // The catalogue comes last: a directory without it is not a database yet.
  return writeCatalogue(env, dir, knownTables());
}

// Chooses where buildInto works. An existing directory is filled in place; a new one is built
// beside its final place and takes its name only once everything has succeeded, so the target
// never appears half filled.
Status build(Env& env, const std::string& dir, const DemoOptions& options, bool documents) {
  // Trailing slashes must go because a suffix is added to the name below: "data/" would give
  // "data/.partial.42", a directory inside the target and not beside it. A lone "/" is kept.
  std::string target = dir;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target.empty()) return Status(StatusCode::Invalid, "no data directory given");
  if (directoryExists(env, target)) return buildInto(env, target, options, documents);
  // A new directory is built under a temporary name and renamed when
  // complete, so a failed build (a full disk) leaves nothing behind.
  const std::string staging = target + ".partial." + std::to_string(env.processId());
  // Process numbers come round again, so the name may be taken by an earlier run that was cut
  // short. It is reported and not deleted; otherwise buildInto would accept the directory and mix
  // old tables with new ones.
  if (directoryExists(env, staging))
    return Status(StatusCode::Exists, staging + ": left over, remove it first");
  Status s = buildInto(env, staging, options, documents);
  // The status of the rename replaces that of the build, so the next line also clears the staging
  // tree when only the rename failed.
  if (s.ok()) s = env.rename(staging, target);
  // The result of the removal is dropped on purpose: the caller gets the error that stopped the
  // build, not one from tidying up.
  if (!s.ok()) (void)env.removeTree(staging);
  return s;
}

}  // namespace

Status buildDemoDatabase(Env& env, const std::string& dir, const DemoOptions& options) {
  return build(env, dir, options, true);
}

// Same tables and catalogue as the demo, but nomm gets no items and fillReceiptTables is told to
// leave documents out.
Status buildDatabaseWithoutDocuments(Env& env, const std::string& dir, const DemoOptions& options) {
  return build(env, dir, options, false);
}

}  // namespace qv::schema
