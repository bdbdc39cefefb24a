#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "scan/ScanState.h"

namespace quillon {

// A further pass of a scan: it runs where the readers' own path found nothing, or when every
// symbol is wanted. A pass adds what it finds to the state and returns as soon as the state
// is satisfied; it raises nothing for malformed symbol data (a symbol it cannot read is one
// it did not find).
struct TScanPass {
  std::string_view name;   // how callers name it to leave it out
  // Runs only when a requested format's row in the symbology table has this pass group.
  std::string_view group;
  std::string_view description;  // a line for --help
  bool inverted;                 // looks for light symbols on a dark ground
  bool fast;                     // cheap enough for a fast scan (a live preview's frames)
  // Binarizes a greyscale of its own making (tones lifted): the frame's black matrix tells
  // nothing of what it may find, so it runs where that matrix holds no structure too.
  bool ownGrey;
  void (*run)(TScanState& state);
};

// Every further pass, in the order a scan runs them: cheapest and likeliest first.
std::span<const TScanPass> ScanPasses();

// A set of passes of ScanPasses(); a plain value.
class TScanPassSet {
 public:
  bool contains(const TScanPass& pass) const { return (bits_ & bit(pass)) != 0; }
  void add(const TScanPass& pass) { bits_ |= bit(pass); }
  TScanPassSet& operator|=(TScanPassSet other) {
    bits_ |= other.bits_;
    return *this;
  }
  bool empty() const { return bits_ == 0; }
  bool operator==(const TScanPassSet&) const = default;

 private:
  static uint32_t bit(const TScanPass& pass);
  uint32_t bits_ = 0;
};

// The passes one name stands for: a pass name, a group ("qr", "linear": its passes) or "all"
// (every pass, leaving the readers' own path alone). An unknown name raises
// TInvalidArgumentError with a message that lists the accepted ones.
TScanPassSet ScanPassesNamed(std::string_view name);
// The same for a comma list of names (empty items are ignored); "" is the empty set.
TScanPassSet ParseScanPasses(std::string_view list);

// The passes a fast scan leaves out: those not marked fast.
TScanPassSet SlowPasses();
// The passes that look for no linear symbology and binarize no greyscale of their own: what
// a frame whose black matrix holds no structure skips.
TScanPassSet MatrixPasses();

// Runs the passes not in skipped, in order, until the state is satisfied.
void RunScanPasses(TScanState& state, TScanPassSet skipped = {});

}  // namespace quillon
