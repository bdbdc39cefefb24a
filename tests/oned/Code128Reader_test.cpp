#include "oned/Code128Reader.h"

#include <gtest/gtest.h>

#include "core/ScanManager.h"
#include "support/Zint.h"

namespace quillon {
namespace {

using test::RenderZint;
using test::TTempDir;

TEST(Code128Smoke, Hello) {
  TTempDir dir;
  for (int scale : {2, 3, 4, 5, 6, 8, 10}) {
    auto image = RenderZint(dir, "-b 20 -w 10 --scale=" + std::to_string(scale / 2.0), "Hello");
    TScanManager manager;
    auto result = manager.Scan(image.view());
    ASSERT_TRUE(result) << scale;
    EXPECT_EQ(result->Text(), "Hello");
  }
}

}  // namespace
}  // namespace quillon
