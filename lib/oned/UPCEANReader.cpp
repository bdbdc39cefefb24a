/*
 * Decodes one row from left to right: start guard, digits, end guard, quiet zone, check digit,
 * then any supplement. Each step hands the next an x position, and a failure before the result is
 * built returns null. Subclasses take part through the virtual calls in DecodeRow, while the
 * static matchers below serve them and the supplement readers alike. The digits gather in
 * decodeRowStringBuffer, which is reused from row to row.
 */
#include "oned/UPCEANReader.h"

#include <algorithm>
#include <numeric>

#include "oned/UPCEANExtensionSupport.h"

namespace quillon {

TUPCEANReader::TUPCEANReader() : extensionReader(std::make_unique<TUPCEANExtensionSupport>()) {
  decodeRowStringBuffer.reserve(20);
}

// Defined here, where TUPCEANExtensionSupport is a complete type, because unique_ptr needs that to
// destroy it.
TUPCEANReader::~TUPCEANReader() = default;

std::optional<TUPCEANReader::TRange> TUPCEANReader::findStartGuardPattern(const TBitArray& row) {
  std::array<int, EDGE_GUARD.size()> counters{};
  int searchFrom = 0;
  while (true) {
    // The overload called below takes the counters as they stand, so the widths left by a rejected
    // guard are cleared first.
    counters.fill(0);
    const std::optional<TRange> range = findGuardPattern(row, searchFrom, false, EDGE_GUARD, counters);
    if (!range) return std::nullopt;
    const int start = range->start;
    // The next search resumes after this guard, so a rejected one is not found again and the loop
    // moves on. A guard at 10 to 16 needs white from 4 to 10; one at 4 to 10 would need it from -2
    // and is passed over.
    searchFrom = range->end;
    // White for the guard's own width before it; a guard nearer the edge never qualifies.
    const int whiteFrom = start - (searchFrom - start);
    if (whiteFrom >= 0 && row.isRange(whiteFrom, start, false)) return range;
  }
}

std::unique_ptr<TReadResult> TUPCEANReader::DecodeRow(int rowNumber, const TBitArray& row,
                                                      const THintDictionary* hints) {
  const std::optional<TRange> start = findStartGuardPattern(row);
  if (!start) return nullptr;
  return DecodeRow(rowNumber, row, *start, hints);
}

std::unique_ptr<TReadResult> TUPCEANReader::DecodeRow(int rowNumber, const TBitArray& row,
                                                      TRange startGuardRange,
                                                      const THintDictionary* hints) {
  // readMiddle appends to the buffer, so digits from an earlier or failed row must go first.
  decodeRowStringBuffer.clear();
  const int endStart = readMiddle(row, startGuardRange, decodeRowStringBuffer);
  if (endStart < 0) return nullptr;

  const std::optional<TRange> endRange = decodeEnd(row, endStart);
  if (!endRange) return nullptr;

  // White after the end guard for the guard's own width, inside the row.
  const int end = endRange->end;
  const int quietEnd = end + (end - endRange->start);
  // The quiet zone must end before the row does, not level with it: an end guard at 90 to 96 needs
  // white up to 102 and a row of at least 103.
  if (quietEnd >= row.Size() || !row.isRange(end, quietEnd, false)) return nullptr;

  const std::string& text = decodeRowStringBuffer;
  if (text.size() < 8) return nullptr;
  if (!verifyCheckDigit(text)) return nullptr;

  // The result points lie at the guards' middles, so a start guard at 10 to 16 gives x = 13.
  const float left = (startGuardRange.start + startGuardRange.end) / 2.0f;
  const float right = (endRange->start + endRange->end) / 2.0f;
  const TBarcodeFormat format = symbolFormat();
  auto result = std::make_unique<TReadResult>(
      text, TByteArray{},
      TResultPoints{std::make_shared<TResultPoint>(left, static_cast<float>(rowNumber)),
                    std::make_shared<TResultPoint>(right, static_cast<float>(rowNumber))},
      format);
  result->setSymbologyIdentifier(format == TBarcodeFormat::EAN_8 ? "]E4" : "]E0");

  // The supplement is optional: when none reads, the symbol's result stands without these entries.
  if (auto extension = extensionReader->decodeRow(rowNumber, row, endRange->end)) {
    result->putMetadata(TResultMetadataType::UPC_EAN_EXTENSION, extension->Text());
    // Brings over the issue number or suggested price that the supplement reader stored.
    result->PutAllMetaData(extension->ResultMetaData());
    result->addResultPoints(extension->ResultPoints());
    if (HasHint(hints, TDecodeHintType::ALLOWED_EAN_EXTENSIONS)) {
      const auto& allowed = hints->GetAs<std::vector<int>>(TDecodeHintType::ALLOWED_EAN_EXTENSIONS);
      const int length = static_cast<int>(extension->Text().size());
      // A supplement of a length not in the list rejects the whole symbol, not just the
      // supplement: with {5} allowed, a two-digit one gives null.
      if (std::find(allowed.begin(), allowed.end(), length) == allowed.end()) return nullptr;
    }
  }

  putSymbolMetadata(*result);
  if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
    std::string country = eanManSupport.lookupCountryIdentifier(result->Text());
    if (!country.empty())
      result->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY, std::move(country));
  }
  return result;
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::decodeEnd(const TBitArray& row,
                                                              int endStart) const {
  // The search begins on a bar because EDGE_GUARD does; a symbol whose end guard begins with a
  // space has to override this.
  return findGuardPattern(row, endStart, false, EDGE_GUARD);
}

