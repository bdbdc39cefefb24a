#include "scan/ScanState.h"

#include <algorithm>
#include <cmath>

#include "core/HybridBinarizer.h"

namespace quillon {
namespace {

constexpr TBarcodeFormat kLinearFormats[] = {
    TBarcodeFormat::UPC_A,    TBarcodeFormat::UPC_E,         TBarcodeFormat::EAN_13,
    TBarcodeFormat::EAN_8,    TBarcodeFormat::OTHER_1D_2,    TBarcodeFormat::CODE_39,
    TBarcodeFormat::CODE_93,  TBarcodeFormat::CODE_128,      TBarcodeFormat::ITF,
    TBarcodeFormat::OTHER_1D_4096, TBarcodeFormat::OTHER_1D_8192};

bool IsLinear(TBarcodeFormat format) {
  return std::find(std::begin(kLinearFormats), std::end(kLinearFormats), format) !=
         std::end(kLinearFormats);
}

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

bool TScanState::RequestsLinear() const {
  return std::any_of(std::begin(kLinearFormats), std::end(kLinearFormats),
                     [this](TBarcodeFormat f) { return Requested(f); });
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
