#include "scan/QRShapePasses.h"

#include "qrcode/QRShapeReader.h"
#include "scan/DerivedImages.h"

namespace quillon {
namespace {

// Reads matrix, made from grey, whose pixels are scale x scale pixels of the scan's image,
// and adds what it finds with the points in the image's own coordinates.
void ReadShapes(TScanState& state, const TBitMatrix* matrix, const TLuminanceSource* grey,
                int scale = 1) {
  if (matrix == nullptr || state.Satisfied()) return;
  for (auto& result : ReadQRCodesByShape(*matrix, state.Hints(), state.WantAll(), grey))
    AddScaled(state, std::move(result), scale);
}

}  // namespace

void RunQRShapePass(TScanState& state) {
  ReadShapes(state, HybridMatrix(state), state.Luminance().get());
}

void RunQRShapeHalfPass(TScanState& state) {
  ReadShapes(state, DownscaledHybridMatrix(state, 2), DownscaledLuminance(state, 2).get(), 2);
}

}  // namespace quillon
