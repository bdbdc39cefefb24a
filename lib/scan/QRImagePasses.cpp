#include "scan/QRImagePasses.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "qrcode/QRShapeReader.h"
#include "qrcode/QRTripleSearch.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

// Triples decoded at most per matrix for the first symbol: a symbol's own triple fits better
// than all but a few false ones (finder-like structures in its data, a neighbour's
// patterns), and eight bound what a frame without a symbol costs. Every symbol is worth
// more: a sheet of several dozen symbols gets an attempt for each.
constexpr size_t kFirstSymbolAttempts = 8;
constexpr size_t kEverySymbolAttempts = 64;

// Pixels a search scans at most: a 4K frame (3840 x 2160, 8.3 million) whole; the rows of
// larger images (panoramas, page scans) are thinned out to keep it.
constexpr int64_t kMaxScannedPixels = int64_t{8} << 20;
// Image rows per step of the row scan, up to three steps: at a step of 3 a finder pattern
// of 2-pixel modules, whose core is 6 rows high, is still crossed by the two rows that
// confirm it.
constexpr int kRowsPerStep = 800;
constexpr int kMaxRowStep = 3;

// The row step of a search: every row of small images, where a finder pattern of a few pixels
// a module crosses few rows; coarser on large ones, where such patterns are rare.
int RowStep(const TBitMatrix& matrix) {
  const int64_t pixels = int64_t{matrix.width()} * matrix.height();
  const int64_t thinned = (pixels + kMaxScannedPixels - 1) / kMaxScannedPixels;
  const int step = std::clamp(matrix.height() / kRowsPerStep, 1, kMaxRowStep);
  return static_cast<int>(std::max<int64_t>(step, thinned));
}

// How a derived matrix is searched: by finder triples on its rows, and on small images (a
// quarter of the scan's pixels or fewer) also by finder shapes.
enum class TSearch { Triples, TriplesAndShapes };

// Searches matrix, whose pixels are scale x scale pixels of the scan's image, and adds what
// it finds with the points in the image's own coordinates.
void ScanMatrix(TScanState& state, const TBitMatrix* matrix, int scale, TSearch how,
                const TLuminanceSource* grey = nullptr) {
  if (matrix == nullptr || state.Satisfied()) return;
  TQRTripleSearch search;
  search.rowStep = RowStep(*matrix);
  search.all = state.WantAll();
  search.maxAttempts = state.WantAll() ? kEverySymbolAttempts : kFirstSymbolAttempts;
  std::vector<std::unique_ptr<TReadResult>> found =
      ReadQRByTriples(*matrix, state.Hints(), search);
  if (how == TSearch::TriplesAndShapes && (found.empty() || state.WantAll()))
    for (auto& result : ReadQRCodesByShape(*matrix, state.Hints(), state.WantAll(), grey))
      found.push_back(std::move(result));
  for (auto& result : found) {
    AddScaled(state, std::move(result), scale);
    if (state.Satisfied()) return;
  }
}

}  // namespace

void ScanQRTriples(TScanState& state) {
  ScanMatrix(state, HybridMatrix(state), 1, TSearch::Triples);
}

void ScanQRInverted(TScanState& state) {
  ScanMatrix(state, InvertedHybridMatrix(state), 1, TSearch::Triples);
}

void ScanQRHalf(TScanState& state) {
  // The shape search of this matrix is a pass of its own (qr-shapes-half).
  ScanMatrix(state, DownscaledHybridMatrix(state, 2), 2, TSearch::Triples);
}

void ScanQRQuarter(TScanState& state) {
  ScanMatrix(state, DownscaledHybridMatrix(state, 4), 4, TSearch::TriplesAndShapes,
             DownscaledLuminance(state, 4).get());
}

}  // namespace quillon
