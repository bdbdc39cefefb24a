#include "scan/ScanState.h"

#include <algorithm>
#include <cmath>

#include "core/HybridBinarizer.h"
#include "scan/Symbologies.h"

namespace quillon {
namespace {

struct Extent {
  float cx = 0, cy = 0, radius = 0;
};

Extent ExtentOf(const TReadResult& result) {
  Extent e;
  const auto& points = result.ResultPoints();
  int n = 0;
  for (const auto& p : points) {
    if (!p) continue;
    e.cx += p->x();
    e.cy += p->y();
    ++n;
  }
  if (n == 0) return e;
  e.cx /= n;
  e.cy /= n;
  for (const auto& p : points)
    if (p) e.radius = std::max(e.radius, std::hypot(p->x() - e.cx, p->y() - e.cy));
  return e;
}

}  // namespace

TScanState::TScanState(std::shared_ptr<TLuminanceSource> luminance,
                       const THintDictionary* hints, bool wantAll)
    : luminance_(std::move(luminance)), hints_(hints), wantAll_(wantAll) {}

TBinaryBitmap& TScanState::HybridBitmap() {
  return Memo<TBinaryBitmap>("hybrid", [this] {
    return std::make_unique<TBinaryBitmap>(std::make_shared<THybridBinarizer>(luminance_));
  });
}

bool TScanState::Requested(TBarcodeFormat format) const {
  const TBarcodeFormatList* formats =
      hints_ ? hints_->Find<TBarcodeFormatList>(TDecodeHintType::POSSIBLE_FORMATS) : nullptr;
  if (formats == nullptr || formats->empty()) return true;
  return Contains(*formats, format) ||
         (IsLinear(format) && Contains(*formats, TBarcodeFormat::ALL_1D));
}

bool TScanState::RequestsGroup(std::string_view passGroup) const {
  for (const TSymbology& row : SymbologyTable())
    if (row.passGroup == passGroup && Requested(row.format)) return true;
  return false;
}

bool TScanState::Add(std::unique_ptr<TReadResult> result) {
  if (!result) return false;
  const Extent e = ExtentOf(*result);
  for (const auto& known : results_) {
    if (known->BarcodeFormat() != result->BarcodeFormat() || known->Text() != result->Text())
      continue;
    const Extent k = ExtentOf(*known);
    // Linear results carry the ends of one scanned line: a second line through the same
    // symbol may lie a symbol's height away, so the extent alone is the measure.
    const float reach = std::max({k.radius, e.radius, 1.0f});
    if (std::hypot(k.cx - e.cx, k.cy - e.cy) <= reach) return false;
  }
  results_.push_back(std::move(result));
  return true;
}

}  // namespace quillon
