#pragma once

#include <span>
#include <string_view>

#include "scan/ScanState.h"

namespace quillon {

// A further pass of a scan: it runs where the readers' own path found nothing, or when every
// symbol is wanted. A pass adds what it finds to the state and returns as soon as the state
// is satisfied; it raises nothing for malformed symbol data (a symbol it cannot read is one
// it did not find).
struct TScanPass {
  std::string_view name;   // what SKIP_SCAN_PASSES names to leave this pass out
  std::string_view group;  // "qr" or "linear": runs only when the hints ask for that kind
  void (*run)(TScanState& state);
};

// Every further pass, in the order a scan runs them: cheapest and likeliest first.
std::span<const TScanPass> ScanPasses();

// True when the SKIP_SCAN_PASSES hint leaves pass out, by its name or its group.
bool PassSkipped(const TScanPass& pass, const THintDictionary* hints);

// Runs the passes the hints allow, in order, until the state is satisfied.
void RunScanPasses(TScanState& state);

}  // namespace quillon
