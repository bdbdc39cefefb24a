#include "qrcode/QRShapeReader.h"

#include <algorithm>
#include <optional>

#include "core/Exceptions.h"
#include "core/GridSampler.h"
#include "qrcode/QRCodeReader.h"
#include "qrcode/decoder/QRDecoder.h"
#include "qrcode/detector/EdgeFollowingGrid.h"
#include "qrcode/detector/EqualisedModules.h"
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

// Grids read with their blur undone per image at most: the few blurred symbols of a photo
// need a handful, while a sheet of sharp symbols or clutter would pay for every failed grid.
constexpr int kEqualisedGrids = 64;

// The module centres follow the greyscale's edges near each module first (creases), then
// over a wider area for longer (the smooth bend of a curved surface).
constexpr SymbolGrid::Following kFollowings[] = {{3, 2}, {6, 4}};

// Two shapes left over pair up into this many guesses of a symbol with a lost third pattern
// at most: a photo has a few such symbols, clutter many pairs.
constexpr size_t kMaxPairs = 24;
// Grids tried for them in all: most guesses fail at once, on the format information.
constexpr size_t kPairGrids = 48;
// The share of both timing patterns' modules a grid so placed must read right: a guess on
// the wrong side of the pair reads about half of the new one.
constexpr double kGuessTimingMatch = 0.65;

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

// Reads the symbol three finder patterns place, one grid for each dimension tried while
// the budget lasts.
class TripleReader {
 public:
  TripleReader(const TBitMatrix& image, const THintDictionary* hints, const uint8_t* grey)
      : image_(image), hints_(hints), grey_(grey) {}

  std::unique_ptr<TDecoderResult> read(const FinderShape& topLeft, const FinderShape& topRight,
                                       const FinderShape& bottomLeft, size_t& budget,
                                       double minTimingMatch = 0);

 private:
  // The grid read with its blur undone, as it stands and then with doubtful modules erased.
  std::unique_ptr<TDecoderResult> readEqualised(int dimension, const std::vector<PointF>& centres);

  const TBitMatrix& image_;
  const THintDictionary* hints_;
  const uint8_t* grey_;  // the matrix's greyscale, or null
  TQRDecoder decoder_;
  int equalisedLeft_ = kEqualisedGrids;
};

std::unique_ptr<TDecoderResult> TripleReader::read(const FinderShape& topLeft,
                                                   const FinderShape& topRight,
                                                   const FinderShape& bottomLeft,
                                                   size_t& budget, double minTimingMatch) {
  std::unique_ptr<TDecoderResult> decoded;
  std::vector<int> dimensions =
      SymbolGrid::CandidateDimensions(image_, topLeft, topRight, bottomLeft);
  for (size_t k = 0; k < dimensions.size() && !decoded && budget > 0; ++k) {
    --budget;
    const auto grid =
        SymbolGrid::Locate(image_, topLeft, topRight, bottomLeft, dimensions[k], minTimingMatch);
    if (!grid) continue;
    // The timing patterns' placement first: it also holds the alignment patterns' offsets.
    using Placement = SymbolGrid::Placement;
    std::unique_ptr<TBitMatrix> bits = grid->sample(
        image_, grid->offers(Placement::Timed) ? Placement::Timed : Placement::Aligned);
    if (bits) {
      // The version information read from this grid names the dimension when the count
      // was off.
      const int named = DimensionFromVersionInformation(*bits);
      if (named != 0 && named != dimensions[k] &&
          std::find(dimensions.begin(), dimensions.end(), named) == dimensions.end())
        dimensions.insert(dimensions.begin() + static_cast<std::ptrdiff_t>(k) + 1, named);
    }
    decoded = decodeGrid(decoder_, std::move(bits), hints_);
    if (!decoded && grid->offers(Placement::Timed) && grid->offers(Placement::Aligned))
      decoded = decodeGrid(decoder_, grid->sample(image_, Placement::Aligned), hints_);
    if (!decoded && (grid->offers(Placement::Timed) || grid->offers(Placement::Aligned)))
      decoded = decodeGrid(decoder_, grid->sample(image_, Placement::Plain), hints_);
    if (decoded || !grey_) continue;
    const int width = image_.width(), height = image_.height(), n = dimensions[k];
    auto greyBits = grid->sampleGrey(grey_, width, height, Placement::Timed);
    const float functionMatch = greyBits ? TQRDecoder::functionPatternMatch(*greyBits) : 0.0f;
    decoded = decodeGrid(decoder_, std::move(greyBits), hints_);
    // The slower readings only for a grid that shows the function patterns of a symbol.
    if (decoded || functionMatch < kFunctionPatternMatch) continue;
    std::optional<std::vector<PointF>> followed;
    for (const SymbolGrid::Following following : kFollowings) {
      if (decoded) break;
      auto centres =
          grid->centresFollowingEdges(grey_, width, height, Placement::Timed, following);
      if (!centres) break;
      decoded = decodeGrid(decoder_, sampleModulesFromGrey(grey_, width, height, n, n, *centres),
                           hints_);
      // Then each module from the middle of its area, those it cannot vouch for erased.
      if (!decoded)
        if (const auto modules = SampleGreyModules(grey_, width, height, n, *centres))
          decoded = decoder_.decodeWithDoubts(modules->bits, modules->doubtful, hints_);
      followed = std::move(centres);
    }
    // Last, the blur undone: on the grid as placed, then as the edges moved it.
    if (!decoded) decoded = readEqualised(n, grid->modulePositions(Placement::Timed));
    if (!decoded && followed) decoded = readEqualised(n, *followed);
  }
  return decoded;
}

