/*
 * Reads five supplement digits, checks them, and turns them into price text. The parity bits
 * select a check digit from a table, and the digits must produce the same one through
 * extensionChecksum. Only then is the result built, with the price added if priceText gives any.
 */
#include "oned/UPCEANExtension5Support.h"

#include "oned/UPCEANExtensionSupport.h"

namespace quillon {
namespace {

// Parity pattern of the five digits for each check digit; bit 4 is the first digit.
constexpr std::array<int, 10> CHECK_DIGIT_ENCODINGS = {0x18, 0x14, 0x12, 0x11, 0x0C,
                                                       0x06, 0x03, 0x0A, 0x09, 0x05};

// Weights alternate 3 and 9 from the last digit. For "51995", (9 + 1) * 3 + 5 + 9 + 5 is 49, and
// 49 * 3 = 147 gives 7, whose table entry is 0x0A.
int extensionChecksum(const std::string& s) {
  const int length = static_cast<int>(s.size());
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2) sum += s[i] - '0';
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2) sum += s[i] - '0';
  sum *= 3;
  return sum % 10;
}

}  // namespace

std::unique_ptr<TReadResult> TUPCEANExtension5Support::decodeRow(
    int rowNumber, const TBitArray& row, TUPCEANReader::TRange extensionStartRange) {
  const auto read = readSupplementDigits(row, extensionStartRange, 5, decodeMiddleCounters,
                                         decodeRowStringBuffer);
  if (!read) return nullptr;
  int checkDigit = -1;
  for (int d = 0; d < 10 && checkDigit < 0; ++d)
    if (CHECK_DIGIT_ENCODINGS[d] == read->second) checkDigit = d;
  // checkDigit is still -1 when the parity bits match no table entry.
  if (checkDigit < 0 || extensionChecksum(decodeRowStringBuffer) != checkDigit) return nullptr;

  auto result =
      supplementResult(decodeRowStringBuffer, rowNumber, extensionStartRange, read->first);
  std::string price = priceText(decodeRowStringBuffer);
  if (!price.empty()) result->putMetadata(TResultMetadataType::SUGGESTED_PRICE, std::move(price));
  return result;
}

std::string TUPCEANExtension5Support::priceText(std::string_view raw) {
  if (raw.size() != 5) return {};
  std::string currency;
  switch (raw[0]) {
    case '0':
      currency = "\xEF\xBF\xA1";  // U+FFE1 FULLWIDTH POUND SIGN
      break;
    case '5':
      currency = "$";
      break;
    case '9':
      // These whole codes are matched before the digits are read as an amount; another code
      // starting with 9 gets no sign, so "91234" gives "12.34".
      if (raw == "90000") return {};
      if (raw == "99991") return "0.00";
      if (raw == "99990") return "Used";
      break;
    default:
      break;
  }
  int amount = 0;
  for (size_t i = 1; i < 5; ++i) {
    if (raw[i] < '0' || raw[i] > '9') return {};
    amount = amount * 10 + (raw[i] - '0');
  }
  // Both decimals are written separately to keep leading zeros: "50005" gives "$0.05".
  const int hundredths = amount % 100;
  return currency + std::to_string(amount / 100) + "." + static_cast<char>('0' + hundredths / 10) +
         static_cast<char>('0' + hundredths % 10);
}

}  // namespace quillon
