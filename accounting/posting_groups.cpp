// The totalling of the posting run. See posting_groups.h.
//
// Layer: accounting.
#include "accounting/posting_groups.h"

#include "platform/value/numfmt.h"
#include "platform/value/text.h"

namespace qv::accounting {

bool PostingRow::hasUnit() const {
  return !isBlank(umdb) || !isBlank(umcr);
}

// Texts are compared with their padding. Only neighbouring rows ever meet here, so the work
// table's index must hold these same eleven fields.
bool sameGroup(const PostingRow& a, const PostingRow& b) {
  return a.nrjur == b.nrjur && a.coddcm == b.coddcm && a.nrdoc == b.nrdoc &&
         a.datadoc.day == b.datadoc.day && a.ref == b.ref && a.contdb == b.contdb &&
         a.contcr == b.contcr && a.umcr == b.umcr && a.umdb == b.umdb && a.centdb == b.centdb &&
         a.centcr == b.centcr;
}

std::optional<PostingRow> PostingTotals::add(const PostingRow& row) {
  if (group_ && sameGroup(*group_, row)) {
    // Rounding at each step affects the sum: 100.004 becomes 100.00, and adding 0.004 leaves it at
    // 100.00.
    group_->val = roundDecimal(group_->val + row.val, group_->hasUnit() ? 3 : 2);
    return std::nullopt;
  }
  // The old group must be judged before the new row overwrites it.
  std::optional<PostingRow> closed = close();
  group_ = row;
  group_->val = roundDecimal(row.val, row.hasUnit() ? 3 : 2);
  return closed;
}

std::optional<PostingRow> PostingTotals::finish() {
  std::optional<PostingRow> closed = close();
  // Clearing the group keeps a second finish() from returning and counting it again.
  group_.reset();
  return closed;
}

std::optional<PostingRow> PostingTotals::close() {
  if (!group_) return std::nullopt;
  if (judge(*group_) != GroupVerdict::Kept) return std::nullopt;
  return group_;
}

GroupVerdict PostingTotals::judge(const PostingRow& g) {
  // Tested first, so that a pair of empty accounts counts neither as a quantity nor as erroneous.
  if (isBlank(g.contdb) && isBlank(g.contcr)) return GroupVerdict::Dropped;
  if (g.hasUnit() && !keepsQuantities_) {
    ++quantities_;
    return GroupVerdict::Quantity;
  }
  auto wrong = [](const std::string& account) {
    return isBlank(account) || account.find("???") != std::string::npos;
  };
  if (wrong(g.contdb) || wrong(g.contcr)) ++erroneous_;
  return GroupVerdict::Kept;
}

}  // namespace qv::accounting
