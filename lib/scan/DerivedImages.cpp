#include "scan/DerivedImages.h"

#include <string>

#include "core/DownscaledLuminance.h"
#include "core/HybridBinarizer.h"

namespace quillon {
namespace {

// A memo entry that may hold nothing: a derived image too small to make.
struct TMatrixEntry {
  std::unique_ptr<TBitMatrix> matrix;
};
struct TLuminanceEntry {
  std::shared_ptr<TLuminanceSource> luminance;
};

struct TActivityEntry {
  std::unique_ptr<TTileActivity> activity;
};

struct TComponentsEntry {
  std::unique_ptr<RunComponents> components;
};

constexpr char kInverted[] = "inverted hybrid matrix";
constexpr char kActivity[] = "hybrid tile activity";
constexpr char kComponents[] = "hybrid run components";

std::string DownscaledKey(int factor) { return "luminance/" + std::to_string(factor); }
std::string DownscaledHybridKey(int factor) {
  return "hybrid matrix/" + std::to_string(factor);
}

const TBitMatrix* MemoMatrix(TScanState& state, const std::string& key,
                             const std::function<std::unique_ptr<TBitMatrix>()>& make) {
  return state
      .Memo<TMatrixEntry>(key,
                          [&] { return std::make_unique<TMatrixEntry>(TMatrixEntry{make()}); })
      .matrix.get();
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
  return MemoMatrix(state, DownscaledHybridKey(factor),
                    [&] { return HybridOf(DownscaledLuminance(state, factor)); });
}

const TBitMatrix* InvertedHybridMatrix(TScanState& state) {
  return MemoMatrix(state, kInverted, [&]() -> std::unique_ptr<TBitMatrix> {
    const TBitMatrix* hybrid = HybridMatrix(state);
    if (hybrid == nullptr) return nullptr;
    return std::make_unique<TBitMatrix>(Inverted(*hybrid));
  });
}

const RunComponents* HybridComponents(TScanState& state) {
  return state
      .Memo<TComponentsEntry>(kComponents,
                              [&] {
                                const TBitMatrix* hybrid = HybridMatrix(state);
                                return std::make_unique<TComponentsEntry>(TComponentsEntry{
                                    hybrid ? std::make_unique<RunComponents>(*hybrid) : nullptr});
                              })
      .components.get();
}

const TTileActivity* HybridActivity(TScanState& state) {
  return state
      .Memo<TActivityEntry>(kActivity,
                            [&] {
                              const TBitMatrix* hybrid = HybridMatrix(state);
                              return std::make_unique<TActivityEntry>(TActivityEntry{
                                  hybrid ? std::make_unique<TTileActivity>(*hybrid) : nullptr});
                            })
      .activity.get();
}

namespace {

// Takes the points of result from p to scale * p + (dx, dy).
void MapPoints(TReadResult& result, int scale, int dx, int dy) {
  TResultPoints points;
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
  if (result && scale != 1) MapPoints(*result, scale, 0, 0);
  return state.Add(std::move(result));
}

bool AddMoved(TScanState& state, std::unique_ptr<TReadResult> result, int left, int top) {
  if (result && (left != 0 || top != 0)) MapPoints(*result, 1, left, top);
  return state.Add(std::move(result));
}

}  // namespace quillon
