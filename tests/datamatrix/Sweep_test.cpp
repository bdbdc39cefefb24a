/*
 * Renders a symbol of each size the encoder can make, several times under each distortion at
 * random angles, and prints a Markdown table of how many scans returned the exact text. It asserts
 * nothing, so the table is the whole result. One random generator feeds all the cells in a fixed
 * order, and two environment variables set the shots per cell and pick a single column.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "datamatrix/SymbolSize.h"
#include "scan/ScanManager.h"
#include "support/DataMatrixSymbols.h"

namespace quillon::test {
namespace {

// One column of the sweep: how its symbols are shot, each at a random turn.
struct Distortion {
  const char* name;
  GridShot shot;
};

// The full sweep: every size under every distortion at random angles, read / tried per cell
// (exact text only). Run by scripts/datamatrix_sweep.sh; CTest runs a slice in Detector_test.
TEST(DataMatrixSweep, DISABLED_EverySizeAndDistortion) {
  const int perCell = std::getenv("SWEEP_N") ? std::atoi(std::getenv("SWEEP_N")) : 3;
  const char* only = std::getenv("SWEEP_ONLY");  // one column's name, or all columns
  const std::vector<Distortion> distortions = {
      {"2px", {.module = 2}},
      {"3px", {.module = 3}},
      {"5px", {.module = 5}},
      {"8px", {.module = 8}},
      {"mirrored", {.module = 3, .mirrored = true}},
      {"inverted", {.module = 3, .inverted = true}},
      {"perspective", {.module = 4, .perspective = 0.2}},
      {"blur", {.module = 4, .blur = 1}},
      {"noise", {.module = 4, .noise = 40}},
  };
  std::printf("| size |");
  for (const Distortion& d : distortions) std::printf(" %s |", d.name);
  std::printf("\n|---|");
  for (size_t i = 0; i < distortions.size(); ++i) std::printf("---|");
  std::printf("\n");
  std::vector<int> columnRead(distortions.size()), columnTried(distortions.size());
  std::mt19937 random(7);
  const auto sizes = datamatrix::AllSymbolSizes();
  for (size_t v = 0; v < sizes.size(); ++v) {
    const datamatrix::SymbolSize& size = sizes[v];
    std::string text;
    // Letters for half the data capacity, running A to Z and round again: 3 data codewords give
    // "A", 12 give "ABCDEF".
    for (int i = 0; i < size.dataCodewords / 2; ++i) text += static_cast<char>('A' + i % 26);
    // Versions count from 1, so AllSymbolSizes must list the sizes in the encoder's order. A size
    // without a grid gets no row and stays out of the totals.
    const auto grid = ZintDataMatrix("--vers=" + std::to_string(v + 1), text);
    if (!grid) continue;
    std::printf("| %s |", size.Name().c_str());
    for (size_t d = 0; d < distortions.size(); ++d) {
      int read = 0;
      for (int k = 0; k < perCell; ++k) {
        GridShot shot = distortions[d].shot;
        shot.degrees = random() % 3600 / 10.0;
        const unsigned seed = random();
        // The skip comes after both draws, so a column run alone gets the same angles and seeds as
        // in the full sweep.
        if (only != nullptr && std::string(only) != distortions[d].name) continue;
        const TTestImage image = ShootGrid(*grid, shot, seed);
        TScanManager manager(TBarcodeFormat::DATA_MATRIX);
        const auto result = manager.Scan(image.view());
        read += result && result->Text() == text;
      }
      columnRead[d] += read;
      columnTried[d] += perCell;
      std::printf(" %d/%d |", read, perCell);
      std::fflush(stdout);
    }
    std::printf("\n");
  }
  std::printf("| all |");
  for (size_t d = 0; d < distortions.size(); ++d)
    std::printf(" %d/%d |", columnRead[d], columnTried[d]);
  std::printf("\n");
}

}  // namespace
}  // namespace quillon::test
