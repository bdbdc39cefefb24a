#include "datamatrix/Placement.h"

#include <array>
#include <mutex>

namespace quillon::datamatrix {
namespace {

// Fills codeword positions in the mapping matrix (nrow x ncol) by the placement walk.
class MappingWalk {
 public:
  MappingWalk(int nrow, int ncol)
      : nrow_(nrow), ncol_(ncol), used_(static_cast<size_t>(nrow) * ncol, false) {}

  // Entry 8 * k + b: mapping-matrix index of codeword k's bit b.
  std::vector<int> Run() {
    int row = 4;
    int col = 0;
    do {
      if (row == nrow_ && col == 0) Place(kCorner1);
      if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0) Place(kCorner2);
      if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4) Place(kCorner3);
      if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0) Place(kCorner4);
      do {  // up and to the right
        if (row < nrow_ && col >= 0 && !Used(row, col)) Utah(row, col);
        row -= 2;
        col += 2;
      } while (row >= 0 && col < ncol_);
      row += 1;
      col += 3;
      do {  // down and to the left
        if (row >= 0 && col < ncol_ && !Used(row, col)) Utah(row, col);
        row += 2;
        col -= 2;
      } while (row < nrow_ && col >= 0);
      row += 3;
      col += 1;
    } while (row < nrow_ || col < ncol_);
    return std::move(bits_);
  }

 private:
  bool Used(int row, int col) const { return used_[static_cast<size_t>(row) * ncol_ + col]; }

  void Module(int row, int col) {
    if (row < 0) {
      row += nrow_;
      col += 4 - ((nrow_ + 4) % 8);
    }
    if (col < 0) {
      col += ncol_;
      row += 4 - ((ncol_ + 4) % 8);
      // 24 rows and 36 or 44 columns (two rectangular extensions) wrap past the last row
      // into the top right corner, the modules the walk leaves free there.
      if (row >= nrow_) row -= nrow_;
    }
    used_[static_cast<size_t>(row) * ncol_ + col] = true;
    bits_.push_back(row * ncol_ + col);
  }

  void Utah(int row, int col) {
    Module(row - 2, col - 2);
    Module(row - 2, col - 1);
    Module(row - 1, col - 2);
    Module(row - 1, col - 1);
    Module(row - 1, col);
    Module(row, col - 2);
    Module(row, col - 1);
    Module(row, col);
  }

  // The four corner codewords' bits; a negative coordinate counts from the far end.
  using Corner = std::array<std::array<int, 2>, 8>;
  static constexpr Corner kCorner1 = {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2},
                                        {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
  static constexpr Corner kCorner2 = {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4},
                                        {0, -3}, {0, -2}, {0, -1}, {1, -1}}};
  static constexpr Corner kCorner3 = {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2},
                                        {0, -1}, {1, -1}, {2, -1}, {3, -1}}};
  static constexpr Corner kCorner4 = {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2},
                                        {0, -1}, {1, -3}, {1, -2}, {1, -1}}};
  void Place(const Corner& corner) {
    for (const auto& [r, c] : corner) Module(r < 0 ? nrow_ + r : r, c < 0 ? ncol_ + c : c);
  }

  int nrow_;
  int ncol_;
  std::vector<bool> used_;
  std::vector<int> bits_;
};

std::vector<uint32_t> BuildModules(const SymbolSize& size) {
  const int nrow = size.MappingRows();
  const int ncol = size.MappingColumns();
  std::vector<int> mapping = MappingWalk(nrow, ncol).Run();
  mapping.resize(static_cast<size_t>(size.TotalCodewords()) * 8);
  std::vector<uint32_t> modules;
  modules.reserve(mapping.size());
  for (int index : mapping) {
    const int mr = index / ncol;
    const int mc = index % ncol;
    // Each region adds its frame: a line before and after its rows and columns.
    const int row = mr / size.regionRows * (size.regionRows + 2) + mr % size.regionRows + 1;
    const int col =
        mc / size.regionColumns * (size.regionColumns + 2) + mc % size.regionColumns + 1;
    modules.push_back(static_cast<uint32_t>(row * size.columns + col));
  }
  return modules;
}

}  // namespace

std::span<const uint32_t> CodewordModules(const SymbolSize& size) {
  // Each size's table is built on its first use, once for all threads: a scan tries a few
  // sizes, and building all of them costs a one-shot scan more than its search.
  static std::array<std::once_flag, kSymbolSizeCount> built;
  static std::array<std::vector<uint32_t>, kSymbolSizeCount> tables;
  const std::span<const SymbolSize> sizes = AllSymbolSizes();
  const auto index = static_cast<size_t>(&size - sizes.data());
  std::call_once(built[index], [&] { tables[index] = BuildModules(size); });
  return tables[index];
}

std::vector<int> ReadCodewords(const TBitMatrix& modules, const SymbolSize& size) {
  const std::span<const uint32_t> bits = CodewordModules(size);
  std::vector<int> codewords(bits.size() / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i) {
    const int row = static_cast<int>(bits[i]) / size.columns;
    const int col = static_cast<int>(bits[i]) % size.columns;
    if (modules.GetBit(col, row)) codewords[i / 8] |= 0x80 >> (i % 8);
  }
  return codewords;
}

bool IsFrameModule(const SymbolSize& size, int row, int column, bool& dark) {
  const int r = row % (size.regionRows + 2);
  const int c = column % (size.regionColumns + 2);
  if (r == size.regionRows + 1) {  // the solid bottom line of a region
    dark = true;
    return true;
  }
  if (c == 0) {  // the solid left line
    dark = true;
    return true;
  }
  if (r == 0) {  // the dashed top line, dark on even columns
    dark = c % 2 == 0;
    return true;
  }
  if (c == size.regionColumns + 1) {  // the dashed right line, dark on odd rows
    dark = r % 2 == 1;
    return true;
  }
  return false;
}

float FrameMatch(const TBitMatrix& modules, const SymbolSize& size) {
  int total = 0;
  int right = 0;
  for (int row = 0; row < size.rows; ++row) {
    for (int col = 0; col < size.columns; ++col) {
      bool dark = false;
      if (!IsFrameModule(size, row, col, dark)) continue;
      ++total;
      if (modules.GetBit(col, row) == dark) ++right;
    }
  }
  return total == 0 ? 0.f : static_cast<float>(right) / static_cast<float>(total);
}

}  // namespace quillon::datamatrix
