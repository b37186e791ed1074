// The checks every package row of goods passes before its importer makes
// the row (an exit's row, a receipt's lot): the same document header as its
// first row gave, an open lot file, an item the item file knows.
//
// Layer: scripts/packages, over the package record and the entity tables.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/formula/runtime.h"

namespace qv::packages {

// The document's header as the import remembered it at its first row.
struct RememberedHeader {
  bool verify = false;  // the import compares each row's header with it
  const std::vector<std::string>& fields;
  const std::vector<Value>& values;
  // The document as the refusal names it.
  std::function<std::string(Runtime&)> identification;
};

// "" when make made the row, else the first refusal: "Antet diferit in
// cadrul documentului " + identification + " !", "Fisierul lotm nu este
// deschis !", a bad item code, "Articolul " + code + " nu exista in
// nomenclator !", or what make answers.
std::string goodsRow(Runtime& rt, const RememberedHeader& header,
                     const std::function<std::string(Runtime&)>& make);

}  // namespace qv::packages
