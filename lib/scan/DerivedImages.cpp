/*
 * Makes the images and shape data that several passes share, and takes results found on such
 * images back to the scan's coordinates. Apart from the hybrid matrix, which comes from the
 * state's own bitmap, each product is a memo entry in the scan state, built from other products on
 * first request. AddScaled and AddMoved map a result's points before handing it to the state.
 */
#include "scan/DerivedImages.h"

#include <string>

#include "core/DownscaledLuminance.h"
#include "core/HybridBinarizer.h"

namespace quillon {
namespace {

// A memo entry that may hold nothing: a derived image too small to make, or anything made of
// the hybrid matrix when there is none.
template <typename T>
struct TEntry {
  // Null is a remembered answer: the entry exists, but there was nothing to make.
  std::unique_ptr<T> value;
};
struct TLuminanceEntry {
  std::shared_ptr<TLuminanceSource> luminance;
};

constexpr char kInverted[] = "inverted hybrid matrix";
constexpr char kActivity[] = "hybrid tile activity";
constexpr char kComponents[] = "hybrid run components";

std::string DownscaledKey(int factor) { return "luminance/" + std::to_string(factor); }
std::string DownscaledHybridKey(int factor) {
  return "hybrid matrix/" + std::to_string(factor);
}

// Returns a pointer into the memo entry, which the scan state owns, so callers must not free it. A
// null from make is stored in its entry like any other value, so a failed attempt is not repeated
// on the next request.
template <typename T>
const T* MemoOwned(TScanState& state, const std::string& key,
                   const std::function<std::unique_ptr<T>()>& make) {
  return state
      .Memo<TEntry<T>>(key, [&] { return std::make_unique<TEntry<T>>(TEntry<T>{make()}); })
      .value.get();
}

// What T makes of the hybrid matrix, once a scan.
template <typename T>
const T* OfHybridMatrix(TScanState& state, const std::string& key) {
  return MemoOwned<T>(state, key, [&]() -> std::unique_ptr<T> {
    // Fetched inside the maker, so a request that finds its entry already made does not ask for
    // the matrix.
    const TBitMatrix* hybrid = HybridMatrix(state);
    return hybrid ? std::make_unique<T>(*hybrid) : nullptr;
  });
}

std::unique_ptr<TBitMatrix> HybridOf(std::shared_ptr<TLuminanceSource> luminance) {
  if (!luminance) return nullptr;
  return THybridBinarizer(std::move(luminance)).BlackMatrix();
}

}  // namespace


std::shared_ptr<TLuminanceSource> DownscaledLuminance(TScanState& state, int factor) {
  return state
      .Memo<TLuminanceEntry>(DownscaledKey(factor),
                             [&] {
                               std::shared_ptr<TLuminanceSource> from = state.Luminance();
                               int by = factor;
                               // The quarter size halves the memoised half size: a width of 800
                               // goes to 400, then 200. This requests the entry for 2 while the
                               // entry for 4 is still being made, so Memo has to allow nested
                               // calls. If the half size is null, the quarter size is null too.
                               if (factor == 4) {
                                 from = DownscaledLuminance(state, 2);
                                 by = 2;
                               }
                               return std::make_unique<TLuminanceEntry>(TLuminanceEntry{
                                   from ? DownscaleLuminance(*from, by) : nullptr});
                             })
      .luminance;
}

const TBitMatrix* HybridMatrix(TScanState& state) { return state.HybridBitmap().BlackMatrix(); }

const TBitMatrix* DownscaledHybridMatrix(TScanState& state, int factor) {
  return MemoOwned<TBitMatrix>(state, DownscaledHybridKey(factor),
                               [&] { return HybridOf(DownscaledLuminance(state, factor)); });
}

const TBitMatrix* InvertedHybridMatrix(TScanState& state) {
  return MemoOwned<TBitMatrix>(state, kInverted, [&]() -> std::unique_ptr<TBitMatrix> {
    const TBitMatrix* hybrid = HybridMatrix(state);
    // Without a hybrid matrix there is nothing to flip, and the null is memoised.
    if (hybrid == nullptr) return nullptr;
    return std::make_unique<TBitMatrix>(Inverted(*hybrid));
  });
}

const RunComponents* HybridComponents(TScanState& state) {
  return OfHybridMatrix<RunComponents>(state, kComponents);
}

const TTileActivity* HybridActivity(TScanState& state) {
  return OfHybridMatrix<TTileActivity>(state, kActivity);
}

namespace {

// Takes the points of result from p to scale * p + (dx, dy).
void MapPoints(TReadResult& result, int scale, int dx, int dy) {
  TResultPoints points;
  // Builds new points instead of changing the old ones, which are held by shared pointers and may
  // have other holders.
  for (const TResultPointPtr& p : result.ResultPoints())
    points.push_back(std::make_shared<TResultPoint>(static_cast<float>(p->x() * scale + dx),
                                                    static_cast<float>(p->y() * scale + dy)));
  result.setResultPoints(std::move(points));
  std::vector<PointF> corners = result.Position();
  for (PointF& corner : corners)
    corner = static_cast<double>(scale) * corner + PointF{double(dx), double(dy)};
  result.setPosition(std::move(corners));
}

}  // namespace

bool AddScaled(TScanState& state, std::unique_ptr<TReadResult> result, int scale) {
  // A scale of 1 means the coordinates are already the scan's. A null result skips the mapping and
  // goes on to Add as it is.
  if (result && scale != 1) MapPoints(*result, scale, 0, 0);
  return state.Add(std::move(result));
}

bool AddMoved(TScanState& state, std::unique_ptr<TReadResult> result, int left, int top) {
  // The part has the scan's own pixel size, so its points are only shifted; a part starting at (0,
  // 0) needs no change.
  if (result && (left != 0 || top != 0)) MapPoints(*result, 1, left, top);
  return state.Add(std::move(result));
}

}  // namespace quillon
