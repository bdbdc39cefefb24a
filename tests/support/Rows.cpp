/*
 * Builds one-dimensional bar patterns as bit rows from lists of run widths. JoinPatterns assembles
 * a list, RowOfModules scales it to pixels and RowOfRuns draws it.
 */
#include "support/Rows.h"

#include <cstddef>
#include <numeric>

namespace quillon::test {

// Even entries are black. Widths 2, 1, 3 with leading 4 and trailing 5 give 15 pixels, black at 4
// to 5 and 7 to 9.
TBitArray RowOfRuns(const std::vector<int>& widths, int leading, int trailing) {
  const int total = std::accumulate(widths.begin(), widths.end(), 0) + leading + trailing;
  TBitArray row(total);
  int x = leading;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i % 2 == 0)
      for (int k = 0; k < widths[i]; ++k) row.SetBit(x + k, true);
    x += widths[i];
  }
  return row;
}

// Only the runs are scaled; leading and trailing stay in pixels.
TBitArray RowOfModules(const std::vector<int>& modules, int moduleWidth, int leading,
                       int trailing) {
  std::vector<int> widths(modules);
  for (int& w : widths) w *= moduleWidth;
  return RowOfRuns(widths, leading, trailing);
}

std::vector<int> JoinPatterns(std::initializer_list<std::vector<int>> patterns) {
  std::vector<int> joined;
  for (const auto& pattern : patterns) {
    joined.insert(joined.end(), pattern.begin(), pattern.end());
  }
  return joined;
}

}  // namespace quillon::test
