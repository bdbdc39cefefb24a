#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "qrcode/decoder/ErrorCorrectionLevel.h"

namespace quillon {

// The error-correction level and data mask carried by a QR symbol's 15-bit format
// information, decoded with up to 3 wrong bits.
class TFormatInformation {
 public:
  // The XOR mask the standard applies to the format code words.
  static constexpr int FormatInfoMask = 0x5412;

  // Built from the 5 format data bits (0 .. 31).
  explicit TFormatInformation(int formatInfo);

  // Decodes the two masked 15-bit readings; failing that, the two readings taken as written
  // without the mask. Empty when neither attempt comes within 3 bits of a code word.
  static std::optional<TFormatInformation> decodeFormatInformation(int maskedFormatInfo1,
                                                                   int maskedFormatInfo2);
  // One attempt against the table of masked code words.
  static std::optional<TFormatInformation> doDecodeFormatInformation(int maskedFormatInfo1,
                                                                     int maskedFormatInfo2);
  // Guesses for format information too damaged to decode: the count format informations
  // nearest the two readings (fewest bits differing from either copy, masked or as written
  // unmasked; then fewest over both copies), nearest first.
  static std::vector<TFormatInformation> likeliest(int maskedFormatInfo1, int maskedFormatInfo2,
                                                   size_t count);
  // Number of bit positions (of all 32) in which a and b differ.
  static int numBitsDiffering(int a, int b);

  const TErrorCorrectionLevel& ErrorCorrectionLevel() const { return *FErrorCorrectionLevel; }
  uint8_t DataMask() const { return FDataMask; }

  bool Equals(const TFormatInformation& other) const {
    return FErrorCorrectionLevel == other.FErrorCorrectionLevel && FDataMask == other.FDataMask;
  }
  bool operator==(const TFormatInformation& other) const { return Equals(other); }
  int GetHashCode() const { return (FErrorCorrectionLevel->ordinal() << 3) | FDataMask; }

 private:
  const TErrorCorrectionLevel* FErrorCorrectionLevel;
  uint8_t FDataMask;
};

}  // namespace quillon
