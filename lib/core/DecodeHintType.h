#pragma once

#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/BarcodeFormat.h"
#include "core/ResultPoint.h"

namespace quillon {

// Keys of the hints that steer the readers; ordinals are fixed (missing ones had no reader).
enum class TDecodeHintType {
  PURE_BARCODE = 1,                    // presence only
  POSSIBLE_FORMATS = 2,                // TBarcodeFormatList
  TRY_HARDER = 3,                      // presence only
  CHARACTER_SET = 4,                   // std::string, an encoding name
  ALLOWED_LENGTHS = 5,                 // std::vector<int>
  ASSUME_CODE_39_CHECK_DIGIT = 6,      // presence
  NEED_RESULT_POINT_CALLBACK = 7,      // presence; may carry a TResultPointCallback
  USE_CODE_39_EXTENDED_MODE = 9,       // presence
  TRY_HARDER_WITHOUT_ROTATION = 11,    // presence only
  ASSUME_GS1 = 12,                     // presence only
  RETURN_CODABAR_START_END = 13,       // presence
  ALLOWED_EAN_EXTENSIONS = 14,         // std::vector<int>, allowed supplement lengths
};

// A hint value: nothing (presence-only keys), a format list, a text, an integer array or a
// point callback. Values are held by value, so a dictionary never dangles.
using THintValue =
    std::variant<std::monostate, TBarcodeFormatList, std::string, std::vector<int>,
                 TResultPointCallback>;

// Hints handed into every reader. Only read while a scan runs; not synchronised.
class THintDictionary {
 public:
  using Map = std::unordered_map<TDecodeHintType, THintValue>;

  // Adds a new key; a key already present raises TInvalidArgumentError.
  void Add(TDecodeHintType key, THintValue value = {});
  // Adds or replaces.
  void Put(TDecodeHintType key, THintValue value = {});
  bool ContainsKey(TDecodeHintType key) const { return entries_.count(key) != 0; }
  // The value under key; a missing key raises TInvalidArgumentError.
  const THintValue& Get(TDecodeHintType key) const;
  // The value under key as T; another kind raises TInvalidCastError, a missing key as Get.
  template <typename T>
  const T& GetAs(TDecodeHintType key) const {
    const T* value = std::get_if<T>(&Get(key));
    if (value == nullptr) throw_invalid_cast(key);
    return *value;
  }
  // The value under key as T, or null when the key is absent or holds another kind.
  template <typename T>
  const T* Find(TDecodeHintType key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
  }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  Map::const_iterator begin() const { return entries_.begin(); }
  Map::const_iterator end() const { return entries_.end(); }

 private:
  [[noreturn]] static void throw_invalid_cast(TDecodeHintType key);
  Map entries_;
};

// True when hints is not null and holds key.
inline bool HasHint(const THintDictionary* hints, TDecodeHintType key) {
  return hints != nullptr && hints->ContainsKey(key);
}

}  // namespace quillon
