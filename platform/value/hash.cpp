// Hash look-up of platform/value (see HashData in value.h).
//
// Keys keep their insertion order. Two keys are the same when they have the
// same type and, for texts, identical bytes (no prefix rule, no EXACT), for
// numbers the same value, for dates the same day, for logicals the same
// truth, for arrays/hashes/blocks/objects the same reference.
#include "platform/value/compare.h"
#include "platform/value/value.h"

namespace qv {

const Value* HashData::find(const Value& key) const {
  for (const auto& e : entries)
    if (sameValue(e.first, key)) return &e.second;
  return nullptr;
}

Value* HashData::find(const Value& key) {
  for (auto& e : entries)
    if (sameValue(e.first, key)) return &e.second;
  return nullptr;
}

void HashData::put(const Value& key, Value v) {
  if (Value* slot = find(key)) {
    *slot = std::move(v);
    return;
  }
  entries.emplace_back(key, std::move(v));
}

bool HashData::erase(const Value& key) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (sameValue(it->first, key)) {
      entries.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace qv
