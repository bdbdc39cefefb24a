#include "core/Bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quillon {
namespace {

// Every index is worked on once, in bands no shorter than asked (but for a range shorter
// than one band), on no more threads than asked.
TEST(BandsTest, EveryIndexOnceInBandsOfTheLeastLength) {
  struct Case {
    int count, threads, minBand, bands;
  };
  const Case cases[] = {
      {0, 4, 16, 0}, {10, 4, 16, 1}, {100, 1, 16, 1}, {100, 4, 16, 4},
      {100, 8, 16, 6}, {100, 0, 16, 1}, {7, 3, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " over " + std::to_string(c.threads));
    std::vector<int> seen(static_cast<size_t>(c.count));
    std::atomic<int> bands{0};
    std::mutex lock;
    ForEachBand(c.count, c.threads, c.minBand, [&](int begin, int end) {
      ++bands;
      if (c.count >= c.minBand) {
        EXPECT_GE(end - begin, c.minBand);
      }
      const std::lock_guard<std::mutex> hold(lock);
      for (int i = begin; i < end; ++i) ++seen[i];
    });
    EXPECT_EQ(bands, c.bands);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(seen[i], 1) << i;
  }
}

// A band's exception reaches the caller once every band has ended.
TEST(BandsTest, ABandsErrorIsRethrown) {
  std::atomic<int> done{0};
  EXPECT_THROW(ForEachBand(400, 4, 100,
                           [&](int begin, int) {
                             if (begin == 200) throw std::runtime_error("band");
                             ++done;
                           }),
               std::runtime_error);
  EXPECT_EQ(done, 3);
}

}  // namespace
}  // namespace quillon
