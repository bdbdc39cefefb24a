#include "scan/ScanPasses.h"

#include <string>

#include "core/Exceptions.h"
#include "scan/LinearPasses.h"
#include "scan/QRImagePasses.h"
#include "scan/QRShapePasses.h"

namespace quillon {

std::span<const TScanPass> ScanPasses() {
  static constexpr TScanPass kPasses[] = {
      {"qr-shapes", "qr", RunQRShapePass},
      {"linear-regions", "linear", ScanBarRegions},
      {"linear-grid", "linear", ScanLineGrid},
      {"qr-triples", "qr", ScanQRTriples},
      {"qr-half", "qr", ScanQRHalf},
      {"qr-shapes-half", "qr", RunQRShapeHalfPass},
      {"qr-quarter", "qr", ScanQRQuarter},
      {"qr-inverted", "qr", ScanQRInverted},
  };
  return kPasses;
}

bool PassSkipped(const TScanPass& pass, const THintDictionary* hints) {
  const std::string* skip =
      hints ? hints->Find<std::string>(TDecodeHintType::SKIP_SCAN_PASSES) : nullptr;
  if (skip == nullptr) return false;
  std::string_view rest = *skip;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    if (item == pass.name || item == pass.group || item == "all") return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

void RunScanPasses(TScanState& state) {
  for (const TScanPass& pass : ScanPasses()) {
    if (state.Satisfied()) return;
    if (PassSkipped(pass, state.Hints())) continue;
    if (pass.group == "qr" && !state.RequestsQR()) continue;
    if (pass.group == "linear" && !state.RequestsLinear()) continue;
    try {
      pass.run(state);
    } catch (const TGeneralError&) {
      // Malformed data in what the pass took for a symbol: nothing found there.
    }
  }
}

}  // namespace quillon
