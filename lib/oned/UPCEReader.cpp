/*
 * Supplies the UPC-E steps that the base DecodeRow calls in turn. readMiddle recovers the number
 * system and check digit from the parity bits and wraps them round the six printed digits. The
 * later check and metadata both work on the UPC-A expansion of that text.
 */
#include "oned/UPCEReader.h"

#include <algorithm>

namespace quillon {

int TUPCEReader::readMiddle(const TBitArray& row, TRange startRange, std::string& result) {
  decodeMiddleCounters.fill(0);
  int parities = 0;
  const int rowOffset =
      readParityDigits(row, decodeMiddleCounters, startRange.end, result, parities);
  if (rowOffset < 0) return -1;

  for (int numberSystem = 0; numberSystem <= 1; ++numberSystem) {
    for (int check = 0; check < 10; ++check) {
      const int expected = numberSystem == 0 ? NUMBER_SYSTEM_0_PARITIES[check]
                                             : NUMBER_SYSTEM_0_PARITIES[check] ^ 0x3F;
      // Parities of 0x0B match no system 0 entry, but 0x34 ^ 0x3F is 0x0B, so they mean system 1
      // with check digit 1.
      if (parities != expected) continue;
      // Inserting at the front relies on result having been empty on entry.
      result.insert(result.begin(), static_cast<char>('0' + numberSystem));
      result += static_cast<char>('0' + check);
      return rowOffset;
    }
  }
  return -1;
}

std::optional<TUPCEANReader::TRange> TUPCEReader::decodeEnd(const TBitArray& row,
                                                            int endStart) const {
  std::optional<TRange> range = findGuardPattern(row, endStart, true, END_GUARD);
  // A guard further along would leave runs between it and the digits unexplained, so it is
  // refused.
  if (range && range->start != endStart) return std::nullopt;
  return range;
}

bool TUPCEReader::verifyCheckDigit(std::string_view text) const {
  const std::string upca = convertUPCEtoUPCA(text);
  return !upca.empty() && checkStandardUPCEANChecksum(upca);
}

void TUPCEReader::putSymbolMetadata(TReadResult& result) const {
  // DecodeRow calls this after verifyCheckDigit has passed, so the expansion is not empty here.
  result.putMetadata(TResultMetadataType::UPC_A_EXPANSION, convertUPCEtoUPCA(result.Text()));
}

std::string TUPCEReader::convertUPCEtoUPCA(std::string_view upce) {
  if (upce.size() != 8 ||
      !std::all_of(upce.begin(), upce.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const std::string_view d = upce.substr(1, 6);
  std::string upca(1, upce[0]);
  // The last of the six digits says where the manufacturer number ends and how the zeros
  // between it and the item number fall.
  switch (const char last = d[5]) {
    case '0':
    case '1':
    case '2':
      // "04252614" has last digit 1 and becomes "042100005264".
      upca.append(d.substr(0, 2)).append(1, last).append("0000").append(d.substr(2, 3));
      break;
    case '3':
      upca.append(d.substr(0, 3)).append("00000").append(d.substr(3, 2));
      break;
    case '4':
      upca.append(d.substr(0, 4)).append("00000").append(d.substr(4, 1));
      break;
    default:
      // For 5 to 9 the last digit is itself the item number: "01234565" becomes "012345000065".
      upca.append(d.substr(0, 5)).append("0000").append(1, last);
      break;
  }
  upca += upce[7];
  return upca;
}

}  // namespace quillon
