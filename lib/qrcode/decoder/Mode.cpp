/*
 * Creates the shared mode objects once, on first use, and returns references to them by name or by
 * 4-bit indicator. The width of a mode's character count field is looked up from the symbol's
 * version number.
 */
#include "qrcode/decoder/Mode.h"

#include "core/Exceptions.h"

namespace quillon {

struct TMode::TAll {
  TMode TERMINATOR{{0, 0, 0}, 0x00, "TERMINATOR"};
  TMode NUMERIC{{10, 12, 14}, 0x01, "NUMERIC"};
  TMode ALPHANUMERIC{{9, 11, 13}, 0x02, "ALPHANUMERIC"};
  TMode STRUCTURED_APPEND{{0, 0, 0}, 0x03, "STRUCTURED_APPEND"};
  TMode BYTE{{8, 16, 16}, 0x04, "BYTE"};
  // An empty width list makes getCharacterCountBits throw, whereas the zeros of TERMINATOR and
  // STRUCTURED_APPEND make it return 0.
  TMode ECI{{}, 0x07, "ECI"};
  TMode KANJI{{8, 10, 12}, 0x08, "KANJI"};
  TMode FNC1_FIRST_POSITION{{}, 0x05, "FNC1_FIRST_POSITION"};
  TMode FNC1_SECOND_POSITION{{}, 0x09, "FNC1_SECOND_POSITION"};
  TMode HANZI{{8, 10, 12}, 0x0D, "HANZI"};
  // Indexed by the 4-bit indicator; null for the unassigned ones.
  const TMode* byBits[16] = {&TERMINATOR, &NUMERIC, &ALPHANUMERIC, &STRUCTURED_APPEND,
                             &BYTE, &FNC1_FIRST_POSITION, nullptr, &ECI,
                             &KANJI, &FNC1_SECOND_POSITION, nullptr, nullptr,
                             nullptr, &HANZI, nullptr, nullptr};
};

// The local static is initialised once, even when first calls run concurrently, and its address
// stays fixed, which comparison by identity depends on.
const TMode::TAll& TMode::all() {
  static const TAll modes;
  return modes;
}

const TMode& TMode::TERMINATOR() { return all().TERMINATOR; }
const TMode& TMode::NUMERIC() { return all().NUMERIC; }
const TMode& TMode::ALPHANUMERIC() { return all().ALPHANUMERIC; }
const TMode& TMode::STRUCTURED_APPEND() { return all().STRUCTURED_APPEND; }
const TMode& TMode::BYTE() { return all().BYTE; }
const TMode& TMode::ECI() { return all().ECI; }
const TMode& TMode::KANJI() { return all().KANJI; }
const TMode& TMode::FNC1_FIRST_POSITION() { return all().FNC1_FIRST_POSITION; }
const TMode& TMode::FNC1_SECOND_POSITION() { return all().FNC1_SECOND_POSITION; }
const TMode& TMode::HANZI() { return all().HANZI; }

const TMode& TMode::forBits(int bits) {
  // The range is checked before the table is indexed. An unassigned indicator such as 6 ends in
  // the same error as one out of range.
  const TMode* mode = bits >= 0 && bits < 16 ? all().byBits[bits] : nullptr;
  if (mode == nullptr) throw TInvalidArgumentError("Argument exception");
  return *mode;
}

int TMode::getCharacterCountBits(const TVersion& version) const {
  if (characterCountBitsForVersions.empty())
    throw TInvalidArgumentError("Character count doesn't apply to this mode");
  const int number = version.versionNumber();
  // Versions 9 and 26 close their ranges: NUMERIC uses 10 bits in version 9, 12 in version 10 and
  // 14 in version 27.
  const int offset = number <= 9 ? 0 : number <= 26 ? 1 : 2;
  return characterCountBitsForVersions[offset];
}

}  // namespace quillon
