/*
 * Turns a sampled MaxiCode grid into codewords and those into text, bytes and carrier fields.
 * DecodeMaxiCode corrects the primary message first, since the mode in it decides how the
 * secondary is split, then corrects the secondary's two interleaved halves and gives the message
 * to ReadCodeSets, which looks codewords up in the kSets tables. In modes 2 and 3 the primary
 * holds postal code, country and service class, and these are put into the text and the bytes. A
 * step that fails gives nullopt, never a partial result.
 */
#include "maxicode/MaxiCodeDecoder.h"

#include <array>
#include <cstdint>

#include "common/EciText.h"
#include "common/reedsolomon/ReedSolomonDecoder.h"
#include "maxicode/MaxiCodeGrid.h"

namespace quillon {

namespace {

constexpr int kPrimaryData = 10, kPrimaryCheck = 10;

// Codes that stand for no byte.
enum Code : int16_t {
  // Negative, so that the test code >= 0 in ReadCodeSets tells bytes from commands, byte 0
  // included.
  PAD = -1, ECI = -2, NS = -3, SHIFT_A = -4, SHIFT_B = -5, SHIFT_C = -6, SHIFT_D = -7,
  SHIFT_E = -8, LATCH_A = -9, LATCH_B = -10, SHIFT_2A = -11, SHIFT_3A = -12,
};
// The order counts: it indexes kSets, and set >= C picks the sets that their own shift can lock.
enum Set { A, B, C, D, E };
using Table = std::array<int16_t, 64>;

// The five code sets; a set's own shift code in C, D and E locks it in.
constexpr Table MakeSet(Set set) {
  Table t{};
  switch (set) {
    case A:
      t[0] = '\r';
      for (int i = 1; i <= 26; ++i) t[i] = static_cast<int16_t>('A' + i - 1);
      t[32] = ' ';
      t[33] = PAD;
      for (int i = 34; i <= 58; ++i) t[i] = static_cast<int16_t>(i);  // '"' .. ':', as ASCII
      t[59] = SHIFT_B;
      t[63] = LATCH_B;
      break;
    case B: {
      t[0] = '`';
      for (int i = 1; i <= 26; ++i) t[i] = static_cast<int16_t>('a' + i - 1);
      constexpr char kMore[] = "{\0}~\x7F;<=>?[\\]^_ ,./:@!|";
      for (int i = 32; i <= 54; ++i) t[i] = static_cast<int16_t>(static_cast<unsigned char>(kMore[i - 32]));
      t[33] = PAD;
      t[55] = PAD;
      t[56] = SHIFT_2A;
      t[57] = SHIFT_3A;
      t[58] = PAD;
      t[59] = SHIFT_A;
      t[63] = LATCH_A;
      break;
    }
    case C: case D: case E: {
      // Latin-1 letters and signs by set; E holds the control characters.
      constexpr std::array<std::array<int16_t, 22>, 3> kSigns = {{
          {219, 220, 221, 222, 223, 170, 172, 177, 178, 179, 181, 185, 186, 188, 189, 190, 128, 129, 130, 131, 132, 133},
          {251, 252, 253, 254, 255, 161, 168, 171, 175, 176, 180, 183, 184, 187, 191, 138, 139, 140, 141, 142, 143, 144},
          {28, 29, 30, 31, 159, 160, 162, 163, 164, 165, 166, 167, 169, 173, 174, 182, 149, 150, 151, 152, 153, 154}}};
      const auto& signs = kSigns[static_cast<size_t>(set - C)];
      const int first = set == C ? 192 : set == D ? 224 : 0;
      for (int i = 0; i <= 26; ++i) t[i] = static_cast<int16_t>(first + i);
      for (int i = 32; i <= 53; ++i) t[i] = signs[static_cast<size_t>(i - 32)];
      // The tail of the ranges that did not fit the row above.
      if (set == C) for (int i = 54; i <= 57; ++i) t[i] = static_cast<int16_t>(134 + i - 54);
      if (set == D) for (int i = 54; i <= 57; ++i) t[i] = static_cast<int16_t>(145 + i - 54);
      if (set == E) for (int i = 54; i <= 57; ++i) t[i] = static_cast<int16_t>(155 + i - 54);
      if (set == E) {
        // Set E has bytes 28 to 30 at values 32 to 34 already. Byte 27 goes to value 30, because
        // value 27 is ECI in each set.
        t[28] = PAD;
        t[29] = PAD;
        t[30] = 27;
      } else {
        t[28] = 28;
        t[29] = 29;
        t[30] = 30;
      }
      t[58] = LATCH_A;
      t[59] = ' ';
      t[60] = SHIFT_C;
      t[61] = SHIFT_D;
      t[62] = SHIFT_E;
      t[63] = LATCH_B;
      break;
    }
  }
  if (set == A || set == B) {
    t[28] = 28;
    t[29] = 29;
    t[30] = 30;
    t[60] = SHIFT_C;
    t[61] = SHIFT_D;
    t[62] = SHIFT_E;
  }
  t[27] = ECI;
  t[31] = NS;
  return t;
}

constexpr std::array<Table, 5> kSets = {MakeSet(A), MakeSet(B), MakeSet(C), MakeSet(D), MakeSet(E)};

Set SetOfShift(int16_t code) {
  switch (code) {
    case SHIFT_A: case SHIFT_2A: case SHIFT_3A: case LATCH_A: return A;
    case SHIFT_B: case LATCH_B: return B;
    case SHIFT_C: return C;
    case SHIFT_D: return D;
    default: return E;
  }
}

// Corrects the codewords at positions, data before check, as one Reed-Solomon block. On failure
// codewords is left as it was.
bool Correct(std::vector<int>& codewords, const std::vector<size_t>& positions, int check) {
  std::vector<int> block;
  for (size_t p : positions) block.push_back(codewords[p]);
  if (!TReedSolomonDecoder(TGenericGF::MaxiCodeField64()).decode(block, check)) return false;
  for (size_t i = 0; i < positions.size(); ++i) codewords[positions[i]] = block[i];
  return true;
}

// The message codewords in code sets into content; false when they do not read.
bool ReadCodeSets(const std::vector<int>& message, EciText& content, MaxiCodeContent& out) {
  Set locked = A;
  size_t i = 0;
  if (message.size() >= 2 && message[0] == 33) {  // PAD first: structured append
    // The second codeword packs the place and the count, each less one: 10 is 001 010, symbol 2 of
    // 3.
    out.saIndex = (message[1] >> 3) + 1;
    out.saCount = (message[1] & 7) + 1;
    i = 2;
  }
  int shifted = 0;   // codewords still to read in shiftSet
  Set shiftSet = A;
  while (i < message.size()) {
    // The set is chosen before the count drops, so the last shifted codeword is still read in
    // shiftSet. Commands use up the count as bytes do.
    const Set set = shifted > 0 ? shiftSet : locked;
    if (shifted > 0) --shifted;
    const int16_t code = kSets[set][static_cast<size_t>(message[i++])];
    if (code >= 0) {
      content.push(static_cast<uint8_t>(code));
      continue;
    }
    switch (code) {
      case PAD: break;
      case NS: {
        // Five codewords make 30 bits, which reach 1,073,741,823, so values of more than nine
        // digits are refused. Leading zeros are put back: 1234 becomes 000001234.
        if (i + 5 > message.size()) return false;
        int64_t value = 0;
        for (int k = 0; k < 5; ++k) value = (value << 6) | message[i++];
        if (value > 999999999) return false;
        const std::string digits = std::to_string(value);
        content.push(std::string(9 - digits.size(), '0') + digits);
        break;
      }
      case ECI: {
        if (i >= message.size()) return false;
        // The leading one bits of the first codeword tell how many follow: 0 for none, 10 for one,
        // 110 for two, 1110 for three. So 33 (100001) then 5 gives 1 << 6 | 5 = 69.
        const int first = message[i++];
        int more = 0, value = first;
        if ((first & 0x20) == 0) value = first;
        else if ((first & 0x30) == 0x20) more = 1, value = first & 0x0F;
        else if ((first & 0x38) == 0x30) more = 2, value = first & 0x07;
        else if ((first & 0x3C) == 0x38) more = 3, value = first & 0x03;
        else return false;
        if (i + static_cast<size_t>(more) > message.size()) return false;
        for (int k = 0; k < more; ++k) value = (value << 6) | message[i++];
        if (!content.designate(value)) return false;
        break;
      }
      case LATCH_A: locked = A; shifted = 0; break;
      case LATCH_B: locked = B; shifted = 0; break;
      case SHIFT_2A: shiftSet = A; shifted = 2; break;
      case SHIFT_3A: shiftSet = A; shifted = 3; break;
      default: {
        // In set A a 60 shifts to C for one codeword; a second 60, now read in C, is C's own shift
        // and locks it. So 60, 60, 1 gives byte 193, with C still in force.
        const Set target = SetOfShift(code);
        if (target == set && set >= C) {
          locked = set;  // a set's own shift code locks it in
          shifted = 0;
        } else {
          shiftSet = target;
          shifted = 1;
        }
      }
    }
  }
  return true;
}

// Bit `bit` (0 the least significant) of the primary message's 60 bits.
int PrimaryBits(const std::vector<int>& codewords, int from, int count) {
  int64_t value = 0;
  // Runs from the top bit down, so that bit from ends up lowest. The country, 10 bits from 40,
  // takes bits 4 and 5 of codeword 6, all of codeword 7 and bits 0 and 1 of codeword 8.
  for (int k = count - 1; k >= 0; --k) {
    const int bit = from + k;
    value = (value << 1) | ((codewords[static_cast<size_t>(bit / 6)] >> (bit % 6)) & 1);
  }
  return static_cast<int>(value);
}

std::string Padded(int value, size_t digits) {
  std::string text = std::to_string(value);
  return text.size() >= digits ? text : std::string(digits - text.size(), '0') + text;
}

}  // namespace

std::vector<int> MaxiCodeCodewords(const TBitMatrix& grid) {
  std::vector<int> codewords(kMaxiCodeCodewords, 0);
  for (int row = 0; row < kMaxiCodeRows && row < grid.height(); ++row)
    for (int column = 0; column < kMaxiCodeColumns && column < grid.width(); ++column) {
      const int bit = MaxiCodeModuleBit(row, column);
      // A negative bit marks a module that adds nothing to the codewords. Bit 13 is place 1 of
      // codeword 2.
      if (bit >= 0 && grid.GetBit(column, row)) codewords[static_cast<size_t>(bit / 6)] |= 1 << (bit % 6);
    }
  return codewords;
}

std::optional<MaxiCodeContent> DecodeMaxiCode(std::vector<int> codewords) {
  if (codewords.size() != kMaxiCodeCodewords) return std::nullopt;
  // The values index the 64-entry tables later, so others must stop here.
  for (int c : codewords)
    if (c < 0 || c > 63) return std::nullopt;
  std::vector<size_t> primary;
  for (size_t i = 0; i < kPrimaryData + kPrimaryCheck; ++i) primary.push_back(i);
  if (!Correct(codewords, primary, kPrimaryCheck)) return std::nullopt;
  MaxiCodeContent out;
  out.mode = codewords[0] & 0x0F;
  if (out.mode < 2 || out.mode > 6) return std::nullopt;
  // Mode 5 has the enhanced level: 68 data words and 56 check words in the secondary.
  const size_t secondaryData = out.mode == 5 ? 68 : 84;
  const size_t first = kPrimaryData + kPrimaryCheck;
  for (size_t half = 0; half < 2; ++half) {
    std::vector<size_t> block;
    // The halves take alternate codewords, the first from 20 and the second from 21, in the data
    // and again in the check words. That leaves each half 20 check words, or 28 in mode 5.
    for (size_t i = first + half; i < first + secondaryData; i += 2) block.push_back(i);
    for (size_t i = first + secondaryData + half; i < kMaxiCodeCodewords; i += 2) block.push_back(i);
    if (!Correct(codewords, block, static_cast<int>((kMaxiCodeCodewords - first - secondaryData) / 2)))
      return std::nullopt;
  }
  std::vector<int> message;
  // From mode 4 on, the primary's codewords after the mode open the message; in modes 2 and 3 they
  // hold the carrier's fields.
  if (out.mode >= 4)
    message.assign(codewords.begin() + 1, codewords.begin() + kPrimaryData);
  message.insert(message.end(), codewords.begin() + static_cast<std::ptrdiff_t>(first),
                 codewords.begin() + static_cast<std::ptrdiff_t>(first + secondaryData));
  for (size_t i = 0; i < kPrimaryData; ++i) out.codewords.push_back(static_cast<uint8_t>(codewords[i]));
  for (size_t i = first; i < first + secondaryData; ++i) out.codewords.push_back(static_cast<uint8_t>(codewords[i]));

  EciText content;
  if (!ReadCodeSets(message, content, out)) return std::nullopt;
  out.eci = content.hasEci();
  std::string text = content.utf8();
  TByteArray bytes = content.bytes();
  if (out.mode == 2 || out.mode == 3) {
    // The carrier's fields: bits 4 .. 39 the postal code, 40 .. 49 the country, 50 .. 59 the
    // class of service.
    if (out.mode == 2) {
      const int length = PrimaryBits(codewords, 34, 6);
      const int postal = PrimaryBits(codewords, 4, 30);
      if (length < 1 || length > 9 || postal > 999999999) return std::nullopt;
      out.postalCode = Padded(postal, static_cast<size_t>(length));
      // Padded leaves longer numbers whole, so 123456 with a length of 5 is refused, while 1234
      // becomes 01234.
      if (out.postalCode.size() > static_cast<size_t>(length)) return std::nullopt;
    } else {
      // Six characters of set A, the first in the highest bits: k = 0 reads bits 34 to 39, k = 5
      // bits 4 to 9. The test c < 32 refuses the negative codes along with control characters.
      // Spaces at the end are dropped.
      for (int k = 0; k < 6; ++k) {
        const int16_t c = kSets[A][static_cast<size_t>(PrimaryBits(codewords, 4 + 6 * (5 - k), 6))];
        if (c < 32) return std::nullopt;
        out.postalCode += static_cast<char>(c);
      }
      while (!out.postalCode.empty() && out.postalCode.back() == ' ') out.postalCode.pop_back();
    }
    out.country = Padded(PrimaryBits(codewords, 40, 10), 3);
    out.serviceClass = Padded(PrimaryBits(codewords, 50, 10), 3);
    const std::string fields = out.postalCode + "\x1D" + out.country + "\x1D" + out.serviceClass + "\x1D";
    // The literal is split because the escape \x1E would otherwise take in the digits 01. The
    // header is 7 bytes and two more characters stay ahead of the fields, which so go in at 9;
    // without the header they go to the front.
    constexpr std::string_view kHeader = "[)>\x1E" "01\x1D";
    const size_t at = text.compare(0, kHeader.size(), kHeader) == 0 && text.size() >= kHeader.size() + 2
                          ? kHeader.size() + 2
                          : 0;
    text.insert(at, fields);
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), fields.begin(), fields.end());
  }
  out.text = std::move(text);
  out.bytes = std::move(bytes);
  return out;
}

}  // namespace quillon
