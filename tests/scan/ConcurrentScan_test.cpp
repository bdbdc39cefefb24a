// Separate scan managers share no mutable state, so they may scan on separate threads at once
// and each gets exactly what a lone scan gets. Run under the sanitizers, this also checks
// that the shared tables are built safely on first use from several threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "scan/ScanManager.h"
#include "support/TestImages.h"

namespace quillon {
namespace {

std::string Outcome(TScanManager& manager, const test::TTestImage& image) {
  auto result = manager.Scan(image.view());
  return result ? std::string(ToString(result->BarcodeFormat())) + ":" +
                      result->Text()
                : "none";
}

TEST(ConcurrentScanTest, SeparateManagersOnSeparateThreads) {
  std::vector<test::TTestImage> images;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(QUILLON_SOURCE_DIR) / "samples"))
    images.push_back(test::LoadImageFile(entry.path()));
  ASSERT_FALSE(images.empty());

  constexpr int kThreads = 4;
  std::vector<std::vector<std::string>> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      TScanManager manager;
      for (int round = 0; round < 3; ++round)
        for (const auto& image : images) outcomes[t].push_back(Outcome(manager, image));
    });
  }
  for (auto& thread : threads) thread.join();

  TScanManager lone;
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round)
    for (const auto& image : images) expected.push_back(Outcome(lone, image));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(outcomes[t], expected) << "thread " << t;
}

}  // namespace
}  // namespace quillon
