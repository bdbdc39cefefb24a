/*
 * Renders GS1 symbols of several formats with zint, reads them back through ReadBarcode and checks
 * the GS1 part of the result: the flag, the human-readable text, the validity and the element
 * names. Each table row holds the encoder's arguments, the data and the expected outcome. A plain
 * Code 128 at the end shows that the same path leaves an ordinary symbol without GS1 data.
 */
#include <gtest/gtest.h>

#include "quillon/ReadBarcodes.h"
#include "support/Zint.h"

namespace quillon {
namespace {

ImageView ViewOf(const test::TTestImage& image) {
  return ImageView(image.pixels.data(), image.width, image.height, ImageFormat::BGRA);
}

// Every GS1 symbol, whatever its format, gives the human-readable form and its AIs; one that
// breaks an AI's rules is still reported, marked invalid.
TEST(GS1Results, EveryFormatThroughOneParser) {
  struct Case {
    const char* name;
    std::string zintArgs;
    std::string data;
    ReaderOptions options;
    std::string humanReadable;
    std::vector<std::string> names;
    bool valid;
  };
  // The rows with --gs1nocheck let zint encode data it would otherwise refuse, such as 251301 with
  // month 13; the reader must still split it into elements and only turn gs1Valid off. DataBar
  // rows given bare digits gain the AI and a check digit: 0952123454321 reads as
  // (01)09521234543213.
  const Case cases[] = {
      {"GS1-128", "-b 16 --scale=2", "[01]09521234543213[17]250101[10]ABC", {},
       "(01)09521234543213(17)250101(10)ABC", {"GTIN", "USE BY or EXPIRY", "BATCH/LOT"}, true},
      {"GS1-128 read as GS1", "-b 16 --scale=2", "[10]ABC[21]7", ReaderOptions().setGS1(true),
       "(10)ABC(21)7", {"BATCH/LOT", "SERIAL"}, true},
      {"GS1-128, month 13", "-b 16 --gs1nocheck --scale=2", "[17]251301[10]AB", {},
       "(17)251301(10)AB", {"USE BY or EXPIRY", "BATCH/LOT"}, false},
      {"GS1 QR", "-b 58 --gs1 --scale=3", "[01]09521234543213[3103]001750", {},
       "(01)09521234543213(3103)001750", {"GTIN", "NET WEIGHT (kg)"}, true},
      {"GS1 Data Matrix, day 32", "-b 71 --gs1 --gs1nocheck --scale=3", "[01]09521234543213[17]250132", {},
       "(01)09521234543213(17)250132", {"GTIN", "USE BY or EXPIRY"}, false},
      {"GS1 Aztec", "-b 92 --gs1 --scale=3", "[00]095212345678901235[21]X1", {},
       "(00)095212345678901235(21)X1", {"SSCC", "SERIAL"}, true},
      {"DataBar Limited", "-b DBAR_LTD --scale=2", "1501234567890", {}, "(01)15012345678907",
       {"GTIN"}, true},
      {"DataBar", "-b DBAR_OMN --scale=2", "0952123454321", {}, "(01)09521234543213", {"GTIN"},
       true},
      {"DataBar Expanded", "-b DBAR_EXP --scale=2", "[01]09521234543213[3922]299[10]A1", {},
       "(01)09521234543213(3922)299(10)A1", {"GTIN", "PRICE", "BATCH/LOT"}, true},
  };
  const test::TTempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rendered image is a temporary that lives until this statement ends, so the view into its
    // pixels holds for the whole read.
    const std::optional<Barcode> barcode =
        ReadBarcode(ViewOf(test::RenderZint(dir, c.zintArgs, c.data)), c.options);
    ASSERT_TRUE(barcode);
    EXPECT_TRUE(barcode->gs1);
    EXPECT_EQ(barcode->gs1HumanReadable, c.humanReadable);
    EXPECT_EQ(barcode->gs1Valid, c.valid);
    std::vector<std::string> names;
    for (const GS1Element& element : barcode->gs1Elements) names.push_back(element.name);
    EXPECT_EQ(names, c.names);
  }
  const std::optional<Barcode> plain =
      ReadBarcode(ViewOf(test::RenderZint(dir, "-b 20 --scale=2", "01234567")));
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->gs1);
  EXPECT_TRUE(plain->gs1Elements.empty());
}

}  // namespace
}  // namespace quillon
