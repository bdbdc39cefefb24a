#pragma once

namespace quillon::test {

// zint's shortest text of 'M's for each MicroPDF417 size, in kMicroSizes' order.
inline constexpr int kShortestTextOfEachMicroSize[34] = {
    1, 7, 13, 19, 23, 31, 1, 15, 25, 37, 47, 57, 65, 1, 11, 19, 27,
    35, 47, 67, 91, 115, 139, 1, 15, 23, 35, 47, 59, 77, 107, 143, 181, 217};

}  // namespace quillon::test
