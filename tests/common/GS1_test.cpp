/*
 * Parses GS1 element strings and checks how they are split, printed and judged. Most cases sit in
 * one table that runs through ParseGS1 and compares the readable form, the application identifiers
 * (AIs) and the error of each element. The remaining tests cover names and values, input without
 * elements, and the two lookups that work without a full parse. A broken rule marks its element
 * but does not discard it.
 */
#include "common/GS1.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// Each case: an element string ('|' for the separator), its human-readable form, and for each
// element its AI and the rule it breaks ("" when valid).
TEST(GS1Test, ElementStrings) {
  // The check digit rows can be worked by hand: 0952123454321 weighted 3, 1, 3 and so on adds up
  // to 77, so 3 completes it to 80 and a final 4 is wrong. In "42225010A" the value of 422 runs to
  // the end because no separator stops it, giving six characters where three are allowed. An
  // unknown AI is printed without parentheses and has an empty ai.
  const struct {
    const char* name;
    std::string data;
    std::string humanReadable;
    std::vector<std::pair<std::string, std::string>> elements;
  } kCases[] = {
      {"fixed lengths need no separator", "010952123454321317250101", "(01)09521234543213(17)250101",
       {{"01", ""}, {"17", ""}}},
      {"variable length last without separator", "010952123454321310ABC",
       "(01)09521234543213(10)ABC", {{"01", ""}, {"10", ""}}},
      {"separator after a variable length", "10ABC-1|21XYZ", "(10)ABC-1(21)XYZ",
       {{"10", ""}, {"21", ""}}},
      {"decimal in the AI", "01995012345678943103001750|3922199", "(01)99501234567894(3103)001750(3922)199",
       {{"01", ""}, {"3103", ""}, {"3922", ""}}},
      {"day 00 where allowed", "17251100", "(17)251100", {{"17", ""}}},
      {"leap day", "1124022915240229", "(11)240229(15)240229", {{"11", ""}, {"15", ""}}},
      {"currency and price", "39310978123", "(3931)0978123", {{"3931", ""}}},
      {"wrong check digit", "0109521234543214", "(01)09521234543214", {{"01", "check digit"}}},
      {"wrong SSCC check digit", "00123456789012345670", "(00)123456789012345670",
       {{"00", "check digit"}}},
      {"too short at the end", "01095212345", "(01)095212345", {{"01", "too short"}}},
      {"variable length over its maximum", "10ABCDEFGHIJKLMNOPQRSTU",
       "(10)ABCDEFGHIJKLMNOPQRSTU", {{"10", "too long"}}},
      {"fixed length, not predefined, without separator", "422250|10A", "(422)250(10)A",
       {{"422", ""}, {"10", ""}}},
      {"fixed length run on into the next AI", "42225010A", "(422)25010A", {{"422", "too long"}}},
      {"month 13", "17251301", "(17)251301", {{"17", "date"}}},
      {"31 April", "15250431", "(15)250431", {{"15", "date"}}},
      {"29 February of a common year", "11250229", "(11)250229", {{"11", "date"}}},
      {"day 00 where not allowed", "7006251100|10A", "(7006)251100(10)A",
       {{"7006", "date"}, {"10", ""}}},
      {"hour 24", "70032501012400", "(7003)2501012400", {{"7003", "date"}}},
      {"letter in a numeric AI", "30A2", "(30)A2", {{"30", "character outside its set"}}},
      {"character outside the 82", "21AB#C", "(21)AB#C", {{"21", "character outside its set"}}},
      {"CPID takes '#'", "8010AB#C", "(8010)AB#C", {{"8010", ""}}},
      {"decimal digit out of range", "3109001750", "3109001750",
       {{"", "unknown application identifier"}}},
      {"unknown AI, parsing resumes after the separator", "2399|10A", "2399(10)A",
       {{"", "unknown application identifier"}, {"10", ""}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string data = c.data;
    // A hex escape in a literal takes in every hex digit after it, so a separator written directly
    // before "10A" would swallow those characters. The '|' avoids that and must not occur as data
    // in a row.
    std::replace(data.begin(), data.end(), '|', kGS1Separator);
    const TGS1Reading reading = ParseGS1(data);
    EXPECT_EQ(reading.humanReadable, c.humanReadable);
    // Stops the case on a different count, since the loop below indexes the parsed elements by the
    // expected number.
    ASSERT_EQ(reading.elements.size(), c.elements.size());
    bool valid = true;
    for (size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(reading.elements[i].ai, c.elements[i].first);
      EXPECT_EQ(reading.elements[i].error, c.elements[i].second);
      valid = valid && c.elements[i].second.empty();
    }
    // One faulty element makes the whole reading invalid, even when the others are fine.
    EXPECT_EQ(reading.valid(), valid);
  }
}

TEST(GS1Test, ElementsKeepNamesAndValues) {
  // The parser sees one unbroken string. The weight has a fixed length of six digits, so AI 10 is
  // recognised right after it without a separator. Its value stays "000123", with the decimal
  // places left in the AI.
  const TGS1Reading reading = ParseGS1("0109521234543213" "3103000123" "10LOT 7");
  ASSERT_EQ(reading.elements.size(), 3u);
  EXPECT_EQ(reading.elements[0].name, "GTIN");
  EXPECT_EQ(reading.elements[0].value, "09521234543213");
  EXPECT_EQ(reading.elements[1].name, "NET WEIGHT (kg)");
  EXPECT_EQ(reading.elements[1].value, "000123");
  // A space is not one of the 82 characters: kept as read, marked.
  EXPECT_EQ(reading.elements[2].value, "LOT 7");
  EXPECT_FALSE(reading.elements[2].valid());
  EXPECT_FALSE(reading.valid());
}

TEST(GS1Test, EmptyAndSeparatorsOnly) {
  // No input is not valid input, although there is no faulty element to blame.
  EXPECT_FALSE(ParseGS1("").valid());
  const TGS1Reading reading = ParseGS1("\x1D\x1D");
  EXPECT_TRUE(reading.elements.empty());
  EXPECT_EQ(reading.humanReadable, "");
}

TEST(GS1Test, IdentifiersAndLookup) {
  for (const char* id : {"]C1", "]e0", "]d2", "]Q3", "]z1", "]J1"}) EXPECT_TRUE(IsGS1Identifier(id)) << id;
  for (const char* id : {"]C0", "]Q1", "]d1", "]E0", ""}) EXPECT_FALSE(IsGS1Identifier(id)) << id;
  // The lookup reads the AI from the front of a longer string and ignores the data behind it. A
  // lone "2" is only the beginning of an AI, so the entry returned has an empty ai.
  EXPECT_EQ(FindGS1AI("3922199").ai, "3922");
  EXPECT_EQ(FindGS1AI("3922199").name, "PRICE");
  EXPECT_EQ(FindGS1AI("7030123ABC").ai, "7030");
  EXPECT_TRUE(FindGS1AI("2").ai.empty());
}

}  // namespace
}  // namespace quillon
