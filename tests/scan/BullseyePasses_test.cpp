#include "scan/BullseyePasses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Distortions.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::TTestImage;

// Aztec and MaxiCode symbols side by side on one page, scanned for every symbol of any kind:
// the readers' path reads the first of one kind and keeps the others of its search, and the
// kind it never reached is searched by its own pass; either way each symbol is read once.
TEST(BullseyePasses, EverySymbolScanReadsBothKindsOnAPage) {
  const test::TTempDir dir;
  const TTestImage page = test::SideBySide({test::RenderZint(dir, "-b 92 --scale=2 --vers=2", "AZTEC ONE"),
                                            test::RenderZint(dir, "-b 57 --mode=4 --scale=2", "MAXI ONE"),
                                            test::RenderZint(dir, "-b 92 --scale=2 --vers=6", "AZTEC TWO"),
                                            test::RenderZint(dir, "-b 57 --mode=4 --scale=2", "MAXI TWO")},
                                           40, 255);
  EXPECT_EQ(test::ScanAllTexts(page, TBarcodeFormat::AUTO),
            (std::vector<std::string>{"AZTEC ONE", "AZTEC TWO", "MAXI ONE", "MAXI TWO"}));
  EXPECT_EQ(test::ScanAllTexts(page, TBarcodeFormat::MAXICODE),
            (std::vector<std::string>{"MAXI ONE", "MAXI TWO"}));
}

}  // namespace
}  // namespace quillon
