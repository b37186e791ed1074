// The journal, or the family of journals, a document browse opens on: the
// journals of tjur whose code starts with the family's two letters ("MI"
// cash and bank, "MR" receipts), offered by HLP_TJURSEL with one proposed.
//
// Layer: entity; the choice is reached by registry name (HLP_TJURSEL).
//
// Guarantees:
//  1. tjur keeps the filter it had before the choice.
//
// Contents: JournalChoice, chooseJournal.
#pragma once

#include <string>

#include "platform/formula/runtime.h"

namespace qv::entity {

struct JournalChoice {
  bool chosen = false;
  std::string code;      // padded to 5
  bool journal = false;  // one journal; false: the whole family
  std::string name;      // the journal's name (DENUM)
};

// The choice among the family's journals, proposed first; not chosen when
// tjur is not open or the choice was left.
JournalChoice chooseJournal(Runtime& rt, const std::string& family, const std::string& proposed);

}  // namespace qv::entity
