/*
 * Turns two supplement digits into an issue number, accepting them only when their parity bits
 * agree with that number.
 */
#include "oned/UPCEANExtension2Support.h"

#include "oned/UPCEANExtensionSupport.h"

namespace quillon {

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(
    int rowNumber, const TBitArray& row, TUPCEANReader::TRange extensionStartRange) {
  const auto read = readSupplementDigits(row, extensionStartRange, 2, decodeMiddleCounters,
                                         decodeRowStringBuffer);
  if (!read) return nullptr;
  const int value = (decodeRowStringBuffer[0] - '0') * 10 + (decodeRowStringBuffer[1] - '0');
  // The parity bits must equal the value modulo 4: "53" leaves 1, so only the second digit may be
  // even-parity.
  if (value % 4 != read->second) return nullptr;
  auto result =
      supplementResult(decodeRowStringBuffer, rowNumber, extensionStartRange, read->first);
  result->putMetadata(TResultMetadataType::ISSUE_NUMBER, value);
  return result;
}

}  // namespace quillon
