// What the item catalogue's browse and pick list do beyond the template:
// the Ins key of the name column, the catalogue links of the "Fereastra"
// menu, the pick list's columns chosen by a parameter and an argument, and
// its F3 (stock of the equivalent items).
//
// Layer: reference (subsystem 5), over the entity template's screens.
//
// Parameters of section NOMENCLATOR_ARTICOLE read here:
//   CATALOG...  pairs {caption, target}: the catalogue links; an entry that
//               is no list of at least two texts is left out
//   HLP_COL     a list of names: "grupa" adds the group column to HLP_NOMM,
//               a supplementary field's name adds its column
//
// Contents: nameOrderToggle, catalogueLinks, xRun, itemPickColumns,
//           itemPickStart, itemPickKeys, registerItemBrowse.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "entity/record/entity_def.h"

namespace qv::reference {

// NOMM_INS: on the name column with no typed filter, the column switches
// between index order 2 (a prefix search) and no index (a search anywhere
// in the name) and the browse is drawn again; false elsewhere (a beep).
bool nameOrderToggle(Runtime& rt, ui::Window& w, int column);

// The links of the "Fereastra" menu: none without a taken entry; else a
// separator as wide as the longest caption (at least 30) + 3, then
// "   " + caption per link, each running XRUN(target).
std::vector<std::pair<std::string, std::function<void(Runtime&)>>> catalogueLinks(Runtime& rt);
// XRUN: a target beginning (case ignored) with "www.", "http://" or
// "ftp://" opens in the web browser (X_WWWRUND); any other goes to the
// memory variable X_1 and the user command "RUND" runs. Nothing is started
// here: the command store's "RUND" decides what a target does.
bool xRun(Runtime& rt, const std::string& target);

// HLP_NOMM's columns: code, name, "Grupa " when HLP_COL names it, then per
// letter of `prices` " Pu.livrare " (l) or " Pu.vanzare " (v) while the
// columns fit the screen from `left`, then the supplementary fields named by
// HLP_COL.
std::vector<entity::BrowseColumn> itemPickColumns(Runtime& rt, table::Table& t,
                                                  const std::vector<entity::BrowseColumn>& all,
                                                  const Value& prices, int left);
// The column the pick list starts on: the name (2) when the current item's
// code begins with a digit, else the code (1).
int itemPickStart(Runtime& rt, table::Table& t);
// F3 "Stocuri echivalente": HLP_LOTME of the stock lots by name when the
// lots table is open, else a beep.
std::vector<entity::BrowseKey> itemPickKeys();
// The Ins key of the browse and the pick list.
entity::BrowseKey nameOrderKey();

// NOMM_INS, XRUN, B_CBRUNCAT.
void registerItemBrowse(Registry& reg);

}  // namespace qv::reference
