#include "oned/UPCEANExtensionSupport.h"

#include <algorithm>
#include <numeric>

namespace quillon {
namespace {

constexpr std::array<int, 3> EXTENSION_START_PATTERN = {1, 1, 2};
// A supplement starts 7 to 12 modules after its symbol (a little more allowed for print
// spread) and is followed by 5 modules of paper: bars further off, or running on, are the
// next symbol on the label.
constexpr int kMaxGapModules = 15;
constexpr int kQuietModules = 5;

// The modules of a supplement from its start pattern, 4 modules wide.
int ModuleOf(TUPCEANReader::TRange startRange) {
  return std::max(1, (startRange.end - startRange.start + 2) / 4);
}

}  // namespace

std::optional<std::pair<int, int>> readSupplementDigits(const TBitArray& row,
                                                        TUPCEANReader::TRange startRange,
                                                        int count, std::array<int, 4>& counters,
                                                        std::string& buffer) {
  counters.fill(0);
  buffer.clear();
  const int end = row.Size();
  int rowOffset = startRange.end;
  int parity = 0;
  for (int x = 0; x < count && rowOffset < end; ++x) {
    int bestMatch;
    if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::DIGIT_PATTERNS_LG,
                                    bestMatch))
      return std::nullopt;
    buffer += static_cast<char>('0' + bestMatch % 10);
    rowOffset += std::accumulate(counters.begin(), counters.end(), 0);
    if (bestMatch >= 10) parity |= 1 << (count - 1 - x);
    if (x != count - 1) {
      rowOffset = row.getNextSet(rowOffset);
      rowOffset = row.getNextUnset(rowOffset);
    }
  }
  if (static_cast<int>(buffer.size()) != count) return std::nullopt;
  const int quietEnd = std::min(end, rowOffset + kQuietModules * ModuleOf(startRange));
  if (rowOffset < quietEnd && !row.isRange(rowOffset, quietEnd, false)) return std::nullopt;
  return std::make_pair(rowOffset, parity);
}

std::unique_ptr<TReadResult> supplementResult(const std::string& digits, int rowNumber,
                                              TUPCEANReader::TRange startRange, int end) {
  const float y = static_cast<float>(rowNumber);
  return std::make_unique<TReadResult>(
      digits, TByteArray{},
      TResultPoints{std::make_shared<TResultPoint>((startRange.start + startRange.end) / 2.0f, y),
                    std::make_shared<TResultPoint>(static_cast<float>(end), y)},
      TBarcodeFormat::UPC_EAN_EXTENSION);
}

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber,
                                                                const TBitArray& row,
                                                                int rowOffset) {
  // No quiet zone is asked for between the symbol and its supplement.
  const std::optional<TUPCEANReader::TRange> extensionStartRange =
      TUPCEANReader::findGuardPattern(row, rowOffset, false, EXTENSION_START_PATTERN);
  if (!extensionStartRange) return nullptr;
  if (extensionStartRange->start - rowOffset > kMaxGapModules * ModuleOf(*extensionStartRange))
    return nullptr;
  if (auto result = fiveSupport.decodeRow(rowNumber, row, *extensionStartRange)) return result;
  return twoSupport.decodeRow(rowNumber, row, *extensionStartRange);
}

}  // namespace quillon
