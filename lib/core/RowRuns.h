#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/BitArray.h"

namespace quillon {

// The runs of one row as widths from its first bar on, colours alternating (the last run
// ends with the row). Measured once per row for every reader that reads run widths; the
// buffer only grows, so a row costs no allocation once the rows have reached their width.
class TRowRuns {
 public:
  void Measure(const TBitArray& row);

  int leading() const { return leading_; }  // white before the first bar
  std::span<const int> widths() const { return {widths_.data(), count_}; }

 private:
  int leading_ = 0;
  std::vector<int> widths_;
  size_t count_ = 0;
};

}  // namespace quillon
