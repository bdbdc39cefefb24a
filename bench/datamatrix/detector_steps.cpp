// Prints, for each image file, how many candidates of the Data Matrix search reach each step
// (shapes, quadrilaterals, fitted sides, finders, matching grids, decoded) and the time of the
// search in the readers' black matrix beside the greyscale conversion's and the
// binarization's; on stderr, each candidate's centre and the last step it reached.
//   quillon_datamatrix_steps FILE...
#include <chrono>
#include <cstdio>
#include <exception>

#include "core/BinaryBitmap.h"
#include "core/HybridBinarizer.h"
#include "core/RGBLuminanceSource.h"
#include "datamatrix/Detector.h"
#include "quillon/ImageFile.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon;
  std::printf(
      "file\tshapes\tquads\tsides\tfinders\tgrids\tdecoded\tgrey ms\tmatrix ms\tsearch ms\n");
  datamatrix::DetectorStats total;
  for (int i = 1; i < argc; ++i) {
    try {
      const ImageFile image = ImageFile::Load(argv[i]);
      auto start = std::chrono::steady_clock::now();
      const TBitmapView rgba{image.pixels(), image.width(), image.height(), image.width() * 4,
                             TPixelLayout::RGBA};
      auto grey = std::make_shared<TRGBLuminanceSource>(rgba, image.width(), image.height());
      const double greyMs = Ms(start);
      start = std::chrono::steady_clock::now();
      TBinaryBitmap bitmap(std::make_shared<THybridBinarizer>(grey));
      const TBitMatrix* matrix = bitmap.BlackMatrix();
      const double matrixMs = Ms(start);
      if (matrix == nullptr) continue;

      datamatrix::DetectorStats stats;
      datamatrix::DetectorOptions options;
      options.stats = &stats;
      const auto pixels = grey->Matrix();
      options.grey = pixels->data();
      options.greyWidth = grey->Width();
      options.greyHeight = grey->Height();
      start = std::chrono::steady_clock::now();
      const auto found = datamatrix::DetectSymbols(*matrix, options);
      const double searchMs = Ms(start);
      std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%.1f\t%.1f\t%.1f\n", argv[i], stats.shapes,
                  stats.quads, stats.sides, stats.finders, stats.grids, stats.decoded, greyMs,
                  matrixMs, searchMs);
      for (const auto& [centre, step] : stats.reached)
        std::fprintf(stderr, "%s\t%.0f\t%.0f\t%d\n", argv[i], centre.x, centre.y, step);
      total.shapes += stats.shapes;
      total.quads += stats.quads;
      total.sides += stats.sides;
      total.finders += stats.finders;
      total.grids += stats.grids;
      total.decoded += stats.decoded;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
    }
  }
  std::printf("all\t%d\t%d\t%d\t%d\t%d\t%d\n", total.shapes, total.quads, total.sides,
              total.finders, total.grids, total.decoded);
  return 0;
}
