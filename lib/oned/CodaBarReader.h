#pragma once

#include <string>
#include <string_view>

#include "oned/NarrowWideReader.h"

namespace quillon {

// Reads one Codabar symbol from a row: a start and a stop character from A to D and at
// least four characters between them. The text leaves out the start and stop characters
// unless RETURN_CODABAR_START_END is given.
class TCodaBarReader : public TNarrowWideReader {
 public:
  TCodaBarReader();

 protected:
  bool decodeText(std::string_view characters, const THintDictionary* hints,
                  std::string& text) const override;
  std::string symbologyIdentifier(const THintDictionary*) const override { return "]F0"; }
};

}  // namespace quillon
