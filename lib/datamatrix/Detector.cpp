#include "datamatrix/Detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>

#include "core/GridSampler.h"
#include "core/PerspectiveTransform.h"
#include "datamatrix/Placement.h"

namespace quillon::datamatrix {
namespace {

// The reduced copy's longest side: labelling it costs little, and a symbol's modules of two
// or more pixels stay at least half a pixel there.
constexpr int kReducedSide = 1200;
// Shapes, largest first, that the search follows at full resolution: what bounds the cost of
// a busy frame without symbols.
constexpr int kMaxFullResolution = 300;
// Shapes parted from solid patches that the search follows at full resolution, at the most.
constexpr int kMaxPartedFullResolution = 40;
// Shapes of dots joined that the search reads from the matrix closed around them, at the most.
constexpr int kMaxDotted = 40;
// How many times their dark cells a shape of dots has once each cell grows by one, at the
// least: printed modules gain a rim, dots several times their size.
constexpr double kDotGrowth = 1.8;
// Pixels from a solid patch's centre to its edges: a dark square of twice this size is more
// than a few modules of the symbols read, so that a symbol's own dark clusters stay.
constexpr int kSolidPatch = 20;
// The same for the smaller patches every-symbol scans also take away.
constexpr int kSmallPatch = 12;
// Pixels the second search's copy of the matrix is eroded by: what parts a symbol from thin
// lines, label edges and shadow fringes that touch it.
constexpr int kErosion = 2;
// How well a grid's frame matches a symbol's, at the least, for its sides to be followed and
// its unsure modules taken as erasures when it does not decode: frames in texture match less,
// and those readings are most of what a frame without symbols would spend on grids.
constexpr float kFollowedMatch = 0.8f;
// Scans across a side for its line fit, at the most.
constexpr int kMaxScans = 120;
// Modules along a symbol's short and long sides at the least (8 and 10), less a margin for
// thick printing and blur, which make modules look larger.
constexpr double kMinShortModules = 5;
constexpr double kMinLongModules = 7.5;

// A copy of the matrix, each cell scale x scale pixels, dark when at least half of them are.
// Reduce writes every cell, so they are not cleared first.
struct Reduced {
  int scale;
  int width;
  int height;
  std::unique_ptr<uint8_t[]> dark;
};

// Set bits of every byte: a table, since a build for any x86-64 has no popcount instruction.
constexpr std::array<uint8_t, 256> kBitCount = [] {
  std::array<uint8_t, 256> counts{};
  for (int i = 0; i < 256; ++i) counts[i] = static_cast<uint8_t>((i & 1) + counts[i / 2]);
  return counts;
}();

// Each byte's 8 bits as 8 bytes of 0 or 1, lowest bit first in memory.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> spread{};
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 8; ++b)
      if (i >> b & 1)
        spread[i] |= uint64_t{1} << (8 * (std::endian::native == std::endian::little ? b : 7 - b));
  return spread;
}();

// The low bits of the lanes of 2 * scale bits in v (scale 2 or 4) moved to the even bits
// 0, 2, 4, ...: the lanes' cells, every other one, in cell order.
uint32_t CellBits(uint32_t v, int scale) {
  if (scale == 2) {
    v &= 0x11111111u;
    v = (v | v >> 2) & 0x05050505u;
    v = (v | v >> 4) & 0x00550055u;
    return (v | v >> 8) & 0x5555u;
  }
  v &= 0x01010101u;
  v = (v | v >> 6) & 0x00050005u;
  return (v | v >> 12) & 0x55u;
}

// The first x from `from` on where row[x] is not `value` (0 or 1), or width: 8 bytes at a
// time across long runs.
int RunEnd(const uint8_t* row, int from, int width, uint8_t value) {
  const uint64_t same = value != 0 ? 0x0101010101010101u : 0;
  int x = from;
  for (uint64_t bytes; x + 8 <= width; x += 8) {
    std::memcpy(&bytes, row + x, 8);
    if (bytes != same) break;
  }
  while (x < width && row[x] == value) ++x;
  return x;
}

// Row y of the matrix eroded by `radius` pixels (dark where its square neighbourhood of
// 2 radius + 1 pixels is; radius below 32), into out.
void ErodedRow(const TBitMatrix& matrix, int y, int radius, std::vector<uint32_t>& out) {
  const int words = matrix.rowSize();
  std::copy_n(matrix.rowWords(y), words, out.begin());
  for (int dy = 1; dy <= radius; ++dy) {
    const uint32_t* above = matrix.rowWords(std::max(0, y - dy));
    const uint32_t* below = matrix.rowWords(std::min(matrix.height() - 1, y + dy));
    for (int i = 0; i < words; ++i) out[i] &= above[i] & below[i];
  }
  uint32_t previous = 0;
  for (int i = 0; i < words; ++i) {
    const uint32_t w = out[i];
    const uint32_t next = i + 1 < words ? out[i + 1] : 0;
    uint32_t e = w;
    for (int k = 1; k <= radius; ++k)
      e &= ((w << k) | (previous >> (32 - k))) & ((w >> k) | (next << (32 - k)));
    out[i] = e;
    previous = w;
  }
}

// Reduced copies of the matrix and of the matrix eroded by `erosion` pixels (none when 0),
// each cell scale x scale pixels, dark when at least half of them are.
int ReducedScale(int width, int height) {
  int scale = 1;
  while (std::max(width, height) / scale > kReducedSide && scale < 8) scale *= 2;
  return scale;
}

std::array<Reduced, 2> Reduce(const TBitMatrix& matrix, int erosion) {
  const int scale = ReducedScale(matrix.width(), matrix.height());
  std::array<Reduced, 2> copies;
  for (Reduced& r : copies) {
    r = {scale, matrix.width() / scale, matrix.height() / scale, nullptr};
    if (erosion > 0 || &r == &copies[0])
      r.dark.reset(new uint8_t[static_cast<size_t>(r.width) * r.height]);  // each cell written below
  }
  const int width = copies[0].width;
  const uint32_t mask = (1u << scale) - 1;
  const int half = (scale * scale + 1) / 2;
  const size_t words = static_cast<size_t>(matrix.rowSize());
  // Dark pixels per cell of a row of cells. At scale 2 (1080p frames) counted sixteen cells a
  // word, at scale 4 (12-megapixel frames) eight: even and odd cells in lanes of their own.
  struct Counts {
    std::vector<int> cells;
    std::vector<uint32_t> even, odd;
  };
  std::array<Counts, 2> counts;
  for (Counts& c : counts) {
    c.cells.resize(static_cast<size_t>(width));
    c.even.resize(words);
    c.odd.resize(words);
  }
  // At scales 2 and 4, lanes of 2 * scale bits: a cell's count is its row bits summed in
  // lanes of scale bits, even and odd cells apart.
  const bool packed = scale == 2 || scale == 4;
  const int laneBits = 2 * scale;
  const int cellsPerWord = 32 / scale;
  const uint32_t laneMask = scale == 2 ? 0x33333333u : 0x0F0F0F0Fu;
  // A lane of at most scale * scale reaches half when adding this sets its top bit.
  const uint32_t bias = scale == 2 ? 0x66666666u : 0x78787878u;
  const auto add = [&](Counts& c, const uint32_t* row) {
    if (packed) {
      for (size_t i = 0; i < words; ++i) {
        uint32_t x = row[i] - ((row[i] >> 1) & 0x55555555u);
        if (scale == 4) x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
        c.even[i] += x & laneMask;
        c.odd[i] += (x >> scale) & laneMask;
      }
      return;
    }
    for (int x = 0; x < width; ++x) {
      const int bit = x * scale;
      c.cells[x] += kBitCount[(row[bit >> 5] >> (bit & 31)) & mask];
    }
  };
  const auto emit = [&](Counts& c, Reduced& r, int y) {
    uint8_t* out = r.dark.get() + static_cast<size_t>(y) * width;
    if (packed) {
      for (int x = 0, w = 0; x < width; x += cellsPerWord, ++w) {
        // Each lane's top bit, even and odd cells interleaved into a bit per cell, then
        // spread to a byte per cell eight at a time.
        const uint32_t dark = CellBits((c.even[w] + bias) >> (laneBits - 1), scale) |
                              CellBits((c.odd[w] + bias) >> (laneBits - 1), scale) << 1;
        const int cells = std::min(cellsPerWord, width - x);
        for (int k = 0; k < cells; k += 8)
          std::memcpy(out + x + k, &kSpreadBits[(dark >> k) & 0xFF],
                      static_cast<size_t>(std::min(8, cells - k)));
      }
      std::fill(c.even.begin(), c.even.end(), 0);
      std::fill(c.odd.begin(), c.odd.end(), 0);
      return;
    }
    for (int x = 0; x < width; ++x) out[x] = c.cells[x] >= half;
    std::fill(c.cells.begin(), c.cells.end(), 0);
  };
  std::vector<uint32_t> eroded(words);
  if (scale == 1) {
    // A frame of up to kReducedSide pixels: each cell is a pixel, its bit unpacked.
    const auto unpack = [&](const uint32_t* row, Reduced& r, int y) {
      uint8_t* out = r.dark.get() + static_cast<size_t>(y) * width;
      int x = 0;
      for (; x + 8 <= width; x += 8)
        std::memcpy(out + x, &kSpreadBits[(row[x >> 5] >> (x & 31)) & 0xFF], 8);
      for (; x < width; ++x) out[x] = (row[x >> 5] >> (x & 31)) & 1;
    };
    for (int y = 0; y < copies[0].height; ++y) {
      unpack(matrix.rowWords(y), copies[0], y);
      if (erosion == 0) continue;
      ErodedRow(matrix, y, erosion, eroded);
      unpack(eroded.data(), copies[1], y);
    }
    return copies;
  }
  for (int y = 0; y < copies[0].height; ++y) {
    for (int dy = 0; dy < scale; ++dy) {
      add(counts[0], matrix.rowWords(y * scale + dy));
      if (erosion == 0) continue;
      ErodedRow(matrix, y * scale + dy, erosion, eroded);
      add(counts[1], eroded.data());
    }
    emit(counts[0], copies[0], y);
    if (erosion > 0) emit(counts[1], copies[1], y);
  }
  return copies;
}

