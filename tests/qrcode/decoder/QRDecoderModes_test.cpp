/*
 * Checks the QR decoder against symbols drawn by two outside encoders, qrencode and zint, by
 * comparing the decoded text with the UTF-8 text each symbol was made from. The first test crosses
 * five text modes with versions 1 to 40 and four levels; its helpers work out how much text to
 * use, build it from an alphabet and convert it for the encoder. The other two tests cover
 * declared character sets and structured append. Each test hands over its jobs in one call, and a
 * grid is tied to its expected text only by its position in the returned list.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/decoder/Version.h"
#include "support/QRSymbols.h"

namespace quillon {
namespace {

using test::QrencodeSymbols;
using test::TSymbolJob;
using test::ZintSymbols;

using test::kLevelNames;
using test::kLevels;

// UTF-8 text in another character set, through iconv.
std::string FromUtf8(const std::string& text, const char* charset) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  // Four output bytes for each input byte plus 16 spare; iconv counts outLeft down as it writes,
  // so size minus outLeft is the length produced.
  std::string out(4 * text.size() + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

// `count` characters taken in turn from `alphabet` (UTF-8, whole characters).
std::string Repeat(const std::vector<std::string>& alphabet, int count) {
  std::string text;
  // The i / 7 term shifts the stride of 5. Without it an alphabet of ten digits would give only 0
  // and 5; with it i = 7 picks 36 % 10 = 6 and i = 8 picks 41 % 10 = 1.
  for (int i = 0; i < count; ++i) text += alphabet[(i * 5 + i / 7) % alphabet.size()];
  return text;
}

// Splits UTF-8 into whole characters by extending each one over the continuation bytes (10xxxxxx)
// that follow its first byte, so E2 82 AC stays one entry. An empty string gives an empty list.
std::vector<std::string> Characters(const std::string& utf8) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    characters.push_back(utf8.substr(i, length));
    i += length;
  }
  return characters;
}

struct TModeCase {
  const char* name;
  const char* options;   // qrencode options beyond version and level
  int countBits[3];      // width of the character count for versions 1-9, 10-26, 27-40
  int bitsPer[3];        // bits for 1, 2 and 3 characters
  std::vector<std::string> alphabet;
  const char* charset;   // what qrencode is given, or null for UTF-8 as it stands
};

// The most characters of a mode that fit the data codewords.
int Capacity(const TModeCase& mode, int version, int dataCodewords) {
  const int countBits = mode.countBits[version <= 9 ? 0 : version <= 26 ? 1 : 2];
  // The 4 bits taken off beside the count field are the mode indicator.
  const int available = 8 * dataCodewords - 4 - countBits;
  const int perThree = mode.bitsPer[2];
  // Starts from the whole groups of three that fit, then tries one character more at a time.
  // Numeric at version 1, level L has 19 data codewords: 152 - 4 - 10 = 138 bits, so n starts at
  // 39; 40 needs 134 and 41 needs 137, but 42 needs 140, so 41 is returned.
  int n = available / perThree * 3;
  while (true) {
    const int extra = (n + 1) % 3;
    const int bits = (n + 1) / 3 * perThree + (extra == 0 ? 0 : mode.bitsPer[extra - 1]);
    if (bits > available) return n;
    ++n;
  }
}

// Each mode filled to the capacity of every version at every level, from qrencode: the text
// comes back exactly, so every character count width and segment reader is right.
TEST(QRDecoderModesTest, EveryModeAtEveryVersionAndLevel) {
  // Literals are split after some escapes, as in "\xBC" "ber", because a hex escape would
  // otherwise swallow the following letters b and e.
  const TModeCase kModes[] = {
      {"numeric", "", {10, 12, 14}, {4, 7, 10}, Characters("0123456789"), nullptr},
      {"alphanumeric", "", {9, 11, 13}, {6, 11, 17},
       Characters("ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:"), nullptr},
      {"byte ISO-8859-1", "-8", {8, 16, 16}, {8, 16, 24},
       Characters("\xC3\xBC" "ber Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln, tr\xC3\xA8s caf\xC3\xA9"),
       "ISO-8859-1"},
      {"byte UTF-8", "-8", {8, 16, 16}, {8, 16, 24},
       Characters("\xC3\x84\xC3\x96 \xE2\x82\xAC \xE6\xBC\xA2\xE5\xAD\x97 \xF0\x9F\x98\x80 ok"),
       nullptr},
      {"Kanji", "-k", {8, 10, 12}, {13, 26, 39},
       Characters("\xE6\xBC\xA2\xE5\xAD\x97\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE7\x82\xB9"
                  "\xE8\x8C\x97\xE6\x9D\xB1\xE4\xBA\xAC"),
       "SHIFT_JIS"},
  };
  std::vector<TSymbolJob> jobs;
  std::vector<std::string> texts;
  for (const TModeCase& mode : kModes)
    for (int number = 1; number <= 40; ++number)
      for (int l = 0; l < 4; ++l) {
        const TVersion& version = *TVersion::getVersionForNumber(number);
        const int dataCodewords =
            version.TotalCodewords() - version.getECBlocksForLevel(*kLevels[l]).TotalECCodewords();
        int count = Capacity(mode, number, dataCodewords);
        std::string text = Repeat(mode.alphabet, count);
        // In byte mode the capacity counts bytes, not characters.
        if (mode.bitsPer[0] == 8) {
          text.clear();
          // Grows the text by whole characters and measures it as the encoder will receive it. A
          // multi-byte character that would pass the limit is dropped whole, so UTF-8 text may end
          // up to 3 bytes short.
          for (int i = 0;; ++i) {
            std::string next = text + mode.alphabet[(i * 5 + i / 7) % mode.alphabet.size()];
            const std::string encoded = mode.charset ? FromUtf8(next, mode.charset) : next;
            if (static_cast<int>(encoded.size()) > count) break;
            text = next;
          }
        }
        // The expected text stays in UTF-8 even when the encoder gets ISO-8859-1 or Shift_JIS
        // bytes, so the decoder has to convert back to match.
        texts.push_back(text);
        jobs.push_back({std::string(mode.options) + " -v " + std::to_string(number) + " -l " +
                            kLevelNames[l],
                        mode.charset ? FromUtf8(text, mode.charset) : text});
      }
  const auto grids = QrencodeSymbols(jobs);
  size_t job = 0;
  // Must nest mode, version and level in the same order as the loop that queued the jobs, since
  // job is just a running index into grids and texts.
  for (const TModeCase& mode : kModes)
    for (int number = 1; number <= 40; ++number)
      for (int l = 0; l < 4; ++l, ++job) {
        SCOPED_TRACE(std::string(mode.name) + " " + std::to_string(number) + kLevelNames[l]);
        ASSERT_TRUE(grids[job].has_value());
        TBitMatrix grid = *grids[job];
        // The side is 21 modules at version 1 and 177 at version 40, so a symbol of any other
        // version than the one requested stops the test before decoding.
        ASSERT_EQ(grid.height(), 17 + 4 * number) << "the text does not fit";
        const auto result = TQRDecoder().decode(grid);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->Text(), texts[job]);
        EXPECT_EQ(result->ECLevel(), kLevelNames[l]);
      }
}

// Symbols that declare their character set with an ECI decode in it.
TEST(QRDecoderModesTest, EciCharacterSetsFromZint) {
  // Numbers 4 and 21, 7 and 22, and 8 and 24 share a text, so the same string has to come back
  // under different declarations.
  const struct {
    int eci;
    const char* text;
  } kCases[] = {
      {3, "Gr\xC3\xBC\xC3\x9F" "e"},
      {4, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
      {5, "\xC4\xA6\xC4\xA7 \xC4\xA0"},
      {6, "\xC4\x80 \xC4\x81"},
      {7, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {8, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
      {9, "\xCE\x93\xCE\xB5\xCE\xB9\xCE\xAC"},
      {10, "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {11, "\xC4\xB0\xC5\x9F \xC4\x9F"},
      {12, "\xC5\x8A\xC5\x8B \xC5\xA7"},
      {13, "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA"},
      {15, "\xC4\x85\xC4\x8D\xC4\x99"},
      {16, "\xC5\xB4\xC5\xB5"},
      {17, "\xE2\x82\xAC \xC5\x93"},
      {18, "\xC8\x98 \xC8\x9B \xE2\x82\xAC"},
      {20, "\xE6\xBC\xA2\xE5\xAD\x97 abc"},
      {21, "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"},
      {22, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {23, "\xE2\x82\xAC caf\xC3\xA9"},
      {24, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
      {25, "H\xC3\xA9llo \xE6\xBC\xA2"},
      {26, "H\xC3\xA9llo \xE6\xBC\xA2 \xF0\x9F\x98\x80"},
      {27, "plain text"},
      {28, "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97"},
      {29, "\xE4\xB8\xAD\xE6\x96\x87\xE6\xB1\x89\xE5\xAD\x97"},
      {30, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
      {170, "invariant"},
  };
  std::vector<TSymbolJob> jobs;
  for (const auto& c : kCases) jobs.push_back({"--eci=" + std::to_string(c.eci), c.text});
  const auto grids = ZintSymbols(jobs);
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].options);
    ASSERT_TRUE(grids[i].has_value());
    TBitMatrix grid = *grids[i];
    const auto result = TQRDecoder().decode(grid);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Text(), kCases[i].text);
  }
}

// Reads one symbol marked as part of a set and one plain symbol, so both the reported values and
// their defaults are covered.
TEST(QRDecoderModesTest, StructuredAppendFromZint) {
  const auto grids = ZintSymbols({{"--structapp=2,3,77", "PART TWO"}, {"", "ALONE"}});
  ASSERT_TRUE(grids[0].has_value() && grids[1].has_value());
  TBitMatrix part = *grids[0];
  const auto result = TQRDecoder().decode(part);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Text(), "PART TWO");
  EXPECT_TRUE(result->StructuredAppend());
  // Position 2 gives 1 in the high nibble and the total of 3 gives 2 in the low one: (1 << 4) | 2
  // = 0x12.
  EXPECT_EQ(result->StructuredAppendSequenceNumber(), 0x12);  // position 2 of 3, 0-based nibbles
  EXPECT_EQ(result->StructuredAppendParity(), 77);
  TBitMatrix alone = *grids[1];
  const auto single = TQRDecoder().decode(alone);
  ASSERT_NE(single, nullptr);
  EXPECT_FALSE(single->StructuredAppend());
  // Two nibbles span 0 to 255, so -1 cannot be mistaken for a real position.
  EXPECT_EQ(single->StructuredAppendSequenceNumber(), -1);
}

}  // namespace
}  // namespace quillon
