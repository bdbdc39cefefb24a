#include "quillon/StructuredAppend.h"

#include <gtest/gtest.h>

#include "quillon/ReadBarcodes.h"
#include "support/Zint.h"

namespace quillon {
namespace {

ImageView ViewOf(const test::TTestImage& image) {
  return ImageView(image.pixels.data(), image.width, image.height, ImageFormat::BGRA);
}

// A Macro PDF417 file of three segments, each in an image of its own, read in any order.
TEST(StructuredAppend, JoinsTheSegmentsOfOneFile) {
  const test::TTempDir dir;
  const std::string parts[3] = {"The first part, ", "the second part ", "and the last."};
  std::vector<Barcode> read;
  for (int i : {2, 0, 1}) {
    const auto image = test::RenderZint(
        dir, "-b PDF417 --quietzones --scale=1 --structapp=" + std::to_string(i + 1) + ",3,4711", parts[i]);
    const auto barcode = ReadBarcode(ViewOf(image));
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->structuredAppend.index, i);
    EXPECT_EQ(barcode->structuredAppend.count, 3);
    // zint cuts the id "4711" into the codewords 471 and 1, each read as three digits.
    EXPECT_EQ(barcode->structuredAppend.id, "471001");
    read.push_back(*barcode);
  }
  EXPECT_EQ(JoinStructuredAppend(read), parts[0] + parts[1] + parts[2]);
  read.push_back(read[1]);  // read twice
  EXPECT_EQ(JoinStructuredAppend(read), parts[0] + parts[1] + parts[2]);

  std::vector<Barcode> missing = {read[0], read[1]};
  EXPECT_FALSE(JoinStructuredAppend(missing));
  std::vector<Barcode> mixed = read;
  mixed.back().structuredAppend.id = "471002";
  EXPECT_FALSE(JoinStructuredAppend(mixed));
}

}  // namespace
}  // namespace quillon
