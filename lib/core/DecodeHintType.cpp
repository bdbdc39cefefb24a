/*
 * Keeps one value per hint key in a hash map and reports misuse by exceptions that name the key's
 * number.
 */
#include "core/DecodeHintType.h"

#include <string>

#include "core/Exceptions.h"

namespace quillon {

void THintDictionary::Add(TDecodeHintType key, THintValue value) {
  // emplace leaves an existing entry alone, so the first value survives the throw.
  if (!entries_.emplace(key, std::move(value)).second)
    throw TInvalidArgumentError("Duplicate hint key " + std::to_string(static_cast<int>(key)));
}

void THintDictionary::Put(TDecodeHintType key, THintValue value) {
  entries_.insert_or_assign(key, std::move(value));
}

const THintValue& THintDictionary::Get(TDecodeHintType key) const {
  auto it = entries_.find(key);
  if (it == entries_.end())
    throw TInvalidArgumentError("Hint key " + std::to_string(static_cast<int>(key)) +
                                " not found");
  // Refers into the map: a later Put on key changes what the caller sees.
  return it->second;
}

void THintDictionary::throw_invalid_cast(TDecodeHintType key) {
  throw TInvalidCastError("Hint key " + std::to_string(static_cast<int>(key)) +
                          " holds a value of another kind");
}

}  // namespace quillon
