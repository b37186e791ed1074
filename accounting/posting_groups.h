// The totalling of the posting run: consecutive work rows that agree on
// every field but the amount become one entry.
//
// Layer: accounting (pure: no tables, no run).
//
// Guarantees:
//  1. Two rows fall in one group only when journal, type, number, date,
//     explanation, both accounts, both units and both centres are equal;
//     the titles come from the group's first row.
//  2. A group's amount is the running sum rounded after each row to 2
//     decimals when neither side has a unit, else to 3.
//  3. A group with both accounts empty is dropped; a group with a unit is
//     dropped and counted as a quantity entry when the chart keeps no
//     quantities; a kept group with an empty account or one holding "???"
//     is counted as erroneous (and kept).
//
// Contents: PostingRow, sameGroup, GroupVerdict, PostingTotals.
#pragma once

#include <optional>
#include <string>

#include "platform/value/date.h"

namespace qv::accounting {

// A row of the work table cexp1 (or of cexp), texts as stored.
struct PostingRow {
  std::string nrjur, coddcm, nrdoc;
  Date datadoc;
  std::string ref, contdb, contcr, umdb, umcr, titdb, titcr, centdb, centcr;
  double val = 0;
  bool hasUnit() const;
};

bool sameGroup(const PostingRow& a, const PostingRow& b);

enum class GroupVerdict { Kept, Dropped, Quantity };

// Feeds rows in index order; each closed group comes back from add() (the
// row that closed it opens the next) or from finish().
class PostingTotals {
 public:
  explicit PostingTotals(bool keepsQuantities) : keepsQuantities_(keepsQuantities) {}
  // The closed group a differing row ends, when it is to be written.
  std::optional<PostingRow> add(const PostingRow& row);
  std::optional<PostingRow> finish();
  int erroneous() const { return erroneous_; }
  int quantities() const { return quantities_; }

 private:
  std::optional<PostingRow> close();
  GroupVerdict judge(const PostingRow& g);

  bool keepsQuantities_;
  std::optional<PostingRow> group_;
  int erroneous_ = 0, quantities_ = 0;
};

}  // namespace qv::accounting
