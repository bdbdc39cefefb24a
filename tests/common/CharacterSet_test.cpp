#include "common/CharacterSet.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "common/BuiltinCharacterSets.h"
#include "common/CharacterSetECI.h"

namespace quillon {
namespace {

std::string Convert(const std::string& bytes, const std::string& name) {
  return ConvertToUtf8(TByteArray(bytes.begin(), bytes.end()), name).value_or("<unknown>");
}

// Names as a CHARACTER_SET hint or an ECI may carry them, in any case.
TEST(CharacterSetTest, NamesAndAliases) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } kCases[] = {
      {"ISO-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"iso-8859-1", "caf\xE9", "caf\xC3\xA9"},
      {"ISO8859_1", "caf\xE9", "caf\xC3\xA9"},
      {"latin1", "caf\xE9", "caf\xC3\xA9"},
      {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"SJIS", "\x93\x5F", "\xE7\x82\xB9"},
      {"Shift_JIS", "\x93\x5F", "\xE7\x82\xB9"},
      {"shift-jis", "\x93\x5F", "\xE7\x82\xB9"},
      {"EUC_JP", "\xC5\xC0", "\xE7\x82\xB9"},
      {"GB2312", "\xB0\xA1", "\xE5\x95\x8A"},
      {"Cp437", "\x82", "\xC3\xA9"},
      {"windows-1252", "\x80", "\xE2\x82\xAC"},
      {"Cp1252", "\x80", "\xE2\x82\xAC"},
      {"UTF-16BE", std::string("\x00\xE9", 2), "\xC3\xA9"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Convert(c.bytes, c.name), c.text) << c.name;
}

TEST(CharacterSetTest, InvalidSequencesAreReplacedAndUnknownNamesRefused) {
  EXPECT_EQ(Convert("a\xE9" "b", "UTF-8"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Convert("a\xC3", "UTF-8"), "a\xEF\xBF\xBD");  // cut short at the end
  EXPECT_EQ(Convert("", "UTF-8"), "");
  // Forms beyond U+10FFFF, five-byte forms, surrogates and overlong forms are no UTF-8: one
  // replacement per byte that starts no well-formed sequence.
  const std::string replaced4 = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  EXPECT_EQ(Convert("a\xF4\x93\x93\x93" "b", "UTF-8"), "a" + replaced4 + "b");
  EXPECT_EQ(Convert("\xF7\x90\xB0\xB0", "UTF-8"), replaced4);
  EXPECT_EQ(Convert("\xF8\x94\x94\x94\x94", "UTF-8"), replaced4 + "\xEF\xBF\xBD");
  EXPECT_EQ(Convert("\xED\xA0\x80", "UTF-8"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Convert("\xE0\x80\xAF", "UTF-8"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(Convert("\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80", "UTF-8"), "\xF4\x8F\xBF\xBF\xF0\x9F\x98\x80");
  EXPECT_EQ(Convert("a", "NO-SUCH-CHARSET"), "<unknown>");
  EXPECT_EQ(Convert("a", ""), "<unknown>");
  EXPECT_EQ(Convert("a\xE9", "UTF-8//IGNORE"), "<unknown>");
  // Long input passes through the converter's buffer in pieces.
  const std::string latin(5000, '\xE9');
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(Convert(latin, "ISO-8859-1"), expected);
}

// Each byte alone through the C library's converter; U+FFFD for one it refuses.
std::string ByIconv(uint8_t byte, const char* name) {
  iconv_t cd = iconv_open("UTF-8", name);
  char in[1] = {static_cast<char>(byte)}, out[8];
  char* inPtr = in;
  char* outPtr = out;
  size_t inLeft = 1, outLeft = sizeof out;
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok ? std::string(out, outPtr) : "\xEF\xBF\xBD";
}

// The library's own tables, which a build without iconv relies on, agree with the C library's
// converter on every byte of every single-byte set they hold.
TEST(BuiltinCharacterSetTest, SingleByteSetsMatchIconv) {
  std::vector<std::string> names = {"US-ASCII", "CP437", "ISO-8859-1"};
  for (int part = 2; part <= 16; ++part)
    if (part != 12) names.push_back("ISO-8859-" + std::to_string(part));
  for (const std::string& name : names) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::optional<std::string> text = ConvertBuiltIn({static_cast<uint8_t>(byte)}, name);
      ASSERT_TRUE(text.has_value()) << name;
      EXPECT_EQ(*text, ByIconv(static_cast<uint8_t>(byte), name.c_str())) << name << " " << byte;
    }
  }
  EXPECT_FALSE(ConvertBuiltIn({'a'}, "ISO-8859-12").has_value());
  EXPECT_FALSE(ConvertBuiltIn({'a'}, "Shift_JIS").has_value());
}

TEST(BuiltinCharacterSetTest, Utf16ByteOrderSurrogatesAndOddBytes) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } kCases[] = {
      {"UTF-16BE", std::string("\x00\x41\x20\xAC", 4), "A\xE2\x82\xAC"},
      {"UTF-16LE", std::string("\x41\x00\xAC\x20", 4), "A\xE2\x82\xAC"},
      {"UTF-16", std::string("\xFF\xFE\x41\x00", 4), "A"},    // byte-order mark, little endian
      {"UTF-16", std::string("\xFE\xFF\x00\x41", 4), "A"},
      {"UTF-16", std::string("\x00\x41", 2), "A"},              // none: big endian
      {"UTF-16BE", std::string("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80"},
      {"UTF-16BE", std::string("\xD8\x3D\x00\x41", 4), replacement + "A"},  // lone high half
      {"UTF-16BE", std::string("\xDE\x00", 2), replacement},                 // lone low half
      {"UTF-16BE", std::string("\x00\x41\x00", 3), "A" + replacement},      // odd byte
  };
  for (const auto& c : kCases) EXPECT_EQ(Convert(c.bytes, c.name), c.text) << c.name;
}

TEST(CharacterSetECITest, AssignmentsAndGaps) {
  const struct {
    int value;
    const char* name;  // null: none
  } kCases[] = {{0, "Cp437"},       {1, "ISO-8859-1"},  {2, "Cp437"},      {3, "ISO-8859-1"},
                {4, "ISO-8859-2"},  {13, "ISO-8859-11"}, {14, nullptr},     {15, "ISO-8859-13"},
                {18, "ISO-8859-16"}, {19, nullptr},      {20, "Shift_JIS"}, {24, "windows-1256"},
                {25, "UTF-16BE"},   {26, "UTF-8"},       {27, "US-ASCII"},  {30, "EUC-KR"},
                {31, nullptr},      {170, "US-ASCII"},   {899, nullptr},    {900, nullptr},
                {-1, nullptr}};
  for (const auto& c : kCases) {
    const TCharacterSetECI* entry = characterSetForECI(c.value);
    if (c.name == nullptr) {
      EXPECT_EQ(entry, nullptr) << c.value;
    } else {
      ASSERT_NE(entry, nullptr) << c.value;
      EXPECT_STREQ(entry->name, c.name);
      EXPECT_EQ(entry->value, c.value);
      // Every assigned character set is one the converter knows.
      EXPECT_TRUE(ConvertToUtf8({'a'}, entry->name).has_value()) << entry->name;
    }
  }
}

}  // namespace
}  // namespace quillon
