#pragma once

#include <initializer_list>
#include <vector>

#include "core/BitArray.h"

namespace quillon::test {

// A bit row of alternating runs, the first one black; widths in pixels. The runs start at
// `leading` and the row has `trailing` white pixels after them.
TBitArray RowOfRuns(const std::vector<int>& widths, int leading = 0, int trailing = 0);

// The same with every width multiplied by moduleWidth; a convenience for module patterns.
TBitArray RowOfModules(const std::vector<int>& modules, int moduleWidth, int leading,
                       int trailing);

// Concatenates run patterns into one list. REQUIRES: colours keep alternating across the
// joins (a pattern ending with a space is followed by one starting with a bar, and so on).
std::vector<int> JoinPatterns(std::initializer_list<std::vector<int>> patterns);

}  // namespace quillon::test
