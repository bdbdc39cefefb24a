/*
 * Draws Aztec symbols with two outside encoders, puts some through image distortions, scans them
 * and compares what comes back with what was encoded. Each rendered or distorted image goes
 * through ScanAztec, and Text or Bytes turns the result into a plain string, with a marker where
 * nothing was read. The page test goes through ScanAllTexts instead, as it expects several symbols
 * from one image. Every test has its own temporary folder for the encoder's files and shares no
 * state with the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/ScanManager.h"
#include "support/Bwipp.h"
#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

std::string Text(const std::unique_ptr<TReadResult>& result) { return result ? result->Text() : "(nothing)"; }

// Compares content byte for byte, which the text form cannot do for binary data. The first byte
// segment is taken, so a list of segments must not be empty. The two markers tell a symbol that
// was not read, or has no metadata, from one read without byte segments.
std::string Bytes(const std::unique_ptr<TReadResult>& result) {
  if (!result || !result->ResultMetaData()) return "(nothing)";
  const auto it = result->ResultMetaData()->find(TResultMetadataType::BYTE_SEGMENTS);
  if (it == result->ResultMetaData()->end()) return "(no bytes)";
  const TByteArray& bytes = std::get<TByteSegments>(it->second).front();
  return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<TReadResult> ScanAztec(const TTestImage& image) {
  // A new manager for each image, so nothing found in one case can carry over to the next.
  TScanManager manager(TBarcodeFormat::AZTEC, nullptr);
  return manager.Scan(image.view());
}

// The second encoder: its own choice of layers and check words for the same content.
TEST(AztecReader, ReadsThePostScriptWritersSymbols) {
  const test::TTempDir dir;
  struct Case {
    const char* name;
    std::string data;
    std::string options;
  };
  std::string binary;
  // 37 is odd, so the first 256 steps give every byte value once, zero included, and the last 44
  // repeat the start. For example, i = 7 gives 259, which the mask cuts to 3.
  for (int i = 0; i < 300; ++i) binary += static_cast<char>((i * 37) & 0xFF);
  const Case kCases[] = {
      {"compact", "Hello BWIPP", "format=compact"},
      {"full", "FULL RANGE symbol 0123456789", "format=full"},
      {"high check share", "More checking", "eclevel=80"},
      {"binary", binary, ""},
      {"large", std::string(1200, 'x') + "0123456789", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto result = ScanAztec(test::RenderBwipp(dir, "azteccode", c.data, c.options, 3, 600));
    EXPECT_EQ(Bytes(result), c.data);
  }
  EXPECT_EQ(Text(ScanAztec(test::RenderBwipp(dir, "azteccode", "77", "format=rune", 4, 200))), "77");
}

// One case of each distortion the photo-like sets combine.
TEST(AztecReader, ReadsUnderDistortions) {
  const test::TTempDir dir;
  const std::string data = "Distorted AZTEC 2026-12-30 ticket 0042";
  const TTestImage base = test::OnCanvas(test::RenderZint(dir, "-b 92 --scale=1.5 --vers=6", data), 30, 255);
  struct Case {
    const char* name;
    TTestImage image;
  };
  // Nested calls apply from the inside out: the parcel is creased, then tilted, then dimmed, and
  // the noise comes last. All cases start from the same base image, so a failure points to its own
  // distortion.
  const Case kCases[] = {
      {"blurred", test::GaussianBlurred(base, 1.2)},
      {"noisy", test::WithGaussianNoise(base, 30, 1)},
      {"dim and uneven", test::UnderGradient(test::WithLevels(base, 40, 160), 0.4)},
      {"inverted", test::Negative(base)},
      {"tilted and turned", test::Turned(test::InPerspective(base, 0.25, 255), 33, 255)},
      {"ticket on a phone screen", test::OnScreen(test::Turned(base, 12, 255), 4, 3.5, 60, 60, 50)},
      {"parcel: creased, tilted, low light",
       test::WithGaussianNoise(
           test::WithLevels(test::InPerspective(test::Creased(base, 80, 70, 30, 0.3, 0), 0.12, 230), 30, 130), 5, 2)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(ScanAztec(c.image)), data);
  }
}

// Where the black matrix loses modules the greyscale still holds, or one plane map cannot
// follow the symbol: read again from the grey image, and refitted region by region.
TEST(AztecReader, ReadsWhatTheBlackMatrixLoses) {
  const test::TTempDir dir;
  const std::string data = "PARCEL 7731 0042 X";
  const TTestImage base = test::OnCanvas(test::RenderZint(dir, "-b 92 --scale=1.5 --vers=3", data), 30, 240);
  const TTestImage rune = test::OnCanvas(test::RenderZint(dir, "-b AZRUNE --scale=2", "181"), 30, 255);
  struct Case {
    const char* name;
    TTestImage image;
    std::string text;
  };
  // The expected text is part of the row because the rune carries only a number, while the other
  // two rows share the parcel text.
  const Case kCases[] = {
      {"rune in heavy noise", test::WithGaussianNoise(rune, 45, 3), "181"},
      {"dim, blurred and noisy", test::WithGaussianNoise(test::GaussianBlurred(test::WithLevels(base, 20, 110), 1.1), 6, 1),
       data},
      {"crease shifting the far side, tilted", test::InPerspective(test::Creased(base, 60, 55, 70, 0.3, 1.2), 0.08, 240),
       data},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Text(ScanAztec(c.image)), c.text);
  }
}

// Every symbol of a page: compact, full and a rune side by side.
TEST(AztecReader, FindsEverySymbolOnAPage) {
  const test::TTempDir dir;
  const TTestImage page = test::SideBySide({test::RenderZint(dir, "-b 92 --scale=2 --vers=2", "FIRST"),
                                            test::RenderZint(dir, "-b 92 --scale=2 --vers=9", "SECOND SYMBOL"),
                                            test::RenderZint(dir, "-b AZRUNE --scale=2", "203")},
                                           30, 255);
  // The expected list is in byte order ('2' before 'F' before 'S'), not in the order of the
  // symbols on the page, where the rune comes last.
  EXPECT_EQ(test::ScanAllTexts(page, TBarcodeFormat::AZTEC), (std::vector<std::string>{"203", "FIRST", "SECOND SYMBOL"}));
}

}  // namespace
}  // namespace quillon
