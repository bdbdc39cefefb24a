/*
 * Decodes the bits in one pass from front to back: DecodeExpandedBits skips the link bit, picks a
 * form from the method bits and builds the fixed fields of that form. Forms with an open end then
 * hand the same TBitReader to ReadGeneralPurpose, which takes what is left. The reader's position
 * is the shared state, so fields must be read in the order they are encoded. Reads do not check
 * the length themselves, so a Remaining() test has to come before them.
 */
#include "databar/ExpandedBits.h"

#include <cstddef>

#include "common/GS1.h"

namespace quillon {
namespace {

class TBitReader {
 public:
  explicit TBitReader(const std::vector<bool>& bits) : bits_(bits) {}

  size_t Remaining() const { return bits_.size() - at_; }
  // The next count bits as a number without taking them. REQUIRES: count <= Remaining().
  int Peek(int count) const {
    int value = 0;
    // The first bit read is the highest: 1, 0, 1 gives 5.
    for (int i = 0; i < count; ++i) value = value << 1 | bits_[at_ + i];
    return value;
  }
  int Read(int count) {
    const int value = Peek(count);
    at_ += count;
    return value;
  }

 private:
  const std::vector<bool>& bits_;
  size_t at_ = 0;
};

std::string Digits(int value, int count) {
  std::string text(count, '0');
  // Fills from the right and leaves zeros in front: 45 in 3 places is "045". Higher digits that do
  // not fit would be dropped.
  for (int i = count - 1; i >= 0 && value > 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  return text;
}

// "01" and the GTIN: the first digit given, then 12 digits in four groups of ten bits.
std::optional<std::string> ReadGTIN(TBitReader& bits, int first) {
  std::string digits = Digits(first, 1);
  for (int group = 0; group < 4; ++group) {
    const int value = bits.Read(10);
    // Ten bits reach 1023, but a group of three digits stops at 999.
    if (value > 999) return std::nullopt;
    digits += Digits(value, 3);
  }
  return "01" + WithCheckDigit(digits);
}

// NUMERIC packs two digits in seven bits; the other two share their codes for digits, FNC1 and
// mode changes and differ in letters and punctuation.
enum class TMode { NUMERIC, ALPHANUMERIC, ISO646 };

// The general-purpose field to the end of the bits; nullopt on a value no mode has.
std::optional<std::string> ReadGeneralPurpose(TBitReader& bits) {
  std::string text;
  TMode mode = TMode::NUMERIC;
  for (;;) {
    const size_t remaining = bits.Remaining();
    if (mode == TMode::NUMERIC) {
      if (remaining < 4) break;
      // Four zero bits would start a seven-bit value below 8, which no digit pair uses, so they
      // can mark the change of mode.
      if (bits.Peek(4) == 0) {
        bits.Read(4);
        mode = TMode::ALPHANUMERIC;
        continue;
      }
      if (remaining < 7) {
        // A last single digit in four bits, one more than the digit.
        const int value = bits.Read(4);
        if (value > 10) return std::nullopt;
        text += static_cast<char>('0' + value - 1);
        break;
      }
      // A pair is 11 times the first plus the second plus 8, with 10 for FNC1: 42 less 8 is 34,
      // which gives 3 and 1.
      const int value = bits.Read(7) - 8;
      const int first = value / 11, second = value % 11;
      if (value < 0 || (first == 10 && second == 10)) return std::nullopt;
      text += first == 10 ? kGS1Separator : static_cast<char>('0' + first);
      text += second == 10 ? kGS1Separator : static_cast<char>('0' + second);
      continue;
    }
    if (remaining < 5) break;  // the end of the padding
    if (bits.Peek(3) == 0) {
      bits.Read(3);
      mode = TMode::NUMERIC;
      continue;
    }
    // Only peeked at: five bits settle digits, FNC1 and the mode change, while 16 and above begin
    // a longer code that must be read whole.
    const int five = bits.Peek(5);
    if (five >= 5 && five <= 14) {
      bits.Read(5);
      text += static_cast<char>('0' + five - 5);
      continue;
    }
    if (five == 15) {  // FNC1, and numeric again
      bits.Read(5);
      text += kGS1Separator;
      mode = TMode::NUMERIC;
      continue;
    }
    // The same bits, 00100, also pad the end of the data, where switching back and forth adds no
    // text.
    if (five == 4) {
      bits.Read(5);
      mode = mode == TMode::ALPHANUMERIC ? TMode::ISO646 : TMode::ALPHANUMERIC;
      continue;
    }
    if (mode == TMode::ALPHANUMERIC) {
      if (remaining < 6) return std::nullopt;
      const int value = bits.Read(6);
      if (value >= 32 && value <= 57)
        text += static_cast<char>('A' + value - 32);
      else if (value >= 58 && value <= 62)
        text += "*,-./"[value - 58];
      else
        return std::nullopt;
      continue;
    }
    if (remaining < 7) return std::nullopt;
    // Letters end at 115, so the eight-bit codes begin with 116 or more in seven bits, which is
    // 232 in eight.
    const int seven = bits.Peek(7);
    if (seven >= 64 && seven <= 89) {
      bits.Read(7);
      text += static_cast<char>('A' + seven - 64);
    } else if (seven >= 90 && seven <= 115) {
      bits.Read(7);
      text += static_cast<char>('a' + seven - 90);
    } else {
      if (remaining < 8) return std::nullopt;
      const int value = bits.Read(8);
      if (value < 232 || value > 252) return std::nullopt;
      text += "!\"%&'()*+,-./:;<=>?_ "[value - 232];
    }
  }
  // A field that ends with FNC1 ends the element string there.
  if (!text.empty() && text.back() == kGS1Separator) text.pop_back();
  return text;
}

}  // namespace

std::string WithCheckDigit(const std::string& digits) {
  int sum = 0;
  const size_t n = digits.size();
  // Weights run 3, 1, 3 and so on from the last digit back: zeros followed by 12 sum to 2 * 3 + 1
  // = 7, check digit 3.
  for (size_t i = 0; i < n; ++i) sum += (digits[i] - '0') * ((n - i) % 2 == 1 ? 3 : 1);
  return digits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::optional<std::string> DecodeExpandedBits(const std::vector<bool>& bits) {
  TBitReader reader(bits);
  // Five bits cover the link and the longest prefix read before the next length test.
  if (reader.Remaining() < 5) return std::nullopt;
  reader.Read(1);  // the link to a composite component, not read here
  std::string head;
  if (reader.Read(1) == 1) {  // (01) and the general-purpose field
    reader.Read(2);
    if (reader.Remaining() < 44) return std::nullopt;
    const int first = reader.Read(4);
    if (first > 9) return std::nullopt;
    auto gtin = ReadGTIN(reader, first);
    if (!gtin) return std::nullopt;
    head = *gtin;
  } else if (reader.Read(1) == 0) {  // the general-purpose field alone
    reader.Read(2);
  } else if (reader.Remaining() < 2) {
    return std::nullopt;
  } else if (const int method = reader.Read(2); method < 2) {
    // (01) with a weight in (3103), or in (3202)/(3203)
    if (reader.Remaining() < 55) return std::nullopt;
    // This form does not encode the GTIN's first digit; it is fixed at 9.
    auto gtin = ReadGTIN(reader, 9);
    if (!gtin) return std::nullopt;
    const int weight = reader.Read(15);
    if (method == 0) return *gtin + "3103" + Digits(weight, 6);
    // Weights from 10000 on mean (3203) with 10000 taken off: 12345 gives 3203002345.
    return *gtin + (weight < 10000 ? "3202" + Digits(weight, 6) : "3203" + Digits(weight - 10000, 6));
  } else if (method == 2) {  // (01) with a price (392x) or a price and currency (393x)
    if (reader.Remaining() < 3) return std::nullopt;
    const bool currency = reader.Read(1) == 1;
    reader.Read(2);
    if (reader.Remaining() < 42u + (currency ? 10 : 0)) return std::nullopt;
    auto gtin = ReadGTIN(reader, 9);
    if (!gtin) return std::nullopt;
    const int decimals = reader.Read(2);
    head = *gtin + (currency ? "393" : "392") + Digits(decimals, 1);
    if (currency) {
      const int code = reader.Read(10);
      if (code > 999) return std::nullopt;
      head += Digits(code, 3);
    }
  } else {  // (01), a weight in (310x) or (320x), and a date in (11), (13), (15) or (17)
    // The variant, GTIN, weight and date take 3 + 40 + 20 + 16 bits.
    if (reader.Remaining() < 79) return std::nullopt;
    const int variant = reader.Read(3);
    auto gtin = ReadGTIN(reader, 9);
    if (!gtin) return std::nullopt;
    const int weight = reader.Read(20);
    if (weight >= 1000000) return std::nullopt;
    // The weight's top digit completes the identifier and the other five are its value: 312345
    // with an even variant gives 3103012345.
    head = *gtin + ((variant & 1) ? "320" : "310") + Digits(weight / 100000, 1) +
           Digits(weight % 100000, 6);
    const int date = reader.Read(16);
    // The last date is 99 * 384 + 11 * 32 + 31 = 38399, so 38400 is free to mean no date.
    if (date == 38400) return head;
    if (date > 38400) return std::nullopt;
    constexpr const char* kDateAIs[] = {"11", "13", "15", "17"};
    // The date is (year * 12 + month - 1) * 32 + day: 9679 gives 250315.
    return head + kDateAIs[variant >> 1] + Digits(date / 384, 2) + Digits(date / 32 % 12 + 1, 2) +
           Digits(date % 32, 2);
  }
  auto rest = ReadGeneralPurpose(reader);
  if (!rest) return std::nullopt;
  std::string text = head + *rest;
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace quillon
