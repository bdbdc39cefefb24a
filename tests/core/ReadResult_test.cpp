/*
 * Checks the result object of a read and the dictionary of decoding hints. A result needs text or
 * bytes at construction, then gathers points and metadata through later calls, whose effect
 * depends on whether it already holds any. Hints are typed values looked up by key, and the tests
 * separate the lookups that throw from those that report absence quietly.
 */
#include "core/ReadResult.h"

#include <gtest/gtest.h>

#include "core/DecodeHintType.h"
#include "core/Exceptions.h"

namespace quillon {
namespace {

TResultPoints Points(int n) {
  TResultPoints points;
  for (int i = 0; i < n; ++i) points.push_back(std::make_shared<TResultPoint>(i, i));
  return points;
}

TEST(ReadResultTest, NeedsTextOrBytes) {
  EXPECT_NO_THROW(TReadResult("x", {}, {}, TBarcodeFormat::QR_CODE));
  EXPECT_NO_THROW(TReadResult("", {1}, {}, TBarcodeFormat::QR_CODE));
  try {
    TReadResult("", {}, {}, TBarcodeFormat::QR_CODE);
    FAIL() << "no error";
  } catch (const TInvalidArgumentError& e) {
    EXPECT_STREQ(e.what(), "Text and bytes are null.");
  }
}

TEST(ReadResultTest, AddResultPointsAdoptsOrAppendsAndSharesThePoints) {
  TReadResult result("x", {}, {}, TBarcodeFormat::CODE_128);
  const TResultPoints two = Points(2);
  result.addResultPoints(two);
  ASSERT_EQ(result.ResultPoints().size(), 2u);
  // Pointers are compared, not coordinates: Points() starts at (0, 0) on each call, so two[0] and
  // three[0] have equal coordinates and identity alone tells them apart.
  EXPECT_EQ(result.ResultPoints()[0], two[0]);

  result.addResultPoints({});
  EXPECT_EQ(result.ResultPoints().size(), 2u);

  const TResultPoints three = Points(3);
  result.addResultPoints(three);
  ASSERT_EQ(result.ResultPoints().size(), 5u);
  EXPECT_EQ(result.ResultPoints()[1], two[1]);
  // Appending keeps the order: the two old points stay at 0 and 1, and the three new ones take 2
  // to 4.
  EXPECT_EQ(result.ResultPoints()[2], three[0]);
  EXPECT_EQ(result.ResultPoints()[4], three[2]);
}

TEST(ReadResultTest, MetadataIsReplacedMergedOrAdopted) {
  TReadResult result("x", {}, {}, TBarcodeFormat::EAN_13);
  // The dictionary is null until something is put in, so readers must check it before looking up a
  // key.
  EXPECT_EQ(result.ResultMetaData(), nullptr);
  result.putMetadata(TResultMetadataType::ISSUE_NUMBER, 1);
  result.putMetadata(TResultMetadataType::ISSUE_NUMBER, 2);
  ASSERT_EQ(result.ResultMetaData()->size(), 1u);
  EXPECT_EQ(std::get<int>(result.ResultMetaData()->at(TResultMetadataType::ISSUE_NUMBER)), 2);

  result.putMetadata(TResultMetadataType::UPC_EAN_EXTENSION, std::string("12"));
  auto other = std::make_shared<TMetadataDictionary>();
  other->emplace(TResultMetadataType::SUGGESTED_PRICE, std::string("$1.00"));
  // The result already has metadata, so the entries are merged into its own dictionary and the two
  // stay separate objects.
  result.PutAllMetaData(other);
  EXPECT_EQ(result.ResultMetaData()->count(TResultMetadataType::UPC_EAN_EXTENSION), 1u);
  EXPECT_EQ(result.ResultMetaData()->count(TResultMetadataType::SUGGESTED_PRICE), 1u);
  EXPECT_NE(result.ResultMetaData(), other);

  TReadResult fresh("y", {}, {}, TBarcodeFormat::EAN_13);
  fresh.PutAllMetaData(nullptr);
  EXPECT_EQ(fresh.ResultMetaData(), nullptr);
  // With no metadata yet, the result takes over the caller's dictionary itself, so a later change
  // made through other shows in the result too.
  fresh.PutAllMetaData(other);
  EXPECT_EQ(fresh.ResultMetaData(), other);
}

TEST(HintDictionaryTest, ValuesHaveOneKindPerKey) {
  THintDictionary hints;
  hints.Add(TDecodeHintType::TRY_HARDER);
  hints.Add(TDecodeHintType::ALLOWED_LENGTHS, std::vector<int>{6, 8});
  hints.Add(TDecodeHintType::POSSIBLE_FORMATS, std::string("QR_CODE"));
  EXPECT_TRUE(HasHint(&hints, TDecodeHintType::TRY_HARDER));
  // A null dictionary counts as having no hints, so callers need no check of their own.
  EXPECT_FALSE(HasHint(nullptr, TDecodeHintType::TRY_HARDER));
  EXPECT_EQ(hints.GetAs<std::vector<int>>(TDecodeHintType::ALLOWED_LENGTHS).size(), 2u);
  // The value was stored as a string; asking for another type throws instead of converting it.
  EXPECT_THROW(hints.GetAs<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS),
               TInvalidCastError);
  EXPECT_THROW(hints.Get(TDecodeHintType::CHARACTER_SET), TInvalidArgumentError);
  // Adding an existing key throws, unlike putMetadata, which replaces the value.
  EXPECT_THROW(hints.Add(TDecodeHintType::TRY_HARDER), TInvalidArgumentError);
  // Find reports a missing key as null, where Get throws.
  EXPECT_EQ(hints.Find<std::string>(TDecodeHintType::CHARACTER_SET), nullptr);
}

}  // namespace
}  // namespace quillon
