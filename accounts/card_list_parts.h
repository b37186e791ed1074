// What the lists of the account cards are made of alike: the pictures of
// their amounts, the group records of the grouping levels, the run of a
// list over the browse with its preamble (the rows, the stored criteria,
// the A4 setting, the currency screen) and a footer line that places its
// values under their columns.
//
// Layer: accounts (list support of card_lists and card_row_lists).
//
// Contents: kMoney, kMoneyOrBlank, money, levelKeys, levelValue,
//           cardColumn, RowFn, levelGroups, levelTotalText, vatListFlag, errorJob, placedLine,
//           ListRun, listRun, runCardList.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "accounts/card_rows.h"
#include "entity/list_kit.h"
#include "output/printjob.h"

namespace qv::accounts {

inline constexpr char kMoney[] = "9999999999.99";
inline constexpr char kMoneyOrBlank[] = "@Z 9999999999.99";  // zero shown blank

// An amount as the lists print it (rounded to 2).
Value money(double v);

// The group keys of a row, level by level (the key parts up to that level),
// each led by its letter.
std::vector<std::string> levelKeys(const Levels& l, const CardRow& r);
// A level's value as the group headings show it.
std::string levelValue(char letter, const CardRow& r);

// A column of the lists: caption lines over one value.
output::Column cardColumn(std::vector<std::string> caption, output::ValueFn v,
                          const std::string& picture = "", std::size_t width = 0);

// The row a group record reads its key from.
using RowFn = std::function<const CardRow&()>;

// The group records of the levels [0, upTo) after the grand total " TOTAL:"
// (with the signature lines): headings " Cont: ", " Moneda: ", " Numar
// Comanda: ", " Partener: ", " Factura: " with " (continuare)" on a new
// page; footers " Total cont: " ... " Total factura: " over `sums`.
// `footer`, when given, replaces the footer line of a level (its index, the
// group key up to it and the value the standard footer shows).
using LevelFooter = std::function<std::optional<std::string>(int level, const std::string& key,
                                                             const std::string& value)>;
// The standard footer's text before the value: " Total cont: " ...
const char* levelTotalText(char letter);
void levelGroups(Runtime& rt, output::JobSpec& spec, const RowFn& row, const Levels& l, int upTo,
                 const std::vector<std::optional<output::TotalCell::Kind>>& sums,
                 const std::shared_ptr<const int>& width, const LevelFooter& footer = {});

// The flag of the VAT lists: "T" (or 1 from the browse's lists).
bool vatListFlag(const Value& v);

// The job printing only the structure error.
output::JobSpec errorJob(output::JobSpec spec);

// A footer line: `label`, then each value formatted by its column's picture
// at that column's place (columns counted from the list's left margin).
std::string placedLine(const std::string& label, const std::vector<output::Column>& cols,
                       const std::vector<std::pair<std::size_t, Value>>& values);

// What every card list starts from: the rows as the browse shows them (in
// CHEIE order), the stored criteria and levels, LATIME_A4, whether the list
// runs over the currency screen, and the texts of its headings.
struct ListRun {
  Side side = Side::Customers;
  std::vector<CardRow> rows;
  Selection selection;
  Levels levels;
  bool a4 = true;
  bool currency = false;  // the currency screen ("3"; by name: stored kind "V")
  std::string selectionText, filter;
};
// The ListRun of the browse; nullopt (after the message) when the cards are
// empty or `byInvoice` and the last level is not "F".
std::optional<ListRun> listRun(entity::BrowseList& b, Side side, bool byInvoice);

// A card list `name` over the browse of the side's cards: the typed filters
// of the browse columns are cleared while it runs, except those of the
// invoice number (when "F" is a level), the partner (when "D" or "E" is) and
// "#0"; they come back on every way out.
void runCardList(Runtime& rt, const std::string& name, Side side,
                 const std::function<bool(entity::BrowseList&)>& body);

}  // namespace qv::accounts
