/*
 * Runs MaxiCode pictures through the scan manager, restricted to that one format, and compares the
 * decoded text. The symbols come from two independent writers, BWIPP and Zint, and are read plain,
 * distorted, and two to a page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scan/ScanManager.h"
#include "support/Bwipp.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

// Turns a missing result into a readable word, so a failed scan shows up as a text mismatch
// instead of a null dereference.
std::string Text(const std::unique_ptr<TReadResult>& result) { return result ? result->Text() : "(nothing)"; }

std::unique_ptr<TReadResult> ScanMaxiCode(const TTestImage& image) {
  TScanManager manager(TBarcodeFormat::MAXICODE, nullptr);
  return manager.Scan(image.view());
}

TEST(MaxiCodeReader, ReadsThePostScriptWritersSymbols) {
  const test::TTempDir dir;
  EXPECT_EQ(Text(ScanMaxiCode(test::RenderBwipp(dir, "maxicode", "MAXICODE FROM BWIPP 42", "mode=4", 3, 400))),
            "MAXICODE FROM BWIPP 42");
}

// A slice of the distortion sweep, on the fields of a carrier's label.
TEST(MaxiCodeReader, ReadsUnderDistortions) {
  const test::TTempDir dir;
  const TTestImage base = test::OnCanvas(
      test::RenderZint(dir, "-b 57 --mode=2 --primary=152382802840001 --scale=3", "1Z00004951 PARCEL"), 30, 255);
  // The 15 digits given as primary come back as three fields, 152382802, 840 and 001, each closed
  // by a GS character. The literals are split after \x1D because a hex escape would otherwise
  // swallow the digits that follow it.
  const std::string text = "152382802\x1D" "840\x1D" "001\x1D" "1Z00004951 PARCEL";
  struct Case {
    const char* name;
    TTestImage image;
  };
  // Nested calls apply from the inside out: the parcel case is creased first, then tilted,
  // darkened and finally given noise.
  const Case kCases[] = {
      {"blurred", test::GaussianBlurred(base, 1.2)},
      {"noisy", test::WithGaussianNoise(base, 12, 1)},
      {"dim and uneven", test::UnderGradient(test::WithLevels(base, 40, 160), 0.4)},
      {"turned", test::Turned(base, 33, 255)},
      {"inverted", test::Negative(base)},
      {"tilted and turned", test::Turned(test::InPerspective(base, 0.15, 255), 33, 255)},
      {"parcel: creased, tilted, low light",
       test::WithGaussianNoise(
           test::WithLevels(test::InPerspective(test::Creased(base, 200, 180, 30, 0.3, 0), 0.12, 230), 30, 130), 5, 2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanMaxiCode(c.image);
    EXPECT_EQ(Text(result), text);
  }
}

TEST(MaxiCodeReader, FindsEverySymbolOnAPage) {
  const test::TTempDir dir;
  const TTestImage page = test::SideBySide({test::RenderZint(dir, "-b 57 --mode=4 --scale=2", "FIRST LABEL"),
                                            test::RenderZint(dir, "-b 57 --mode=4 --scale=2", "SECOND LABEL")},
                                           40, 255);
  EXPECT_EQ(test::ScanAllTexts(page, TBarcodeFormat::MAXICODE), (std::vector<std::string>{"FIRST LABEL", "SECOND LABEL"}));
}

}  // namespace
}  // namespace quillon
