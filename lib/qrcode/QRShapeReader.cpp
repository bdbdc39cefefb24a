#include "qrcode/QRShapeReader.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/GridSampler.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/EdgeFollowingGrid.h"
#include "qrcode/detector/FinderShapes.h"
#include "qrcode/detector/FinderTriples.h"
#include "qrcode/detector/SymbolGrid.h"

namespace quillon {
namespace {

// Grids tried per finder shape found, beyond a few for every image: bounds the time spent on
// shapes that come from the symbols' data or the scene.
constexpr size_t kGridsPerShape = 3;
constexpr size_t kGridsPerImage = 12;
// And at most this many in all: a sheet of a hundred symbols needs a few hundred, while an
// image tiled with finder-like shapes would otherwise pay three for each of kMaxShapes.
constexpr size_t kMaxGrids = 600;
// Shapes grouped at most, in raster order: bounds the pairing work on images tiled with
// finder-like shapes, far above the few hundred of a sheet of symbols.
constexpr size_t kMaxShapes = 1500;
// Triples failed in a row before the rest are given up: the triples of real symbols come
// early in the order of misfit (photos of sheets of symbols fail a few dozen in a row at
// most), while an image tiled with finder-like shapes fails every one.
constexpr size_t kMaxFailedInRow = 150;

// The share of function-pattern modules a grid must read right to get the slower readings:
// a symbol with damage or glare keeps most of them, a grid sampled off clutter few.
constexpr float kFunctionPatternMatch = 0.75f;

// The module centres follow the greyscale's edges near each module first (creases), then
// over a wider area for longer (the smooth bend of a curved surface).
constexpr SymbolGrid::Following kFollowings[] = {{3, 2}, {6, 4}};

// The decoded grid, or null; malformed data in it counts as no symbol.
std::unique_ptr<TDecoderResult> decodeGrid(TQRDecoder& decoder, std::unique_ptr<TBitMatrix> bits,
                                           const THintDictionary* hints) {
  if (!bits) return nullptr;
  try {
    return decoder.decode(*bits, hints);
  } catch (const TGeneralError&) {
    return nullptr;
  }
}

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadQRCodesByShape(const TBitMatrix& image,
                                                             const THintDictionary* hints,
                                                             bool all,
                                                             const TLuminanceSource* grey) {
  std::vector<std::unique_ptr<TReadResult>> results;
  std::shared_ptr<const TLuminances> greyPixels;
  if (grey != nullptr && grey->Width() == image.width() && grey->Height() == image.height())
    greyPixels = grey->Matrix();
  const RunComponents components(image);
  const std::vector<FinderShape> shapes = FindFinderShapes(image, components, kMaxShapes);
  if (shapes.size() < 3) return results;
  const std::vector<FinderTriple> triples = GroupFinderTriples(shapes);

  std::vector<bool> used(shapes.size(), false);
  size_t budget = std::min(kMaxGrids, kGridsPerImage + kGridsPerShape * shapes.size());
  size_t failedInRow = 0;
  TQRDecoder decoder;
  for (const FinderTriple& triple : triples) {
    if (budget == 0 || failedInRow == kMaxFailedInRow) break;
    if (used[triple.topLeft] || used[triple.topRight] || used[triple.bottomLeft]) continue;
    const FinderShape& topLeft = shapes[triple.topLeft];
    const FinderShape& topRight = shapes[triple.topRight];
    const FinderShape& bottomLeft = shapes[triple.bottomLeft];

    std::unique_ptr<TDecoderResult> decoded;
    std::vector<int> dimensions = SymbolGrid::CandidateDimensions(image, topLeft, topRight, bottomLeft);
    for (size_t k = 0; k < dimensions.size() && !decoded && budget > 0; ++k) {
      --budget;
      const auto grid = SymbolGrid::Locate(image, topLeft, topRight, bottomLeft, dimensions[k]);
      if (!grid) continue;
      // The timing patterns' placement first: it also holds the alignment patterns' offsets.
      using Placement = SymbolGrid::Placement;
      std::unique_ptr<TBitMatrix> bits = grid->sample(
          image, grid->offers(Placement::Timed) ? Placement::Timed : Placement::Aligned);
      if (bits) {
        // The version information read from this grid names the dimension when the count
        // was off.
        const int named = DimensionFromVersionInformation(*bits);
        if (named != 0 && named != dimensions[k] &&
            std::find(dimensions.begin(), dimensions.end(), named) == dimensions.end())
          dimensions.insert(dimensions.begin() + static_cast<std::ptrdiff_t>(k) + 1, named);
      }
      decoded = decodeGrid(decoder, std::move(bits), hints);
      if (!decoded && grid->offers(Placement::Timed) && grid->offers(Placement::Aligned))
        decoded = decodeGrid(decoder, grid->sample(image, Placement::Aligned), hints);
      if (!decoded && (grid->offers(Placement::Timed) || grid->offers(Placement::Aligned)))
        decoded = decodeGrid(decoder, grid->sample(image, Placement::Plain), hints);
      float functionMatch = 0;
      if (!decoded && greyPixels) {
        auto greyBits = grid->sampleGrey(greyPixels->data(), image.width(), image.height(),
                                         Placement::Timed);
        if (greyBits) functionMatch = TQRDecoder::functionPatternMatch(*greyBits);
        decoded = decodeGrid(decoder, std::move(greyBits), hints);
      }
      // The slower readings only for a grid that shows the function patterns of a symbol.
      if (!decoded && greyPixels && functionMatch >= kFunctionPatternMatch) {
        const uint8_t* pixels = greyPixels->data();
        const int width = image.width(), height = image.height(), n = dimensions[k];
        for (const SymbolGrid::Following following : kFollowings) {
          if (decoded) break;
          const auto centres =
              grid->centresFollowingEdges(pixels, width, height, Placement::Timed, following);
          if (!centres) break;
          decoded = decodeGrid(
              decoder, sampleModulesFromGrey(pixels, width, height, n, n, *centres), hints);
          // Then each module from the middle of its area, those it cannot vouch for erased.
          if (!decoded)
            if (const auto modules = SampleGreyModules(pixels, width, height, n, *centres))
              decoded = decoder.decodeWithDoubts(modules->bits, modules->doubtful, hints);
        }
      }
    }
    if (!decoded) {
      ++failedInRow;
      continue;
    }
    failedInRow = 0;

    used[triple.topLeft] = used[triple.topRight] = used[triple.bottomLeft] = true;
    const auto point = [](const FinderShape& s) {
      return std::make_shared<TResultPoint>(static_cast<float>(s.centre.x),
                                            static_cast<float>(s.centre.y));
    };
    results.push_back(TQRCodeReader::resultOf(
        *decoded, TResultPoints{point(bottomLeft), point(topLeft), point(topRight)}));
    if (!all) break;
  }
  return results;
}

}  // namespace quillon
