#include "scan/ScanState.h"

#include <algorithm>
#include <cmath>

#include "core/Bands.h"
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

bool IsDataBar(TBarcodeFormat format) {
  return format == TBarcodeFormat::DATABAR || format == TBarcodeFormat::DATABAR_EXPANDED ||
         format == TBarcodeFormat::DATABAR_LIMITED;
}

bool IsRetail(TBarcodeFormat format) {
  return format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A ||
         format == TBarcodeFormat::EAN_8 || format == TBarcodeFormat::UPC_E;
}

// Whether a retail reading runs along the bars of a DataBar symbol, whose elements of one to
// nine modules also make retail characters now and then (a modulo-10 check passes one in
// ten): its centre within the DataBar's box, widened across its rows by a third of their
// length (a line may cross a row anywhere in its height), and its line along the rows.
bool OnBarsOf(const TReadResult& retail, const TReadResult& databar) {
  const TResultPoints& bars = databar.ResultPoints();
  const TResultPoints& line = retail.ResultPoints();
  if (bars.size() < 2 || line.size() < 2 || !bars[0] || !bars[1] || !line.front() || !line.back())
    return false;
  float ux = bars[1]->x() - bars[0]->x(), uy = bars[1]->y() - bars[0]->y();
  const float length = std::hypot(ux, uy);
  if (length < 1) return false;
  ux /= length;
  uy /= length;
  float lx = line.back()->x() - line.front()->x(), ly = line.back()->y() - line.front()->y();
  const float lineLength = std::hypot(lx, ly);
  if (lineLength < 1 || std::abs(lx * uy - ly * ux) > 0.42f * lineLength) return false;  // 25 degrees
  float minU = 0, maxU = 0, minV = 0, maxV = 0;
  for (const auto& p : bars) {
    if (!p) continue;
    const float u = (p->x() - bars[0]->x()) * ux + (p->y() - bars[0]->y()) * uy;
    const float v = (p->y() - bars[0]->y()) * ux - (p->x() - bars[0]->x()) * uy;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  const Extent centre = ExtentOf(retail);
  const float u = (centre.cx - bars[0]->x()) * ux + (centre.cy - bars[0]->y()) * uy;
  const float v = (centre.cy - bars[0]->y()) * ux - (centre.cx - bars[0]->x()) * uy;
  const float width = maxU - minU;
  return u >= minU - 0.1f * width && u <= maxU + 0.1f * width && v >= minV - width / 3 &&
         v <= maxV + width / 3;
}

// Whether (x, y) lies within the convex polygon of a symbol's corners, in either winding.
bool WithinCorners(const TResultPoints& corners, float x, float y) {
  if (corners.size() < 4) return false;
  int winding = 0;
  for (size_t i = 0; i < corners.size(); ++i) {
    const auto& a = corners[i];
    const auto& b = corners[(i + 1) % corners.size()];
    if (!a || !b) return false;
    const float cross = (b->x() - a->x()) * (y - a->y()) - (b->y() - a->y()) * (x - a->x());
    const int side = (cross > 0) - (cross < 0);
    if (side == 0) continue;
    if (winding != 0 && side != winding) return false;
    winding = side;
  }
  return true;
}

bool IsPDF417(TBarcodeFormat format) {
  return format == TBarcodeFormat::PDF417 || format == TBarcodeFormat::MICRO_PDF417;
}

// Whether a retail reading is a misreading of another symbol's bars: along a DataBar symbol's
// bars, or centred within a PDF417 or MicroPDF417 symbol, whose rows of bars also make retail
// characters now and then. Symbols do not overlap, so neither can be a symbol of its own.
bool MisreadsBarsOf(const TReadResult& retail, const TReadResult& other) {
  if (IsDataBar(other.BarcodeFormat())) return OnBarsOf(retail, other);
  if (!IsPDF417(other.BarcodeFormat())) return false;
  const Extent centre = ExtentOf(retail);
  return centre.radius > 0 && WithinCorners(other.ResultPoints(), centre.cx, centre.cy);
}

}  // namespace

TScanState::TScanState(std::shared_ptr<TLuminanceSource> luminance,
                       const THintDictionary* hints, bool wantAll, int threads)
    : luminance_(std::move(luminance)), hints_(hints), wantAll_(wantAll), threads_(threads) {}

TBinaryBitmap& TScanState::HybridBitmap() {
  return Memo<TBinaryBitmap>("hybrid", [this] {
    auto binarizer = std::make_shared<THybridBinarizer>(luminance_);
    binarizer->setThreads(BandThreads(Width(), Height(), threads_));
    return std::make_unique<TBinaryBitmap>(std::move(binarizer));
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
  // A retail reading on another symbol's bars is a misreading of them, whichever came first.
  if (IsRetail(result->BarcodeFormat()) &&
      std::any_of(results_.begin(), results_.end(),
                  [&](const auto& known) { return MisreadsBarsOf(*result, *known); }))
    return false;
  if (IsDataBar(result->BarcodeFormat()) || IsPDF417(result->BarcodeFormat()))
    std::erase_if(results_, [&](const auto& known) {
      return IsRetail(known->BarcodeFormat()) && MisreadsBarsOf(*known, *result);
    });
  results_.push_back(std::move(result));
  return true;
}

}  // namespace quillon
