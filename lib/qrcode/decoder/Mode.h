#pragma once

#include <string>
#include <vector>

#include "qrcode/decoder/Version.h"

namespace quillon {

// A segment mode of the QR bit stream. The ten objects are shared and immutable and are
// compared by identity.
class TMode {
 public:
  static const TMode& TERMINATOR();
  static const TMode& NUMERIC();
  static const TMode& ALPHANUMERIC();
  static const TMode& STRUCTURED_APPEND();
  static const TMode& BYTE();
  static const TMode& ECI();
  static const TMode& KANJI();
  static const TMode& FNC1_FIRST_POSITION();
  static const TMode& FNC1_SECOND_POSITION();
  static const TMode& HANZI();

  // The mode of a 4-bit indicator; any other value raises TInvalidArgumentError
  // "Argument exception".
  static const TMode& forBits(int bits);

  TMode(const TMode&) = delete;
  TMode& operator=(const TMode&) = delete;

  // Width of the character count field in the given version; a mode without a count raises
  // TInvalidArgumentError "Character count doesn't apply to this mode".
  int getCharacterCountBits(const TVersion& version) const;
  int getBits() const { return bits; }
  const std::string& getName() const { return name; }
  std::string ToString() const { return name; }
  bool operator==(const TMode& other) const { return this == &other; }

 private:
  struct TAll;
  static const TAll& all();
  TMode(std::vector<int> characterCountBitsForVersions, int bits, std::string name)
      : characterCountBitsForVersions(std::move(characterCountBitsForVersions)),
        name(std::move(name)),
        bits(bits) {}

  std::vector<int> characterCountBitsForVersions;  // versions 1-9, 10-26, 27-40; or empty
  std::string name;
  int bits;
};

}  // namespace quillon
