#include "scan/QRShapePasses.h"

#include "core/DarkTones.h"
#include "core/HybridBinarizer.h"
#include "qrcode/QRShapeReader.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

// Below this median grey a photo is dim enough that its symbols' modules differ by less than
// the binarizer's least contrast; brighter photos gain nothing from lifting their dark tones.
constexpr int kDimMedian = 48;

// Reads matrix, made from grey, whose pixels are scale x scale pixels of the scan's image,
// and adds what it finds with the points in the image's own coordinates.
void ReadShapes(TScanState& state, const TBitMatrix* matrix, const TLuminanceSource* grey,
                int scale = 1, const RunComponents* components = nullptr) {
  if (matrix == nullptr || state.Satisfied()) return;
  for (auto& result :
       ReadQRCodesByShape(*matrix, state.Hints(), state.WantAll(), grey, components))
    AddScaled(state, std::move(result), scale);
}

}  // namespace

void RunQRShapePass(TScanState& state) {
  if (state.Satisfied()) return;
  ReadShapes(state, HybridMatrix(state), state.Luminance().get(), 1, HybridComponents(state));
}

void RunQRShapeHalfPass(TScanState& state) {
  ReadShapes(state, DownscaledHybridMatrix(state, 2), DownscaledLuminance(state, 2).get(), 2);
}

void RunQRDarkTonesPass(TScanState& state) {
  if (state.Satisfied()) return;
  const std::shared_ptr<TLuminanceSource> luminance = state.Luminance();
  if (!luminance || MedianLuminance(*luminance) >= kDimMedian) return;
  const std::shared_ptr<TLuminanceSource> lifted = LiftDarkTones(*luminance);
  if (!lifted) return;
  const std::unique_ptr<TBitMatrix> matrix = THybridBinarizer(lifted).BlackMatrix();
  ReadShapes(state, matrix.get(), lifted.get());
}

}  // namespace quillon