// A connected dark shape of the reduced copy, with its leftmost and rightmost cell per row.
struct Component {
  struct Span {
    int y, left, right;
  };
  int count = 0;
  int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
  std::vector<Span> rows;
};

// The 8-connected dark shapes of the reduced copy, labelled run by run.
std::vector<Component> Label(const Reduced& r) {
  struct Run {
    int y, x0, x1, label;
  };
  std::vector<Run> runs;
  std::vector<int> parent;
  const auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  size_t previous = 0, previousEnd = 0;  // the runs of the row above
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* row = r.dark.get() + static_cast<size_t>(y) * r.width;
    const size_t start = runs.size();
    size_t above = previous;
    for (int x = RunEnd(row, 0, r.width, 0); x < r.width; x = RunEnd(row, x, r.width, 0)) {
      const int x0 = x;
      x = RunEnd(row, x, r.width, 1);
      const int x1 = x - 1;
      int label = -1;
      // Runs above that touch this one, diagonals included.
      while (above < previousEnd && runs[above].x1 < x0 - 1) ++above;
      for (size_t k = above; k < previousEnd && runs[k].x0 <= x1 + 1; ++k) {
        const int other = find(runs[k].label);
        if (label < 0) {
          label = other;
        } else if (other != label) {
          parent[std::max(label, other)] = std::min(label, other);
          label = std::min(label, other);
        }
      }
      if (label < 0) {
        label = static_cast<int>(parent.size());
        parent.push_back(label);
      }
      runs.push_back({y, x0, x1, label});
    }
    previous = start;
    previousEnd = runs.size();
  }
  std::vector<int> index(parent.size(), -1);
  std::vector<Component> components;
  for (const Run& run : runs) {
    const int root = find(run.label);
    if (index[root] < 0) {
      index[root] = static_cast<int>(components.size());
      components.emplace_back();
    }
    Component& c = components[index[root]];
    c.count += run.x1 - run.x0 + 1;
    if (c.rows.empty() || c.rows.back().y != run.y) {
      c.rows.push_back({run.y, run.x0, run.x1});
    } else {
      c.rows.back().left = std::min(c.rows.back().left, run.x0);
      c.rows.back().right = std::max(c.rows.back().right, run.x1);
    }
    c.minX = std::min(c.minX, run.x0);
    c.maxX = std::max(c.maxX, run.x1);
    c.minY = std::min(c.minY, run.y);
    c.maxY = std::max(c.maxY, run.y);
  }
  return components;
}

// The dark shapes Label gives for a matrix at full resolution, in its order (of their first
// runs), from the matrix's run components: black ones, or with `inverted` white ones joined
// at corners (the matrix being their image inverted). Only shapes of at least minSide cells
// each way get their rows, as only those are followed.
std::vector<Component> ComponentShapes(const RunComponents& components, bool inverted,
                                       int minSide) {
  const std::vector<RunComponents::Component>& all = components.components();
  std::vector<int> group;
  if (inverted) group = components.whiteCornerGroups();
  std::vector<int> index(all.size(), -1);
  std::vector<Component> shapes;
  for (size_t i = 0; i < all.size(); ++i) {
    const RunComponents::Component& from = all[i];
    if (from.black == inverted) continue;
    const int root = inverted ? group[i] : static_cast<int>(i);
    if (index[root] < 0) {
      index[root] = static_cast<int>(shapes.size());
      shapes.emplace_back();
    }
    Component& c = shapes[index[root]];
    c.count += from.area;
    c.minX = std::min(c.minX, from.minX);
    c.minY = std::min(c.minY, from.minY);
    c.maxX = std::max(c.maxX, from.maxX);
    c.maxY = std::max(c.maxY, from.maxY);
  }
  std::vector<int> wanted(all.size(), -1);  // the shape with rows of each component
  bool any = false;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].black == inverted) continue;
    const int shape = index[inverted ? group[i] : static_cast<int>(i)];
    const Component& c = shapes[shape];
    if (c.maxX - c.minX + 1 < minSide || c.maxY - c.minY + 1 < minSide) continue;
    wanted[i] = shape;
    any = true;
  }
  if (!any) return shapes;
  for (int y = 0; y < components.height(); ++y) {
    for (const RunComponents::Run& run : components.row(y)) {
      const int shape = wanted[run.label];
      if (shape < 0) continue;
      std::vector<Component::Span>& rows = shapes[shape].rows;
      if (rows.empty() || rows.back().y != y) {
        rows.push_back({y, run.x0, run.x1 - 1});
      } else {
        rows.back().right = run.x1 - 1;  // runs come left to right
      }
    }
  }
  return shapes;
}

double Cross(PointF o, PointF a, PointF b) { return cross(a - o, b - o); }

