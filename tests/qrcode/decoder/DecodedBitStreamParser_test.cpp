/*
 * Checks the decoding of a symbol's data bytes into text, from single bit reads through mode
 * indicators up to whole streams of several segments. Most streams are written field by field with
 * a small bit writer: a four-bit mode, a count whose width depends on mode and version, then the
 * data. Most malformed streams must give a null result, while an alphanumeric code outside the set
 * raises an error, so the two outcomes are tested apart. The guessing of a character set for byte
 * segments is tested on its own as well.
 */
#include "qrcode/decoder/DecodedBitStreamParser.h"

#include <gtest/gtest.h>

#include "common/StringUtils.h"
#include "core/Exceptions.h"
#include "qrcode/decoder/BitSource.h"
#include "qrcode/decoder/Mode.h"

namespace quillon {
namespace {

// The default version for the streams below. It fixes the count widths they are written with: 10
// bits for numeric, 9 for alphanumeric, 8 for byte and kanji.
const TVersion& V1 = *TVersion::getVersionForNumber(1);

// Builds a bit stream field by field, most significant bit first, padded with zero bits.
class TBitWriter {
 public:
  // Keeps only the low width bits of the value, and returns the writer so that fields can be
  // chained in stream order.
  TBitWriter& put(int value, int width) {
    for (int i = width - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
    return *this;
  }
  TBitWriter& bytes(const std::string& data) {
    for (unsigned char c : data) put(c, 8);
    return *this;
  }
  TByteArray done() const {
    // Rounds up to whole bytes: 18 bits take (18 + 7) / 8 = 3 bytes, and the last 6 bits stay
    // zero.
    TByteArray out((bits_.size() + 7) / 8, 0);
    // Bit 0 lands in the top bit of byte 0. Bit 10 goes to byte 1 as 0x80 >> 2 = 0x20.
    for (size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

std::unique_ptr<TDecoderResult> Parse(const TByteArray& bytes, const THintDictionary* hints = nullptr,
                                      const TVersion& version = V1) {
  return TDecodedBitStreamParser::decode(bytes, version, &TErrorCorrectionLevel::M(), hints);
}

// A null result becomes a visible marker, so a failed parse shows up as a text mismatch instead of
// a null dereference.
std::string Text(const TByteArray& bytes, const THintDictionary* hints = nullptr) {
  const auto result = Parse(bytes, hints);
  return result ? result->Text() : "<null>";
}

TEST(BitSourceTest, ReadsAcrossBytes) {
  TBitSource source({0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(source.available(), 40);
  EXPECT_EQ(source.readBits(1), 0);
  EXPECT_EQ(source.readBits(6), 0);
  EXPECT_EQ(source.readBits(2), 2);  // the last bit of 0x01, the first of 0x02
  EXPECT_EQ(source.readBits(3), 0);
  // Twelve bits are consumed by now, so this takes the low half of 0x02 and the high half of 0x03:
  // 0010 0000.
  EXPECT_EQ(source.readBits(8), 0x20);
  // The low half of 0x03 followed by all of 0x04 and 0x05 uses up the 40 bits.
  EXPECT_EQ(source.readBits(20), 0x30405);
  EXPECT_EQ(source.available(), 0);
  TBitSource wide({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // Thirty-two one bits fill the signed int completely, which reads as -1.
  EXPECT_EQ(wide.readBits(32), -1);
  // A read takes 1 to 32 bits, which rules out 0 and 33. Nine is a valid width, but only 8 of the
  // 40 bits are left.
  for (int numBits : {0, 33, 9}) {
    try {
      wide.readBits(numBits);
      ADD_FAILURE() << numBits;
    } catch (const TInvalidArgumentError& e) {
      EXPECT_EQ(e.what(), std::to_string(numBits) + "numBits");
    }
  }
}

TEST(ModeTest, IndicatorsAndCountWidths) {
  EXPECT_EQ(&TMode::forBits(13), &TMode::HANZI());
  EXPECT_EQ(&TMode::forBits(9), &TMode::FNC1_SECOND_POSITION());
  EXPECT_EQ(TMode::forBits(4).getName(), "BYTE");
  // Four-bit values with no mode assigned, and two that do not fit in four bits.
  for (int bits : {6, 10, 11, 12, 14, 15, -1, 16}) {
    try {
      TMode::forBits(bits);
      ADD_FAILURE() << bits;
    } catch (const TInvalidArgumentError& e) {
      EXPECT_STREQ(e.what(), "Argument exception");
    }
  }
  // Each row is a version followed by its byte, kanji and numeric widths. The versions lie on both
  // sides of the two steps, 9 to 10 and 26 to 27; the byte width changes at the first only.
  const int kWidths[][4] = {{9, 8, 8, 10}, {10, 16, 10, 12}, {26, 16, 10, 12}, {27, 16, 12, 14}};
  for (const auto& [version, byte, kanji, numeric] : kWidths) {
    const TVersion& v = *TVersion::getVersionForNumber(version);
    EXPECT_EQ(TMode::BYTE().getCharacterCountBits(v), byte) << version;
    EXPECT_EQ(TMode::KANJI().getCharacterCountBits(v), kanji) << version;
    EXPECT_EQ(TMode::NUMERIC().getCharacterCountBits(v), numeric) << version;
  }
  try {
    TMode::ECI().getCharacterCountBits(V1);
    ADD_FAILURE();
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Character count doesn't apply to this mode");
  }
}

TEST(DecodedBitStreamParserTest, StandardExamples) {
  // Mode 0001, then a count of 8 in ten bits, then the groups 12, 345 and 67 in 10, 10 and 7 bits.
  // The group 12 must come out as 012, or the leading zero would be lost.
  const auto numeric = Parse({0x10, 0x20, 0x0C, 0x56, 0x61, 0x80});
  ASSERT_NE(numeric, nullptr);
  EXPECT_EQ(numeric->Text(), "01234567");
  EXPECT_EQ(numeric->ECLevel(), "M");
  EXPECT_TRUE(numeric->ByteSegments().empty());
  // -1 stands for a symbol that is not part of a structured append series.
  EXPECT_EQ(numeric->StructuredAppendSequenceNumber(), -1);
  EXPECT_EQ(numeric->StructuredAppendParity(), -1);
  EXPECT_FALSE(numeric->StructuredAppend());
  EXPECT_EQ(Text({0x20, 0x5B, 0x0B, 0x78, 0xD1, 0x72, 0xDC, 0x4D, 0x43, 0x40}), "HELLO WORLD");
  // Fewer than 4 bits left reads as the terminator.
  EXPECT_EQ(Text(TBitWriter().put(1, 4).put(1, 10).put(5, 4).put(0, 2).done()), "5");
  const TByteArray four = TBitWriter().put(1, 4).put(1, 10).put(4, 4).done();
  const auto nullLevel = TDecodedBitStreamParser::decode(four, V1, nullptr, nullptr);
  ASSERT_NE(nullLevel, nullptr);
  EXPECT_EQ(nullLevel->Text(), "4");
  // The level is optional: a null one gives an empty name and the decoding goes on.
  EXPECT_EQ(nullLevel->ECLevel(), "");
  EXPECT_EQ(nullLevel->RawBytes(), four);
}

// Each malformed stream gives no result rather than a partial text.
TEST(DecodedBitStreamParserTest, MalformedStreamsGiveNull) {
  // Ten bits can hold up to 1023, seven up to 127 and four up to 15, so a digit group can exceed
  // what three, two or one digits allow. The ECI designator 0x8383 has the two-byte prefix 10 and
  // the value 0x0383 = 899, while 0xE0 starts with 111, which no designator length uses.
  const struct {
    const char* name;
    TByteArray bytes;
  } kCases[] = {
      {"mode 0110", TBitWriter().put(6, 4).done()},
      {"numeric group 1000", TBitWriter().put(1, 4).put(3, 10).put(1000, 10).done()},
      {"numeric pair 100", TBitWriter().put(1, 4).put(2, 10).put(100, 7).done()},
      {"numeric digit 10", TBitWriter().put(1, 4).put(1, 10).put(10, 4).done()},
      {"count beyond the stream", TBitWriter().put(4, 4).put(20, 8).bytes("abc").done()},
      {"alphanumeric cut short", TBitWriter().put(2, 4).put(3, 9).put(0, 11).done()},
      {"kanji cut short", TBitWriter().put(8, 4).put(2, 8).put(0, 13).done()},
      {"structured append cut short", TBitWriter().put(3, 4).put(1, 8).done()},
      {"unassigned ECI", TBitWriter().put(7, 4).put(14, 8).put(4, 4).put(1, 8).bytes("a").done()},
      {"ECI 899", TBitWriter().put(7, 4).put(0x8383, 16).put(4, 4).put(1, 8).bytes("a").done()},
      {"bad ECI designator", TBitWriter().put(7, 4).put(0xE0, 8).put(0, 16).done()},
      {"ECI cut short", TBitWriter().put(7, 4).put(0x80, 8).done()},
  };
  for (const auto& c : kCases) EXPECT_EQ(Parse(c.bytes), nullptr) << c.name;
}

TEST(DecodedBitStreamParserTest, AlphanumericCodeOutsideTheSetRaises) {
  // 2025 = 45 * 45: the first code is 45.
  try {
    Parse(TBitWriter().put(2, 4).put(2, 9).put(2025, 11).done());
    ADD_FAILURE();
  } catch (const TGeneralError& e) {
    EXPECT_STREQ(e.what(), "Format exception");
  }
  // A single last character takes 6 bits, which reach 63, while the codes end at 44.
  EXPECT_THROW(Parse(TBitWriter().put(2, 4).put(1, 9).put(45, 6).done()), TGeneralError);
}

TEST(DecodedBitStreamParserTest, Fnc1PercentRules) {
  // Codes: A = 10, % = 38, B = 11.
  auto alnum = [](std::vector<int> codes, bool fnc1) {
    TBitWriter writer;
    if (fnc1) writer.put(5, 4);
    writer.put(2, 4).put(static_cast<int>(codes.size()), 9);
    size_t i = 0;
    for (; i + 1 < codes.size(); i += 2) writer.put(codes[i] * 45 + codes[i + 1], 11);
    if (i < codes.size()) writer.put(codes[i], 6);
    return writer.done();
  };
  // Under FNC1 a single % stands for the group separator 0x1D and a double one for a literal %.
  // The literal is split because B is a hex digit and would otherwise join the escape.
  EXPECT_EQ(Text(alnum({10, 38, 11}, true)), "A\x1d" "B");
  EXPECT_EQ(Text(alnum({10, 38, 38, 11}, true)), "A%B");
  EXPECT_EQ(Text(alnum({10, 38, 11}, false)), "A%B");
  EXPECT_EQ(Text(alnum({10, 38, 38, 11}, false)), "A%%B");
  // FNC1 in second position (indicator 1001) works the same; the text before is untouched.
  const TByteArray second = TBitWriter().put(4, 4).put(1, 8).bytes("%").put(9, 4).put(2, 4)
                                .put(3, 9).put(10 * 45 + 38, 11).put(11, 6).done();
  EXPECT_EQ(Text(second), "%A\x1d" "B");
}

TEST(DecodedBitStreamParserTest, ByteSegmentsAndCharacterSets) {
  auto byteSegment = [](const std::string& data) {
    return TBitWriter().put(4, 4).put(static_cast<int>(data.size()), 8).bytes(data).done();
  };
  EXPECT_EQ(Text(byteSegment("\xC3\xA9")), "\xC3\xA9");
  // A lone 0xE9 is an incomplete UTF-8 sequence, so without a hint the guess falls to ISO-8859-1
  // and the text becomes é in UTF-8.
  EXPECT_EQ(Text(byteSegment("\xE9")), "\xC3\xA9");
  EXPECT_EQ(Text(byteSegment("\xB1\xB2\xB3")), "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3");  // ｱｲｳ
  THintDictionary utf8;
  utf8.Put(TDecodeHintType::CHARACTER_SET, std::string("UTF-8"));
  // The hint takes precedence over guessing: the same byte read as é above is now an error in the
  // named set.
  EXPECT_EQ(Text(byteSegment("\xE9"), &utf8), "\xEF\xBF\xBD");  // not UTF-8: replaced
  THintDictionary empty;
  empty.Put(TDecodeHintType::CHARACTER_SET, std::string());
  EXPECT_EQ(Text(byteSegment("\xE9"), &empty), "\xC3\xA9");
  THintDictionary unknown;
  unknown.Put(TDecodeHintType::CHARACTER_SET, std::string("NO-SUCH-CHARSET"));
  // A character set that cannot be found gives a null result, not an exception.
  EXPECT_EQ(Parse(byteSegment("a"), &unknown), nullptr);
  THintDictionary javaName;
  javaName.Put(TDecodeHintType::CHARACTER_SET, std::string("ISO8859_1"));
  EXPECT_EQ(Text(byteSegment("\xE9"), &javaName), "\xC3\xA9");

  // ECI 7 (ISO-8859-5) applies to the byte segments after it; the segments are kept.
  const TByteArray eci = TBitWriter().put(4, 4).put(1, 8).bytes("\xE9").put(7, 4).put(7, 8)
                             .put(4, 4).put(1, 8).bytes("\xB0").done();
  // The first segment comes before the ECI and is still guessed. 0xB0 would be a degree sign in
  // ISO-8859-1, so the Cyrillic letter shows that the ECI took effect.
  const auto result = Parse(eci);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "\xC3\xA9\xD0\x90");  // é, Cyrillic А
  // The segments hold the bytes as they stood in the stream, one entry per byte segment, before
  // any conversion to text.
  EXPECT_EQ(result->ByteSegments(), (TByteSegments{{0xE9}, {0xB0}}));
  // Two- and three-byte ECI designators: 26 (UTF-8) written long.
  for (int width : {8, 16}) {
    // The leading bits give the designator's length: 10 for two bytes (0x80 0x1A), 110 for three
    // (0xC0 0x00 0x1A).
    const TByteArray stream = TBitWriter().put(7, 4).put(width == 8 ? 0x80 : 0xC0, 8)
                                  .put(26, width).put(4, 4).put(2, 8).bytes("\xC3\xA9").done();
    EXPECT_EQ(Text(stream), "\xC3\xA9") << width;
  }
}

TEST(DecodedBitStreamParserTest, KanjiAndHanzi) {
  // Kanji 点 (Shift_JIS 0x935F) and 茗 (0xE4AA), the standard's example.
  const TByteArray kanji = TBitWriter().put(8, 4).put(2, 8).put(0x0D9F, 13).put(0x1AAA, 13).done();
  EXPECT_EQ(Text(kanji), "\xE7\x82\xB9\xE8\x8C\x97");
  // Hanzi subset 1 (GB 2312): 啊 is 0xB0A1, value (0xB0A1 - 0xA6A1) -> 0x0A * 0x60 + 0 = 960.
  const TByteArray hanzi = TBitWriter().put(13, 4).put(1, 4).put(1, 8).put(960, 13).done();
  EXPECT_EQ(Text(hanzi), "\xE5\x95\x8A");
  // Another subset reads its count and goes on with what follows.
  const TByteArray otherSubset =
      TBitWriter().put(13, 4).put(2, 4).put(1, 8).put(1, 4).put(1, 10).put(7, 4).done();
  // The numeric segment starts right after the count, so this text appears only if no 13-bit
  // values are consumed for the other subset.
  EXPECT_EQ(Text(otherSubset), "7");
}

TEST(DecodedBitStreamParserTest, StructuredAppendAndLineBreaks) {
  const auto appended =
      Parse(TBitWriter().put(3, 4).put(0x21, 8).put(0x5A, 8).put(4, 4).put(1, 8).bytes("x").done());
  ASSERT_NE(appended, nullptr);
  // The sequence byte is reported whole: 0x21 is 33, not split into its two halves.
  EXPECT_EQ(appended->StructuredAppendSequenceNumber(), 33);
  EXPECT_EQ(appended->StructuredAppendParity(), 90);
  EXPECT_TRUE(appended->StructuredAppend());
  // Line breaks stay as encoded, so a contact card or Wi-Fi payload keeps its bytes.
  const std::string text = "BEGIN:VCARD\nN:X\r\nEND:VCARD\r";
  const TByteArray stream =
      TBitWriter().put(4, 4).put(static_cast<int>(text.size()), 8).bytes(text).done();
  // The version is passed on to Parse because it sets the count width; version 5 still uses 8 bits
  // for bytes, as the stream was written.
  EXPECT_EQ(Parse(stream, nullptr, *TVersion::getVersionForNumber(5))->Text(), text);
}

TEST(DecoderResultTest, NeedsTextOrBytes) {
  try {
    TDecoderResult({}, "", {}, "L");
    ADD_FAILURE();
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Text or rawbytes cannot be nil or empty");
  }
  // Raw bytes alone are enough. Zero is a valid sequence number and parity, so a result with both
  // at 0 still counts as structured append.
  const TDecoderResult result({1}, "", {}, "", 0, 0);
  EXPECT_TRUE(result.StructuredAppend());
  EXPECT_EQ(result.Erasures(), 0);
  EXPECT_EQ(result.ErrorsCorrected(), 0);
}

TEST(StringUtilsTest, GuessEncoding) {
  // Pure ASCII fits every candidate and is reported as ISO-8859-1. The byte order mark is a
  // separate literal because the letters abc are hex digits and would extend the last escape.
  const struct {
    std::string bytes;
    const char* expected;
  } kCases[] = {
      {"plain ascii", "ISO-8859-1"},
      {"\xC3\xA9", "UTF-8"},
      {"\xEF\xBB\xBF" "abc", "UTF-8"},             // byte order mark
      {"\xE9", "ISO-8859-1"},
      {"caf\xE9 cr\xE8me", "ISO-8859-1"},
      {"\xB1\xB2\xB3", "SJIS"},                   // three half-width katakana
      {"\xB1\xB2", "SJIS"},                       // exactly two katakana in one run
      {"\x93\x5F\xE4\xAA\x8A\xBF", "SJIS"},       // three double-byte characters
      {"\x93\x5F", "SJIS"},                       // 0x93 rules out ISO-8859-1
      {"\x80", "ISO-8859-1"},                     // nothing fits: the default
  };
  for (const auto& c : kCases) {
    const TByteArray bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(TStringUtils::guessEncoding(bytes, nullptr), c.expected) << c.bytes;
  }
  EXPECT_FALSE(TStringUtils::ASSUME_SHIFT_JIS());
}

}  // namespace
}  // namespace quillon