std::unique_ptr<TDecoderResult> TripleReader::readEqualised(int dimension,
                                                           const std::vector<PointF>& centres) {
  if (equalisedLeft_ == 0) return nullptr;
  --equalisedLeft_;
  const auto modules =
      EqualiseModules(grey_, image_.width(), image_.height(), dimension, centres);
  if (!modules) return nullptr;
  if (auto decoded = decodeGrid(decoder_, std::make_unique<TBitMatrix>(modules->bits), hints_))
    return decoded;
  return decoder_.decodeWithDoubts(modules->bits, modules->doubtful, hints_);
}

// The result with the finder centres bottom-left, top-left, top-right.
std::unique_ptr<TReadResult> resultOf(const TDecoderResult& decoded,
                                      const FinderCorners& patterns) {
  const auto point = [](const FinderShape& s) {
    return std::make_shared<TResultPoint>(static_cast<float>(s.centre.x),
                                          static_cast<float>(s.centre.y));
  };
  return TQRCodeReader::resultOf(
      decoded, TResultPoints{point(patterns[2]), point(patterns[0]), point(patterns[1])});
}

}  // namespace

std::vector<std::unique_ptr<TReadResult>> ReadQRCodesByShape(const TBitMatrix& image,
                                                             const THintDictionary* hints,
                                                             bool all,
                                                             const TLuminanceSource* grey,
                                                             const RunComponents* given) {
  std::vector<std::unique_ptr<TReadResult>> results;
  std::shared_ptr<const TLuminances> greyPixels;
  if (grey != nullptr && grey->Width() == image.width() && grey->Height() == image.height())
    greyPixels = grey->Matrix();
  std::optional<RunComponents> own;
  if (given == nullptr) own.emplace(image);
  const RunComponents& components = given != nullptr ? *given : *own;
  const std::vector<FinderShape> shapes = FindFinderShapes(image, components, kMaxShapes);
  if (shapes.size() < 2) return results;
  const std::vector<FinderTriple> triples = GroupFinderTriples(shapes);

  std::vector<bool> used(shapes.size(), false);
  size_t budget = std::min(kMaxGrids, kGridsPerImage + kGridsPerShape * shapes.size());
  size_t failedInRow = 0;
  TripleReader reader(image, hints, greyPixels ? greyPixels->data() : nullptr);
  for (const FinderTriple& triple : triples) {
    if (budget == 0 || failedInRow == kMaxFailedInRow) break;
    if (used[triple.topLeft] || used[triple.topRight] || used[triple.bottomLeft]) continue;
    const FinderCorners patterns{shapes[triple.topLeft], shapes[triple.topRight],
                                 shapes[triple.bottomLeft]};
    const auto decoded = reader.read(patterns[0], patterns[1], patterns[2], budget);
    if (!decoded) {
      ++failedInRow;
      continue;
    }
    failedInRow = 0;
    used[triple.topLeft] = used[triple.topRight] = used[triple.bottomLeft] = true;
    results.push_back(resultOf(*decoded, patterns));
    if (!all) return results;
  }

  // Then the symbols of which only two patterns were found, from what no symbol took, with
  // a budget of their own.
  size_t pairBudget = kPairGrids;
  for (const FinderPair& pair : GroupFinderPairs(shapes, used, kMaxPairs)) {
    if (pairBudget == 0) break;
    if (used[pair.first] || used[pair.second]) continue;
    for (const FinderCorners& patterns : CompleteFinderPair(shapes, pair)) {
      const auto decoded = reader.read(patterns[0], patterns[1], patterns[2], pairBudget,
                                       kGuessTimingMatch);
      if (!decoded) continue;
      used[pair.first] = used[pair.second] = true;
      results.push_back(resultOf(*decoded, patterns));
      if (!all) return results;
      break;
    }
  }
  return results;
}

}  // namespace quillon
