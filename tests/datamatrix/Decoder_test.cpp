/*
 * Checks the Data Matrix decoder at two levels. Whole symbols drawn by outside encoders go through
 * Decode, which looks up the size from the grid's dimensions and passes both to DecodeModules;
 * text, symbology identifier and flags are then compared. Two tests flip modules first, to find
 * where error correction gives up. The last tests skip the grid and hand codeword streams, built
 * with Pack, Concat and Randomised, straight to DecodeEncodation. The tests share helper functions
 * but no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamatrix/Decoder.h"
#include "datamatrix/Encodation.h"
#include "datamatrix/Placement.h"
#include "support/DataMatrixSymbols.h"

namespace quillon::datamatrix {
namespace {

using test::DmtxwriteDataMatrix;
using test::Iec16022DataMatrix;
using test::ZintDataMatrix;

// An empty grid, which is what a failed encoder gives, passes through as an empty result, so the
// caller's ASSERT_TRUE(decoded) stops the test. A grid whose dimensions match no known size also
// records its own failure, to tell it apart from a symbol that did not decode.
std::optional<DecodedSymbol> Decode(const std::optional<TBitMatrix>& modules) {
  if (!modules) return std::nullopt;
  const SymbolSize* size = SymbolSizeOf(modules->height(), modules->width());
  if (size == nullptr) {
    ADD_FAILURE() << "no size " << modules->height() << "x" << modules->width();
    return std::nullopt;
  }
  return DecodeModules(*modules, *size);
}

// Each run of ten holds every digit once and starts one higher than the run before: 0741852963,
// then 1852963074. The text repeats only after 100 digits, so swapped or shifted codewords nearby
// show up as wrong text.
std::string Digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + (i * 7 + i / 10) % 10);
  return text;
}

// Every size, filled to the last data codeword with digit pairs so that every block and the
// uneven blocks of 144x144 carry data.
TEST(DataMatrixDecoder, EverySizeFromZint) {
  const auto sizes = AllSymbolSizes();
  // The index plus one is passed as zint's version number, so AllSymbolSizes must list the sizes
  // in zint's order. The size name compared below fails if the two orders part.
  for (size_t i = 0; i < sizes.size(); ++i) {
    const SymbolSize& size = sizes[i];
    SCOPED_TRACE(size.Name());
    // ASCII encodation packs two digits into one codeword, so twice the data codewords in digits
    // leaves no room for padding.
    const std::string text = Digits(2 * size.dataCodewords);
    const auto decoded =
        Decode(ZintDataMatrix("--vers=" + std::to_string(i + 1), text));
    ASSERT_TRUE(decoded);
    // The placement is exact when no codeword needed correcting.
    const auto read = ReadCodewords(*ZintDataMatrix("--vers=" + std::to_string(i + 1), text), size);
    // The length compared is that of the decoded data, so anything after it in the raw codewords
    // is ignored. A misplaced module that error correction quietly repaired would still differ
    // here.
    EXPECT_TRUE(std::equal(decoded->dataCodewords.begin(), decoded->dataCodewords.end(),
                           read.begin()));
    EXPECT_EQ(decoded->size->Name(), size.Name());
    EXPECT_EQ(decoded->content.text, text);
    EXPECT_EQ(decoded->content.SymbologyIdentifier(), "]d1");
  }
}

}  // namespace
}  // namespace quillon::datamatrix

namespace quillon::datamatrix {
namespace {

enum class Encoder { kZint, kDmtxwrite, kIec16022 };

struct RoundTrip {
  const char* name;
  Encoder encoder;
  std::string args;
  std::string data;
  std::string text;  // UTF-8
  std::string identifier;
};

std::optional<TBitMatrix> Encode(const RoundTrip& c) {
  switch (c.encoder) {
    case Encoder::kZint: return ZintDataMatrix(c.args, c.data);
    case Encoder::kDmtxwrite: return DmtxwriteDataMatrix(c.args, c.data);
    case Encoder::kIec16022: return Iec16022DataMatrix(c.args, c.data);
  }
  return std::nullopt;
}

// The values run from 1 to 255, never 0. As 37 and 255 share no factor, 255 bytes pass before one
// repeats: with seed 5 the first is 6 and the eighth is (259 + 5) % 255 + 1 = 10.
std::string Bytes(int count, int seed) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((i * 37 + seed) % 255 + 1);
  return bytes;
}

std::string Latin1ToUtf8(const std::string& bytes) {
  std::string text;
  for (const char ch : bytes) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below as ASCII
    // without this cast.
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      text += ch;
    } else {
      // The shift binds tighter than the or. Byte 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 =
      // 0xA9, the UTF-8 form of é.
      text += static_cast<char>(0xC0 | b >> 6);
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// Every encodation as the three encoders write it; the text and the identifier exact.
TEST(DataMatrixDecoder, RoundTripsThroughEncoders) {
  const std::string binary = Bytes(300, 5);
  // The expected text is what a reader reports, not what the encoder was given: GS1 brackets are
  // gone, with \x1D only after the variable-length field 10, and macros come back with their full
  // header and trailer. Literals are split after some hex escapes because a following digit or
  // letter a to f would be read as part of the escape.
  const RoundTrip kCases[] = {
      {"ASCII with digit pairs", Encoder::kZint, "", "Lot 12345678 ok", "Lot 12345678 ok", "]d1"},
      {"upper shift", Encoder::kZint, "", "Grüße", "Grüße", "]d1"},
      {"GS1 with a separator", Encoder::kZint, "--gs1",
       "[01]09501101530003[10]AB-12[17]250101", "010950110153000310AB-12\x1D" "17250101", "]d2"},
      {"ECI 7", Encoder::kZint, "--eci=7", "Привет", "Привет", "]d4"},
      {"ECI UTF-8", Encoder::kZint, "--eci=26", "日本 text", "日本 text", "]d4"},
      {"GS1 with ECI", Encoder::kZint, "--gs1 --eci=26", "[10]AB12", "10AB12", "]d5"},
      {"macro 05", Encoder::kZint, "--esc", "[)>\\R05\\Gabc123\\R\\E",
       "[)>\x1E" "05\x1D" "abc123\x1E\x04", "]d1"},
      {"macro 06", Encoder::kZint, "--esc", "[)>\\R06\\GXYZ\\R\\E",
       "[)>\x1E" "06\x1D" "XYZ\x1E\x04", "]d1"},
      {"rectangle", Encoder::kZint, "--vers=29", "RECTANGLE 16x36", "RECTANGLE 16x36", "]d1"},
      {"C40", Encoder::kDmtxwrite, "-e c", "ABC 123 XYZ!a", "ABC 123 XYZ!a", "]d1"},
      {"Text", Encoder::kDmtxwrite, "-e t", "hello World, text.", "hello World, text.", "]d1"},
      {"X12", Encoder::kDmtxwrite, "-e x", "ABC*>12 3\rXYZ", "ABC*>12 3\rXYZ", "]d1"},
      {"EDIFACT", Encoder::kDmtxwrite, "-e e", "EDIFACT:TEXT/ 1", "EDIFACT:TEXT/ 1", "]d1"},
      {"EDIFACT to its end", Encoder::kDmtxwrite, "-e e", "ABCDEFGHIJ", "ABCDEFGHIJ", "]d1"},
      {"Base 256, long form", Encoder::kDmtxwrite, "-e 8", binary, Latin1ToUtf8(binary), "]d1"},
      {"Base 256, short form", Encoder::kDmtxwrite, "-e 8", Bytes(40, 9),
       Latin1ToUtf8(Bytes(40, 9)),
       "]d1"},
      {"dmtxwrite 144x144", Encoder::kDmtxwrite, "-s 144x144", Digits(3000), Digits(3000), "]d1"},
      {"dmtxwrite 8x18", Encoder::kDmtxwrite, "-s 8x18", "ABC", "ABC", "]d1"},
      {"iec16022 C40 then Text", Encoder::kIec16022, "-e CCCCCCTTTTTT", "ABCDEFghijkl",
       "ABCDEFghijkl", "]d1"},
      {"iec16022 X12", Encoder::kIec16022, "-e XXXXXXXXX", "ABC*>DEF9", "ABC*>DEF9", "]d1"},
      {"iec16022 EDIFACT then ASCII", Encoder::kIec16022, "-e EEEEEAAA", "ABCDEabc", "ABCDEabc",
       "]d1"},
      {"iec16022 large", Encoder::kIec16022, "-s 144x144", Digits(2500), Digits(2500), "]d1"},
  };
  for (const RoundTrip& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto decoded = Decode(Encode(c));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->content.text, c.text);
    EXPECT_EQ(decoded->content.SymbologyIdentifier(), c.identifier);
  }
}

TEST(DataMatrixDecoder, SymbolFlagsFromZint) {
  const auto appended = Decode(ZintDataMatrix("--structapp=2,3,001002", "part"));
  ASSERT_TRUE(appended);
  EXPECT_EQ(appended->content.text, "part");
  EXPECT_EQ(appended->content.saSequence, 2);
  EXPECT_EQ(appended->content.saCount, 3);
  // The file identification is two codewords, given to zint as 001 and 002 and joined high one
  // first: 258.
  EXPECT_EQ(appended->content.saFileId, 1 << 8 | 2);

  const auto programming = Decode(ZintDataMatrix("--init", "SETUP"));
  ASSERT_TRUE(programming);
  EXPECT_TRUE(programming->content.readerProgramming);
  EXPECT_EQ(programming->content.text, "SETUP");
}

// Damage up to half the error correction is repaired; more gives no result.
TEST(DataMatrixDecoder, ErrorCorrectionLimit) {
  const std::string text = "CORRECTION 0123456789";
  auto modules = ZintDataMatrix("--vers=8", text);  // 24x24: 36 data, 24 error codewords
  ASSERT_TRUE(modules);
  const SymbolSize& size = *SymbolSizeOf(24, 24);
  const auto bits = CodewordModules(size);
  const auto damage = [&](int codeword) {
    // The table holds eight entries per codeword, each a row-major index into the full grid, so
    // the remainder by the column count is x and the quotient is y. One flipped module makes the
    // whole codeword wrong.
    const uint32_t at = bits[static_cast<size_t>(codeword) * 8];
    modules->flip(static_cast<int>(at) % size.columns, static_cast<int>(at) / size.columns);
  };
  // Codewords 0, 5, ... 55 are twelve different ones out of 60, in both the data and the error
  // correction. They must differ: a second flip of the same module would restore it.
  for (int k = 0; k < 12; ++k) damage(k * 5);
  const auto repaired = DecodeModules(*modules, size);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->content.text, text);
  // Neither 1 nor 2 is a multiple of 5, so these add to the damage and bring it to 14 wrong
  // codewords where 24 check codewords can repair 12.
  damage(1);
  damage(2);
  EXPECT_FALSE(DecodeModules(*modules, size));
}

// Modules that could not be told cost their codewords half what an error does, up to half the
// error correction: beyond that, a grid of erasures would decode whatever it held.
TEST(DataMatrixDecoder, UnsureModulesAsErasures) {
  const std::string text = "CORRECTION 0123456789";
  const auto clean = ZintDataMatrix("--vers=8", text);  // 24x24: one block, 24 error codewords
  ASSERT_TRUE(clean);
  const SymbolSize& size = *SymbolSizeOf(24, 24);
  const auto bits = CodewordModules(size);
  const auto module = [&](int codeword) {
    const uint32_t at = bits[static_cast<size_t>(codeword) * 8];
    return std::pair{static_cast<int>(at) % size.columns, static_cast<int>(at) / size.columns};
  };
  // 12 unsure and 6 more wrong: 12 + 2 * 6 is all the error correction.
  TBitMatrix modules = *clean, unsure(size.columns, size.rows);
  for (int k = 0; k < 18; ++k) {
    const auto [x, y] = module(k * 3);
    modules.flip(x, y);
    if (k < 12) unsure.SetBit(x, y, true);
  }
  // Without the mask all 18 count as plain errors, costing 36 of the 24 available.
  EXPECT_FALSE(DecodeModules(modules, size));
  const auto repaired = DecodeModules(modules, size, {}, &unsure);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->content.text, text);
  // 13 unsure, nothing else wrong: more than half the error correction.
  modules = *clean;
  unsure.Clear();
  for (int k = 0; k < 13; ++k) {
    const auto [x, y] = module(k * 3);
    modules.flip(x, y);
    unsure.SetBit(x, y, true);
  }
  // Thirteen erasures would fit within 24 check codewords, so this pins the cap of 12. The modules
  // are flipped as well, so taking them as plain errors would cost 26 and fail too.
  EXPECT_FALSE(DecodeModules(modules, size, {}, &unsure));
}

// Codewords written by hand for the encodation edges the encoders above do not reach.
TByteArray Pack(std::initializer_list<int> values) {
  TByteArray out;
  for (auto it = values.begin(); it != values.end(); it += 3) {
    // Three values share two codewords, high byte first: 14, 15, 16 ("ABC" in C40) gives 22400 +
    // 600 + 16 + 1 = 23017, or 0x59 0xE9. The number of values must be a multiple of three, or the
    // loop steps past the end of the list.
    const int v = 1600 * it[0] + 40 * it[1] + it[2] + 1;
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  return out;
}

TByteArray Concat(std::initializer_list<TByteArray> parts) {
  TByteArray out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Base 256 codewords scrambled for their position (1-based) in the stream.
TByteArray Randomised(const TByteArray& values, int firstPosition) {
  TByteArray out;
  for (size_t i = 0; i < values.size(); ++i) {
    // The offset runs from 1 to 255 and depends on the position alone. At position 2, just after a
    // latch that opens the stream, it is 298 % 255 + 1 = 44, so a value of 250 is stored as 294 %
    // 256 = 38.
    const int pseudo = 149 * (firstPosition + static_cast<int>(i)) % 255 + 1;
    out.push_back(static_cast<uint8_t>((values[i] + pseudo) % 256));
  }
  return out;
}

TEST(DataMatrixEncodation, EdgesOfTheModes) {
  // The two length values sit in front of the payload in one array because they are scrambled by
  // position just as the data is.
  TByteArray longValues = {250 - 249 + 249, 50};  // 250 * 1 + 50 = 300 bytes
  for (int i = 0; i < 300; ++i) longValues.push_back(static_cast<uint8_t>('a' + i % 26));
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += static_cast<char>('a' + i % 26);
  struct Case {
    const char* name;
    TByteArray codewords;
    std::string text;
  };
  // ASCII codewords are the character plus one, hence 'Z' + 1. In the ECI case, designator 8 means
  // ECI 7, and 235 adds 128 to the next character: 81 - 1 + 128 = 0xD0, which is Cyrillic а in ISO
  // 8859-5 and D0 B0 in UTF-8. The EDIFACT bytes split into six-bit values: 04 27 C0 is 1, 2, 31,
  // 0, where 31 is the unlatch.
  const Case kCases[] = {
      // C40: "AB", shift 2 closes the first pair, its '!' opens the second.
      {"C40 shift across pairs", Concat({{230}, Pack({14, 15, 1, 0, 16, 3}), {254, 'x' + 1}}),
       "AB!C x"},
      {"Text shift 3 across pairs", Concat({{239}, Pack({14, 15, 2, 1, 16, 3})}), "abAc "},
      {"C40 upper shift through shift 2", Concat({{230}, Pack({1, 30, 14})}), "\xC3\x81"},
      {"C40 single codeword left is ASCII", Concat({{230}, Pack({14, 15, 16}), {'Z' + 1}}),
       "ABCZ"},
      {"X12 left-over codeword", Concat({{238}, Pack({14, 1, 4}), {'q' + 1}}), "A*0q"},
      // EDIFACT "AB" then the unlatch in the first codeword of a group; ASCII goes on.
      {"EDIFACT unlatch mid-group", {240, 0x04, 0x27, 0xC0, 'z' + 1}, "ABz"},
      {"EDIFACT ends with two codewords left", {240, 0x04, 0x20, 0xC4, 'x' + 1, 'y' + 1},
       "ABCDxy"},
      {"Base 256 long form", Concat({{231}, Randomised(longValues, 2)}), longText},
      {"Base 256 to the end", Concat({{231}, Randomised({0, 'h', 'i'}, 2)}), "hi"},
      {"ECI mid-message", {'A' + 1, 241, 8, 235, 0xD0 - 127}, "A\xD0\xB0"},
      {"pad ends the message", {'O' + 1, 'K' + 1, 129, 0x30, 0xC7}, "OK"},
      {"FNC1 inside a message", {'A' + 1, 'B' + 1, 232, 'C' + 1}, "AB\x1D" "C"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto content = DecodeEncodation(c.codewords);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, c.text);
  }

  // FNC1 right after a single leading letter marks the symbol's kind, so it changes the identifier
  // and leaves no \x1D in the text, unlike the FNC1 after "AB" above.
  const auto second = DecodeEncodation({'A' + 1, 232, '1' + 1});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->SymbologyIdentifier(), "]d3");
  EXPECT_EQ(second->text, "A1");
  // The ECI designator does not count as a message character: FNC1 after it still holds the first
  // position. Codeword 140 is the digit pair 10.
  const auto eciFirst = DecodeEncodation({241, 27, 232, 130 + 10});
  ASSERT_TRUE(eciFirst);
  EXPECT_EQ(eciFirst->SymbologyIdentifier(), "]d5");
}

TEST(DataMatrixEncodation, MalformedStreamsGiveNothing) {
  // The pair 0xFA 0x01 is 64001, one more than the 64000 that three values of 39 pack to. The Base
  // 256 count 0x7E at position 2 unscrambles to 126 - 44 = 82, with one codeword left to read.
  const TByteArray kCases[] = {
      {242},                       // not assigned
      {0},                         // not a codeword
      {230, 0xFA, 0x01},           // C40 pair beyond 40 * 40 * 40
      {230, 0x00, 0x01, 0x01},     // C40 shift 1 with a value above 31 ... then junk
      {231, 0x7E, 0x02},           // Base 256 count past the end
      {235, 129},                  // upper shift before the pad
      {241, 0},                    // ECI designator 0
      {241, 200},                  // ECI designator cut short
      {'A' + 1, 233, 0x12, 1, 2},  // structured append after data
      {'A' + 1, 234},              // reader programming after data
      {'A' + 1, 236},              // macro after data
  };
  for (const TByteArray& codewords : kCases) {
    // These cases have no names, so the codewords themselves are printed to tell which one failed.
    SCOPED_TRACE(::testing::PrintToString(codewords));
    EXPECT_FALSE(DecodeEncodation(codewords));
  }
}

}  // namespace
}  // namespace quillon::datamatrix
