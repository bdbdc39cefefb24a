#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "oned/NarrowWideReader.h"

namespace quillon {

// Reads one Code 39 symbol from a row: "*" at both ends, at least three characters between
// them. With ASSUME_CODE_39_CHECK_DIGIT the last character must be the modulo-43 check and is
// removed; with USE_CODE_39_EXTENDED_MODE the pairs of full ASCII are expanded, and a pair
// that stands for nothing leaves the row without a symbol.
class TCode39Reader : public TNarrowWideReader {
 public:
  // The 43 characters in value order.
  static constexpr std::string_view ALPHABET_STRING = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

  TCode39Reader();

  // Whether the last character of text is the modulo-43 check of the others.
  static bool verifyCheckCharacter(std::string_view text);
  // The full-ASCII text of encoded, or nullopt when a pair is invalid.
  static std::optional<std::string> decodeExtended(std::string_view encoded);

 protected:
  bool decodeText(std::string_view characters, const THintDictionary* hints,
                  std::string& text) const override;
  // "]A" and the modifier: 3 with the check character verified and removed, 4 more for full
  // ASCII.
  std::string symbologyIdentifier(const THintDictionary* hints) const override;
};

}  // namespace quillon
