// The account cards: the rows of the work tables facf (customers) and furf
// (suppliers), the selection every row keeps (FILTRU), the grouping letters
// and the keys, labels and texts made of them, the presets of the
// extraction menu and the whole-table reads and writes.
//
// Layer: accounts, over the tables by alias.
//
// A card is every row whose CHEIE begins with the same grouping key: the
// key parts of the grouping letters in level order ("A" account 11, "B"
// currency 3, "C" order 12, "D" partner type "-" code 9, "E" partner name
// 30, "F" invoice number 6 and kind 1). Then DTOS(date) and the row kind,
// whose byte order "B3+" < "C1+" < "C1-" < "C1r" < "D2 " puts the opening
// first and the totals last.
//
// Guarantees:
//  1. writeCards leaves the table holding exactly the rows given, in CHEIE
//     order; on failure the table is empty.
//  2. Selection::compose and Selection::parse are inverse: a repeat
//     extraction ("R") and the view of the criteria ("V") see what the
//     extraction used.
//
// Contents: Side, kinds, kLastLevel, CardRow, Selection, Levels, levelsValid,
//           criteriaError, keyPart, groupKey, cardLabel, cardHeading,
//           selectionText, Preset, presets, openCards, writeCards, readCards,
//           emptyCards, cardSetting, revaluationMethod.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/runtime.h"
#include "platform/value/date.h"

namespace qv::accounts {

// The two sides of the design: the customer cards (facf, invoices and
// collections) and the supplier cards (furf, receipts and payments).
enum class Side { Customers, Suppliers };
const char* cardAlias(Side s);
// The parameter section: FISE_CLIENTI, FISE_FURNIZORI.
const char* cardSection(Side s);

inline constexpr const char* kOpening = "B3+";
inline constexpr const char* kInvoice = "C1+";
inline constexpr const char* kCollection = "C1-";
inline constexpr const char* kRevalued = "C1r";
inline constexpr const char* kTotals = "D2 ";

// The refusal of what needs cards grouped last by invoice.
inline constexpr const char* kLastLevel =
    "Ultimul criteriu de grupare trebuie sa fie: pe facturi !";

// A row of facf / furf. `inctva` is PLATVA on the supplier side; `dscadtva`
// and `valprv2` exist on the customer side only.
struct CardRow {
  std::string cheie, filtru, grupare, tipinr, nrcmd, jur, nr, tipfact, jurip, nrfila;
  Date data, datadoc, datascad, dscadtva;
  std::string tipdoc, nrdoc, optva, tippart, partener, denumire, localitate, cont, moneda, rs;
  double curs = 0, dolfac = 0, dolpla = 0, valfac = 0, valpla = 0, valtva = 0, inctva = 0;
  double difcurs = 0, diffav = 0, difnef = 0, valrev2 = 0, valprv2 = 0;
  bool is(const char* kind) const { return tipinr == kind; }
  bool movement() const { return tipinr.compare(0, 2, "C1") == 0; }
};

// The selection of an extraction, stored in every row as FILTRU.
struct Selection {
  Date start, end;
  char creditor = ' ';     // 17, suppliers: "F", "V", "C" or blank
  char partnerType = ' ';  // 18: "F", "P", "G", "S" or blank
  std::string partner;     // 19-25, a prefix
  std::string firmTypes;   // 26-35
  std::string account;     // 36-46, a prefix
  char currency = ' ';     // 47: "L" lei only, "V" currency only, blank all
  std::string journal;     // 48-52, a prefix
  std::string docType;     // 53-57, a prefix
  bool byDocDate = false;  // 58, customers: "D"

  // The FILTRU text (58 characters, suppliers 57).
  std::string compose(Side s) const;
  static Selection parse(std::string_view filtru);
  // Whether positions 17 to 58 hold anything.
  bool present() const;
};

// The grouping letters of the four levels, blank for an unused level.
struct Levels {
  char at[4] = {' ', ' ', ' ', ' '};
  // The GRUPARE text: the four letters and a blank.
  std::string text() const;
  static Levels parse(std::string_view grupare);
  // The last used level's letter (' ' when none).
  char last() const;
  bool has(char letter) const;
};
// PE_MULTIPLU: true when no criterion occurs twice ("D" and "E" are one).
bool levelsValid(const Levels& l);

// The form's checks on acceptance, in order; "" when the criteria pass.
// *field is 0 for the period start, 1 for level 1.
std::string criteriaError(const Selection& s, const Levels& l, int* field = nullptr);

// The values a card key is made of.
struct KeyValues {
  std::string cont, moneda, nrcmd, tippart, partener, denumire, nr, tipfact;
};
KeyValues keyValuesOf(const CardRow& r);
// VAR_CHEIE / FLDC_CHEIE: the grouping key.
std::string groupKey(const Levels& l, const KeyValues& v);
// A card's label ("371/EUR/F-0001/000001-"), and its heading ("Cont/Moneda/
// Partener/Factura"; suppliers "Receptie").
std::string cardLabel(const Levels& l, const KeyValues& v, bool withName = false);
std::string cardHeading(const Levels& l, Side s);

// FACF_SELECTIE: the stored criteria as one text for list headings.
std::string selectionText(const Selection& s);

// A preset of the extraction menu.
struct Preset {
  const char* menu;
  char code;
  char currency;
  Levels levels;
  bool byDocDate = false;
};
const std::vector<Preset>& presets(Side s);

// Opens the table exclusively (when not open yet); false when it cannot be had.
bool openCards(Runtime& rt, Side s);
// Empties the table and writes the rows sorted by CHEIE (guarantee 1).
bool writeCards(Runtime& rt, Side s, const std::vector<CardRow>& rows);
// The rows of the table in CHEIE order: those its filter lets through (the
// browse's screen), or with `every` all of them.
std::vector<CardRow> readCards(Runtime& rt, Side s, bool every = false);
bool emptyCards(Runtime& rt, Side s);

// A text setting of the side's parameter section (trimmed), `dflt` when the
// section does not give it or the parameters cannot be read.
std::string cardSetting(Runtime& rt, Side s, const char* name, const std::string& dflt);

// XF_REEVTIP / XR_REEVTIP: REEV_TIP of the side's section, "1" by default,
// read once and kept until `forget`.
std::string revaluationMethod(Runtime& rt, Side s, bool forget = false);

}  // namespace qv::accounts
