// The lots of an item as the walk of an imported exit row reads them
// (lot_walk.h), and whether each lot's receipt is validated.
//
// Layer: invoicing.
//
// What is read: the lots filed under the key in lotm's order (warehouse +
// item, or item), in that order, those shown only (not deleted, not
// filtered), each with STOCI and IESIRI; a lot's receipt is what a seek of
// its NRTRAN in tran's first order finds (the first record shown among
// those filed under the number), validated when it is not deleted and its
// STARE holds "V"; a blank NRTRAN, or no tran, is not validated.
//
// Cost: every row of an import run walks its item's lots (thousands). So,
// while a run keeps them, where things are filed is remembered: the lots
// under each key, and for each lot the tran records filed under its
// receipt number, each while its index's generation stays (any change of
// the index, ours or another workstation's, forgets it) and, for a lot,
// while its NRTRAN stays. The records themselves are read in place at every
// walk, so stock moved by a validation, and a receipt validated or deleted
// meanwhile, are seen. lotm and tran keep their order and come back to
// their records.
//
// Contents: LotReads.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "invoicing/lot_walk.h"
#include "platform/table/table.h"

namespace qv::invoicing {

class LotReads {
 public:
  // Where things are filed is kept from one walk to the next (an import
  // run) or not (each walk looks afresh); either way forgotten now.
  void keep(bool on) {
    keep_ = on;
    lots_.clear();
    receipts_.clear();
  }
  // The lots of `key` in lotm's order `order`, into *out (emptied first).
  Status read(table::Table& lots, table::Table* tran, int order, const std::string& key,
              std::vector<WalkLot>* out);

 private:
  // A lot under a key, with where its receipt is filed in tran (for the
  // NRTRAN and the tran index's generation they were looked up for; an
  // index's generations are never 0).
  struct Lot {
    std::uint32_t rec = 0;
    std::string receipt;
    std::uint64_t tranGeneration = 0;
    std::vector<std::uint32_t> tranRecs;
  };
  struct Lots {
    std::uint64_t generation = 0;
    std::vector<Lot> lots;
  };
  struct Receipt {
    std::uint64_t generation = 0;
    std::vector<std::uint32_t> recs;
  };
  Status lotsUnder(table::Table& lots, int order, const std::string& key, Lots** out);
  Status receiptFiled(table::Table& tran, const std::string& receipt, std::uint64_t generation,
                      const std::vector<std::uint32_t>** out);

  bool keep_ = false;
  std::unordered_map<std::string, Lots> lots_;         // by order + key
  std::unordered_map<std::string, Receipt> receipts_;  // by receipt number
};

}  // namespace qv::invoicing
