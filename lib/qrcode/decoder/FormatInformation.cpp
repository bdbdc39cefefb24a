/*
 * Turns two 15-bit readings of a symbol's format information into an error-correction level and a
 * data mask by comparing them with a compile-time table of the 32 masked code words. The strict
 * path accepts a code word only when it is at most 3 bits away from one of the readings. The
 * ranking path returns the nearest candidates however far off they are. Both also consider
 * readings that were written without the mask.
 */
#include "qrcode/decoder/FormatInformation.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "qrcode/decoder/InformationModules.h"

namespace quillon {

namespace {

// BCH(15,5) code word of the 5 data bits f, generator x^10 + x^8 + x^5 + x^4 + x^2 + x + 1.
constexpr int FormatCodeword(int f) { return BchCodeword(f, 10, 0x537); }

// FormatCodewordTable[f] = the masked code word of f, for f = 0 .. 31.
constexpr std::array<int, 32> MakeFormatCodewordTable() {
  std::array<int, 32> table{};
  for (int f = 0; f < 32; ++f) table[f] = FormatCodeword(f) ^ TFormatInformation::FormatInfoMask;
  return table;
}
constexpr std::array<int, 32> FormatCodewordTable = MakeFormatCodewordTable();
// Compilation stops if a change to the generator or the mask alters these code words. Entry 0
// equals the mask itself, because data 0 has an all-zero code word.
static_assert(FormatCodewordTable[0] == 0x5412 && FormatCodewordTable[1] == 0x5125 &&
              FormatCodewordTable[2] == 0x5E7C && FormatCodewordTable[3] == 0x5B4B &&
              FormatCodewordTable[31] == 0x2BED);

constexpr uint8_t BitsSetInHalfByte[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

}  // namespace

// The upper two bits select the level and the lower three the mask: 13 (binary 01101) gives code
// 1, which is L, and mask 5.
TFormatInformation::TFormatInformation(int formatInfo)
    : FErrorCorrectionLevel(&TErrorCorrectionLevel::forBits((formatInfo >> 3) & 3)),
      FDataMask(static_cast<uint8_t>(formatInfo & 7)) {}

int TFormatInformation::numBitsDiffering(int a, int b) {
  // Unsigned, so that the shifts below bring in zeros even when the top bit is set.
  uint32_t x = static_cast<uint32_t>(a ^ b);
  int count = 0;
  for (int i = 0; i < 8; ++i, x >>= 4) count += BitsSetInHalfByte[x & 0xF];
  return count;
}

std::optional<TFormatInformation> TFormatInformation::decodeFormatInformation(
    int maskedFormatInfo1, int maskedFormatInfo2) {
  if (auto result = doDecodeFormatInformation(maskedFormatInfo1, maskedFormatInfo2)) return result;
  // Some encoders write the format information without the mask.
  return doDecodeFormatInformation(maskedFormatInfo1 ^ FormatInfoMask,
                                   maskedFormatInfo2 ^ FormatInfoMask);
}

std::vector<TFormatInformation> TFormatInformation::likeliest(int maskedFormatInfo1,
                                                              int maskedFormatInfo2,
                                                              size_t count) {
  struct Candidate {
    int nearest, both, f;
  };
  std::array<Candidate, 32> candidates;
  for (int f = 0; f < 32; ++f) {
    Candidate& c = candidates[f];
    c.f = f;
    c.nearest = INT_MAX;
    c.both = INT_MAX;
    for (int unmask : {0, FormatInfoMask}) {
      const int d1 = numBitsDiffering(maskedFormatInfo1 ^ unmask, FormatCodewordTable[f]);
      const int d2 = numBitsDiffering(maskedFormatInfo2 ^ unmask, FormatCodewordTable[f]);
      c.nearest = std::min({c.nearest, d1, d2});
      c.both = std::min(c.both, d1 + d2);
    }
  }
  // Readings at distances 2 and 5 rank by 2 first, then by their sum 7, ahead of a candidate with
  // 2 and 6. The stable sort keeps full ties in ascending order of f, so the guesses are
  // repeatable.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.nearest != b.nearest ? a.nearest < b.nearest : a.both < b.both;
  });
  std::vector<TFormatInformation> result;
  for (size_t k = 0; k < std::min(count, candidates.size()); ++k)
    result.emplace_back(candidates[k].f);
  return result;
}

std::optional<TFormatInformation> TFormatInformation::doDecodeFormatInformation(
    int maskedFormatInfo1, int maskedFormatInfo2) {
  int bestDifference = INT_MAX;
  int bestFormatInfo = 0;
  for (int f = 0; f < 32; ++f) {
    const int codeword = FormatCodewordTable[f];
    if (maskedFormatInfo1 == codeword || maskedFormatInfo2 == codeword)
      return TFormatInformation(f);
    int difference = numBitsDiffering(maskedFormatInfo1, codeword);
    if (difference < bestDifference) {
      bestFormatInfo = f;
      bestDifference = difference;
    }
    if (maskedFormatInfo1 != maskedFormatInfo2) {
      difference = numBitsDiffering(maskedFormatInfo2, codeword);
      if (difference < bestDifference) {
        bestFormatInfo = f;
        bestDifference = difference;
      }
    }
  }
  // Code words of this BCH code differ in at least 7 bits, so a single reading can lie within 3
  // bits of one code word only. When the two readings point to different ones, the smaller
  // distance wins, and a tie goes to the lower f.
  if (bestDifference <= 3) return TFormatInformation(bestFormatInfo);
  return std::nullopt;
}

}  // namespace quillon
