/*
 * Decodes a rendered MaxiCode symbol straight from a black matrix, without a scan manager, after
 * the picture has been turned, tilted or mirrored. Zint draws the symbol once, and each distorted
 * copy starts from that same upright canvas.
 */
#include <gtest/gtest.h>

#include <string>

#include "maxicode/MaxiCodeDetector.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

std::vector<std::string> Read(const TTestImage& image) {
  std::vector<std::string> texts;
  for (const auto& symbol : ReadMaxiCodeSymbols(test::BlackMatrixOf(image), true)) texts.push_back(symbol.content.text);
  return texts;
}

TEST(MaxiCodeDetector, ReadsTurnedTiltedAndMirroredSymbols) {
  const test::TTempDir dir;
  const std::string data = "MAXICODE DETECTOR 0123456789";
  const TTestImage upright = test::OnCanvas(test::RenderZint(dir, "-b 57 --mode=4 --scale=4", data), 30, 255);
  for (double degrees : {0.0, 17.0, 45.0, 90.0, 200.0, 313.0}) {
    SCOPED_TRACE(degrees);
    // Comparing the whole list also catches a symbol reported twice, not just a misread one.
    EXPECT_EQ(Read(test::Turned(upright, degrees, 255)), std::vector<std::string>{data});
  }
  EXPECT_EQ(Read(test::InPerspective(upright, 0.1, 255)), std::vector<std::string>{data}) << "perspective";
  EXPECT_EQ(Read(test::Mirrored(upright)), std::vector<std::string>{data}) << "mirrored";
}

}  // namespace
}  // namespace quillon
