#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "oned/OneDReader.h"

namespace quillon {

// Reads one Code 93 symbol from a row: start and stop characters matched by their exact
// module pattern, both modulo-47 check characters verified and removed, the four shift
// characters expanded to full ASCII. The counters and text buffer are this instance's
// scratch, so one instance decodes one row at a time.
class TCode93Reader : public TOneDReader {
 public:
  // The 48 characters in value order; "a" to "d" stand for the shifts, "*" for start/stop.
  static constexpr std::string_view ALPHABET_STRING =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%abcd*";

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;

  // The 9-module pattern (most significant bit first, 1 a bar module) of six run widths,
  // rounded to whole modules; -1 when a run is not 1 to 4 modules wide.
  static int widthsToPattern(const std::array<int, 6>& counters);
  // Whether the last two characters of text are its two check characters.
  static bool verifyCheckCharacters(std::string_view text);
  // The full-ASCII text of encoded, or the empty text when a shift pair is invalid.
  static std::string expandShifts(std::string_view encoded);

 private:
  struct TRange {
    int start;
    int end;
  };
  std::optional<TRange> seekStartCharacter(const TBitArray& row);

  std::array<int, 6> counters{};
  std::string decodeRowResult;
};

}  // namespace quillon
