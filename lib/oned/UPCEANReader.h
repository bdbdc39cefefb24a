#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "oned/EANManufacturerOrgSupport.h"
#include "oned/OneDReader.h"

namespace quillon {

class TUPCEANExtensionSupport;

// Base of the EAN-13, EAN-8 and UPC-E readers: guards and their quiet zones, the digit
// matcher, the check digit, the points, the optional supplement and the country metadata. A
// subclass supplies its format and the digits between the guards, and may change the end
// guard, the check and the metadata. The text buffer and supplement
// reader are this instance's own, so one instance decodes one row at a time.
class TUPCEANReader : public TOneDReader {
 public:
  using TPattern = std::array<int, 4>;
  // A guard's first x and the x just after it.
  struct TRange {
    int start;
    int end;
  };

  static constexpr int MAX_AVG_VARIANCE = 122;         // 0.48 of a module
  static constexpr int MAX_INDIVIDUAL_VARIANCE = 179;  // 0.7 of a module

  static constexpr std::array<int, 3> EDGE_GUARD = {1, 1, 1};          // bar first
  static constexpr std::array<int, 5> CENTRE_GUARD = {1, 1, 1, 1, 1};  // space first
  // Odd-parity digits, space first; read from a bar they are the right-hand digits.
  static constexpr std::array<TPattern, 10> DIGIT_PATTERNS_L = {{
      {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
      {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},
  }};
  // DIGIT_PATTERNS_L, then the even-parity set: entry 10 + d is entry d reversed.
  static constexpr std::array<TPattern, 20> DIGIT_PATTERNS_LG = [] {
    std::array<TPattern, 20> patterns{};
    for (int d = 0; d < 10; ++d) {
      patterns[d] = DIGIT_PATTERNS_L[d];
      for (int k = 0; k < 4; ++k) patterns[10 + d][k] = DIGIT_PATTERNS_L[d][3 - k];
    }
    return patterns;
  }();

  TUPCEANReader();
  ~TUPCEANReader() override;

  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         const THintDictionary* hints) override;
  // Decodes with a start guard already found by findStartGuardPattern.
  std::unique_ptr<TReadResult> DecodeRow(int rowNumber, const TBitArray& row,
                                         TRange startGuardRange, const THintDictionary* hints);

  virtual TBarcodeFormat symbolFormat() const = 0;
  // Appends the digits between the guards to result; the x after the last digit, or -1.
  virtual int readMiddle(const TBitArray& row, TRange startRange, std::string& result) = 0;
  // By default the UPC/EAN modulo-10 test: weights 1 and 3 alternating from the right.
  virtual bool verifyCheckDigit(std::string_view text) const;
  // The end guard, looked for from endStart (the x after the last digit); by default the
  // first EDGE_GUARD at or after it.
  virtual std::optional<TRange> decodeEnd(const TBitArray& row, int endStart) const;
  // Metadata a symbol of this kind carries beyond the supplement and the country.
  virtual void putSymbolMetadata(TReadResult&) const {}
  static bool checkStandardUPCEANChecksum(std::string_view text);

  // Measures the four runs at rowOffset into counters; digit is the index of the closest of
  // patterns (the earliest wins a tie), -1 when none is close enough.
  static bool decodeDigit(const TBitArray& row, std::span<int> counters, int rowOffset,
                          std::span<const TPattern> patterns, int& digit);
  // Reads six digits from rowOffset against DIGIT_PATTERNS_LG and appends them to result: the
  // x after the last, or -1 when one does not read. Bit 5 - i of parities is set when digit i
  // has even parity.
  static int readParityDigits(const TBitArray& row, std::span<int> counters, int rowOffset,
                              std::string& result, int& parities);
  // The first window of pattern's runs at or after rowOffset; counters (pattern's length)
  // are used as they are given.
  static std::optional<TRange> findGuardPattern(const TBitArray& row, int rowOffset,
                                                bool whiteFirst, std::span<const int> pattern,
                                                std::span<int> counters);
  // The same with fresh zeroed counters; nullopt for a pattern of more than six runs.
  static std::optional<TRange> findGuardPattern(const TBitArray& row, int rowOffset,
                                                bool whiteFirst, std::span<const int> pattern);
  // The first edge guard with white for its own width before it.
  static std::optional<TRange> findStartGuardPattern(const TBitArray& row);

 private:
  std::string decodeRowStringBuffer;
  std::unique_ptr<TUPCEANExtensionSupport> extensionReader;
  TEANManufacturerOrgSupport eanManSupport;
};

}  // namespace quillon
