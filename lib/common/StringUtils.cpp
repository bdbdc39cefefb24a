/*
 * Picks a character set name for bytes that come without one. A usable hint settles it at once;
 * otherwise one pass tests the bytes against UTF-8, ISO-8859-1 and Shift_JIS side by side,
 * dropping a candidate at its first impossible byte, while counters record how typical the text
 * looks. The checks after the loop weigh the survivors in a fixed order, so reordering them
 * changes results.
 */
#include "common/StringUtils.h"

#include <strings.h>

namespace quillon {

// The comparison ignores case but is against "SJIS", so a default spelled "Shift_JIS" would not
// count.
bool TStringUtils::ASSUME_SHIFT_JIS() {
  static const bool assume = strcasecmp(PLATFORM_DEFAULT_ENCODING, SHIFT_JIS) == 0 ||
                             strcasecmp(PLATFORM_DEFAULT_ENCODING, "EUC-JP") == 0;
  return assume;
}

std::string TStringUtils::guessEncoding(const TByteArray& bytes, const THintDictionary* hints) {
  if (hints != nullptr) {
    const std::string* hint = hints->Find<std::string>(TDecodeHintType::CHARACTER_SET);
    if (hint != nullptr && !hint->empty()) return *hint;
  }
  const size_t length = bytes.size();
  bool canBeISO88591 = true;
  bool canBeShiftJIS = true;
  bool canBeUTF8 = true;
  int utf8BytesLeft = 0;
  int utf2BytesChars = 0;
  int utf3BytesChars = 0;
  int utf4BytesChars = 0;
  int sjisBytesLeft = 0;
  int sjisKatakanaChars = 0;
  int sjisCurKatakanaWordLength = 0;
  int sjisCurDoubleBytesWordLength = 0;
  int sjisMaxKatakanaWordLength = 0;
  int sjisMaxDoubleBytesWordLength = 0;
  int isoHighOther = 0;
  const bool utf8bom = length > 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;

  for (size_t i = 0; i < length && (canBeISO88591 || canBeShiftJIS || canBeUTF8); ++i) {
    const int value = bytes[i];
    if (canBeUTF8) {
      if (utf8BytesLeft > 0) {
        if ((value & 0x80) == 0)
          canBeUTF8 = false;
        else
          --utf8BytesLeft;
      } else if ((value & 0x80) != 0) {
        // A byte 10xxxxxx cannot start a character. Otherwise the leading one bits give the
        // length: 0xE3 is 1110 0011, so two more bytes must follow.
        if ((value & 0x40) == 0) {
          canBeUTF8 = false;
        } else if ((value & 0x20) == 0) {
          utf8BytesLeft = 1;
          ++utf2BytesChars;
        } else if ((value & 0x10) == 0) {
          utf8BytesLeft = 2;
          ++utf3BytesChars;
        } else if ((value & 0x08) == 0) {
          utf8BytesLeft = 3;
          ++utf4BytesChars;
        } else {
          canBeUTF8 = false;
        }
      }
    }
    if (canBeISO88591) {
      if (value > 0x7F && value < 0xA0)
        canBeISO88591 = false;
      else if (value > 0x9F && (value < 0xC0 || value == 0xD7 || value == 0xF7))
        ++isoHighOther;
    }
    if (canBeShiftJIS) {
      if (sjisBytesLeft > 0) {
        if (value < 0x40 || value == 0x7F || value > 0xFC)
          canBeShiftJIS = false;
        else
          --sjisBytesLeft;
      } else if (value == 0x80 || value == 0xA0 || value > 0xEF) {
        canBeShiftJIS = false;
      } else if (value > 0xA0 && value < 0xE0) {
        ++sjisKatakanaChars;
        sjisCurDoubleBytesWordLength = 0;
        ++sjisCurKatakanaWordLength;
        if (sjisCurKatakanaWordLength > sjisMaxKatakanaWordLength)
          sjisMaxKatakanaWordLength = sjisCurKatakanaWordLength;
      } else if (value > 0x7F) {
        // A lead byte ends a katakana run; its second byte leaves both run lengths alone, so
        // adjacent pairs form one run.
        ++sjisBytesLeft;
        sjisCurKatakanaWordLength = 0;
        ++sjisCurDoubleBytesWordLength;
        if (sjisCurDoubleBytesWordLength > sjisMaxDoubleBytesWordLength)
          sjisMaxDoubleBytesWordLength = sjisCurDoubleBytesWordLength;
      } else {
        sjisCurKatakanaWordLength = 0;
        sjisCurDoubleBytesWordLength = 0;
      }
    }
  }
  // Data that ends inside a multi-byte character rules that set out.
  if (canBeUTF8 && utf8BytesLeft > 0) canBeUTF8 = false;
  if (canBeShiftJIS && sjisBytesLeft > 0) canBeShiftJIS = false;

  if (canBeUTF8 && (utf8bom || utf2BytesChars + utf3BytesChars + utf4BytesChars > 0))
    return "UTF-8";
  // A run of three wins even while ISO-8859-1 is still possible: B1 B2 B3 gives "SJIS".
  if (canBeShiftJIS && (ASSUME_SHIFT_JIS() || sjisMaxKatakanaWordLength >= 3 ||
                        sjisMaxDoubleBytesWordLength >= 3))
    return SHIFT_JIS;
  // Multiplying by 10 tests for a tenth without fractions: 2 such high bytes in 20 give 20 >= 20
  // and "SJIS", 1 gives "ISO-8859-1". Empty input passes as 0 >= 0.
  if (canBeISO88591 && canBeShiftJIS)
    return (sjisMaxKatakanaWordLength == 2 && sjisKatakanaChars == 2) ||
                   isoHighOther * 10 >= static_cast<int>(length)
               ? SHIFT_JIS
               : ISO88591;
  if (canBeISO88591) return ISO88591;
  if (canBeShiftJIS) return SHIFT_JIS;
  if (canBeUTF8) return "UTF-8";
  return PLATFORM_DEFAULT_ENCODING;
}

}  // namespace quillon