bool TUPCEANReader::verifyCheckDigit(std::string_view text) const {
  return checkStandardUPCEANChecksum(text);
}

// Between them the two loops visit each character once, so a non-digit anywhere fails the test.
// For "96385074" the tripled digits are 7 + 5 + 3 + 9 = 24, giving 72, and the others add 4 + 0 +
// 8 + 6 = 18; the total of 90 passes.
bool TUPCEANReader::checkStandardUPCEANChecksum(std::string_view text) {
  const int length = static_cast<int>(text.size());
  if (length == 0) return false;
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2) {
    const int digit = text[i] - '0';
    if (digit < 0 || digit > 9) return false;
    sum += digit;
  }
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2) {
    const int digit = text[i] - '0';
    if (digit < 0 || digit > 9) return false;
    sum += digit;
  }
  return sum % 10 == 0;
}

bool TUPCEANReader::decodeDigit(const TBitArray& row, std::span<int> counters, int rowOffset,
                                std::span<const TPattern> patterns, int& digit) {
  digit = -1;
  if (!recordPattern(row, rowOffset, counters)) return false;
  // Starting at the limit and comparing strictly means a pattern must come in below
  // MAX_AVG_VARIANCE to be chosen at all. Callers add up the counters afterwards to step past the
  // digit, so they must keep the measured widths.
  int bestVariance = MAX_AVG_VARIANCE;
  for (size_t i = 0; i < patterns.size(); ++i) {
    const int variance = patternVariance(counters, patterns[i], MAX_INDIVIDUAL_VARIANCE);
    if (variance < bestVariance) {
      bestVariance = variance;
      digit = static_cast<int>(i);
    }
  }
  return digit >= 0;
}

int TUPCEANReader::readParityDigits(const TBitArray& row, std::span<int> counters,
                                    int rowOffset, std::string& result, int& parities) {
  parities = 0;
  for (int x = 0; x < 6; ++x) {
    int bestMatch;
    if (rowOffset >= row.Size() ||
        !decodeDigit(row, counters, rowOffset, DIGIT_PATTERNS_LG, bestMatch))
      return -1;
    // Indexes 10 to 19 are the even-parity forms. A match of 13 for the second digit appends '3'
    // and sets bit 4. If a later digit fails, those already appended stay in result, so the caller
    // must discard it on -1.
    result += static_cast<char>('0' + bestMatch % 10);
    rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
    if (bestMatch >= 10) parities |= 1 << (5 - x);
  }
  return rowOffset;
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::findGuardPattern(
    const TBitArray& row, int rowOffset, bool whiteFirst, std::span<const int> pattern) {
  // Room for the longest guard, UPC-E's six-run end guard.
  std::array<int, 6> counters{};
  if (pattern.size() > counters.size()) return std::nullopt;
  // Trims the scratch array to the pattern's length, since the matcher compares the two run by
  // run.
  return findGuardPattern(row, rowOffset, whiteFirst, pattern,
                          std::span<int>(counters).first(pattern.size()));
}

std::optional<TUPCEANReader::TRange> TUPCEANReader::findGuardPattern(
    const TBitArray& row, int rowOffset, bool whiteFirst, std::span<const int> pattern,
    std::span<int> counters) {
  const int patternLength = static_cast<int>(pattern.size());
  const int width = row.Size();
  // Skips to the first run of the pattern's opening colour; a row with none left yields no guard.
  const int start = whiteFirst ? row.getNextUnset(rowOffset) : row.getNextSet(rowOffset);
  if (start >= width || patternLength < 2) return std::nullopt;
  const auto window = slideRunWindow(
      width, start, !whiteFirst, counters,
      [&row](int x, bool black) { return runEnd(row, x, black); },
      [&](int, int) {
        // Judges the runs currently in counters, which the lambda shares by reference with the
        // sliding window.
        return patternVariance(counters, pattern, MAX_INDIVIDUAL_VARIANCE) < MAX_AVG_VARIANCE;
      });
  if (!window) return std::nullopt;
  return TRange{window->first, window->second};
}

}  // namespace quillon
