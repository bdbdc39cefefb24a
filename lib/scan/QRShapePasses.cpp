#include "scan/QRShapePasses.h"

#include "qrcode/QRShapeReader.h"

namespace quillon {

void RunQRShapePass(TScanState& state) {
  const TBitMatrix* matrix = state.HybridBitmap().BlackMatrix();
  if (matrix == nullptr) return;
  for (auto& result : ReadQRCodesByShape(*matrix, state.Hints(), state.WantAll()))
    state.Add(std::move(result));
}

}  // namespace quillon
