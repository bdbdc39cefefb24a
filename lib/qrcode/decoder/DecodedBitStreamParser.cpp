/*
 * Turns a bit stream of segments into text. decode() reads a four-bit mode, then lets the matching
 * segment reader take its bits from the shared TBitSource and append to the shared result, so a
 * reader that took too few or too many bits would make the next mode wrong. What ECI and FNC1
 * segments set stays in effect for the segments after them. Readers report bad data by returning
 * false or through TInvalidArgumentError, which decode() turns into null, while the TGeneralError
 * of alphanumericChar passes on to the caller.
 */
#include "qrcode/decoder/DecodedBitStreamParser.h"

#include "common/CharacterSet.h"
#include "common/CharacterSetECI.h"
#include "common/StringUtils.h"
#include "core/Exceptions.h"
#include "qrcode/decoder/BitSource.h"
#include "qrcode/decoder/Mode.h"

namespace quillon {

namespace {

constexpr char AlphanumericChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
constexpr int GB2312_SUBSET = 1;

char alphanumericChar(int code) {
  // Reachable from valid-length input: an 11-bit pair goes up to 2047, and 2047 / 45 is 45, one
  // past the last character.
  if (code >= 45) throw TGeneralError("Format exception");
  return AlphanumericChars[code];
}

bool appendConverted(const TByteArray& bytes, const char* charsetName, std::string& result) {
  const std::optional<std::string> text = ConvertToUtf8(bytes, charsetName);
  if (!text) return false;
  result += *text;
  return true;
}

// Kanji and Hanzi segments: count 13-bit values, each assembled into a two-byte character
// of the segment's character set.
template <typename Assemble>
bool readDoubleByteSegment(TBitSource& bits, std::string& result, int count, Assemble assemble,
                           const char* charsetName) {
  // Tested for the whole segment at once, so a count too large for the stream fails before any bit
  // is read.
  if (count * 13 > bits.available()) return false;
  TByteArray buffer;
  buffer.reserve(2 * static_cast<size_t>(count));
  for (; count > 0; --count) {
    const int assembledTwoBytes = assemble(bits.readBits(13));
    // High byte first, the order in which the character set conversion expects the two bytes.
    buffer.push_back(static_cast<uint8_t>((assembledTwoBytes >> 8) & 0xFF));
    buffer.push_back(static_cast<uint8_t>(assembledTwoBytes & 0xFF));
  }
  return appendConverted(buffer, charsetName, result);
}

bool readHanziSegment(TBitSource& bits, std::string& result, int count) {
  return readDoubleByteSegment(
      bits, result, count,
      [](int twoBytes) {
        // The value is split into a row and a column of 0x60 and moved to the GB2312 range. 0x001
        // gives 0x0001 + 0xA1A1 = 0xA1A2; 0x3C0 gives row 0x0A, column 0, so 0x0A00 + 0xA6A1 =
        // 0xB0A1.
        const int assembled = ((twoBytes / 0x060) << 8) | (twoBytes % 0x060);
        return assembled + (twoBytes < 0x03BF ? 0x0A1A1 : 0x0A6A1);
      },
      TStringUtils::GB2312);
}

bool readKanjiSegment(TBitSource& bits, std::string& result, int count) {
  return readDoubleByteSegment(
      bits, result, count,
      [](int twoBytes) {
        // 0x100 splits into 0x01 and 0x40, giving 0x0140 + 0x8140 = 0x8280. 0x1800 splits into
        // 0x20 and 0, giving 0x2000 + 0xC140 = 0xE140. The larger offset skips the lead bytes 0xA0
        // to 0xDF, which Shift_JIS does not use for two-byte characters.
        const int assembled = ((twoBytes / 0x0C0) << 8) | (twoBytes % 0x0C0);
        return assembled + (assembled < 0x01F00 ? 0x08140 : 0x0C140);
      },
      TStringUtils::SHIFT_JIS);
}

bool readByteSegment(TBitSource& bits, std::string& result, int count,
                     const TCharacterSetECI* currentCharacterSetECI,
                     TByteSegments& byteSegments, const THintDictionary* hints) {
  if (8 * count > bits.available()) return false;
  TByteArray readBytes(count);
  for (int i = 0; i < count; ++i) readBytes[i] = static_cast<uint8_t>(bits.readBits(8));
  // A character set named by an earlier ECI segment wins; the bytes and hints are used for a guess
  // only without one.
  const std::string encoding = currentCharacterSetECI != nullptr
                                   ? currentCharacterSetECI->name
                                   : TStringUtils::guessEncoding(readBytes, hints);
  if (!appendConverted(readBytes, encoding.c_str(), result)) return false;
  // Moved last, since the conversion above still needs the bytes; a segment that fails to convert
  // is not recorded.
  byteSegments.push_back(std::move(readBytes));
  return true;
}

bool readAlphanumericSegment(TBitSource& bits, std::string& result, int count, bool fc1InEffect) {
  // Marks where this segment begins, so that the FNC1 pass below leaves the text of earlier
  // segments alone.
  const size_t start = result.size();
  while (count > 1) {
    if (bits.available() < 11) return false;
    // A pair is packed as first * 45 + second: "AB" is 10 * 45 + 11 = 461, and 461 / 45 = 10 and
    // 461 % 45 = 11 give the two codes back.
    const int nextTwoCharsBits = bits.readBits(11);
    result += alphanumericChar(nextTwoCharsBits / 45);
    result += alphanumericChar(nextTwoCharsBits % 45);
    count -= 2;
  }
  if (count == 1) {
    if (bits.available() < 6) return false;
    result += alphanumericChar(bits.readBits(6));
  }
  if (fc1InEffect) {
    // GS1: "%%" stands for one "%", a lone "%" for the group separator that ends a
    // variable-length element string.
    for (size_t i = start; i < result.size(); ++i) {
      // The loop steps past a "%" that was kept, so it is not paired again: "%%%" becomes one "%"
      // followed by a group separator.
      if (result[i] != '%') continue;
      if (i + 1 < result.size() && result[i + 1] == '%')
        result.erase(i + 1, 1);
      else
        result[i] = '\x1d';
    }
  }
  return true;
}

void appendDigits(std::string& result, int value, int digits) {
  char text[3];
  // Filled from the last digit back, which keeps leading zeros: value 7 with three digits gives
  // "007". The buffer limits digits to 3.
  for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  result.append(text, digits);
}

bool readNumericSegment(TBitSource& bits, std::string& result, int count) {
  while (count >= 3) {
    if (bits.available() < 10) return false;
    const int threeDigitsBits = bits.readBits(10);
    // Ten bits reach 1023, so 1000 to 1023 stand for no three digits. The limits of 100 and 10
    // below do the same for seven and four bits.
    if (threeDigitsBits >= 1000) return false;
    appendDigits(result, threeDigitsBits, 3);
    count -= 3;
  }
  if (count == 2) {
    if (bits.available() < 7) return false;
    const int twoDigitsBits = bits.readBits(7);
    if (twoDigitsBits >= 100) return false;
    appendDigits(result, twoDigitsBits, 2);
  } else if (count == 1) {
    if (bits.available() < 4) return false;
    const int digitBits = bits.readBits(4);
    if (digitBits >= 10) return false;
    appendDigits(result, digitBits, 1);
  }
  return true;
}

// Raises TInvalidArgumentError "Bad ECI bits starting with byte " + the byte.
int readECIDesignator(TBitSource& bits) {
  const int firstByte = bits.readBits(8);
  // The leading bits of the first byte tell the length: 0 for one byte, 10 for two, 110 for three.
  // Bytes 0x83 0xE7 give (3 << 8) | 0xE7 = 999.
  if ((firstByte & 0x80) == 0) return firstByte & 0x7F;
  if ((firstByte & 0xC0) == 0x80) return ((firstByte & 0x3F) << 8) | bits.readBits(8);
  if ((firstByte & 0xE0) == 0xC0) return ((firstByte & 0x1F) << 16) | bits.readBits(16);
  throw TInvalidArgumentError("Bad ECI bits starting with byte " + std::to_string(firstByte));
}

}  // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(
    const TByteArray& bytes, const TVersion& version, const TErrorCorrectionLevel* ecLevel,
    const THintDictionary* hints) {
  TBitSource bits(bytes);
  std::string result;
  result.reserve(50);
  TByteSegments byteSegments;
  byteSegments.reserve(1);
  // Both stay -1 when the stream has no structured append segment.
  int symbolSequence = -1;
  int parityData = -1;
  const TCharacterSetECI* currentCharacterSetECI = nullptr;
  bool fc1InEffect = false;
  bool fnc1First = false, eci = false;
  try {
    while (true) {
      // A stream may end without a full terminator, so fewer than four remaining bits count as one
      // instead of making readBits raise.
      const TMode* mode =
          bits.available() < 4 ? &TMode::TERMINATOR() : &TMode::forBits(bits.readBits(4));
      if (*mode == TMode::TERMINATOR()) break;
      if (*mode == TMode::FNC1_FIRST_POSITION() || *mode == TMode::FNC1_SECOND_POSITION()) {
        // Only the first FNC1 mode indicator decides the symbol's kind.
        if (!fc1InEffect) fnc1First = *mode == TMode::FNC1_FIRST_POSITION();
        fc1InEffect = true;
      } else if (*mode == TMode::STRUCTURED_APPEND()) {
        if (bits.available() < 16) return nullptr;
        symbolSequence = bits.readBits(8);
        parityData = bits.readBits(8);
      } else if (*mode == TMode::ECI()) {
        currentCharacterSetECI = characterSetForECI(readECIDesignator(bits));
        eci = true;
        // An unsupported character set ends the decoding, as going on would fall back to guessing
        // for bytes whose set was declared.
        if (currentCharacterSetECI == nullptr) return nullptr;
      } else if (*mode == TMode::HANZI()) {
        // Hanzi segments carry a four-bit subset ahead of the count, so it has to be read first.
        const int subset = bits.readBits(4);
        const int countHanzi = bits.readBits(mode->getCharacterCountBits(version));
        if (subset == GB2312_SUBSET && !readHanziSegment(bits, result, countHanzi)) return nullptr;
      } else {
        // The width of the count depends on both mode and version, so a wrong version misreads
        // every segment from here on.
        const int count = bits.readBits(mode->getCharacterCountBits(version));
        bool ok;
        if (*mode == TMode::NUMERIC())
          ok = readNumericSegment(bits, result, count);
        else if (*mode == TMode::ALPHANUMERIC())
          ok = readAlphanumericSegment(bits, result, count, fc1InEffect);
        else if (*mode == TMode::BYTE())
          ok = readByteSegment(bits, result, count, currentCharacterSetECI, byteSegments, hints);
        else
          ok = readKanjiSegment(bits, result, count);
        if (!ok) return nullptr;
      }
    }
  } catch (const TInvalidArgumentError&) {
    // A read past the end of the stream, an unknown mode or a bad ECI designator.
    return nullptr;
  }
  // bytes goes in whole, including whatever follows the terminator.
  auto decoded = std::make_unique<TDecoderResult>(
      bytes, std::move(result), std::move(byteSegments),
      ecLevel != nullptr ? ecLevel->Name() : std::string(), symbolSequence, parityData);
  // The second flag means FNC1 in second position: an FNC1 mode was seen and the first one was not
  // the first-position kind.
  decoded->setDataFlags(fnc1First, fc1InEffect && !fnc1First, eci);
  decoded->setVersionNumber(version.versionNumber());
  return decoded;
}

}  // namespace quillon
