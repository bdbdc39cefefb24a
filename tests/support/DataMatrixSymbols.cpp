/*
 * Gets Data Matrix module grids from command-line encoders and draws grids as test photographs.
 * Each encoder function runs its tool, turns the printed text into rows of dark flags and hands
 * them to FromRows, which trims the margins. ShootGrid takes such a grid on: PlaceGrid chooses the
 * canvas and corners, RenderGrid samples the grid into them, and blur and noise come last. A
 * failed command or a dump without dark modules is reported to the running test and comes back as
 * an empty optional.
 */
#include "support/DataMatrixSymbols.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <vector>

#include "support/TestImages.h"

namespace quillon::test {
namespace {

// Error output is merged into the result, so a failure message shows what the tool complained
// about.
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
  // left starts above any real column so that the first dark module sets it; top stays -1 until a
  // dark module is seen, which also marks an empty grid.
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
  // Rows may differ in length: modules past the end of a short row are not read.
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right && x < static_cast<int>(rows[y].size()); ++x)
      matrix.SetBit(x - left, y - top, rows[y][x]);
  return matrix;
}

// Data goes through a file, so bytes a shell argument cannot hold, such as zero, reach the tool.
// dir has to outlive the call to Run.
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
      // One hex digit holds four modules, the highest bit leftmost: 'A' is 1010, so dark, light,
      // dark, light. Light modules that only fill up the last digit of a row are trimmed by
      // FromRows.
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
      // Characters are taken in pairs and the first decides: "XX  XX" reads as dark, light, dark.
      // A single character left before the line end is dropped, so a pair never spans two lines.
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
  // Anything but '*' counts as light. The empty row after the last line end holds no dark module
  // and so does not affect the bounding box.
  for (const char c : *text) {
    if (c == '\n')
      rows.emplace_back();
    else
      rows.back().push_back(c == '*');
  }
  return FromRows(rows);
}

}  // namespace quillon::test

#include <cmath>

#include "core/PerspectiveTransform.h"
#include "support/QrRendering.h"

namespace quillon::test {

// Works backwards from each image pixel to the grid, so no pixel is left unset however the corners
// are placed. Corners must come in the order PlaceGrid returns them.
TTestImage RenderGrid(const TBitMatrix& grid, const std::array<std::array<double, 2>, 4>& c,
                      int width, int height, bool inverted) {
  const double w = grid.width(), h = grid.height();
  // Image to module space.
  const auto toModules = TPerspectiveTransform::quadrilateralToQuadrilateral(
      c[0][0], c[0][1], c[1][0], c[1][1], c[2][0], c[2][1], c[3][0], c[3][1], 0, 0, w, 0, w, h,
      0, h);
  TTestImage image = TTestImage::Grey(width, height, inverted ? 0 : 255);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int dark = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const PointF m = toModules.map({x + (sx + 0.5) / 4, y + (sy + 0.5) / 4});
          const int mx = static_cast<int>(std::floor(m.x)), my = static_cast<int>(std::floor(m.y));
          // Samples outside the grid count as light, which blends the outer edge into the
          // background.
          if (mx >= 0 && my >= 0 && mx < grid.width() && my < grid.height() && grid.GetBit(mx, my))
            ++dark;
        }
      }
      // 16 dark samples give 0, none give 255, and 4 give 255 - 63 = 192.
      const int grey = 255 - dark * 255 / 16;
      image.setGrey(x, y, static_cast<uint8_t>(inverted ? 255 - grey : grey));
    }
  }
  return image;
}

std::array<std::array<double, 2>, 4> PlaceGrid(int columns, int rows, double module,
                                               double degrees, double perspective, bool mirrored,
                                               int* canvasSide) {
  const double w = columns * module, h = rows * module;
  // The diagonal fits at any angle. For 16 x 16 modules of 3 pixels it is 67.9, plus 24 for the
  // margins, which makes a side of 92 + 2 = 94.
  const double diagonal = std::hypot(w, h) + 8 * module;
  *canvasSide = static_cast<int>(std::ceil(diagonal)) + 2;
  const double cx = *canvasSide / 2.0, cy = *canvasSide / 2.0;
  // Upright corners about the centre; the top side narrowed for perspective.
  const double narrow = perspective * w / 2;
  std::array<std::array<double, 2>, 4> upright = {{{-w / 2 + narrow, -h / 2},
                                                    {w / 2 - narrow, -h / 2},
                                                    {w / 2, h / 2},
                                                    {-w / 2, h / 2}}};
  // Only the positions are negated, not the corner order, so the grid's left column lands on the
  // right.
  if (mirrored)
    for (auto& p : upright) p[0] = -p[0];
  const double a = degrees * M_PI / 180;
  std::array<std::array<double, 2>, 4> placed;
  for (int i = 0; i < 4; ++i) {
    const double x = upright[i][0], y = upright[i][1];
    placed[i] = {cx + x * std::cos(a) - y * std::sin(a), cy + x * std::sin(a) + y * std::cos(a)};
  }
  return placed;
}

TTestImage ShootGrid(const TBitMatrix& grid, const GridShot& shot, unsigned seed) {
  int side = 0;
  const auto corners = PlaceGrid(grid.width(), grid.height(), shot.module, shot.degrees,
                                 shot.perspective, shot.mirrored, &side);
  TTestImage image = RenderGrid(grid, corners, side, side, shot.inverted);
  // Blur comes before noise; the other way round it would smooth the noise away.
  if (shot.blur > 0) Blur(image, shot.blur);
  if (shot.noise > 0) AddNoise(image, shot.noise, seed);
  return image;
}

}  // namespace quillon::test
