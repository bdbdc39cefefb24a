#include "support/DataMatrixSymbols.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <vector>

#include "support/TestImages.h"

namespace quillon::test {
namespace {

std::optional<std::string> Run(const std::string& command) {
  std::string output;
  if (RunCommand(command + " 2>&1", &output) != 0) {
    ADD_FAILURE() << command << ": " << output;
    return std::nullopt;
  }
  return output;
}

// Rows of dark flags to a matrix, cut to the bounding box of the dark modules: a symbol's
// corners are dark at the top left and bottom right.
std::optional<TBitMatrix> FromRows(const std::vector<std::vector<bool>>& rows) {
  int top = -1, bottom = -1, left = 1 << 30, right = -1;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
      if (!rows[y][x]) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (top < 0) {
    ADD_FAILURE() << "no dark module";
    return std::nullopt;
  }
  TBitMatrix matrix(right - left + 1, bottom - top + 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right && x < static_cast<int>(rows[y].size()); ++x)
      matrix.SetBit(x - left, y - top, rows[y][x]);
  return matrix;
}

std::optional<std::string> RunWithInput(const std::string& command, const std::string& data) {
  const TTempDir dir;
  const auto file = dir / "data";
  std::ofstream(file, std::ios::binary) << data;
  return Run(command + " < " + ShellQuote(file.string()));
}

}  // namespace

std::optional<TBitMatrix> ZintDataMatrix(const std::string& args, const std::string& data) {
  const auto dump = Run("zint -b 71 " + args + " --dump -d " + ShellQuote(data));
  if (!dump) return std::nullopt;
  std::vector<std::vector<bool>> rows(1);
  for (const char c : *dump) {
    if (c == '\n') {
      rows.emplace_back();
    } else if (std::isxdigit(static_cast<unsigned char>(c))) {
      const int nibble = std::isdigit(static_cast<unsigned char>(c))
                             ? c - '0'
                             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
      for (int bit = 3; bit >= 0; --bit) rows.back().push_back(((nibble >> bit) & 1) != 0);
    }
  }
  return FromRows(rows);
}

std::optional<TBitMatrix> DmtxwriteDataMatrix(const std::string& args, const std::string& data) {
  const auto art = RunWithInput("dmtxwrite -p " + args, data);
  if (!art) return std::nullopt;
  std::vector<std::vector<bool>> rows(1);
  for (size_t i = 0; i < art->size(); ++i) {
    if ((*art)[i] == '\n') {
      rows.emplace_back();
    } else if (i + 1 < art->size() && (*art)[i + 1] != '\n') {  // two characters a module
      rows.back().push_back((*art)[i] == 'X');
      ++i;
    }
  }
  return FromRows(rows);
}

std::optional<TBitMatrix> Iec16022DataMatrix(const std::string& args, const std::string& data) {
  const TTempDir dir;
  const auto file = dir / "data";
  std::ofstream(file, std::ios::binary) << data;
  const auto text = Run("iec16022 -f Text " + args + " -i " + ShellQuote(file.string()));
  if (!text) return std::nullopt;
  std::vector<std::vector<bool>> rows(1);
  for (const char c : *text) {
    if (c == '\n')
      rows.emplace_back();
    else
      rows.back().push_back(c == '*');
  }
  return FromRows(rows);
}

}  // namespace quillon::test