// Convex hull, clockwise on screen (y down), of points.
std::vector<PointF> Hull(std::vector<PointF> points) {
  std::sort(points.begin(), points.end(),
            [](PointF a, PointF b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<PointF> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

double TriangleArea(PointF a, PointF b, PointF c) { return std::abs(Cross(a, b, c)) / 2; }

// The largest quadrilateral with corners among the hull's vertices, in hull order. On a convex
// polygon the vertex farthest from a diagonal moves on as the diagonal's end does, so for each
// first corner both searches resume where they stopped (the hull's integral corners keep the
// areas exact, and the first farthest vertex is found as a full scan would).
std::optional<std::array<PointF, 4>> LargestQuad(const std::vector<PointF>& hull) {
  const int n = static_cast<int>(hull.size());
  if (n < 4) return std::nullopt;
  const auto area = [&](int a, int b, int c) {
    return TriangleArea(hull[a % n], hull[b % n], hull[c % n]);
  };
  double best = -1;
  std::array<int, 4> corners{};
  for (int i = 0; i < n; ++i) {
    int j = i + 1, l = i + 3;
    for (int k = i + 2; k < n; ++k) {
      if (i == 0 && k == n - 1) continue;
      while (j + 1 < k && area(i, j + 1, k) > area(i, j, k)) ++j;
      l = std::max(l, k + 1);
      while (l + 1 < n + i && area(k, l + 1, i) > area(k, l, i)) ++l;
      const double sum = area(i, j, k) + area(k, l, i);
      if (sum > best) {
        best = sum;
        corners = {i, j, k, l % n};
      }
    }
  }
  std::array<PointF, 4> quad;
  for (int c = 0; c < 4; ++c) quad[c] = hull[corners[c]];
  return quad;
}

double PolygonArea(const std::vector<PointF>& polygon) {
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i)
    area += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
  return area / 2;
}

// The smallest rectangle around the hull, one side along a hull edge, in the hull's order.
std::array<PointF, 4> SmallestRectangle(const std::vector<PointF>& hull) {
  double best = -1;
  std::array<PointF, 4> rectangle{};
  for (size_t i = 0; i < hull.size(); ++i) {
    const PointF edge = hull[(i + 1) % hull.size()] - hull[i];
    if (length(edge) < 1e-9) continue;
    const PointF d = (1 / length(edge)) * edge;
    const PointF n{-d.y, d.x};
    double lo = 1e300, hi = -1e300, near = 1e300, far = -1e300;
    for (const PointF& p : hull) {
      lo = std::min(lo, dot(p, d));
      hi = std::max(hi, dot(p, d));
      near = std::min(near, dot(p, n));
      far = std::max(far, dot(p, n));
    }
    const double area = (hi - lo) * (far - near);
    if (best >= 0 && area >= best) continue;
    best = area;
    rectangle = {lo * d + near * n, hi * d + near * n, hi * d + far * n, lo * d + far * n};
  }
  if (PolygonArea({rectangle.begin(), rectangle.end()}) < 0) std::swap(rectangle[1], rectangle[3]);
  return rectangle;
}

// Whether the pixel under p is dark; outside the matrix is light. Bounds are tested on the
// point itself, where truncation is the floor, since a floor call per sample is much of the
// search's cost.
bool DarkAt(const TBitMatrix& m, PointF p) {
  return p.x >= 0 && p.y >= 0 && p.x < m.width() && p.y < m.height() &&
         m.GetBit(static_cast<int>(p.x), static_cast<int>(p.y));
}

struct Line {
  PointF point;
  PointF direction;  // unit
};

// The side from a to b moved onto the symbol's outer edge in the full matrix: scans across it
// from outside meet the first dark pixel; the line most of them agree on (the dark timing
// modules of a dashed side, all of a solid one) is fitted to its points.
// The line through points by least squares (centroid and principal direction), directed
// along u.
Line LeastSquares(const std::vector<PointF>& points, PointF u) {
  PointF c{};
  for (const PointF& p : points) c = c + p;
  c = (1.0 / points.size()) * c;
  double sxx = 0, sxy = 0, syy = 0;
  for (const PointF& p : points) {
    const PointF q = p - c;
    sxx += q.x * q.x;
    sxy += q.x * q.y;
    syy += q.y * q.y;
  }
  const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  PointF dir{std::cos(angle), std::sin(angle)};
  if (dot(dir, u) < 0) dir = -1.0 * dir;
  return Line{c, dir};
}

// The line most of the hits agree on (within tolerance), of equals the outermost; dashed: the
// outermost that a quarter to most of them agree on. Refitted by least squares.
std::optional<Line> BestLine(const std::vector<PointF>& hits, PointF a, PointF u, double len,
                             double tolerance, bool dashed) {
  if (hits.size() < 6) return std::nullopt;
  const PointF outward{u.y, -u.x};
  int bestCount = 0;
  double bestDepth = 0;
  PointF bestPoint{}, bestDirection{};
  // Hits come in order along the side: pairs at least a quarter of them apart span enough of
  // it to fix a line; on long sides every other hit starts or ends one.
  const size_t n = hits.size();
  const size_t step = std::max<size_t>(1, n / 40);
  // The hits relative to the first, in floats: the inlier counts below are most of the cost.
  std::array<float, 2 * kMaxScans> coordinates;
  float* const xs = coordinates.data();
  float* const ys = xs + kMaxScans;
  for (size_t k = 0; k < n; ++k) {
    xs[k] = static_cast<float>(hits[k].x - hits[0].x);
    ys[k] = static_cast<float>(hits[k].y - hits[0].y);
  }
  for (size_t i = 0; i < n; i += step) {
    for (size_t j = i + std::max<size_t>(1, n / 4); j < n; j += step) {
      const PointF dir = hits[j] - hits[i];
      const double squared = dot(dir, dir);
      if (squared < len * len / 16) continue;
      const PointF du = (1 / std::sqrt(squared)) * dir;
      if (std::abs(cross(du, u)) > 0.34) continue;  // more than 20 degrees off the side
      const auto dx = static_cast<float>(du.x), dy = static_cast<float>(du.y);
      const float offset = dx * ys[i] - dy * xs[i];
      const auto within = static_cast<float>(tolerance);
      int count = 0;
      for (size_t k = 0; k < n; ++k) count += std::abs(dx * ys[k] - dy * xs[k] - offset) <= within;
      const double depth = -dot(hits[i] - a, outward);
      const bool dashedShare = count * 4 >= static_cast<int>(n) && count * 20 <= static_cast<int>(n) * 17;
      const bool better =
          dashed ? dashedShare && (bestCount == 0 || depth < bestDepth - tolerance ||
                                   (depth < bestDepth + tolerance && count > bestCount))
                 : count > bestCount || (count == bestCount && depth < bestDepth);
      if (better) {
        bestCount = count;
        bestDepth = depth;
        bestPoint = hits[i];
        bestDirection = du;
      }
    }
  }
  if (bestCount < 5) return std::nullopt;
  std::vector<PointF> inliers;
  for (const PointF& h : hits)
    if (std::abs(cross(bestDirection, h - bestPoint)) <= tolerance) inliers.push_back(h);
  // Least squares through the inliers, then again through those near that line.
  Line line = LeastSquares(inliers, u);
  std::vector<PointF> close;
  for (const PointF& h : hits)
    if (std::abs(cross(line.direction, h - line.point)) <= 0.7 * tolerance) close.push_back(h);
  if (close.size() >= 5) line = LeastSquares(close, u);
  return line;
}

int ScanCount(double len) { return std::clamp(static_cast<int>(len / 3), 28, kMaxScans); }

// Where a scan from base + from * outward, stepping inward by half pixels down to `to`, first
// meets dark: the edge between the last light step and it; none when it meets none.
std::optional<PointF> FirstDarkInward(const TBitMatrix& m, PointF base, PointF outward,
                                      double from, double to) {
  for (double depth = from; depth > to; depth -= 0.5)
    if (DarkAt(m, base + depth * outward)) return base + (depth + 0.25) * outward;
  return std::nullopt;
}

// A side from a to b moved onto the symbol's outer edge: scans across it from `reach` pixels
// outside (stepping out of any dark they start in) meet the first dark pixel.
std::optional<Line> FitSide(const TBitMatrix& m, PointF a, PointF b, double reach,
                            double tolerance) {
  const double len = length(b - a);
  if (len < 4) return std::nullopt;
  const PointF u = (1 / len) * (b - a);
  const PointF outward{u.y, -u.x};
  const int scans = ScanCount(len);
  std::vector<PointF> hits;
  for (int s = 0; s < scans; ++s) {
    const PointF base = a + ((0.08 + 0.84 * s / (scans - 1)) * len) * u;
    double start = reach;
    while (start < 3 * reach && DarkAt(m, base + start * outward)) start += 1;
    if (DarkAt(m, base + start * outward)) continue;
    if (auto edge = FirstDarkInward(m, base, outward, start, -2 * reach - len / 6))
      hits.push_back(*edge);
  }
  return BestLine(hits, a, u, len, tolerance, false);
}

// A dashed side near a to b: scans start just outside it, nearer than clutter beyond the
// quiet zone tends to be, and are dropped where they start on dark; the dark timing modules'
// outer edge is the outermost line that enough of them meet.
std::optional<Line> FitDashedSide(const TBitMatrix& m, PointF a, PointF b, double module,
                                  double tolerance) {
  const double len = length(b - a);
  if (len < 4) return std::nullopt;
  const PointF u = (1 / len) * (b - a);
  const PointF outward{u.y, -u.x};
  const double reach = 0.6 * module + 1.5;
  const int scans = ScanCount(len);
  std::vector<PointF> hits;
  for (int s = 0; s < scans; ++s) {
    const PointF base = a + ((0.08 + 0.84 * s / (scans - 1)) * len) * u;
    if (DarkAt(m, base + reach * outward)) continue;
    if (auto edge = FirstDarkInward(m, base, outward, reach, -2 * reach - len / 6))
      hits.push_back(*edge);
  }
  return BestLine(hits, a, u, len, tolerance, true);
}

// The share of dark along the segment a..b, one sample per pixel.
double DarkShare(const TBitMatrix& m, PointF a, PointF b) {
  const int samples = std::max(8, static_cast<int>(length(b - a)));
  int dark = 0;
  for (int i = 0; i < samples; ++i) dark += DarkAt(m, a + ((i + 0.5) / samples) * (b - a));
  return static_cast<double>(dark) / samples;
}

// The dark runs along the segment a..b, one sample per pixel.
int DarkRuns(const TBitMatrix& m, PointF a, PointF b) {
  const int samples = std::max(8, static_cast<int>(length(b - a)));
  int runs = 0;
  bool previous = false;
  for (int i = 0; i < samples; ++i) {
    const bool dark = DarkAt(m, a + ((i + 0.5) / samples) * (b - a));
    runs += dark && !previous;
    previous = dark;
  }
  return runs;
}

// The point inset by `inset` pixels along the bisector at corner i of the quad.
PointF Inset(const std::array<PointF, 4>& q, int i, double inset) {
  const PointF c = q[i];
  const PointF toPrev = q[(i + 3) % 4] - c;
  const PointF toNext = q[(i + 1) % 4] - c;
  const PointF a = (1 / length(toPrev)) * toPrev;
  const PointF b = (1 / length(toNext)) * toNext;
  const double sine = std::abs(cross(a, b));
  if (sine < 0.2) return c;
  return c + (inset / sine) * (a + b);
}

// The dark share of the side from corner i to i + 1, inset by `inset` pixels.
double SideShare(const TBitMatrix& m, const std::array<PointF, 4>& q, int i, double inset) {
  return DarkShare(m, Inset(q, i, inset), Inset(q, (i + 1) % 4, inset));
}

// Thickness of the dark edge into the symbol across side i, a low percentile over the side's
// scans that meet dark within `reach` of it: a solid side is one module thick where the module
// inside it is light. Zero when few scans meet dark.
double EdgeThickness(const TBitMatrix& m, const std::array<PointF, 4>& q, int i,
                     double reach = 2) {
  const PointF a = q[i], b = q[(i + 1) % 4];
  const double len = length(b - a);
  const PointF u = (1 / len) * (b - a);
  const PointF inward{-u.y, u.x};
  std::array<double, 15> depths;
  size_t n = 0;
  for (int s = 1; s < 16; ++s) {
    const PointF base = a + (len * s / 16) * u;
    double start = 0.5;
    while (start < reach && !DarkAt(m, base + start * inward)) start += 0.5;
    if (!DarkAt(m, base + start * inward)) continue;
    double depth = start;
    while (depth < len / 4 && DarkAt(m, base + depth * inward)) depth += 0.5;
    depths[n++] = depth - start + 0.5;
  }
  if (n < 4) return 0;
  std::sort(depths.begin(), depths.begin() + n);
  return depths[n / 4];
}

std::optional<PointF> Meet(const Line& a, const Line& b) {
  return intersectLines(a.point, a.point + a.direction, b.point, b.point + b.direction);
}

bool Inside(const std::array<PointF, 4>& quad, PointF p) {
  for (int i = 0; i < 4; ++i)
    if (cross(quad[(i + 1) % 4] - quad[i], p - quad[i]) < 0) return false;
  return true;
}

// A reduced copy without its solid patches (cells within `radius` of a square of
// 2 radius + 1 cells that is dark throughout): shadows and dark print beside a symbol go,
// while a symbol, whose modules are smaller, stays.
struct Opened {
  Reduced rest;
  std::vector<uint8_t> removed;  // the patches' cells, 1 where dark cells went
  int patches = 0;               // shapes that held a patch

  // Whether a shape of the rest lies next to a removed patch (within its bounds and a cell).
  bool Touches(const Component& c) const {
    const int x0 = std::max(0, c.minX - 1), x1 = std::min(rest.width - 1, c.maxX + 1);
    for (int y = std::max(0, c.minY - 1); y <= std::min(rest.height - 1, c.maxY + 1); ++y) {
      const uint8_t* row = removed.data() + static_cast<size_t>(y) * rest.width;
      if (RunEnd(row, x0, x1 + 1, 0) <= x1) return true;
    }
    return false;
  }
};

// Each row of `in` (width x height cells) dilated by `radius` cells along the row, run by
// run, into out.
void RowPass(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
  std::fill_n(out, static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = in + static_cast<size_t>(y) * width;
    uint8_t* to = out + static_cast<size_t>(y) * width;
    for (int x = RunEnd(row, 0, width, 0); x < width; x = RunEnd(row, x, width, 0)) {
      const int from = std::max(0, x - radius);
      x = RunEnd(row, x, width, 1);
      std::memset(to + from, 1, static_cast<size_t>(std::min(width, x + radius) - from));
    }
  }
}

// The same down the columns, by running counts over the rows (radius below 127).
void ColumnPass(const uint8_t* in, uint8_t* out, int width, int height, int radius) {
  std::vector<uint8_t> count(static_cast<size_t>(width), 0);
  for (int y = -radius; y < height; ++y) {
    if (const int add = y + radius; add < height) {
      const uint8_t* row = in + static_cast<size_t>(add) * width;
      for (int x = 0; x < width; ++x) count[x] = static_cast<uint8_t>(count[x] + row[x]);
    }
    if (const int drop = y - radius - 1; drop >= 0) {
      const uint8_t* row = in + static_cast<size_t>(drop) * width;
      for (int x = 0; x < width; ++x) count[x] = static_cast<uint8_t>(count[x] - row[x]);
    }
    if (y < 0) continue;
    uint8_t* to = out + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) to[x] = count[x] != 0;
  }
}

// The copy without its solid patches, within the bounds of the shapes (of that copy) that
// hold one: a symbol parted from a patch was part of such a shape, and elsewhere nothing
// changes.
Opened Open(const Reduced& r, int radius, const std::vector<Component>& shapes) {
  const size_t cells = static_cast<size_t>(r.width) * r.height;
  const int side = 2 * radius + 1;
  Opened o{{r.scale, r.width, r.height, nullptr}, {}, 0};
  // The centres of the dark squares: cells `radius` inside a run of `side` or more along
  // their row, and the same in the `radius` rows above and below. Most rows of most frames
  // have no such run, and only the cells of such runs are counted.
  std::vector<uint8_t> centres;
  std::vector<uint8_t> stack(static_cast<size_t>(r.width));  // rows in a row inside such runs
  std::vector<std::pair<int, int>> runs;
  bool any = false;
  for (int y = 0, streak = 0; y < r.height; ++y) {
    const uint8_t* row = r.dark.get() + static_cast<size_t>(y) * r.width;
    runs.clear();
    // A run of `side` cells (7 or more) holds 4 aligned dark ones, which one word shows.
    for (int x = 0; x + 4 <= r.width;) {
      uint32_t word;
      std::memcpy(&word, row + x, 4);
      if (word != 0x01010101u) {
        x += 4;
        continue;
      }
      int x0 = x;
      while (x0 > 0 && row[x0 - 1]) --x0;
      x = RunEnd(row, x, r.width, 1);
      if (x - x0 >= side) runs.push_back({x0 + radius, x - radius});
    }
    if (runs.empty()) {
      streak = 0;
      continue;
    }
    if (++streak == 1) std::fill(stack.begin(), stack.end(), 0);
    int previous = 0;
    for (const auto& [from, to] : runs) {
      std::fill(stack.begin() + previous, stack.begin() + from, 0);
      for (int x = from; x < to; ++x) stack[x] = static_cast<uint8_t>(std::min(stack[x] + 1, 255));
      previous = to;
    }
    std::fill(stack.begin() + previous, stack.end(), 0);
    if (streak < side) continue;
    for (const auto& [from, to] : runs) {
      for (int x = from; x < to; ++x) {
        if (stack[x] < side) continue;
        if (centres.empty()) centres.assign(cells, 0);
        centres[static_cast<size_t>(y - radius) * r.width + x] = 1;
        any = true;
      }
    }
  }
  if (!any) return o;
  std::vector<uint8_t> a(cells);
  o.removed.resize(cells);
  uint8_t* const patch = o.removed.data();
  // The squares themselves: the centres dilated along the rows, then down the columns. They
  // lie within the dark cells.
  RowPass(centres.data(), a.data(), r.width, r.height, radius);
  ColumnPass(a.data(), patch, r.width, r.height, radius);
  o.rest.dark = std::make_unique<uint8_t[]>(cells);
  for (const Component& c : shapes) {
    if (c.maxX - c.minX < side || c.maxY - c.minY < side) continue;
    const bool holds = std::any_of(c.rows.begin(), c.rows.end(), [&](const Component::Span& s) {
      return RunEnd(patch + static_cast<size_t>(s.y) * r.width, s.left, s.right + 1, 0) <= s.right;
    });
    if (!holds) continue;
    ++o.patches;
    for (int y = c.minY; y <= c.maxY; ++y) {
      const size_t row = static_cast<size_t>(y) * r.width;
      const uint8_t* dark = r.dark.get() + row;
      const uint8_t* removed = patch + row;
      uint8_t* rest = o.rest.dark.get() + row;
      for (int x = c.minX; x <= c.maxX; ++x) rest[x] = dark[x] & (removed[x] ^ 1);
    }
  }
  return o;
}

class Search {
 public:
  Search(const TBitMatrix& matrix, const DetectorOptions& options)
      : m_(matrix), options_(options) {}

  std::vector<DetectedSymbol> Run() {
    // The shapes of the matrix, and of it eroded, where a thin line that touches a symbol
    // parts from it (small modules vanish there).
    const std::array<Reduced, 2> copies =
        Reduce(m_, options_.erodedShapes ? kErosion : 0);
    const int minSide = std::max(4, 16 / copies[0].scale);
    const bool given = copies[0].scale == 1 && options_.components != nullptr &&
                       options_.components->labelled() &&
                       options_.components->width() == m_.width() &&
                       options_.components->height() == m_.height();
    const std::array<std::vector<Component>, 2> labelled{
        given ? ComponentShapes(*options_.components, options_.componentsInverted, minSide)
              : Label(copies[0]),
        !copies[1].dark ? std::vector<Component>{} : Label(copies[1])};
    // Larger shapes first: a symbol is usually the largest dark shape around it.
    std::vector<std::pair<int, int>> order;  // copy, component
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < static_cast<int>(labelled[k].size()); ++i) {
        const Component& c = labelled[k][i];
        const int w = c.maxX - c.minX + 1, h = c.maxY - c.minY + 1;
        if (w >= minSide && h >= minSide && Filled(c)) order.push_back({k, i});
      }
    }
    std::sort(order.begin(), order.end(), [&](auto a, auto b) {
      return labelled[a.first][a.second].count > labelled[b.first][b.second].count;
    });
    int fullResolution = 0;
    for (const auto& [copy, index] : order) {
      if (fullResolution >= kMaxFullResolution) {
        // Past the cap no shape reaches full resolution: the rest are only counted.
        Passed(copies[copy], labelled[copy][index]);
        continue;
      }
      if (Follow(copies[copy], labelled[copy][index], fullResolution, kMaxFullResolution)) break;
    }
    if (!options_.erodedShapes || (!options_.all && !found_.empty())) return std::move(found_);
    // Symbols whose shape merged with a shadow or a dark patch beside them: the copy without
    // the solid patches, where the symbol is a shape of its own. Only its shapes next to a
    // patch are new, and only those as large as a patch: smaller ones are what a patch left
    // of print or texture around it.
    // Every-symbol scans also take smaller patches away, which frames without symbols hold
    // more of.
    for (const int patch : {kSolidPatch, kSmallPatch}) {
      if (patch == kSmallPatch && !options_.all) break;
      const int radius = std::max(3, patch / copies[0].scale), side = 2 * radius + 1;
      const Opened opened = Open(copies[0], radius, labelled[0]);
      if (opened.patches == 0) continue;
      std::vector<Component> parted = Label(opened.rest);
      std::erase_if(parted, [&](const Component& c) {
        const int w = c.maxX - c.minX + 1, h = c.maxY - c.minY + 1;
        return w < side || h < side || !Filled(c) || !opened.Touches(c);
      });
      std::sort(parted.begin(), parted.end(),
                [](const Component& a, const Component& b) { return a.count > b.count; });
      int followed = 0;
      for (const Component& c : parted) {
        if (followed >= kMaxPartedFullResolution) break;
        if (Follow(opened.rest, c, followed, kMaxPartedFullResolution)) return std::move(found_);
      }
    }
    if (!options_.all && !found_.empty()) return std::move(found_);
    if (options_.dottedShapes) SearchDotted(copies[0], minSide);
    return std::move(found_);
  }

 private:
  // Dotted symbols (dot-peen marking), whose dots apart make no shape: the copy with each
  // dark cell grown by one joins them, and a shape of it that shows a finder is read from the
  // matrix closed around it.
  void SearchDotted(const Reduced& r, int minSide) {
    const size_t cells = static_cast<size_t>(r.width) * r.height;
    // Each cell written by the column pass.
    Reduced grown{r.scale, r.width, r.height, std::unique_ptr<uint8_t[]>(new uint8_t[cells])};
    {
      std::vector<uint8_t> a(cells);
      RowPass(r.dark.get(), a.data(), r.width, r.height, 1);
      ColumnPass(a.data(), grown.dark.get(), r.width, r.height, 1);
    }
    std::vector<Component> shapes = Label(grown);
    const auto dotted = [&](const Component& c) {
      int dark = 0;
      for (const Component::Span& span : c.rows) {
        const uint8_t* row = r.dark.get() + static_cast<size_t>(span.y) * r.width;
        for (int x = span.left; x <= span.right; ++x) dark += row[x];
      }
      return c.count >= kDotGrowth * dark;
    };
    std::erase_if(shapes, [&](const Component& c) {
      return c.maxX - c.minX + 1 < minSide || c.maxY - c.minY + 1 < minSide || !Filled(c) ||
             !dotted(c);
    });
    std::sort(shapes.begin(), shapes.end(),
              [](const Component& a, const Component& b) { return a.count > b.count; });
    int followed = 0;
    const double scale = r.scale;
    for (const Component& c : shapes) {
      const PointF centre{(c.minX + c.maxX + 1) * scale / 2, (c.minY + c.maxY + 1) * scale / 2};
      if (Covered(centre)) continue;
      auto quad = ShapeQuad(c, scale);
      if (!quad) continue;
      if (!ReducedFinder(grown, quad->first)) quad->first = quad->second;
      if (!ReducedFinder(grown, quad->first)) continue;
      if (++followed > kMaxDotted) break;
      // Gaps of up to two pixels, then four.
      const auto at = [&](int cell) { return static_cast<int>(cell * scale); };
      const int x0 = at(c.minX - 2), y0 = at(c.minY - 2), x1 = at(c.maxX + 3), y1 = at(c.maxY + 3);
      if (!ReadClosed(x0, y0, x1, y1, 1)) ReadClosed(x0, y0, x1, y1, 2);
      if (!options_.all && !found_.empty()) return;
    }
  }

  // Symbols in the matrix's region x0..x1, y0..y1 with every dark pixel grown by k pixels;
  // whether it held one.
  bool ReadClosed(int x0, int y0, int x1, int y1, int k) {
    x0 = std::max(0, x0), y0 = std::max(0, y0);
    x1 = std::min(m_.width(), x1), y1 = std::min(m_.height(), y1);
    if (x1 - x0 < 8 || y1 - y0 < 8) return false;
    TBitMatrix closed(x1 - x0, y1 - y0);
    std::vector<uint8_t> column(static_cast<size_t>(x1 - x0));
    for (int y = y0; y < y1; ++y) {
      std::fill(column.begin(), column.end(), 0);
      for (int dy = -k; dy <= k; ++dy) {
        const int sy = std::clamp(y + dy, 0, m_.height() - 1);
        for (int x = x0; x < x1; ++x) column[x - x0] |= m_.GetBit(x, sy);
      }
      for (int x = 0; x < x1 - x0; ++x) {
        bool dark = false;
        for (int dx = -k; dx <= k && !dark; ++dx) {
          const int sx = x + dx;
          dark = sx >= 0 && sx < x1 - x0 && column[sx];
        }
        closed.SetBit(x, y - y0, dark);
      }
    }
    DetectorOptions nested;
    nested.all = options_.all;
    nested.defaultCharset = options_.defaultCharset;
    nested.erodedShapes = false;
    std::vector<DetectedSymbol> symbols = DetectSymbols(closed, nested);
    for (DetectedSymbol& symbol : symbols) {
      for (PointF& corner : symbol.corners) corner = corner + PointF{1.0 * x0, 1.0 * y0};
      PointF centre{0, 0};
      for (const PointF& corner : symbol.corners) centre = centre + 0.25 * corner;
      if (Covered(centre)) continue;
      found_.push_back(std::move(symbol));
      Count(&DetectorStats::decoded);
    }
    return !symbols.empty();
  }

  // Whether a shape fills enough of its bounds, and not all of them, to be a symbol.
  static bool Filled(const Component& c) {
    const double area = static_cast<double>(c.maxX - c.minX + 1) * (c.maxY - c.minY + 1);
    return c.count >= 0.05 * area && c.count <= 0.95 * area;
  }

  // Follows one shape of a reduced copy through the steps, counting it in `followed` when it
  // reaches full resolution (at most `cap`); true when the search is done.
  bool Follow(const Reduced& reduced, const Component& c, int& followed, int cap) {
    const double scale = reduced.scale;
    const PointF centre{(c.minX + c.maxX + 1) * scale / 2, (c.minY + c.maxY + 1) * scale / 2};
    if (Covered(centre)) return false;
    Count(&DetectorStats::shapes);
    auto quad = ShapeQuad(c, scale);
    if (!quad) {
      Reached(centre, 1);
      return false;
    }
    Count(&DetectorStats::quads);
    // The hull's largest quadrilateral misses the corner where the timing sides meet when
    // modules there are light; the smallest rectangle around it lies along the solid sides.
    if (!ReducedFinder(reduced, quad->first)) quad->first = quad->second;
    if (!ReducedFinder(reduced, quad->first) || ++followed > cap) {
      Reached(centre, 2);
      return false;
    }
    Reached(centre, TryQuad(quad->first, scale) + 1);
    return !options_.all && !found_.empty();
  }

  // Counts a shape left for the cap, as the first step it reached, when steps are counted.
  void Passed(const Reduced& reduced, const Component& c) const {
    if (options_.stats == nullptr) return;
    const double scale = reduced.scale;
    const PointF centre{(c.minX + c.maxX + 1) * scale / 2, (c.minY + c.maxY + 1) * scale / 2};
    if (Covered(centre)) return;
    Count(&DetectorStats::shapes);
    Reached(centre, 1);
  }

  // The largest quadrilateral on the shape's hull and the smallest rectangle around it, when
  // the quadrilateral fills most of the hull and the shape is about half dark, as a symbol is.
  static std::optional<std::pair<std::array<PointF, 4>, std::array<PointF, 4>>> ShapeQuad(
      const Component& c, double scale) {
    // Boundary points of the shape: its leftmost and rightmost cell on each row, corners of
    // cells so that the hull encloses the shape.
    std::vector<PointF> boundary;
    for (const Component::Span& row : c.rows) {
      const double y = row.y;
      boundary.push_back({row.left * scale, y * scale});
      boundary.push_back({row.left * scale, (y + 1) * scale});
      boundary.push_back({(row.right + 1) * scale, y * scale});
      boundary.push_back({(row.right + 1) * scale, (y + 1) * scale});
    }
    const std::vector<PointF> hull = Hull(std::move(boundary));
    const auto quad = LargestQuad(hull);
    const double hullArea = PolygonArea(hull);
    const double dark = c.count * scale * scale / std::max(hullArea, 1.0);
    if (!quad || PolygonArea({quad->begin(), quad->end()}) < 0.7 * hullArea || dark < 0.25 ||
        dark > 0.92)
      return std::nullopt;
    return std::pair{*quad, SmallestRectangle(hull)};
  }

  void Count(int DetectorStats::*step) const {
    if (options_.stats != nullptr) ++(options_.stats->*step);
  }

  // Whether arms of these lengths hold enough modules of this size for a symbol, the counts
  // times `margin`, and a pixel of the size blur.
  static bool ArmsLongEnough(double a, double b, double module, double margin) {
    module -= 1;
    return std::min(a, b) >= kMinShortModules * margin * module &&
           std::max(a, b) >= kMinLongModules * margin * module;
  }

  // Whether two neighbouring sides of the shape's quadrilateral look solid in the reduced
  // copy, a cell inside, and another does not: the cheap test most shapes fail.
  static bool ReducedFinder(const Reduced& r, const std::array<PointF, 4>& quad) {
    std::array<double, 4> share{};
    const double s = r.scale;
    for (int i = 0; i < 4; ++i) {
      const PointF a = Inset(quad, i, 1.2 * s), b = Inset(quad, (i + 1) % 4, 1.2 * s);
      const int samples = std::max(6, static_cast<int>(length(b - a) / s));
      int dark = 0;
      for (int k = 0; k < samples; ++k) {
        const PointF p = a + ((k + 0.5) / samples) * (b - a);
        const int x = static_cast<int>(p.x / s), y = static_cast<int>(p.y / s);
        dark += x >= 0 && y >= 0 && x < r.width && y < r.height &&
                r.dark[static_cast<size_t>(y) * r.width + x];
      }
      share[i] = static_cast<double>(dark) / samples;
    }
    // Two solid sides, and the other two dashed: a blob or a QR finder is solid all round.
    for (int i = 0; i < 4; ++i)
      if (share[i] >= 0.5 && share[(i + 1) % 4] >= 0.5 &&
          std::min(share[(i + 2) % 4], share[(i + 3) % 4]) < 0.85)
        return true;
    return false;
  }

  void Reached(PointF centre, int step) const {
    if (options_.stats != nullptr) options_.stats->reached.push_back({centre, step});
  }

  bool Covered(PointF p) const {
    for (const DetectedSymbol& s : found_)
      if (Inside(s.corners, p)) return true;
    return false;
  }

  // End of the solid arm from corner `from` towards `to`: the last dark sample half a module
  // inside before a light stretch of half a module (a solid side has none); short: at most a
  // module and a half beyond `to`, so that text touching the symbol does not lengthen it.
  PointF ArmEnd(PointF from, PointF to, PointF inward, double module, bool shortArm) const {
    const PointF d = to - from;
    const double len = length(d);
    const double limit = shortArm ? len + 1.5 * module : 1.5 * len;
    const PointF u = (1 / len) * d;
    double end = 0;
    double light = 0;
    for (double t = module; t < limit; t += 0.5) {
      const PointF p = from + t * u;
      if (DarkAt(m_, p + (module / 2) * inward)) {
        end = t;
        light = 0;
      } else if ((light += 0.5) > std::max(1.5, module / 2)) {
        break;
      }
    }
    return from + (end + 0.5) * u;
  }

  // q: L, next, opposite, previous with the solid sides L-next and previous-L fitted. Finds
  // the ends of the solid arms and fits the two dashed sides from there (predicted: the arms'
  // parallelogram alone, without fitting). Gives the quads with the dashed sides as fitted,
  // then moved a module outward one or both, where the fit met the row or column inside a
  // timing side that glare or blur thinned; none when the sides do not meet.
  std::vector<std::array<PointF, 4>> DashedQuads(const std::array<PointF, 4>& q, double module,
                                                 bool shortArms, bool predicted) const {
    const auto inwardOf = [](PointF a, PointF b) {
      const PointF u = (1 / length(b - a)) * (b - a);
      return PointF{-u.y, u.x};
    };
    const PointF next = ArmEnd(q[0], q[1], inwardOf(q[0], q[1]), module, shortArms);
    const PointF prev = ArmEnd(q[0], q[3], inwardOf(q[3], q[0]), module, shortArms);
    const PointF opp = next + (prev - q[0]);
    const double tolerance = std::clamp(module / 2, 0.6, 1.5);
    const double slack = 1.5 * module + 0.15 * (length(next - q[0]) + length(prev - q[0]));
    // A fit that strays from the arms' parallelogram met clutter: the parallelogram's side
    // stands in for it.
    const auto dashed = [&](PointF a, PointF b) {
      const Line parallel{a, (1 / length(b - a)) * (b - a)};
      if (predicted) return parallel;
      const auto fitted = FitDashedSide(m_, a, b, module, tolerance);
      if (!fitted) return parallel;
      const auto off = [&](PointF p) {
        return std::abs(cross(fitted->direction, p - fitted->point));
      };
      return off(a) > slack || off(b) > slack ? parallel : *fitted;
    };
    const Line side1 = dashed(next, opp);
    const Line side2 = dashed(opp, prev);
    const auto grown = [&](Line line, int modules) {
      line.point = line.point + (modules * module) * PointF{line.direction.y, -line.direction.x};
      return line;
    };
    const Line solid0{q[0], (1 / length(q[1] - q[0])) * (q[1] - q[0])};
    const Line solid3{q[3], (1 / length(q[0] - q[3])) * (q[0] - q[3])};
    std::vector<std::array<PointF, 4>> quads;
    for (const auto& [grow1, grow2] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
      const Line s1 = grown(side1, grow1), s2 = grown(side2, grow2);
      const auto n = Meet(solid0, s1);
      const auto o = Meet(s1, s2);
      const auto p = Meet(s2, solid3);
      if (!n || !o || !p) return quads;
      const std::array<PointF, 4> refined{q[0], *n, *o, *p};
      if (PolygonArea({refined.begin(), refined.end()}) <= 0) return quads;
      quads.push_back(refined);
    }
    return quads;
  }

  // Module counts the dashed side from corner `side` to the next can have: those whose module
  // centres, half a module inside, read as the alternating timing pattern (dark first on side
  // 1, which starts at the finder; light first on side 2), best first.
  std::vector<int> TimingCounts(const std::array<PointF, 4>& q, int side, double module) const {
    // The quad as the unit square seen in perspective: next (0, 0), opposite (1, 0),
    // previous (1, 1), L (0, 1); module centres fall at even steps of the square.
    const auto square = TPerspectiveTransform::squareToQuadrilateral(
        q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, q[0].x, q[0].y);
    const double len = length(q[(side + 1) % 4] - q[side]);
    // Half a module across the side, in the square's units.
    const double across = module / 2 / length(side == 1 ? q[0] - q[1] : q[3] - q[0]);
    const int lowest = std::max(8, static_cast<int>(len / (2.5 * module)) & ~1);
    const int highest =
        std::min({144, static_cast<int>(len / (0.5 * module)), static_cast<int>(len / 1.2)});
    std::vector<std::pair<double, int>> scored;
    for (int n = lowest; n <= highest; n += 2) {
      int right = 0;
      // Stops once the count cannot reach the score kept: most counts fail early.
      for (int k = 0; k < n && static_cast<double>(right + n - k) / n >= 0.65; ++k) {
        const double along = (k + 0.5) / n;
        const PointF p = side == 1 ? square.map({along, across}) : square.map({1 - across, along});
        right += DarkAt(m_, p) == ((k % 2 == 0) == (side == 1));
      }
      const double score = static_cast<double>(right) / n;
      if (score >= 0.65) scored.push_back({score, n});
    }
    std::sort(scored.begin(), scored.end(), std::greater<>());
    std::vector<int> counts;
    for (size_t i = 0; i < scored.size() && i < 3; ++i) counts.push_back(scored[i].second);
    return counts;
  }

  // Module boundaries along one timing line of module space: from `origin` in steps of
  // `step` (a unit vector of module space) over n modules, each boundary the nearest
  // dark-light change within half a module of where the map puts it, else where it puts it.
  // Returns the n centres.
  std::vector<double> TimingCentres(const TPerspectiveTransform& t, PointF origin, PointF step,
                                    int n) const {
    constexpr int kPerModule = 8;
    std::vector<bool> dark(static_cast<size_t>(n) * kPerModule);
    for (size_t i = 0; i < dark.size(); ++i)
      dark[i] = DarkAt(m_, t.map(origin + ((i + 0.5) / kPerModule) * step));
    std::vector<double> bounds(static_cast<size_t>(n) + 1);
    bounds[0] = 0;
    bounds[n] = n;
    for (int j = 1; j < n; ++j) {
      double best = j;
      double distance = 0.6;
      const int first = (j - 1) * kPerModule + kPerModule / 2;
      for (int i = first; i < first + kPerModule; ++i) {
        if (i <= 0 || dark[i] == dark[i - 1]) continue;
        const double at = static_cast<double>(i) / kPerModule;
        if (std::abs(at - j) < distance) {
          distance = std::abs(at - j);
          best = at;
        }
      }
      bounds[j] = best;
    }
    std::vector<double> centres(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) centres[k] = (bounds[k] + bounds[k + 1]) / 2;
    return centres;
  }

  // Module centres at the columns of the top timing line and the rows of the right one.
  std::vector<PointF> TimingCentres(const TPerspectiveTransform& t, const SymbolSize& size) const {
    const int c = size.columns, r = size.rows;
    const std::vector<double> xs = TimingCentres(t, {0, 0.5}, {1, 0}, c);
    const std::vector<double> ys = TimingCentres(t, {c - 0.5, 0}, {0, 1}, r);
    std::vector<PointF> centres;
    centres.reserve(static_cast<size_t>(c) * r);
    for (int y = 0; y < r; ++y)
      for (int x = 0; x < c; ++x) centres.push_back(t.map({xs[x], ys[y]}));
    return centres;
  }

  // How far off `base` (module space) the symbol's outer edge lies along `outward`, from the
  // `guess` on: the first dark sample from a module beyond the guess inwards. None when the
  // side is light there (a timing side's gap, glare) or dark beyond (clutter touching it).
  std::optional<double> EdgeOffset(const TPerspectiveTransform& t, PointF base, PointF outward,
                                   double guess) const {
    constexpr double kStep = 1.0 / 8;
    const double outer = guess + 1;
    if (DarkAt(m_, t.map(base + outer * outward))) return std::nullopt;
    for (double d = outer - kStep; d > guess - 1; d -= kStep)
      if (DarkAt(m_, t.map(base + d * outward))) return d + kStep / 2;
    return std::nullopt;
  }

  // A timing side followed module by module from `base` on its outer edge (module space)
  // along `along`, `outward` off the symbol, its first module dark or not: `most` modules, or
  // when `counted` until the alternation stops (a module past the second with neither its far
  // boundary nor its colour: the light beyond the symbol, or a dark patch there; the first two
  // may be off while the edge is found). Each dark module's outer edge is found across it, so
  // that the line sampled stays half a module inside the side where the label bends; each
  // module's far boundary is the change nearest where the width so far puts it, the width
  // following slowly, so that a foreshortened side keeps its count.
  struct FollowedSide {
    std::vector<double> centres;  // along the side, one a module
    std::vector<double> edges;    // the outer edge's offset outward at each
    double end = 0;               // the last module's far boundary
  };
  FollowedSide FollowTiming(const TPerspectiveTransform& t, PointF base, PointF along,
                            PointF outward, bool firstDark, int most, bool counted) const {
    constexpr int kPerModule = 8;
    FollowedSide side;
    double start = 0, width = 1, edge = 0;
    const auto darkAt = [&](double a) {
      return DarkAt(m_, t.map(base + a * along + (edge - 0.5) * outward));
    };
    std::vector<double> ends;
    bool ended = false;
    for (int k = 0; k < most && !ended; ++k) {
      const bool dark = (k % 2 == 0) == firstDark;
      if (dark)
        if (const auto e = EdgeOffset(t, base + (start + width / 2) * along, outward, edge))
          edge += std::clamp(*e - edge, -0.6, 0.6);
      // The nearest change within half a width of the predicted boundary.
      const double predicted = start + width, step = width / kPerModule;
      double end = predicted, distance = width / 2;
      bool was = darkAt(predicted - width / 2);
      for (double a = predicted - width / 2 + step; a <= predicted + width / 2; a += step) {
        const bool is = darkAt(a);
        if (is != was && is != dark && std::abs(a - step / 2 - predicted) < distance) {
          distance = std::abs(a - step / 2 - predicted);
          end = a - step / 2;
        }
        was = is;
      }
      ended = counted && k >= 2 && end == predicted && darkAt(start + width / 2) != dark;
      width = std::clamp((width + (end - start)) / 2, 0.5, 2.0);
      side.centres.push_back((start + end) / 2);
      side.edges.push_back(edge);
      ends.push_back(end);
      start = end;
    }
    // Every side has an even count: the modules before the one that ended it, less one where
    // the last ran on into a dark patch beyond the symbol.
    const size_t n = ended ? (side.centres.size() - 1) & ~size_t{1} : side.centres.size();
    side.centres.resize(n);
    side.edges.resize(n);
    side.end = n == 0 ? 0 : ends[n - 1];
    return side;
  }

  // The outer edge's offset along `outward` at each of `at` (positions along `along` from
  // `base`) on a solid side, each search starting from the last edge found.
  std::vector<double> FollowSolid(const TPerspectiveTransform& t, PointF base, PointF along,
                                  PointF outward, const std::vector<double>& at) const {
    std::vector<double> edges(at.size());
    double edge = 0;
    for (size_t k = 0; k < at.size(); ++k) {
      if (const auto e = EdgeOffset(t, base + at[k] * along, outward, edge))
        edge += std::clamp(*e - edge, -0.6, 0.6);
      edges[k] = edge;
    }
    return edges;
  }

  // A grid whose module centres the four sides, followed, put: columns along the top timing
  // side and rows along the right one, each moved as the sides' edges bend between them, for
  // labels bent around a tube and far ends foreshortened, which no one perspective maps. The
  // timing sides also give the module counts: a solid arm that ran on into a dark patch beyond
  // the symbol, or stopped short, leaves one timing side off the symbol, so the other is
  // followed first, from the end of the arm it runs beside (`topFirst`: the top side, from
  // the left arm's end).
  struct FollowedGrid {
    const SymbolSize* size = nullptr;
    std::vector<PointF> centres;  // row by row
    std::array<PointF, 4> corners;
  };
  std::optional<FollowedGrid> FollowGrid(const TPerspectiveTransform& t, const SymbolSize& size,
                                         bool counted, bool topFirst) const {
    const double c = size.columns, r = size.rows;
    constexpr int kMost = 146;
    FollowedSide top, right;
    double topV = 0, rightU = c;
    if (!counted) {
      top = FollowTiming(t, {0, 0}, {1, 0}, {0, -1}, true, size.columns, false);
      right = FollowTiming(t, {c, 0}, {0, 1}, {1, 0}, false, size.rows, false);
    } else if (topFirst) {
      top = FollowTiming(t, {0, 0}, {1, 0}, {0, -1}, true, kMost, true);
      rightU = top.end;
      right = FollowTiming(t, {rightU, 0}, {0, 1}, {1, 0}, false, kMost, true);
    } else {
      right = FollowTiming(t, {c, r}, {0, -1}, {1, 0}, true, kMost, true);
      topV = r - right.end;
      std::reverse(right.centres.begin(), right.centres.end());
      std::reverse(right.edges.begin(), right.edges.end());
      for (double& v : right.centres) v = r - v;
      top = FollowTiming(t, {0, topV}, {1, 0}, {0, -1}, true, kMost, true);
      rightU = top.end;
    }
    const int columns = static_cast<int>(top.centres.size());
    const int rows = static_cast<int>(right.centres.size());
    const SymbolSize* followed = SymbolSizeOf(rows, columns);
    if (followed == nullptr) return std::nullopt;
    const std::vector<double>& us = top.centres;
    const std::vector<double>& vs = right.centres;
    const double bottomV = counted && topFirst ? right.end : r;
    const std::vector<double> left = FollowSolid(t, {0, 0}, {0, 1}, {-1, 0}, vs);
    const std::vector<double> bottom = FollowSolid(t, {0, bottomV}, {1, 0}, {0, 1}, us);
    FollowedGrid grid;
    grid.size = followed;
    grid.centres.reserve(static_cast<size_t>(columns) * rows);
    for (int y = 0; y < rows; ++y) {
      const double across = (y + 0.5) / rows;
      for (int x = 0; x < columns; ++x) {
        const double along = (x + 0.5) / columns;
        // Offsets are outward: the left side's and the top's point to lower coordinates.
        const double u = us[x] - (1 - along) * (left[y] - left[0]) +
                         along * (right.edges[y] - right.edges[0]);
        const double v = vs[y] - (1 - across) * (top.edges[x] - top.edges[columns - 1]) +
                         across * (bottom[x] - bottom[columns - 1]);
        grid.centres.push_back(t.map({u, v}));
      }
    }
    grid.corners = {t.map({0, topV}), t.map({rightU, topV}), t.map({rightU, bottomV}),
                    t.map({0, bottomV})};
    return grid;
  }

  // The grid read from the greyscale at centres (row by row), dark as the matrix has it; null
  // without a greyscale.
  std::unique_ptr<TBitMatrix> SampleGrey(const std::vector<PointF>& centres, int c, int r) const {
    if (options_.grey == nullptr) return nullptr;
    auto grid = sampleModulesFromGrey(options_.grey, options_.greyWidth, options_.greyHeight, c,
                                      r, centres);
    if (grid && options_.greyInverted) *grid = Inverted(*grid);
    return grid;
  }

  // Whether two neighbouring sides of the shape's quadrilateral are thin enough beside their
  // length to be the solid sides of a symbol: the test before fitting lines.
  bool Thin(const std::array<PointF, 4>& quad, double reach) const {
    std::array<double, 4> thickness;
    for (int i = 0; i < 4; ++i) thickness[i] = EdgeThickness(m_, quad, i, reach);
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      if (ArmsLongEnough(length(quad[j] - quad[i]), length(quad[(j + 1) % 4] - quad[j]),
                         std::max(thickness[i], thickness[j]), 0.7))
        return true;
    }
    return false;
  }

  // The finder: two neighbouring sides dark all along, more than `least` of each. Gives the
  // corners where such sides meet (the end of side corner - 1), the darkest first.
  std::vector<int> FinderCorners(const std::array<PointF, 4>& quad, double least) const {
    std::array<double, 4> share;
    for (int i = 0; i < 4; ++i) share[i] = SideShare(m_, quad, i, 1.0);
    std::vector<std::pair<double, int>> found;
    for (int i = 0; i < 4; ++i) {
      const double a = share[(i + 3) % 4], b = share[i];
      if (std::min(a, b) > least) found.push_back({a + b, i});
    }
    std::sort(found.begin(), found.end(), std::greater<>());
    std::vector<int> corners;
    for (const auto& [darkness, corner] : found) corners.push_back(corner);
    return corners;
  }

  // Whether a side opposite the finder at `corner` alternates as a timing side does, half a
  // module inside: three dark runs at the least (a symbol's shortest side has four dark
  // modules, one may be lost to glare or blur), where the outline of texture shows one or two.
  bool TimingShown(const std::array<PointF, 4>& quad, int corner) const {
    std::array<PointF, 4> q;
    for (int k = 0; k < 4; ++k) q[k] = quad[(corner + k) % 4];
    const double inset =
        std::max(1.0, std::min(EdgeThickness(m_, q, 0), EdgeThickness(m_, q, 3))) / 2;
    for (int side = 1; side <= 2; ++side)
      if (DarkRuns(m_, Inset(q, side, inset), Inset(q, side + 1, inset)) >= 3) return true;
    return false;
  }

  // Whether some side of the shape's quadrilateral, a pixel inside, crosses three dark runs or
  // more, as a timing side does: the test before any fit, which blobs and strokes fail.
  bool SomeSideDashed(const std::array<PointF, 4>& quad) const {
    for (int i = 0; i < 4; ++i)
      if (DarkRuns(m_, Inset(quad, i, 1.0), Inset(quad, (i + 1) % 4, 1.0)) >= 3) return true;
    return false;
  }

  int TryQuad(std::array<PointF, 4> quad, double scale) {
    // The sides at full resolution, fitted twice: the second time from the corners the
    // first fit gave, since the shape's hull misses timing modules it does not touch.
    const double size = std::sqrt(std::max(0.0, PolygonArea({quad.begin(), quad.end()})));
    if (!SomeSideDashed(quad) || !Thin(quad, scale + 2)) return 1;
    // A side whose fit fails or strays (clutter beyond it, a timing side's gaps) keeps the
    // line it had; the dashed sides are fitted again from the solid arms later.
    const double stray = 4 * scale + 8 + size / 4;
    for (int pass = 0; pass < 2; ++pass) {
      std::array<Line, 4> lines;
      int fitted = 0;
      for (int i = 0; i < 4; ++i) {
        const PointF a = quad[i], b = quad[(i + 1) % 4];
        lines[i] = Line{a, (1 / length(b - a)) * (b - a)};
        auto line = FitSide(m_, a, b, scale + 2, 1.5);
        if (!line) continue;
        const auto off = [&](PointF p) {
          return std::abs(cross(line->direction, p - line->point));
        };
        if (off(a) > stray || off(b) > stray) continue;
        lines[i] = *line;
        ++fitted;
      }
      if (fitted < 2) return 1;
      std::array<PointF, 4> corners;
      for (int i = 0; i < 4; ++i) {
        auto corner = Meet(lines[(i + 3) % 4], lines[i]);
        if (!corner || length(*corner - quad[i]) > stray) return 1;
        corners[i] = *corner;
      }
      if (PolygonArea({corners.begin(), corners.end()}) <= 0) return 1;
      quad = corners;
      // The first fit shows most shapes without a finder, or without a timing side, already.
      if (pass == 0) {
        const std::vector<int> corners = FinderCorners(quad, 0.5);
        if (std::none_of(corners.begin(), corners.end(),
                         [&](int corner) { return TimingShown(quad, corner); }))
          return 2;
      }
    }
    Count(&DetectorStats::sides);
    const std::vector<int> corners = FinderCorners(quad, 0.7);
    Count(&DetectorStats::finders);
    // A line along a timing side (a label's edge) makes a second pair of solid sides.
    int stage = 2;
    for (size_t k = 0; k < corners.size() && k < 2 && stage < 5; ++k)
      stage = std::max(stage, TryFinder(quad, corners[k]));
    return stage;
  }

  // The quad's finder at `corner`: the module size, the dashed sides and the grid.
  int TryFinder(const std::array<PointF, 4>& quad, int corner) {
    // Corners from the finder's: L, next, opposite, previous (clockwise on screen).
    std::array<PointF, 4> q;
    for (int k = 0; k < 4; ++k) q[k] = quad[(corner + k) % 4];
    double module = std::max(1.0, std::min(EdgeThickness(m_, q, 0), EdgeThickness(m_, q, 3)));
    // A symbol's short side has 8 modules or more, its long side 10 or more: a solid cluster
    // or a thick glyph fewer.
    // The arms' ends as far as the solid sides go, and held near the shape's own corners;
    // the dashed sides fitted, and as the arms' parallelogram has them.
    int stage = 2;
    std::vector<std::array<PointF, 4>> tried;
    std::vector<std::vector<std::array<PointF, 4>>> quads;
    for (const bool shortArms : {false, true})
      for (const bool predicted : {false, true})
        quads.push_back(DashedQuads(q, module, shortArms, predicted));
    // A steep perspective puts the far corner well inside the arms' parallelogram, beyond what
    // fits near its sides find: also the quad as its own sides were fitted, where the two
    // corners lie more than two modules apart.
    if (length(q[2] - (q[1] + (q[3] - q[0]))) > 2 * module) quads.push_back({q});
    // Each fit's quad as fitted first, then the grown ones.
    for (size_t growth = 0; growth < 4; ++growth) {
      for (const auto& fit : quads) {
        if (growth >= fit.size()) continue;
        const std::array<PointF, 4>& quad = fit[growth];
        const bool seen = std::any_of(tried.begin(), tried.end(), [&](const auto& other) {
          for (int k = 0; k < 4; ++k)
            if (length(other[k] - quad[k]) >= 1) return false;
          return true;
        });
        if (seen) continue;
        tried.push_back(quad);
        stage = std::max(stage, ReadGrid(quad, module));
        if (stage == 5) return stage;
      }
    }
    return stage;
  }

  // Sizes the timing sides allow, grids sampled and decoded: 3 when no grid shows a symbol's
  // frame, 4 when none decodes, 5 when one did (it is added to the symbols found).
  int ReadGrid(const std::array<PointF, 4>& q, double module) {
    // The dashed sides' module counts, from corner `next` on and from `opposite` on.
    std::vector<int> along1 = TimingCounts(q, 1, module), along2 = TimingCounts(q, 2, module);
    // Glare or a scratch across one timing side: each side also tries the other's counts,
    // squares being the likeliest.
    const std::vector<int> only1 = along1;
    for (const int n : along2)
      if (std::find(along1.begin(), along1.end(), n) == along1.end()) along1.push_back(n);
    for (const int n : only1)
      if (std::find(along2.begin(), along2.end(), n) == along2.end()) along2.push_back(n);
    struct Hypothesis {
      const SymbolSize* size;
      bool mirrored;
      float match;
      std::unique_ptr<TBitMatrix> grid;
      TPerspectiveTransform transform;
    };
    std::vector<Hypothesis> hypotheses;
    for (const int a : along1) {
      for (const int b : along2) {
        for (const bool mirrored : {false, true}) {
          const int columns = mirrored ? b : a;
          const int rows = mirrored ? a : b;
          const SymbolSize* size = SymbolSizeOf(rows, columns);
          if (size == nullptr) continue;
          const double c = columns, r = rows;
          // Module space: L at (0, rows); normal reads next as (0, 0), mirrored as (c, r).
          const std::array<PointF, 4> space =
              mirrored ? std::array<PointF, 4>{PointF{0, r}, {c, r}, {c, 0}, {0, 0}}
                       : std::array<PointF, 4>{PointF{0, r}, {0, 0}, {c, 0}, {c, r}};
          const auto transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
              space[0].x, space[0].y, space[1].x, space[1].y, space[2].x, space[2].y,
              space[3].x, space[3].y, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x,
              q[3].y);
          if (!transform.isFinite()) continue;
          auto grid = sampleModules(m_, columns, rows, transform);
          if (!grid) continue;
          const float match = FrameMatch(*grid, *size);
          if (match < 0.7f) continue;
          hypotheses.push_back({size, mirrored, match, std::move(grid), transform});
        }
      }
    }
    if (!hypotheses.empty()) Count(&DetectorStats::grids);
    std::sort(hypotheses.begin(), hypotheses.end(),
              [](const Hypothesis& x, const Hypothesis& y) { return x.match > y.match; });
    // Frames whose counts the followed sides gave, which other hypotheses of the quad give
    // again.
    std::vector<std::array<PointF, 4>> counted;
    for (Hypothesis& h : hypotheses) {
      const double c = h.size->columns, r = h.size->rows;
      std::array<PointF, 4> corners{h.transform.map({0, 0}), h.transform.map({c, 0}),
                                    h.transform.map({c, r}), h.transform.map({0, r})};
      std::optional<DecodedSymbol> decoded = DecodeGrid(*h.grid, h.transform, *h.size, h.match);
      if (!decoded && h.match >= kFollowedMatch)
        decoded = DecodeFollowed(h.transform, *h.size, counted, corners);
      if (!decoded) continue;
      found_.push_back({std::move(*decoded), corners, h.mirrored});
      Count(&DetectorStats::decoded);
      return 5;
    }
    return hypotheses.empty() ? 3 : 4;
  }

  // The grid's message: as sampled, then from the greyscale, then at the module centres the
  // timing sides put (where the frame matches well); none when no reading decodes.
  std::optional<DecodedSymbol> DecodeGrid(const TBitMatrix& sampled, const TPerspectiveTransform& t,
                                          const SymbolSize& size, float match) const {
    const auto decode = [&](const std::unique_ptr<TBitMatrix>& grid) {
      return grid ? DecodeModules(*grid, size, options_.defaultCharset) : std::nullopt;
    };
    std::optional<DecodedSymbol> decoded = DecodeModules(sampled, size, options_.defaultCharset);
    // Glare and blur spoil a black matrix of small modules: the grey image read against
    // its local mean; a bent label: the module centres where the timing patterns put them.
    const int c = size.columns, r = size.rows;
    if (!decoded) {
      auto grey = SampleGrey(moduleCentres(t, c, r), c, r);
      decoded = decode(grey);
      if (!decoded && grey && match >= kFollowedMatch) decoded = DecodeUnsure(sampled, *grey, size);
    }
    if (!decoded && match >= 0.85f) {
      const std::vector<PointF> centres = TimingCentres(t, size);
      decoded = decode(sampleModules(m_, c, r, centres));
      if (!decoded) decoded = decode(SampleGrey(centres, c, r));
    }
    return decoded;
  }

  // Glare leaves modules that the matrix and the greyscale read differently: the grey grid's
  // message with those modules' codewords as erasures.
  std::optional<DecodedSymbol> DecodeUnsure(const TBitMatrix& matrixGrid,
                                            const TBitMatrix& greyGrid,
                                            const SymbolSize& size) const {
    TBitMatrix unsure(size.columns, size.rows);
    bool any = false;
    for (int y = 0; y < size.rows; ++y)
      for (int x = 0; x < size.columns; ++x)
        if (matrixGrid.GetBit(x, y) != greyGrid.GetBit(x, y)) unsure.SetBit(x, y, any = true);
    if (!any) return std::nullopt;
    return DecodeModules(greyGrid, size, options_.defaultCharset, &unsure);
  }

  // The message of the grid the frame's sides give when followed: with the frame's counts,
  // then with the counts the timing sides show, followed from either arm's end (frames in
  // `counted` are not read again; those read are added). Sets the corners to the grid's.
  std::optional<DecodedSymbol> DecodeFollowed(const TPerspectiveTransform& t,
                                              const SymbolSize& size,
                                              std::vector<std::array<PointF, 4>>& counted,
                                              std::array<PointF, 4>& corners) const {
    for (const auto& [count, topFirst] : {std::pair{false, true}, {true, true}, {true, false}}) {
      const auto followed = FollowGrid(t, size, count, topFirst);
      if (!followed) continue;
      if (count) {
        if (std::any_of(counted.begin(), counted.end(), [&](const auto& other) {
              for (int k = 0; k < 4; ++k)
                if (length(other[k] - followed->corners[k]) >= 1) return false;
              return true;
            }))
          continue;
        counted.push_back(followed->corners);
      }
      const int c = followed->size->columns, r = followed->size->rows;
      std::optional<DecodedSymbol> decoded;
      auto grid = sampleModules(m_, c, r, followed->centres);
      if (grid) decoded = DecodeModules(*grid, *followed->size, options_.defaultCharset);
      if (!decoded) {
        auto grey = SampleGrey(followed->centres, c, r);
        if (grey) decoded = DecodeModules(*grey, *followed->size, options_.defaultCharset);
        if (!decoded && grid && grey) decoded = DecodeUnsure(*grid, *grey, *followed->size);
      }
      if (decoded) {
        corners = followed->corners;
        return decoded;
      }
    }
    return std::nullopt;
  }

  const TBitMatrix& m_;
  const DetectorOptions& options_;
  std::vector<DetectedSymbol> found_;
};

}  // namespace

bool LabelsFullResolution(int width, int height) { return ReducedScale(width, height) == 1; }

std::vector<DetectedSymbol> DetectSymbols(const TBitMatrix& matrix,
                                          const DetectorOptions& options) {
  return Search(matrix, options).Run();
}

}  // namespace quillon::datamatrix
