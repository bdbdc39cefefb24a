/*
 * Takes Aztec symbols that zint draws as module grids, or bit strings written by hand, through the
 * decoder and compares text, bytes and mode fields with what went in. `ReadZint` joins encoder and
 * decoder for the ordinary symbols, while the tests that turn or damage a grid call `ZintModules`
 * themselves and change the modules before decoding. Random damage comes from generators with
 * fixed seeds, so each run flips the same modules.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "aztec/AztecDecoder.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::ZintModules;

std::string Text(const TByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::optional<AztecSymbolContent> ReadZint(const std::string& args, const std::string& data) {
  return DecodeAztecGrid(ZintModules("-b 92 " + args, data));
}

// zint's --esc form of every byte of data.
std::string Escaped(const std::string& data) {
  std::string escaped;
  for (unsigned char c : data) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    escaped += hex;
  }
  return escaped;
}

TEST(AztecDecoder, RoundTripsZintSymbols) {
  struct Case {
    const char* name;
    std::string args;
    std::string data;
    std::string text;
  };
  const std::string all = "Aa 09 ,.:;!?#$%&'()*+-/<=>@[\\]^_`{|}~ \r\n. , : Zz\x1b\x7f";
  // Some literals are split because a hex escape takes every hex digit that follows: the e after
  // \x9F and the 01 after \x1D would otherwise join the number. In the GS1 row the separator ends
  // AI 10, whose length varies; AI 01 comes last and needs none.
  const Case kCases[] = {
      {"every mode and shift", "", all, all},
      {"digits ending in padding", "", "1234567", "1234567"},
      {"upper shift from digits", "", "12A34", "12A34"},
      {"punctuation pairs", "", "a. b, c: d\r\ne", "a. b, c: d\r\ne"},
      {"Latin-1 by default", "", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
      {"ECI 7 (Cyrillic)", "--eci=7", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"ECI chosen by zint", "", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"GS1", "--gs1", "[10]AB12[01]09501101530003", "10AB12\x1D" "0109501101530003"},
      {"reader initialisation", "--init", "PROGRAM", "PROGRAM"},
      {"lowest check share", "--secure=1", "LOW EC LEVEL", "LOW EC LEVEL"},
      {"highest check share", "--secure=4", "HIGH EC LEVEL", "HIGH EC LEVEL"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto content = ReadZint(c.args, c.data);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->message.text, c.text);
    EXPECT_EQ(content->mode.readerInit, c.args == "--init");
    EXPECT_EQ(content->message.gs1, c.args == "--gs1");
    // Only the two ECI rows have a name with a capital E in front, so renaming a row can change
    // what is expected here.
    EXPECT_EQ(content->message.eci, c.name[0] == 'E');
  }
}

// Bit strings the encoders do not make: five-bit codes written as 0/1 text.
TEST(AztecDecoder, BitStreamEdges) {
  auto bits = [](const std::string& text) {
    std::vector<bool> out;
    for (char c : text)
      if (c != ' ') out.push_back(c == '1');
    return out;
  };
  struct Case {
    const char* name;
    std::string bits;
    std::optional<std::string> text;
  };
  // FLG(n) takes three bits for n, and ECI digits take four, coded as the digit plus 2: 0011 0110
  // is 1 then 4, while 1111 lies past 9. In the cut binary shift, 00011 announces three bytes, yet
  // only 01000001, an A, is whole, and that A is kept.
  const Case kCases[] = {
      {"FNC1 after one letter", "00010 00000 00000 000 00011", "AB"},
      {"FNC1 later is GS", "00010 00011 00000 00000 000 00100", "AB\x1D" "C"},
      {"FLG(7) is undefined", "00010 00000 00000 111", std::nullopt},
      {"ECI digit out of range", "00000 00000 001 1111", std::nullopt},
      {"ECI 14 names no character set", "00000 00000 010 0011 0110", std::nullopt},
      {"binary shift cut by the end", "11111 00011 01000001 0100", "A"},
      {"header without its count", "11101 11101 00011", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto message = DecodeAztecBits(bits(c.bits));
    ASSERT_EQ(message.has_value(), c.text.has_value());
    if (message) {
      EXPECT_EQ(message->text, *c.text);
    }
  }
  // The text AB alone does not show that an FNC1 was seen; the flag does.
  EXPECT_TRUE(DecodeAztecBits(bits("00010 00000 00000 000 00011"))->aim);
}

TEST(AztecDecoder, ReadsEverySize) {
  // zint's versions 1 .. 4 are the compact sizes, 5 .. 36 the full ones; each filled with
  // what its layers hold so that data crosses the reference grid of the large ones.
  for (int version = 1; version <= 36; ++version) {
    SCOPED_TRACE(version);
    const bool compact = version <= 4;
    const int layers = compact ? version : version - 4;
    // Counts whole codewords only, as five-bit codes, halved to leave room for mode changes and
    // check words: 104 bits in words of 6 give 102, then 20 codes, then 10 characters.
    const int capacity = AztecLayerBits(layers, compact) / AztecCodewordBits(layers) *
                         AztecCodewordBits(layers) / 5 / 2;
    std::string data;
    for (int i = 0; static_cast<int>(data.size()) < capacity; ++i)
      data += static_cast<char>(i % 3 == 0 ? 'A' + i % 26 : '0' + i % 10);
    const auto content = ReadZint("--vers=" + std::to_string(version), data);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->mode.compact, compact);
    EXPECT_EQ(content->mode.layers, layers);
    EXPECT_EQ(content->message.text, data);
  }
}

TEST(AztecDecoder, ReadsBinaryByteForByte) {
  // Counting down puts 255 to 225 into the 31-byte prefix, values that no Aztec text mode holds,
  // so the short case needs a binary shift too.
  std::string everyByte;
  for (int i = 0; i < 256; ++i) everyByte += static_cast<char>(255 - i);
  // Up to 31 bytes take the short length; more the eleven-bit one.
  for (const std::string& data : {everyByte.substr(0, 31), everyByte, everyByte + everyByte}) {
    SCOPED_TRACE(data.size());
    const auto content = ReadZint("--binary --esc", Escaped(data));
    ASSERT_TRUE(content);
    EXPECT_EQ(Text(content->message.bytes), data);
  }
}

TEST(AztecDecoder, ReadsRunes) {
  for (int value : {0, 25, 255}) {
    const auto content = DecodeAztecGrid(ZintModules("-b AZRUNE", std::to_string(value)));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->mode.rune, value);
    EXPECT_EQ(content->message.text, std::to_string(value));
  }
  // A rune's mode message has no check but its own words: it reads only as it is, though
  // a crease or a speck may spoil an orientation mark or a module of the bullseye.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> flipped;  // offsets from the centre
    bool reads;
  };
  // Offsets count from the centre (5, 5) of the 11 by 11 grid: {-5, -5} is the corner (0, 0) and
  // {-3, -5} the module (2, 0) in the top row. One wrong bullseye module is tolerated, two are
  // not.
  const Case kCases[] = {
      {"two orientation mark modules", {{-5, -5}, {5, -4}}, true},
      {"a bullseye module", {{0, 2}}, true},
      {"two bullseye modules", {{0, 2}, {2, 0}}, false},
      {"a mode message module", {{-3, -5}}, false},
  };
  const TBitMatrix rune = ZintModules("-b AZRUNE", "25");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TBitMatrix damaged = rune;
    for (const auto& [x, y] : c.flipped) damaged.flip(5 + x, 5 + y);
    const auto content = DecodeAztecGrid(damaged);
    EXPECT_EQ(content.has_value(), c.reads);
    if (content) {
      EXPECT_EQ(content->message.text, "25");
    }
  }
}

TEST(AztecDecoder, ReadsStructuredAppend) {
  struct Case {
    std::string args;
    int index, count;
    std::string id;
  };
  for (const Case& c : {Case{"--structapp=2,3", 2, 3, ""}, Case{"--structapp=1,4,TICKET", 1, 4, "TICKET"}}) {
    SCOPED_TRACE(c.args);
    const auto content = ReadZint(c.args, "PART");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->message.text, "PART");
    EXPECT_EQ(content->message.saIndex, c.index);
    EXPECT_EQ(content->message.saCount, c.count);
    EXPECT_EQ(content->message.saId, c.id);
  }
}

// Mirrors first, then turns clockwise by quarters: (x, y) goes to (n - 1 - y, x), so (0, 0)
// becomes (n - 1, 0). The grid must be square, since its width serves for both sides; each module
// then has a target of its own and the result has no gaps.
TBitMatrix Transformed(const TBitMatrix& grid, int quarterTurns, bool mirrored) {
  const int n = grid.width();
  TBitMatrix out(n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int u = mirrored ? n - 1 - x : x, v = y;
      for (int i = 0; i < quarterTurns; ++i) {
        const int t = u;
        u = n - 1 - v;
        v = t;
      }
      out.SetBit(u, v, grid.GetBit(x, y));
    }
  return out;
}

TEST(AztecDecoder, ReadsEveryOrientation) {
  for (const char* args : {"--vers=2", "--vers=7"}) {
    const TBitMatrix grid = ZintModules(std::string("-b 92 ") + args, "TURNED");
    for (int turns = 0; turns < 4; ++turns)
      for (bool mirrored : {false, true}) {
        SCOPED_TRACE(testing::Message() << args << " turns " << turns << " mirrored " << mirrored);
        const auto content = DecodeAztecGrid(Transformed(grid, turns, mirrored));
        ASSERT_TRUE(content);
        EXPECT_EQ(content->message.text, "TURNED");
      }
  }
}

// Flips modules outside the bullseye and mode message, each in a codeword of its own at most.
TEST(AztecDecoder, CorrectsUpToTheCheckWordsAndNeverReadsWrong) {
  for (const char* args : {"--vers=3 --secure=2", "--vers=10 --secure=3"}) {
    const TBitMatrix grid = ZintModules(std::string("-b 92 ") + args, "CORRECT ME 0123456789");
    const auto clean = DecodeAztecGrid(grid);
    ASSERT_TRUE(clean);
    const int n = grid.width();
    // Half-width of the middle left untouched: offsets up to 5 span 11 modules in a compact
    // symbol, offsets up to 7 span 15 in a full one.
    const int core = clean->mode.compact ? 6 : 8;
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
      // Correcting a wrong codeword costs two check words, so half their number in flips must be
      // repaired. The later rounds go beyond that: there no result is acceptable, but a wrong text
      // is not.
      const int flips = round < 20 ? clean->checkCodewords / 2 : clean->checkCodewords;
      TBitMatrix damaged = grid;
      // A draw inside the middle is repeated without counting. The same module may be drawn twice
      // and so restored, which makes `flips` an upper bound on the wrong codewords.
      for (int i = 0; i < flips;) {
        const int x = static_cast<int>(random() % n), y = static_cast<int>(random() % n);
        if (std::abs(x - n / 2) < core && std::abs(y - n / 2) < core) continue;
        damaged.flip(x, y);
        ++i;
      }
      const auto content = DecodeAztecGrid(damaged);
      if (round < 20) {
        ASSERT_TRUE(content) << args << " round " << round;
      }
      if (content) {
        EXPECT_EQ(content->message.text, "CORRECT ME 0123456789");
      }
    }
  }
}

// A large symbol with part of it scrambled (random modules outside the bullseye and mode
// message): corrected while its check words suffice, else nothing, never a wrong text. A
// reading that misses the symbol altogether is given up before its costly correction.
TEST(AztecDecoder, LargeSymbolCorrectsWhatItsCheckWordsAllow) {
  std::string data;
  // Upper-case letters take five bits: 1400 make 7000 bits, or 584 words of 12, which leaves 640
  // of the 1224 as check words.
  for (int i = 0; i < 1400; ++i) data += static_cast<char>('A' + (i * 7) % 26);
  const TBitMatrix grid = ZintModules("-b 92 --vers=31", data);  // 131 modules, 640 of 1224 check words
  const int n = grid.width(), centre = n / 2;
  struct Case {
    const char* name;
    int rows;  // from the top, or all rows
    bool reads;
  };
  // 640 check words correct 320 wrong ones. As a rough share, 32 of 131 rows touch 299 of the 1224
  // words, which is within reach, and 44 rows touch 411, which is not.
  const Case kCases[] = {
      {"a quarter of its rows", 32, true},
      {"a third of its rows", 44, false},
      {"everything", n, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TBitMatrix damaged = grid;
    // Seeded anew for each case, so a larger area repeats the damage of a smaller one and adds
    // rows below it.
    std::mt19937 random(3);
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < n; ++x)
        if (std::max(std::abs(x - centre), std::abs(y - centre)) > 7 && random() % 2 == 0) damaged.flip(x, y);
    const auto content = DecodeAztecGrid(damaged);
    EXPECT_EQ(content.has_value(), c.reads);
    if (content) {
      EXPECT_EQ(content->message.text, data);
    }
  }
}

}  // namespace
}  // namespace quillon
