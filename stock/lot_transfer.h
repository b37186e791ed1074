// The transfer of a stock lot to another warehouse (LOTM_TRANSF's work,
// without its window): the checks of the target warehouse and of the
// quantity, and the save that moves the quantity from the source lot to
// the lot of the same receipt and item in the target warehouse.
//
// Layer: stock, over the locks with their waiting rule, the operations log
// and the journalled transaction; the stock accounts are asked through
// CNTS_GETCONT by registry name.
//
// The save, in order: the receipt exists and is record-locked; the lot file
// is locked; the source lot is read again (deleted or its counter changed:
// changed elsewhere) and the quantity checked again against it; the target
// lot is looked up again under the lot file lock (one that appeared, went
// or changed since the target was chosen: changed elsewhere); the opening
// record "Transfer intre gestiuni" is logged (an add when the target lot is
// new, an edit when it exists); then, inside JURVELTO: the receipt's
// warehouse emptied (its counter moves on), the source lot's quantity in
// lowered (or, for its whole quantity without exits, the lot deleted), the
// target lot appended or its quantity in raised; the closing record.
//
// Guarantees:
//  1. A transfer never makes an open lot: the quantity is above 0, a source
//     with quantity in keeps a quantity in above 0 or is deleted whole (only
//     when it has no exits and no exit line refers to it).
//  2. An open source lot (quantity in 0) takes any positive quantity and
//     stays at 0.
//  3. Any failure after the transaction began rolls it back: the receipt
//     and both lots are as before. A kill leaves a journal that the next
//     start rolls back: before or after, never between.
//  4. No two live lots share a key: the target is decided again under the
//     lot file lock, which every other transfer takes too.
//  5. A refusal writes nothing; the locks this run took are given back,
//     the caller's kept.
//
// Contents: SourceLot, LotTransfer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/formula/runtime.h"

namespace qv::stock {

// The lot as read when the transfer started.
struct SourceLot {
  std::uint32_t recno = 0;
  std::string nrtran, codmat, gest, group;
  double in = 0, out = 0, counter = 0;  // STOCI (V1), IESIRI, NB_UPD
  double stock() const;                 // ROUND(STOCI - IESIRI, 3)
};

class LotTransfer {
 public:
  // Step 1: the current record of lotm (open); nullopt at the end of file.
  static std::optional<LotTransfer> fromCurrent(Runtime& rt);

  const SourceLot& source() const { return src_; }
  // Step 2: "" when the warehouse may receive the lot, else the refusal.
  // The lot of the same receipt and item there is looked up (V2).
  std::string chooseTarget(const std::string& warehouse);
  // Step 3: "" when the quantity may move, else the refusal.
  std::string chooseQuantity(double quantity);
  // What the window shows: the source's quantity in after the transfer
  // (0 for an open lot) and the target's.
  double sourceInAfter() const;
  double targetInAfter() const;
  bool targetExists() const { return targetRecno_ != 0; }
  double quantity() const { return qty_; }
  const std::string& target() const { return target_; }

  // Steps 4 to 9: true when transferred; a refusal is shown.
  bool save();

  // Tests: a write inside the transaction fails when the hook answers true
  // for its step ("receipt", "source", "target").
  void failWhen(std::function<bool(std::string_view step)> hook) { fail_ = std::move(hook); }

 private:
  explicit LotTransfer(Runtime& rt) : rt_(&rt) {}
  std::string quantityRefusal(double in, double out, bool referencedLater) const;
  bool exitsReferTo() const;

  Runtime* rt_;
  SourceLot src_;
  std::string target_;
  std::uint32_t targetRecno_ = 0;  // 0: a new lot will be made
  double targetIn_ = 0, targetCounter_ = 0;
  double qty_ = 0;
  std::function<bool(std::string_view)> fail_;
};

}  // namespace qv::stock
